// Main of every test binary: loads the module through the host's loader,
// as the modeler would, then runs the tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "VOROMModule.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::string error;
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  return RUN_ALL_TESTS();
}
