// Helpers of the runtime's tests: features to read from many threads, a
// barrier for rounds of threads, and running a scenario in a child
// process.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "VORBaseUnknown_var.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORMath.h"

namespace runtimetest {

/// Bounded repetitions: a thread sanitizer run is many times slower.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif

/// A container holding one "DifArcCircle" of radius 2 from 0 to pi/2 at
/// (1, 1), and a handle on it.
struct Arc {
  Arc();
  VORIContainer_var container;
  VORBaseUnknown_var feature;
};

/// The box of `feature` through its VORIDifBoundingBoxAccess, asked for
/// and released again; false when the query failed.
bool BoxOf(VORBaseUnknown* feature, VORMathPoint2D (&corners)[4]);

/// Runs `body(round, thread)` on `threads` threads for `rounds` rounds;
/// every thread starts a round only once all of them finished the one
/// before and `prepare(round)` ran, so that each round starts at once.
void RunRounds(int threads, int rounds, const std::function<void(int)>& prepare,
               const std::function<void(int, int)>& body, const std::function<void(int)>& check);

/// What a child process printed and how it ended.
struct ChildResult {
  std::string out;
  std::string err;
  int status = 0;  ///< as waitpid gives it
};
/// Runs `scenario` in a forked child, which exits with 0 after it.
ChildResult RunInChild(const std::function<void()>& scenario);

/// Runs a shell command; its standard output and error, and its status as
/// pclose gives it.
std::string RunCommand(const std::string& command, int& status);

/// The resident memory of this process, in bytes.
long ResidentBytes();

}  // namespace runtimetest
