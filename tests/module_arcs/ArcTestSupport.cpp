// Helpers of the arc tests.
#include "ArcTestSupport.h"

#include <cctype>

#include <gtest/gtest.h>

#include "ArcTestComponents.h"
#include "VORDibServices.h"
#include "VORIDif2DShapeAccess.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

// Builds one feature in its own container and reads or writes it by two routes: named parameters
// directly, or width and height through VORIDif2DShapeAccess. The report helpers build expected
// assertion texts and bring captured ones to the same form, with "#" for the line number, so that
// tests can compare them as strings.
ArcFeature::ArcFeature(const char* type) : container(VORFeatureContainer::New()) {
  RegisterArcTestTypes();
  feature = VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature(type, nullptr));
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
  // A getter that returns S_OK without writing its output shows up as -999 in the caller's
  // comparison.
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

std::string FalseReport(const char* file) { return ReportIn("BOOL IS FALSE", "", file); }

// Keeps the capture's order. A message that does not parse fails the test but is still returned
// unchanged, so the count of reports holds.
std::vector<std::string> ReportsOf(const VORLogCapture& capture) {
  std::vector<std::string> reports;
  for (const std::string& message : capture.Errors()) {
    const std::string tail = "].<<\n";
    const std::size_t end = message.rfind(tail);
    const std::size_t colon = message.rfind(':', end);
    // The npos checks come first, so the subtraction runs only on real positions. The line field
    // must be at least four characters wide.
    if (end == std::string::npos || colon == std::string::npos || end - colon - 1 < 4) {
      ADD_FAILURE() << "not a report: " << message;
      reports.push_back(message);
      continue;
    }
    const std::string line = message.substr(colon + 1, end - colon - 1);
    bool digits = false;
    for (char c : line) {
      // Padding may only precede the digits: "  42" passes, "42  " does not.
      if (std::isdigit(static_cast<unsigned char>(c)))
        digits = true;
      else
        EXPECT_TRUE(c == ' ' && !digits) << "line field of " << message;
    }
    EXPECT_TRUE(digits) << message;
    // For example, ".cpp:  42].<<" becomes ".cpp:#].<<", the ending ReportIn writes.
    reports.push_back(message.substr(0, colon + 1) + "#" + message.substr(end));
  }
  return reports;
}
