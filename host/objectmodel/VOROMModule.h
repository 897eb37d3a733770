// The module object: what a loaded module gives the runtime.
//
// A module constructs one static VOROMModule from the first and last
// entries of its registration table (a block of function pointers between
// two null entries). The runtime runs each registration function of the
// table once, in table order.
#pragma once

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
  explicit VOROMModule(const VOROMModuleInfo& info);
  ~VOROMModule();
  VOROMModule(const VOROMModule&) = delete;
  VOROMModule& operator=(const VOROMModule&) = delete;

  const VOROMModuleInfo& Info() const { return _info; }
  bool HasRun() const { return _ran; }
  /// Runs the table's functions once; later calls do nothing. Returns the
  /// number of functions run by this call.
  int RunTable();

 private:
  VOROMModuleInfo _info;
  bool _ran;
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
  /// Loads the module at `path`: opens the shared library, checks that it
  /// is a module (it exports NORVALE_RKT2_INTERNAL_<name> and constructed
  /// a module object) and runs its registration table once. Loading a
  /// module again registers nothing twice. On failure returns false and
  /// says why in `error`; a file that is not a module is closed again.
  static bool Load(const std::string& path, std::string* error);

  /// Name of a module from its file name: "libVORPelmorph.so" gives
  /// "VORPelmorph".
  static std::string ModuleName(const std::string& path);

  /// Paths of the modules loaded so far, in load order.
  static std::vector<std::string> Loaded();
};
