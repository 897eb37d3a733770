// A program that loads the module into a process of its own and, before
// its registration table runs, has many threads ask for each interface's
// meta class at the same moment:
//
//   interface_meta_probe MODULE
//
// Each interface must come out with one meta class, entered in the
// dictionary once, and loading the module afterwards must enter nothing
// again. Exit status 0 when every check held; the reason otherwise, on
// stderr.
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "VORDictionary.h"
#include "VOROMModule.h"
#include "VORPelmorphTable.h"

namespace {

constexpr int kThreads = 16;

struct Interface {
  std::string name;
  VORMetaClass* (*metaObject)();
  const IID* iid;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
    return 2;
  }
  // Opened, not loaded: its module object is built, its table has not run.
  void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 1;
  }
  std::vector<Interface> interfaces;
#define VOR_FIND(I) interfaces.push_back({#I, nullptr, nullptr});
  VORPelmorphInterfaceTable(VOR_FIND)
#undef VOR_FIND
      for (Interface& i : interfaces) {
    const std::string meta = "_ZN" + std::to_string(i.name.size()) + i.name + "10MetaObjectEv";
    i.metaObject = reinterpret_cast<VORMetaClass* (*)()>(dlsym(module, meta.c_str()));
    i.iid = static_cast<const IID*>(dlsym(module, ("IID_" + i.name).c_str()));
    if (!i.metaObject || !i.iid) {
      std::fprintf(stderr, "%s: not exported by the module\n", i.name.c_str());
      return 1;
    }
    if (kvr::internal::CountDictionaryEntries(*i.iid) != 0) {
      std::fprintf(stderr, "%s: entered before it was asked for\n", i.name.c_str());
      return 1;
    }
  }

  // Every thread asks for interface k as soon as all of them are there.
  std::atomic<int> arrived{0};
  std::vector<std::vector<VORMetaClass*>> seen(kThreads,
                                               std::vector<VORMetaClass*>(interfaces.size()));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (std::size_t k = 0; k < interfaces.size(); ++k) {
        arrived.fetch_add(1);
        while (arrived.load() < static_cast<int>((k + 1) * kThreads)) {
        }
        seen[t][k] = interfaces[k].metaObject();
      }
    });
  for (std::thread& thread : threads) thread.join();

  int failures = 0;
  auto check = [&](const char* when) {
    for (std::size_t k = 0; k < interfaces.size(); ++k) {
      const int entries = kvr::internal::CountDictionaryEntries(*interfaces[k].iid);
      if (entries != 1) {
        std::fprintf(stderr, "%s %s: entered in the dictionary %d times\n",
                     interfaces[k].name.c_str(), when, entries);
        ++failures;
      }
    }
  };
  for (std::size_t k = 0; k < interfaces.size(); ++k)
    for (int t = 1; t < kThreads; ++t)
      if (seen[t][k] != seen[0][k]) {
        std::fprintf(stderr, "%s: two meta classes\n", interfaces[k].name.c_str());
        ++failures;
        break;
      }
  check("after the first calls");
  std::string error;
  if (!VORModuleLoader::Load(argv[1], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  check("once the table ran");
  if (failures) return 1;
  std::printf(
      "%zu interfaces, each asked for first by %d threads at once: one meta class each, "
      "entered once\n",
      interfaces.size(), kThreads);
  return 0;
}
