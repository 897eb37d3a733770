// The module object: what a loaded module gives the runtime.
//
// A module constructs one static VOROMModule from the first and last
// entries of its registration table (a block of function pointers between
// two null entries). The runtime runs each registration function of the
// table once, in table order.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "VORHostExport.h"

class VOROMModule;

/// A registration function: one dictionary registration; returns the
/// module object.
typedef VOROMModule* (*VORRegistrationFunction)();

struct VOROMModuleInfo {
  VORRegistrationFunction* first;  ///< the leading null entry
  VORRegistrationFunction* last;   ///< the trailing null entry
};

class ExportedByVORHost VOROMModule {
 public:
  /// Allocates nothing: a module object is built while its library is
  /// being opened, where a failure could not be reported.
  explicit VOROMModule(const VOROMModuleInfo& info) noexcept;
  ~VOROMModule();
  VOROMModule(const VOROMModule&) = delete;
  VOROMModule& operator=(const VOROMModule&) = delete;

  const VOROMModuleInfo& Info() const { return _info; }
  /// Whether the whole table ran.
  bool HasRun() const { return _ran.load(std::memory_order_acquire); }
  /// Runs the table's functions that have not run yet, in order; once the
  /// whole table ran, later calls do nothing. Returns the number of
  /// functions run by this call. A function that fails (out of memory)
  /// stops the run and is reported to the error log; the next call starts
  /// again with it, so every function ends up run exactly once.
  int RunTable();
  /// RunTable that says why it stopped: false, with `why`, when a function
  /// failed; `ran` counts the functions run by this call.
  bool RunTable(int& ran, std::string* why);

 private:
  friend struct VORModuleRegistry;
  VOROMModuleInfo _info;
  std::atomic<bool> _ran;
  VORRegistrationFunction* _nextEntry;  // the first entry not yet run
  VOROMModule* _nextModule;             // the registry's list of module objects
};

namespace kvr {
namespace internal {
/// Runs the tables of every module constructed so far whose table has not
/// run yet (modules linked directly into a program). Returns the number
/// of registration functions run.
ExportedByVORHost int RunPendingModules();
}  // namespace internal
}  // namespace kvr

/// Loads modules from their files.
class ExportedByVORHost VORModuleLoader {
 public:
  /// Loads the module at `path`: checks that the file is whole, opens the
  /// shared library, checks that it is a module (it exports
  /// NORVALE_RKT2_INTERNAL_<name> and constructed a module object) and runs
  /// its registration table once. Loading a module again registers nothing
  /// twice; a module of the same name from another file is refused (it
  /// would register everything a second time). On failure returns false
  /// and says why in `error`; a file that is not a module is closed again.
  /// When a registration fails (out of memory), the module stays open with
  /// what it registered, and loading it again registers the rest. Holds no
  /// lock of the runtime while the library is opened, so that the static
  /// initialisers of the libraries opened may use the runtime.
  static bool Load(const std::string& path, std::string* error);

  /// Name of a module from its file name: "libVORPelmorph.so" gives
  /// "VORPelmorph".
  static std::string ModuleName(const std::string& path);

  /// Paths of the modules loaded so far, in load order.
  static std::vector<std::string> Loaded();
};
