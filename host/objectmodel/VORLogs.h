// Logs of the runtime and its development stage.
//
// The error log keeps failed checks; the abend log receives failures seen
// while the runtime runs in its development stage. By default both write to
// standard error and the abend log then aborts the process; a
// VORLogCapture collects them instead, for tests and tools.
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
/// captures: the innermost collects). Nothing is written to standard error
/// and the abend log does not abort.
class ExportedByVORHost VORLogCapture {
 public:
  VORLogCapture();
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
};

/// Receives every log line as well (for a tool that shows reports as they
/// are made). Null removes it.
typedef void (*VORLogListener)(const char* text, bool abend, void* context);
ExportedByVORHost void VORSetLogListener(VORLogListener listener, void* context);
