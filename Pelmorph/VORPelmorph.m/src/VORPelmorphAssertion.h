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

/// The checks of an operation, each one statement where it stands, written
/// on one line (compilers differ on which line a check spread over several
/// lines reports). When the condition fails, the report names this file and
/// line, and the operation returns:
///
///     VORCheckPointer(access, E_UNEXPECTED);      // a null handle: a pointer report
///     VORCheck(SUCCEEDED(hr), E_UNEXPECTED);      // a boolean report
///     VORCheckVoid(ComputeBox(...));              // in an operation without a result
///
/// `result` is evaluated only on the failing branch. A failure path that is
/// not a return (a loop that goes on) reports with VORReportNullPointer or
/// VORReportFalse itself.
#define VORCheckPointer(handle, result) VORReturnIf(!(handle), VORReportNullPointer(), result)
#define VORCheckPointerVoid(handle) VORReturnIf(!(handle), VORReportNullPointer())
#define VORCheck(condition, result) VORReturnIf(!(condition), VORReportFalse(), result)
#define VORCheckVoid(condition) VORReturnIf(!(condition), VORReportFalse())

/// The one body of the checks: when `failed`, `report`, then return the
/// rest of the arguments (nothing for an operation without a result).
#define VORReturnIf(failed, report, ...) \
  do {                                   \
    if (failed) {                        \
      report;                            \
      return __VA_ARGS__;                \
    }                                    \
  } while (0)
