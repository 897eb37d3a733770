// The first calls of the interfaces' MetaObject from many threads at once,
// before the module's table runs, make one meta class each, entered in the
// dictionary once (in processes of their own: interface_meta_probe).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string RunCommand(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  status = pclose(pipe);
  return output;
}

}  // namespace

TEST(InterfaceMetaConcurrency, FirstCallsFromManyThreadsEnterEachInterfaceOnce) {
  // Each process has one first call per interface: a few of them.
  for (int run = 0; run < 5; ++run) {
    SCOPED_TRACE(run);
    int status = -1;
    const std::string output =
        RunCommand(std::string(INTERFACE_META_PROBE_PATH) + " " + PELMORPH_MODULE_PATH, status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("entered once"), std::string::npos) << output;
  }
}
