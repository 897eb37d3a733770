// Failure reports of the module's checks.
//
// Every check that guards an operation reports its failure here before
// the operation takes its failure path: a one-line message naming the kind
// of check, a detail, the source file and the line.
#pragma once

/// Formats ">> ASSERTION FAILED <kind>: <detail> [File: <file>:<line>].<<"
/// and hands it to the runtime's error log, or, in the runtime's
/// development stage, prints it on standard output and hands it to the
/// abend log. Returns normally; the caller goes on with its failure path.
void ReportAssertionFailure(const char* kind, const char* detail, const char* file, int line);

/// A handle, interface pointer or key that must not be null was null.
#define VORReportNullPointer() \
  ReportAssertionFailure("ON POINTER ", "NULL handler", __FILE__, __LINE__)
/// A condition or call result that must hold did not.
#define VORReportFalse() ReportAssertionFailure("BOOL IS FALSE", "", __FILE__, __LINE__)
/// A request the shape type refuses, with its fixed text.
#define VORReportRefusal(text) ReportAssertionFailure("", text, __FILE__, __LINE__)

/// A check of an operation, one line where it stands: when `handle` (a
/// handle, interface pointer or attribute key) is null, a pointer report
/// names this file and line, then `failure` runs, the statement that takes
/// the operation's failure path:
///
///     VORCheckPointer(access, return E_UNEXPECTED);
///
/// Keep each check on one line: compilers differ on which line a check
/// spread over several lines reports.
#define VORCheckPointer(handle, failure) \
  if (!!(handle)) {                      \
  } else {                               \
    VORReportNullPointer();              \
    failure;                             \
  }
/// As VORCheckPointer, with a boolean report when `condition` does not
/// hold: VORCheck(SUCCEEDED(hr), return E_UNEXPECTED).
#define VORCheck(condition, failure) \
  if (condition) {                   \
  } else {                           \
    VORReportFalse();                \
    failure;                         \
  }
