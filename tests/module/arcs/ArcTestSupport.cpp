// Helpers of the arc tests.
#include "ArcTestSupport.h"

#include <gtest/gtest.h>

#include "ArcTestComponents.h"
#include "FeatureTestSupport.h"
#include "VORDibServices.h"
#include "VORIDif2DShapeAccess.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"
#include "VORTestReports.h"

// Gives tests checked access to an arc feature's size and parameters, and brings expected and
// captured assertion reports into one text form for direct comparison. The constructor registers
// the test types before asking for the feature, since `type` may be one of them. Failed checks
// here are recorded without ending the test, so the methods carry on after them. ReportIn and
// ReportsOf build the same layout and must change together.
ArcFeature::ArcFeature(const char* type) : container(VORFeatureContainer::New()) {
  RegisterArcTestTypes();
  feature = MakeFeature(container, type);
  EXPECT_FALSE(!feature) << "no feature of type " << type;
}

double ArcFeature::Parameter(const char* name) const {
  VORIZulValue_var value = VORTakeHandedOut<VORIZulValue_var>(
      VORZul_GetParm(VORISpecAttrAccess_var(feature), name, 1)->GetCurrentValue());
  return value->GetReal();
}

void ArcFeature::SetParameter(const char* name, double value) const {
  EXPECT_EQ(VORZul_GetParm(VORISpecAttrAccess_var(feature), name, 1)->SetRealValue(value), S_OK);
}

double ArcFeature::Width() const {
  // If GetWidth fails without writing, the caller gets -999, which can't pass for a real width.
  double width = -999.0;
  EXPECT_EQ(VORIDif2DShapeAccess_var(feature)->GetWidth(width), S_OK);
  return width;
}

double ArcFeature::Height() const {
  double height = -999.0;
  EXPECT_EQ(VORIDif2DShapeAccess_var(feature)->GetHeight(height), S_OK);
  return height;
}

void ArcFeature::SetSize(double width, double height) const {
  VORIDif2DShapeAccess_var shape(feature);
  EXPECT_EQ(shape->SetWidth(width), S_OK);
  EXPECT_EQ(shape->SetHeight(height), S_OK);
}

int ArcFeature::Events() const {
  return VORDibModelerUndoRedoServices::CountModificationEvents(feature);
}

namespace {

std::string ReportIn(const char* kind, const char* detail, const char* file) {
  return std::string(">> ASSERTION FAILED ") + kind + ": " + detail +
         " [File: Pelmorph/VORPelmorph.m/src/" + file + ":#].<<\n";
}

}  // namespace

std::string PointerReport(const char* file) {
  return ReportIn("ON POINTER ", "NULL handler", file);
}

// The empty detail leaves two spaces between the colon and "[File", just as ReportsOf produces for
// an empty detail.
std::string FalseReport(const char* file) { return ReportIn("BOOL IS FALSE", "", file); }

std::vector<std::string> ReportsOf(const VORLogCapture& capture) {
  std::vector<std::string> reports;
  for (const std::string& message : capture.Errors()) {
    VORTestReport r;
    if (!ParseReport(message, r) || r.lineField.size() < 4) {
      ADD_FAILURE() << "not a report: " << message;
      // Keeping the raw message leaves one entry per captured error, so later entries hold their
      // positions.
      reports.push_back(message);
      continue;
    }
    reports.push_back(">> ASSERTION FAILED " + r.kind + ": " + r.detail + " [File: " + r.path +
                      ":#].<<\n");
  }
  return reports;
}
