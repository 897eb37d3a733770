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
  /// Runs the table's functions in order, unless the whole table ran
  /// already: later calls then do nothing. Returns the number of functions
  /// run by this call. What they register is entered in the dictionary
  /// only once all of them ran, all at once: a function that fails (out of
  /// memory) stops the run, is reported to the error log, and leaves
  /// nothing registered; the next call runs the table from its start, so
  /// that everything ends up registered exactly once.
  int RunTable();
  /// RunTable that says why it stopped: false, with `why`, when a function
  /// failed (`ran` is then 0); `ran` counts the functions run by this call.
  bool RunTable(int& ran, std::string* why);

 private:
  friend struct VORModuleRegistry;
  VOROMModuleInfo _info;
  std::atomic<bool> _ran;
  // Unused since a table runs whole or not at all; kept, since modules
  // hold their module object and were built with this layout.
  [[maybe_unused]] VORRegistrationFunction* _nextEntry;
  VOROMModule* _nextModule;  // the registry's list of module objects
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
  /// When a registration fails (out of memory), the module stays open but
  /// registers nothing, and loading it again registers all of it. Holds no
  /// lock of the runtime while the library is opened, so that the static
  /// initialisers of the libraries opened may use the runtime.
  static bool Load(const std::string& path, std::string* error);

  /// Name of a module from its file name: "libVORPelmorph.so" gives
  /// "VORPelmorph".
  static std::string ModuleName(const std::string& path);

  /// Paths of the modules loaded so far, in load order.
  static std::vector<std::string> Loaded();
};
