// pelmorph-client: loads VORPelmorph and the PelmorphClient module through
// the host's module loader, as the modeler loads modules, runs the client's
// entry and prints its report.
//
//   pelmorph-client [MODULE [CLIENT]]
//
// MODULE defaults to $PELMORPH_MODULE, else the module of the Pelmorph
// build or installation this program was built against; CLIENT to the
// PelmorphClient module built with it. Exit codes: 0 every check passed and
// every component made was released again, 1 a check failed or components
// were left, 2 bad usage or a module that cannot be loaded.
#include <dlfcn.h>
#include <pelmorph/objectmodel/VORBaseUnknown.h>
#include <pelmorph/objectmodel/VOROMModule.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kUsage[] = "Usage: pelmorph-client [MODULE [CLIENT]]\n";

int Fail(const std::string& why) {
  std::fprintf(stderr, "pelmorph-client: error: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
    std::fputs(kUsage, argc == 2 && std::string(argv[1]) == "--help" ? stdout : stderr);
    return argc == 2 && std::string(argv[1]) == "--help" ? 0 : 2;
  }
  const char* fromEnvironment = std::getenv("PELMORPH_MODULE");
  std::string module = argc > 1                              ? argv[1]
                       : fromEnvironment && *fromEnvironment ? fromEnvironment
                                                             : PELMORPH_CLIENT_MODULE_PATH;
  std::string client = argc > 2 ? argv[2] : PELMORPH_CLIENT_PATH;

  std::string error;
  if (!VORModuleLoader::Load(module, &error)) return Fail(error);
  if (!VORModuleLoader::Load(client, &error)) return Fail(error);
  void* handle = dlopen(client.c_str(), RTLD_NOW | RTLD_NOLOAD);
  void* entry = handle ? dlsym(handle, "PelmorphClientRun") : nullptr;
  if (handle) dlclose(handle);  // the loader keeps its own reference
  if (!entry) return Fail(client + ": exports no PelmorphClientRun");

  typedef int (*ClientRun)(char* report, int size);
  std::string report(64 * 1024, '\0');
  const long before = VORLiveComponentCount();
  const int failed =
      reinterpret_cast<ClientRun>(entry)(&report[0], static_cast<int>(report.size()));
  const long left = VORLiveComponentCount() - before;
  report.resize(report.find('\0'));
  std::printf("%s: %s", client.c_str(), report.c_str());
  if (left != 0) std::printf("FAILED %ld components were left alive\n", left);
  return failed == 0 && left == 0 ? 0 : 1;
}
