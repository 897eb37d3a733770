// Logs of the runtime and its development stage.
//
// The error log keeps failed checks; the abend log receives failures seen
// while the runtime runs in its development stage. The error log writes to
// standard error. The abend log writes nothing of its own (whoever reports
// to it has shown the message already: a failed check of a module prints it
// on standard output first) and aborts the process. A VORLogCapture
// collects what both receive instead of writing it, for tests and tools;
// the abend log still aborts after the capture received its message,
// unless the capture was made to let it return.
#pragma once

#include <string>
#include <vector>

#include "VORHostExport.h"

/// Non-zero when the runtime runs in its development stage. The stage comes
/// from the environment variable VOR_DEVELOPMENT_STAGE ("1", "yes", "on" or
/// "true"); it is off by default. `component` is ignored: one stage for all.
ExportedByVORHost int VORDevelopmentStage(int component);
ExportedByVORHost void VORSysLogError(const char* text);
ExportedByVORHost void VORSysLogAbend(const char* text);

/// Overrides the development stage: 0 or 1, or -1 to read the environment
/// again.
ExportedByVORHost void VORSetDevelopmentStage(int stage);

/// Collects what the error and abend logs receive while it lives (nested
/// captures: the innermost collects). Nothing is written to standard error.
/// The abend log still aborts once it has handed its message to the
/// capture, unless the capture was made with kAbendsReturn (for a test that
/// checks what the abend log receives).
class ExportedByVORHost VORLogCapture {
 public:
  enum AbendMode { kAbendsAbort, kAbendsReturn };
  explicit VORLogCapture(AbendMode abends = kAbendsAbort);
  ~VORLogCapture();
  VORLogCapture(const VORLogCapture&) = delete;
  VORLogCapture& operator=(const VORLogCapture&) = delete;

  const std::vector<std::string>& Errors() const { return _errors; }
  const std::vector<std::string>& Abends() const { return _abends; }
  void Clear() {
    _errors.clear();
    _abends.clear();
  }

 private:
  friend void VORSysLogError(const char*);
  friend void VORSysLogAbend(const char*);
  std::vector<std::string> _errors;
  std::vector<std::string> _abends;
  VORLogCapture* _outer;
  AbendMode _abendMode;
};

/// Receives every log line as well (for a tool that shows reports as they
/// are made). Null removes it.
typedef void (*VORLogListener)(const char* text, bool abend, void* context);
ExportedByVORHost void VORSetLogListener(VORLogListener listener, void* context);

namespace kvr {
namespace internal {
/// Reports a misuse of the runtime (a release of a reference not held, a
/// component destroyed while in use): to the error log, and in the
/// development stage to the abend log as well, which stops the process.
/// The caller then goes on without the undefined step it refused.
ExportedByVORHost void ReportMisuse(const char* text);
}  // namespace internal
}  // namespace kvr
