/*
 * Gives the tests a ready feature to query, lines threads up so that they enter a body together,
 * and runs scenarios or shell commands in other processes to collect what they print. The thread
 * rounds share a mutex, a condition variable and counters: the calling thread prepares, opens a
 * round, waits for the last worker and then checks, so neither step overlaps with a body. The
 * child runner sends both output streams through pipes and reads them to their end before it waits
 * for the exit status.
 */
#include "RuntimeTestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "FeatureTestSupport.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORISpecObject.h"

namespace runtimetest {

Arc::Arc() : container(VORFeatureContainer::New()) {
  feature = MakeFeature(container, "DifArcCircle");
  VORIDifArcCircleAccess_var arc(feature);
  VORIDif2DShapeAccess_var shape(feature);
  EXPECT_FALSE(!arc);
  EXPECT_FALSE(!shape);
  // The checks above only record a failure, so this return is what keeps a null handle from being
  // used.
  if (!arc || !shape) return;
  EXPECT_EQ(arc->SetStartAngle(0.0), S_OK);
  EXPECT_EQ(arc->SetEndAngle(VORPIBY2), S_OK);
  EXPECT_EQ(arc->SetRadius(2.0), S_OK);
  EXPECT_EQ(shape->SetPosition(VORMathPoint2D(1.0, 1.0)), S_OK);
}

bool BoxOf(VORBaseUnknown* feature, VORMathPoint2D (&corners)[4]) {
  void* out = nullptr;
  if (FAILED(feature->QueryInterface(IID_VORIDifBoundingBoxAccess, &out)) || !out) return false;
  VORIDifBoundingBoxAccess* box = static_cast<VORIDifBoundingBoxAccess*>(out);
  box->GetBoundingBox(VORMathTransformation2D(), corners[0], corners[1], corners[2], corners[3]);
  box->Release();
  return true;
}

void RunRounds(int threads, int rounds, const std::function<void(int)>& prepare,
               const std::function<void(int, int)>& body, const std::function<void(int)>& check) {
  std::mutex mutex;
  std::condition_variable changed;
  int round = -1;  // the round running, set once prepared
  int finished = 0;
  // Never reset between rounds; the target grows instead, so with 4 threads round 2 starts at 12
  // arrivals. A reset could strand a thread still spinning on the old total.
  std::atomic<int> arrived{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      for (int r = 0; r < rounds; ++r) {
        {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [&] { return round == r; });
        }
        // All threads of the round spin here together, then race.
        arrived.fetch_add(1);
        while (arrived.load() < threads * (r + 1)) std::this_thread::yield();
        body(r, t);
        std::lock_guard<std::mutex> lock(mutex);
        if (++finished == threads) changed.notify_all();
      }
    });
  }
  for (int r = 0; r < rounds; ++r) {
    prepare(r);
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Reset under the mutex together with the new round number, so no worker can count itself
      // finished before the reset.
      finished = 0;
      round = r;
    }
    changed.notify_all();
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return finished == threads; });
    lock.unlock();
    check(r);
  }
  for (std::thread& t : pool) t.join();
}

namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

ChildResult RunInChild(const std::function<void()>& scenario) {
  ChildResult result;
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  // Text still buffered here would be copied by fork and printed a second time by the child.
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    scenario();
    std::fflush(stdout);
    std::fflush(stderr);
    // _exit skips the exit handlers and static destructors copied from the parent; it does not
    // flush stdio either, hence the flushes before it.
    _exit(0);
  }
  // The parent's write ends must go, or the reads below would never see the end of the pipes.
  close(out[1]);
  close(err[1]);
  // Small outputs: reading one pipe to its end before the other is safe.
  result.out = ReadAll(out[0]);
  result.err = ReadAll(err[0]);
  close(out[0]);
  close(err[0]);
  waitpid(child, &result.status, 0);
  return result;
}

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return "cannot run " + command;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  status = pclose(pipe);
  return output;
}

long ResidentBytes() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return -1;
  long pages = 0, resident = 0;
  const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

}  // namespace runtimetest
