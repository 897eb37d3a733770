// Module objects, their registration tables, and loading modules.
#include "VOROMModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <mutex>

#include "VORLogs.h"

namespace {

struct ModuleRegistry {
  std::recursive_mutex mutex;
  std::vector<VOROMModule*> modules;      // constructed and not destroyed
  std::vector<std::string> loadedPaths;   // real paths loaded by the loader
};

ModuleRegistry& Registry() {
  static ModuleRegistry* r = new ModuleRegistry;
  return *r;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  return path;
}

}  // namespace

VOROMModule::VOROMModule(const VOROMModuleInfo& info) : _info(info), _ran(false) {
  ModuleRegistry& r = Registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.modules.push_back(this);
}

VOROMModule::~VOROMModule() {
  ModuleRegistry& r = Registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  r.modules.erase(std::remove(r.modules.begin(), r.modules.end(), this), r.modules.end());
}

int VOROMModule::RunTable() {
  ModuleRegistry& r = Registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  if (_ran) return 0;
  _ran = true;
  if (!_info.first || !_info.last || _info.last < _info.first) {
    VORSysLogError("VOROMModule: registration table without its two end entries");
    return 0;
  }
  int count = 0;
  for (VORRegistrationFunction* entry = _info.first + 1; entry < _info.last; ++entry) {
    if (!*entry) continue;
    (*entry)();
    ++count;
  }
  return count;
}

namespace kvr {
namespace internal {
int RunPendingModules() {
  ModuleRegistry& r = Registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  std::vector<VOROMModule*> modules = r.modules;
  int count = 0;
  for (VOROMModule* m : modules) count += m->RunTable();
  return count;
}
}  // namespace internal
}  // namespace kvr

std::string VORModuleLoader::ModuleName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') == std::string::npos
                                     ? 0
                                     : path.find_last_of('/') + 1);
  if (name.compare(0, 3, "lib") == 0) name = name.substr(3);
  std::size_t dot = name.find('.');
  if (dot != std::string::npos) name = name.substr(0, dot);
  return name;
}

bool VORModuleLoader::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = path + ": " + why;
    return false;
  };
  ModuleRegistry& r = Registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  std::string real = RealPath(path);

  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    return fail(std::string("cannot be loaded: ") + (why ? why : "unknown error"));
  }
  std::string name = ModuleName(path);
  std::string markerName = "NORVALE_RKT2_INTERNAL_" + name;
  void* marker = dlsym(handle, markerName.c_str());
  if (!marker) {
    dlclose(handle);
    return fail("is not a module: it exports no " + markerName);
  }
  Dl_info markerInfo;
  if (!dladdr(marker, &markerInfo) || !markerInfo.dli_fbase) {
    dlclose(handle);
    return fail("is not a module: its marker lies in no loaded object");
  }
  int (*markerFunction)() = reinterpret_cast<int (*)()>(marker);
  if (markerFunction() != 1) {
    dlclose(handle);
    return fail("is not a module: " + markerName + " does not answer 1");
  }

  // The module objects that lie in this library.
  std::vector<VOROMModule*> mine;
  for (VOROMModule* m : r.modules) {
    Dl_info info;
    if (dladdr(m, &info) && info.dli_fbase == markerInfo.dli_fbase) mine.push_back(m);
  }
  if (mine.empty()) {
    dlclose(handle);
    return fail("is not a module: it constructed no module object");
  }
  for (VOROMModule* m : mine) m->RunTable();
  if (std::find(r.loadedPaths.begin(), r.loadedPaths.end(), real) == r.loadedPaths.end())
    r.loadedPaths.push_back(real);
  else
    dlclose(handle);  // loaded before: keep one reference only
  return true;
}

std::vector<std::string> VORModuleLoader::Loaded() {
  ModuleRegistry& r = Registry();
  std::lock_guard<std::recursive_mutex> lock(r.mutex);
  return r.loadedPaths;
}
