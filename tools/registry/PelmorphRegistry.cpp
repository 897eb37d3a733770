// pelmorph-registry: loads the module as the modeler does and prints what
// its registration table entered in the dictionary: each class with its
// interface and the feature types it serves, then each interface.
#include <cstdio>
#include <cstring>
#include <string>

#include "PelmorphModule.h"
#include "VORDictionary.h"
#include "VORMetaClass.h"
#include "VOROMModule.h"

namespace {

const char kUsage[] =
    "Usage: pelmorph-registry [MODULE]\n"
    "\n"
    "Loads MODULE (default: $PELMORPH_MODULE, else the module installed beside the\n"
    "host library) through the host's module loader and lists, in the order they ran,\n"
    "the registrations its table made: each class with the interface it implements\n"
    "and the feature types it serves, then each interface.\n"
    "\n"
    "Exit codes: 0 success, 2 bad usage or a module that cannot be loaded.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string module = PelmorphModule::DefaultPath();
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argv[i][0] == '-' || i > 1) {
      std::fprintf(stderr, "pelmorph-registry: error: unexpected argument \"%s\"\n%s", argv[i],
                   kUsage);
      return 2;
    }
    module = argv[i];
  }
  std::string error;
  if (!VORModuleLoader::Load(module, &error)) {
    std::fprintf(stderr, "pelmorph-registry: error: %s\n", error.c_str());
    return 2;
  }
  int row = 0;
  for (const auto& r : kvr::internal::GetRegistrationLog()) {
    if (r.kind == kvr::internal::RegistrationRecord::Interface) {
      std::printf("%2d  interface  %s\n", ++row, r.className.c_str());
      continue;
    }
    // The feature types are those the class's meta class extends.
    std::string types;
    if (VORMetaClass* meta = kvr::internal::LookupMetaObject(r.className.c_str())) {
      for (int i = 0; i < meta->CountExtendedTypes(); ++i)
        types += std::string(types.empty() ? "" : " ") + meta->GetExtendedType(i)->GetClassName();
    }
    std::printf("%2d  class      %-42s %-31s %s\n", ++row, r.className.c_str(),
                r.interfaceName.c_str(), types.c_str());
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 2;
}
