// VORModuleLoader::Load on one thread while another thread opens, with a
// plain dlopen, a module that depends on the module: the loader holds no
// lock of its own while it opens a library, so the two never wait for each
// other. Run in a program of its own, where the module is not linked in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "RuntimeTestSupport.h"

TEST(LoaderDeadlock, ALoadAndAPlainOpenOfADependentModuleDoNotWaitForEachOther) {
  int status = -1;
  const std::string output =
      runtimetest::RunCommand(std::string(LOADER_PROBE_PATH) + " deadlock " + PELMORPH_MODULE_PATH +
                                  " " + SLOW_INIT_MODULE_PATH,
                              status);
  EXPECT_EQ(status, 0) << output;
}
