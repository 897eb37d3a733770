// pelmorph-registry: loads the module as the modeler does and prints what
// its registration table entered in the dictionary.
#include <cstdio>
#include <string>

#include "VORDictionary.h"
#include "VOROMModule.h"

int main(int argc, char** argv) {
  std::string module = argc > 1 ? argv[1] : PELMORPH_DEFAULT_MODULE;
  std::string error;
  if (!VORModuleLoader::Load(module, &error)) {
    std::fprintf(stderr, "pelmorph-registry: %s\n", error.c_str());
    return 2;
  }
  int row = 0;
  for (const auto& r : kvr::internal::GetRegistrationLog()) {
    if (r.kind == kvr::internal::RegistrationRecord::Class)
      std::printf("%2d  class      %-42s %s\n", ++row, r.className.c_str(), r.interfaceName.c_str());
    else
      std::printf("%2d  interface  %s\n", ++row, r.className.c_str());
  }
  return 0;
}
