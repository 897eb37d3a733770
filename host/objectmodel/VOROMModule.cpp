// Module objects, their registration tables, and loading modules.
#include "VOROMModule.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

#include "VORLogs.h"
#include "VORRegistrationBatch.h"

// The module objects constructed and not destroyed, and the paths the
// loader loaded. Two locks, neither ever held while a library is opened or
// asked about (dlopen, dladdr): a library's static initialisers run with
// the dynamic loader's own lock held and construct module objects, which
// take `list`; a thread holding `list` and waiting for the dynamic loader
// would deadlock with them.
struct VORModuleRegistry {
  std::mutex list;               // the list of module objects and loadedPaths
  std::recursive_mutex running;  // one table run at a time
  VOROMModule* modules = nullptr;
  std::vector<std::string> loadedPaths;  // real paths loaded by the loader

  static VORModuleRegistry& Get() {
    // Never destroyed: module objects of libraries still open at exit
    // unlink themselves during static destruction.
    static VORModuleRegistry* r = new VORModuleRegistry;
    return *r;
  }
  /// The module objects now constructed.
  std::vector<VOROMModule*> Snapshot() {
    std::vector<VOROMModule*> all;
    std::lock_guard<std::mutex> lock(list);
    for (VOROMModule* m = modules; m; m = m->_nextModule) all.push_back(m);
    return all;
  }
};

namespace {

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  if (realpath(path.c_str(), buffer)) return buffer;
  return path;
}

// The file of the library that holds `address`, or "".
std::string LibraryOf(const void* address) {
  Dl_info info;
  if (!dladdr(address, &info) || !info.dli_fname) return std::string();
  return info.dli_fname;
}

// Whether the shared library file at `path` holds every segment its
// program headers name; `why` says what is missing. A file that is not ELF
// passes (the dynamic loader names that itself). Mapping a file that ends
// before its segments do would kill the process on first touch.
template <class Ehdr, class Phdr>
bool SegmentsFit(int fd, off_t size, std::string& why) {
  Ehdr header;
  if (pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) {
    why = "is truncated: it ends inside its ELF header";
    return false;
  }
  const unsigned long long tableEnd =
      static_cast<unsigned long long>(header.e_phoff) +
      static_cast<unsigned long long>(header.e_phnum) * header.e_phentsize;
  if (tableEnd > static_cast<unsigned long long>(size)) {
    why = "is truncated: its program headers end at byte " + std::to_string(tableEnd) +
          ", the file has " + std::to_string(size);
    return false;
  }
  if (header.e_phentsize != sizeof(Phdr)) return true;  // not one the loader maps either
  unsigned long long needed = 0;
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Phdr segment;
    const off_t at = static_cast<off_t>(header.e_phoff + i * sizeof(Phdr));
    if (pread(fd, &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment))
      return true;  // cannot happen after the size check; leave it to the loader
    if (segment.p_type != PT_LOAD) continue;
    needed = std::max(needed, static_cast<unsigned long long>(segment.p_offset) + segment.p_filesz);
  }
  if (needed > static_cast<unsigned long long>(size)) {
    why = "is truncated: its segments need " + std::to_string(needed) + " bytes, the file has " +
          std::to_string(size);
    return false;
  }
  return true;
}

bool FileIsWhole(const std::string& path, std::string& why) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // the dynamic loader says why it cannot open it
  struct stat st;
  unsigned char ident[EI_NIDENT] = {};
  bool whole = true;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      pread(fd, ident, sizeof ident, 0) == static_cast<ssize_t>(sizeof ident) &&
      ident[EI_MAG0] == ELFMAG0 && ident[EI_MAG1] == ELFMAG1 && ident[EI_MAG2] == ELFMAG2 &&
      ident[EI_MAG3] == ELFMAG3) {
    if (ident[EI_CLASS] == ELFCLASS64)
      whole = SegmentsFit<Elf64_Ehdr, Elf64_Phdr>(fd, st.st_size, why);
    else if (ident[EI_CLASS] == ELFCLASS32)
      whole = SegmentsFit<Elf32_Ehdr, Elf32_Phdr>(fd, st.st_size, why);
  }
  close(fd);
  return whole;
}

}  // namespace

VOROMModule::VOROMModule(const VOROMModuleInfo& info) noexcept
    : _info(info), _ran(false), _nextEntry(nullptr), _nextModule(nullptr) {
  VORModuleRegistry& r = VORModuleRegistry::Get();
  std::lock_guard<std::mutex> lock(r.list);
  _nextModule = r.modules;
  r.modules = this;
}

VOROMModule::~VOROMModule() {
  VORModuleRegistry& r = VORModuleRegistry::Get();
  std::lock_guard<std::mutex> lock(r.list);
  for (VOROMModule** at = &r.modules; *at; at = &(*at)->_nextModule) {
    if (*at == this) {
      *at = _nextModule;
      break;
    }
  }
}

int VOROMModule::RunTable() {
  int ran = 0;
  std::string why;
  if (!RunTable(ran, &why)) {
    try {
      VORSysLogError(("VOROMModule: registration table stopped: " + why).c_str());
    } catch (const std::bad_alloc&) {
      VORSysLogError("VOROMModule: registration table stopped: out of memory");
    }
  }
  return ran;
}

bool VOROMModule::RunTable(int& ran, std::string* why) {
  ran = 0;
  std::lock_guard<std::recursive_mutex> lock(VORModuleRegistry::Get().running);
  if (HasRun()) return true;
  if (!_info.first || !_info.last || _info.last < _info.first) {
    VORSysLogError("VOROMModule: registration table without its two end entries");
    _ran.store(true, std::memory_order_release);
    return true;
  }
  // The registrations are kept back until the whole table ran, then
  // entered together: a table that stops half way enters nothing, and is
  // run again from its start next time.
  try {
    kvr::internal::RegistrationBatch batch;
    for (VORRegistrationFunction* entry = _info.first + 1; entry < _info.last; ++entry) {
      if (!*entry) continue;
      (*entry)();
      ++ran;
    }
    batch.Commit();
  } catch (const std::bad_alloc&) {
    if (why) *why = "out of memory";
    ran = 0;
    return false;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    ran = 0;
    return false;
  } catch (...) {
    if (why) *why = "a registration function failed";
    ran = 0;
    return false;
  }
  _ran.store(true, std::memory_order_release);  // only now: the whole table ran
  return true;
}

namespace kvr {
namespace internal {
int RunPendingModules() {
  std::vector<VOROMModule*> modules;
  try {
    modules = VORModuleRegistry::Get().Snapshot();
  } catch (const std::bad_alloc&) {
    VORSysLogError("RunPendingModules: out of memory");
    return 0;
  }
  int count = 0;
  // The oldest first: the list holds the newest in front.
  for (auto it = modules.rbegin(); it != modules.rend(); ++it) count += (*it)->RunTable();
  return count;
}
}  // namespace internal
}  // namespace kvr

std::string VORModuleLoader::ModuleName(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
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
  try {
    VORModuleRegistry& r = VORModuleRegistry::Get();
    std::string real = RealPath(path);
    const std::string name = ModuleName(path);

    // The same module from another file would register everything again.
    for (VOROMModule* m : r.Snapshot()) {
      const std::string file = LibraryOf(m);
      if (file.empty() || ModuleName(file) != name) continue;
      const std::string otherReal = RealPath(file);
      if (otherReal != real)
        return fail("is module " + name + ", which is already loaded from " + otherReal +
                    "; a second copy is not loaded");
    }
    std::string why;
    if (!FileIsWhole(path, why)) return fail(why);

    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* text = dlerror();
      return fail(std::string("cannot be loaded: ") + (text ? text : "unknown error"));
    }
    const std::string markerName = "NORVALE_RKT2_INTERNAL_" + name;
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

    // The module objects that lie in this library, oldest first.
    std::vector<VOROMModule*> mine;
    std::vector<VOROMModule*> all = r.Snapshot();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      Dl_info info;
      if (dladdr(*it, &info) && info.dli_fbase == markerInfo.dli_fbase) mine.push_back(*it);
    }
    if (mine.empty()) {
      dlclose(handle);
      return fail("is not a module: it constructed no module object");
    }
    // Room to record the load, made first: once a table ran, the load
    // succeeds.
    {
      std::lock_guard<std::mutex> lock(r.list);
      r.loadedPaths.reserve(r.loadedPaths.size() + 1);
    }
    // From the first registration function on, the library stays open: the
    // dictionary holds meta classes that the module's statics made.
    for (VOROMModule* m : mine) {
      int ran = 0;
      if (!m->RunTable(ran, &why))
        return fail("registration failed (" + why +
                    "); nothing of it was registered, and loading the module again registers "
                    "all of it");
    }
    bool loadedBefore = true;
    {
      std::lock_guard<std::mutex> lock(r.list);
      if (std::find(r.loadedPaths.begin(), r.loadedPaths.end(), real) == r.loadedPaths.end()) {
        r.loadedPaths.push_back(std::move(real));  // room was made
        loadedBefore = false;
      }
    }
    if (loadedBefore) dlclose(handle);  // keep one reference only
    return true;
  } catch (const std::bad_alloc&) {
    try {
      return fail("cannot be loaded: out of memory");
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
}

std::vector<std::string> VORModuleLoader::Loaded() {
  VORModuleRegistry& r = VORModuleRegistry::Get();
  std::lock_guard<std::mutex> lock(r.list);
  return r.loadedPaths;
}
