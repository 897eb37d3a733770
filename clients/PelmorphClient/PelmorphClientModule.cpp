// The PelmorphClient module: what the host's loader needs to accept it (a
// module object and the marker), and its one entry.
//
// The module registers nothing: its registration table holds only the two
// null entries that bound it.
#include <pelmorph/objectmodel/VOROMModule.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "PelmorphClientReport.h"
#include "PelmorphClientScenario.h"

#define ExportedByPelmorphClient __attribute__((visibility("default")))

namespace {
VORRegistrationFunction g_emptyTable[2] = {nullptr, nullptr};
const VOROMModuleInfo kClientModuleInfo = {&g_emptyTable[0], &g_emptyTable[1]};
VOROMModule g_clientModule(kClientModuleInfo);
}  // namespace

extern "C" ExportedByPelmorphClient int NORVALE_RKT2_INTERNAL_PelmorphClient() { return 1; }

/// Runs every operation of VORPelmorph once on real features and checks
/// the results. Returns the number of failed checks (0 when all passed).
/// `report` receives, when not null, up to `size` - 1 characters and a
/// terminating null: one line "FAILED <check>: <detail>" per failed check,
/// then a last line with the counts. Nothing escapes as an exception.
extern "C" ExportedByPelmorphClient int PelmorphClientRun(char* report, int size) {
  PelmorphClientReport checks;
  std::string text;
  try {
    PelmorphClientScenario::Run(checks);
    text = checks.Text() + std::to_string(checks.Checks()) + " checks, " +
           std::to_string(checks.Failures()) + " failed\n";
  } catch (...) {
    checks.Check("client run", false, "raised an exception");
    text = "FAILED client run: raised an exception\n";
  }
  if (report && size > 0) {
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(report, text.data(), n);
    report[n] = '\0';
  }
  return checks.Failures();
}
