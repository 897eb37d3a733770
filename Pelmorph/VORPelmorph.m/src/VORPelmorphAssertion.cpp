// Failure reports of the module's checks.
#include "VORPelmorphAssertion.h"

#include <cstdio>

#include "VORLogs.h"

void ReportAssertionFailure(const char* kind, const char* detail, const char* file, int line) {
  // The longest message is 247 characters: the precisions below bound
  // every argument, so the buffer never cuts a message.
  char buffer[287];
  std::snprintf(buffer, sizeof buffer, ">> ASSERTION FAILED %.32s: %.40s [File: %.128s:%4d].<<\n",
                kind ? kind : "", detail ? detail : "", file ? file : "", line);
  if (VORDevelopmentStage(0)) {
    std::printf("%s", buffer);
    std::fflush(stdout);
    VORSysLogAbend(buffer);
  } else {
    VORSysLogError(buffer);
  }
}
