// A module of our own, built from the public headers only, loaded beside
// VORPelmorph by the host's loader: its run calls every operation of the
// module on real features and names each check that failed.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "PelmorphTestSupport.h"
#include "VOROMModule.h"

namespace {

typedef int (*ClientRun)(char* report, int size);

// Loads the client (and the module again, which registers nothing twice)
// and finds its entry.
ClientRun LoadClient(std::string* error) {
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, error)) return nullptr;
  if (!VORModuleLoader::Load(PELMORPH_CLIENT_PATH, error)) return nullptr;
  void* handle = dlopen(PELMORPH_CLIENT_PATH, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    *error = "the client is not loaded after VORModuleLoader::Load";
    return nullptr;
  }
  void* entry = dlsym(handle, "PelmorphClientRun");
  dlclose(handle);  // the loader keeps its own reference
  if (!entry) *error = "the client exports no PelmorphClientRun";
  return reinterpret_cast<ClientRun>(entry);
}

TEST(ClientModule, LoadsBesideTheModuleAsAModule) {
  std::string error;
  ASSERT_NE(LoadClient(&error), nullptr) << error;
  bool listed = false;
  for (const std::string& path : VORModuleLoader::Loaded())
    listed = listed || VORModuleLoader::ModuleName(path) == "PelmorphClient";
  EXPECT_TRUE(listed) << "the loader does not list the client among its modules";
}

TEST(ClientModule, EveryOperationGivesItsResultThroughTheExports) {
  std::string error;
  ClientRun run = LoadClient(&error);
  ASSERT_NE(run, nullptr) << error;
  std::string report(64 * 1024, '\0');
  int failed;
  {
    LiveComponentsScope scope;
    failed = run(&report[0], static_cast<int>(report.size()));
  }
  report.resize(report.find('\0'));
  EXPECT_EQ(failed, 0) << report;
  // The last line counts the checks: a run that checked nothing is no pass.
  std::size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
  int checks = -1, counted = -1;
  ASSERT_EQ(std::sscanf(report.c_str() + (last == std::string::npos ? 0 : last + 1),
                        "%d checks, %d failed", &checks, &counted),
            2)
      << report;
  EXPECT_EQ(counted, failed);
  EXPECT_GT(checks, 0);
  ::testing::Test::RecordProperty("client_checks", checks);
}

TEST(ClientModule, ReportIsCutToTheCallersBuffer) {
  std::string error;
  ClientRun run = LoadClient(&error);
  ASSERT_NE(run, nullptr) << error;
  char small[8];
  std::memset(small, 'x', sizeof small);
  LiveComponentsScope scope;
  run(small, 4);
  EXPECT_EQ(small[3], '\0');
  EXPECT_EQ(small[4], 'x') << "the client wrote past the size it was given";
}

}  // namespace
