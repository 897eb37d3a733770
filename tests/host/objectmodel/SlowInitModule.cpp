// A module of the tests that depends on the module and whose static
// initialisers take a while before they construct its module object: a
// plain dlopen of it holds the dynamic loader's lock all that time, as the
// opening of any library does while its initialisers run.
#include <unistd.h>

#include "VORIDif2DShapeAccess.h"
#include "VOROMModule.h"

namespace {

struct SlowStart {
  SlowStart() {
    usleep(200000);
    // Uses the module, so that it is a dependency that the linker keeps.
    (void)&VORIDif2DShapeAccess::MetaObject;
  }
} slowStart;

VORRegistrationFunction table[2] = {nullptr, nullptr};
VOROMModule slowModule(VOROMModuleInfo{&table[0], &table[1]});

}  // namespace

extern "C" __attribute__((visibility("default"))) int NORVALE_RKT2_INTERNAL_PelmorphSlowInit() {
  return 1;
}
