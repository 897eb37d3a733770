// What the runtime's memory for components costs the process, resident and
// virtual (VmRSS and VmSize of /proc/self/status), in the cases where a
// pool can keep memory from the system: many threads whose components
// outlive them, and a million rectangles made and released. Each case runs
// in a child process of its own, so that none inherits another's memory.
//
//   pelmorph_pool_memory [threads] [rectangles]
//
// threads (default 10,000): that many threads, eight at a time, each makes
// five placed rectangles in one document and ends; then the same work on
// one thread; each measured after the threads and after the document went.
// rectangles (default 1,000,000): placed rectangles made in one document
// on one thread, measured after they are made and after the document went.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "VORFeatureContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VOROMModule.h"

namespace {

struct Memory {
  long residentKiB = 0;
  long virtualKiB = 0;
};

Memory Now() {
  Memory m;
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return m;
  char line[256];
  while (std::fgets(line, sizeof line, status)) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) m.residentKiB = std::atol(line + 6);
    if (std::strncmp(line, "VmSize:", 7) == 0) m.virtualKiB = std::atol(line + 7);
  }
  std::fclose(status);
  return m;
}

void Print(const char* what, const Memory& m, const Memory& start) {
  std::printf("  %-44s resident %8.1f MB  virtual %8.1f MB\n", what,
              (m.residentKiB - start.residentKiB) / 1024.0,
              (m.virtualKiB - start.virtualKiB) / 1024.0);
}

void MakeRectangles(VORIContainer* container, int count) {
  for (int i = 0; i < count; ++i) {
    VORIDif2DShapeAccess_var shape =
        VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
    if (!shape || shape->SetPosition(VORMathPoint2D(i, i)) != S_OK) std::abort();
  }
}

// Runs `work` in a child process, after the module is loaded there.
void InChild(const char* title, const std::function<void(const Memory&)>& work) {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    std::string error;
    if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      _exit(1);
    }
    std::printf("%s\n", title);
    work(Now());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "%s failed\n", title);
}

}  // namespace

int main(int argc, char** argv) {
  const int threads = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rectangles = argc > 2 ? std::atoi(argv[2]) : 1000000;
  constexpr int kPerThread = 5;
  constexpr int kAtOnce = 8;

  const std::string many = std::to_string(threads) + " threads, " + std::to_string(kPerThread) +
                           " rectangles each, into one document";
  InChild(many.c_str(), [&](const Memory& start) {
    VORIContainer_var document = VORFeatureContainer::New();
    for (int t = 0; t < threads; t += kAtOnce) {
      std::vector<std::thread> wave;
      for (int k = 0; k < kAtOnce && t + k < threads; ++k)
        wave.emplace_back([&] { MakeRectangles(document, kPerThread); });
      for (std::thread& thread : wave) thread.join();
    }
    Print("after the threads ended", Now(), start);
    document = VORIContainer_var();
    Print("after the document went", Now(), start);
  });
  // What the threads themselves cost (their stacks, the C library's arenas
  // of the threads that allocate at once), without the runtime.
  const std::string bare =
      std::to_string(threads) + " threads, each allocating and freeing 64 bytes";
  InChild(bare.c_str(), [&](const Memory& start) {
    for (int t = 0; t < threads; t += kAtOnce) {
      std::vector<std::thread> wave;
      for (int k = 0; k < kAtOnce && t + k < threads; ++k)
        wave.emplace_back([] { delete[] static_cast<volatile char*>(new char[64]); });
      for (std::thread& thread : wave) thread.join();
    }
    Print("after the threads ended", Now(), start);
  });
  const std::string one =
      "the same " + std::to_string(threads * kPerThread) + " rectangles on one thread";
  InChild(one.c_str(), [&](const Memory& start) {
    VORIContainer_var document = VORFeatureContainer::New();
    MakeRectangles(document, threads * kPerThread);
    Print("after they were made", Now(), start);
    document = VORIContainer_var();
    Print("after the document went", Now(), start);
  });
  const std::string million = std::to_string(rectangles) + " rectangles on one thread";
  InChild(million.c_str(), [&](const Memory& start) {
    VORIContainer_var document = VORFeatureContainer::New();
    MakeRectangles(document, rectangles);
    Print("after they were made", Now(), start);
    document = VORIContainer_var();
    Print("after the document went", Now(), start);
  });
  return 0;
}
