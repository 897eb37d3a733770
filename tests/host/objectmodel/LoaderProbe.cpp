// A program that loads the module into a process of its own, for the
// loader tests that need one where the module is not linked in:
//
//   runtime_loader_probe sweep MODULE
//       loads MODULE with each of its allocations failing in turn, each in
//       a child process, and checks that a failed Load says why and
//       registers nothing, and that a second Load then registers
//       everything exactly once;
//   runtime_loader_probe deadlock MODULE DEPENDENT
//       loads MODULE on one thread while another opens DEPENDENT (a module
//       that depends on MODULE, whose static initialisers take a while)
//       with a plain dlopen, 20 times; a watchdog ends a run that hangs.
//
// Exit status 0 when every check held; the reason otherwise, on stderr.
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "VORAllocationFailure.h"
#include "VORDictionary.h"
#include "VORFeatureContainer.h"
#include "VORLogs.h"
#include "VOROMModule.h"
#include "VORPelmorphTable.h"

namespace {

constexpr int kInjected = 10;     // a child in which the allocation failed
constexpr int kNotInjected = 11;  // a child that ran out of allocations to fail
constexpr int kExpectedRegistrations = kVORPelmorphClassCount + kVORPelmorphInterfaceCount;

// The registrations of the module's framework, by name: each must be there
// exactly once.
bool RegisteredOnce(std::string& why) {
  std::map<std::string, int> seen;
  for (const kvr::internal::RegistrationRecord& r : kvr::internal::GetRegistrationLog()) {
    VORMetaClass* meta = kvr::internal::LookupMetaObject(r.className.c_str());
    if (meta && std::string(meta->GetFWname()) == "Pelmorph") ++seen[r.className];
  }
  int total = 0;
  for (const auto& entry : seen) {
    total += entry.second;
    if (entry.second != 1) {
      why = entry.first + " registered " + std::to_string(entry.second) + " times";
      return false;
    }
  }
  if (total != kExpectedRegistrations) {
    why = std::to_string(total) + " registrations instead of " +
          std::to_string(kExpectedRegistrations);
    return false;
  }
  return true;
}

// After a failed load, no feature answers any interface through a class of
// the module: a registration publishes nothing until the whole table ran.
bool AnswersNothingOfTheModule(std::string& why) {
  static const char* const kTypes[] = {
      "DifRectangle", "DifPolyline",   "DifLine",           "DifPoint",
      "DifArcCircle", "DifArcEllipse", "DifRepresentation", "DifCompBaseRepresentation"};
  static const char* const kInterfaces[] = {"VORIDif2DShapeAccess",
                                            "VORIDifBoundingBoxAccess",
                                            "VORIDifCompute2DShapeData",
                                            "VORIDifArcCircleAccess",
                                            "VORIDifArcEllipseAccess",
                                            "VORIDifRepresentationAccess",
                                            "VORIDifRepresentationSetAccess",
                                            "VORIDifArcCircle",
                                            "VORIDifArcEllipse",
                                            "VORIDifRectangle"};
  VORIContainer_var container = VORFeatureContainer::New();
  for (const char* type : kTypes) {
    VORBaseUnknown_var feature =
        VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature(type, nullptr));
    for (const char* name : kInterfaces) {
      void* out = nullptr;
      if (feature->QueryInterface(name, &out) == S_OK) {
        static_cast<VORBaseUnknown*>(out)->Release();
        why = std::string(type) + " answers " + name;
        return false;
      }
    }
  }
  if (!kvr::internal::GetRegistrationLog().empty()) {
    why = "the registration log is not empty";
    return false;
  }
  return true;
}

int LoadOnce(const std::string& module, long n) {
  VORLogCapture capture;
  vortest::FailNthAllocation(n);
  std::string error;
  const bool loaded = VORModuleLoader::Load(module, &error);
  const bool injected = vortest::DisarmAllocationFailure();
  std::string why;
  if (!loaded) {
    if (error.find(module) == std::string::npos) {
      std::fprintf(stderr, "allocation %ld: the failure names no file: '%s'\n", n, error.c_str());
      return 1;
    }
    if (!AnswersNothingOfTheModule(why)) {
      std::fprintf(stderr, "allocation %ld: after the failed load, %s\n", n, why.c_str());
      return 1;
    }
    if (!VORModuleLoader::Load(module, &error)) {
      std::fprintf(stderr, "allocation %ld: loading again fails: %s\n", n, error.c_str());
      return 1;
    }
  }
  if (!RegisteredOnce(why)) {
    std::fprintf(stderr, "allocation %ld (load %s): %s\n", n, loaded ? "succeeded" : "failed",
                 why.c_str());
    return 1;
  }
  if (!capture.Errors().empty()) {
    std::fprintf(stderr, "allocation %ld: error log: %s\n", n, capture.Errors()[0].c_str());
    return 1;
  }
  return injected ? kInjected : kNotInjected;
}

int Sweep(const std::string& module) {
  for (long n = 1; n < 100000; ++n) {
    const pid_t child = fork();
    if (child == 0) _exit(LoadOnce(module, n));
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
      std::fprintf(stderr, "allocation %ld: the load ended the process (status %d)\n", n, status);
      return 1;
    }
    if (WEXITSTATUS(status) == kNotInjected) {
      std::printf("%ld loads, each failing at one allocation, then one without failure\n", n - 1);
      return 0;
    }
    if (WEXITSTATUS(status) != kInjected) return 1;
  }
  std::fprintf(stderr, "the load never stopped allocating\n");
  return 1;
}

void Hung(int) {
  const char text[] = "a Load and a dlopen on two threads deadlocked\n";
  ssize_t ignored = write(2, text, sizeof text - 1);
  (void)ignored;
  _exit(3);
}

int Deadlock(const std::string& module, const std::string& dependent) {
  for (int run = 0; run < 20; ++run) {
    const pid_t child = fork();
    if (child == 0) {
      signal(SIGALRM, &Hung);
      alarm(20);
      // The dependent module's initialisers hold the dynamic loader's lock
      // for a while; the Load starts while they do.
      std::thread opener([&] {
        void* handle = dlopen(dependent.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) std::fprintf(stderr, "%s\n", dlerror());
      });
      usleep(20000);
      std::string error;
      const bool loaded = VORModuleLoader::Load(module, &error);
      opener.join();
      if (!loaded) std::fprintf(stderr, "%s\n", error.c_str());
      _exit(loaded ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "run %d of 20 failed\n", run + 1);
      return 1;
    }
  }
  std::printf("20 runs without a deadlock\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "sweep") == 0) return Sweep(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "deadlock") == 0) return Deadlock(argv[2], argv[3]);
  std::fprintf(stderr, "usage: %s sweep MODULE | deadlock MODULE DEPENDENT\n", argv[0]);
  return 2;
}
