// The corner radius of rectangles and the rule that binds it to their size
// from both sides: a radius at most half the smaller side, a side at least
// twice the radius.
#include <cmath>
#include <functional>
#include <limits>

#include "ShapeFeatures.h"

namespace {

using RectangleCornerRadius = ShapeFeatures;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

TEST_F(RectangleCornerRadius, RadiusMustLieWithinHalfTheSmallerSide) {
  struct Row {
    const char* label;
    double width, height, radius;
    HRESULT result;
    // Which check refuses: 1 (not above half the smaller side), 2 (not
    // negative), 0 none.
    int refusedBy;
  } rows[] = {
      {"half the height of 10 x 4", 10, 4, 2, S_OK, 0},
      {"just above half the height", 10, 4, std::nextafter(2.0, 3.0), E_UNEXPECTED, 1},
      {"half the width of 3.9 x 8", 3.9, 8, 1.95, S_OK, 0},
      {"above half the width of 3.9 x 8", 3.9, 8, 2, E_UNEXPECTED, 1},
      {"zero", 10, 4, 0, S_OK, 0},
      {"zero on a flat rectangle", 10, 0, 0, S_OK, 0},
      {"negative", 10, 4, -1, E_UNEXPECTED, 2},
      {"NaN", 10, 4, kNaN, E_UNEXPECTED, 1},
      {"negative size refuses -1 by the size", -4, 10, -1, E_UNEXPECTED, 1},
      {"negative size refuses -3 by the sign", -4, 10, -3, E_UNEXPECTED, 2},
      {"NaN size refuses everything", kNaN, 10, 1, E_UNEXPECTED, 1},
  };
  int checkLine[3] = {0, 0, 0};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var feature = NewFeature("DifRectangle");
    SetReal(feature, "width", row.width);
    SetReal(feature, "height", row.height);
    SetCornerRadiusDirectly(feature, 0.5);
    VORIDifRectangle_var rectangle(feature);
    logs.Clear();
    EXPECT_EQ(rectangle->SetCornerRadius(row.radius), row.result);
    EXPECT_EQ(Events(feature), 0);  // never an event for the radius
    double read = 42;
    ASSERT_EQ(rectangle->GetCornerRadius(read), S_OK);
    EXPECT_EQ(read, row.result == S_OK ? row.radius : 0.5);
    const std::vector<VORTestReport> reports = TakeReports();
    if (!row.refusedBy) {
      EXPECT_TRUE(reports.empty());
      continue;
    }
    ASSERT_EQ(ReportKinds(reports), "B");
    EXPECT_EQ(reports[0].file, "VOREDifRectangle.cpp");
    int& line = checkLine[row.refusedBy];
    if (!line) line = reports[0].line;
    EXPECT_EQ(reports[0].line, line) << "refused by another check";
  }
  EXPECT_NE(checkLine[1], checkLine[2]);
}

TEST_F(RectangleCornerRadius, SideMustStayAtLeastTwiceTheRadius) {
  struct Row {
    const char* label;
    double radius;
    std::function<HRESULT(VORIDif2DShapeAccess*)> set;
    HRESULT result;
    double width, height;  // afterwards (from 10 x 4)
  } rows[] = {
      {"width of twice the radius", 2, [](VORIDif2DShapeAccess* s) { return s->SetWidth(4); }, S_OK,
       4, 4},
      {"width just below", 2, [](VORIDif2DShapeAccess* s) { return s->SetWidth(3.9); }, S_FALSE, 10,
       4},
      {"height of twice the radius", 2, [](VORIDif2DShapeAccess* s) { return s->SetHeight(4); },
       S_OK, 10, 4},
      {"height below", 2, [](VORIDif2DShapeAccess* s) { return s->SetHeight(3); }, S_FALSE, 10, 4},
      {"zero radius, zero width", 0, [](VORIDif2DShapeAccess* s) { return s->SetWidth(0); }, S_OK,
       0, 4},
      {"zero radius, negative width", 0, [](VORIDif2DShapeAccess* s) { return s->SetWidth(-1); },
       S_FALSE, 10, 4},
      {"zero radius, negative height", 0, [](VORIDif2DShapeAccess* s) { return s->SetHeight(-1); },
       S_FALSE, 10, 4},
      {"NaN width passes the rule", 2, [](VORIDif2DShapeAccess* s) { return s->SetWidth(kNaN); },
       S_OK, kNaN, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var feature = NewFeature("DifRectangle");
    SetReal(feature, "width", 10);
    SetReal(feature, "height", 4);
    ASSERT_EQ(VORIDifRectangle_var(feature)->SetCornerRadius(row.radius), S_OK);
    VORIDif2DShapeAccess_var shape(feature);
    logs.Clear();
    EXPECT_EQ(row.set(shape), row.result);
    EXPECT_EQ(Events(feature), row.result == S_OK ? 1 : 0);
    if (std::isnan(row.width)) {
      EXPECT_TRUE(std::isnan(Real(feature, "width")));
    } else {
      EXPECT_EQ(Real(feature, "width"), row.width);
    }
    EXPECT_EQ(Real(feature, "height"), row.height);
    EXPECT_TRUE(logs.Errors().empty());  // a refusal by the rule is silent
  }
}

TEST_F(RectangleCornerRadius, EachSideIsCheckedAlone) {
  // A width already below twice the radius does not stop a valid height.
  VORBaseUnknown_var feature = NewFeature("DifRectangle");
  SetReal(feature, "width", 10);
  SetReal(feature, "height", 4);
  ASSERT_EQ(VORIDifRectangle_var(feature)->SetCornerRadius(2), S_OK);
  SetReal(feature, "width", 1);
  EXPECT_EQ(VORIDif2DShapeAccess_var(feature)->SetHeight(5), S_OK);
  EXPECT_EQ(Real(feature, "height"), 5);
  // A polyline has no corner radius to consult.
  VORBaseUnknown_var polyline = NewFeature("DifPolyline");
  EXPECT_EQ(VORIDif2DShapeAccess_var(polyline)->SetWidth(-5), S_OK);
  EXPECT_EQ(Real(polyline, "width"), -5);
}

// Failure paths through a wrapper "DifRectangle" in front of a real
// rectangle (or a feature that has a width and no height).
TEST_F(RectangleCornerRadius, FailuresReportAndWriteNothing) {
  enum Arrange { NoSymbolInterface, NoShapeAccess, NoAccess, NoHeight, NoAccessAfterShape };
  struct Row {
    const char* label;
    Arrange arrange;
    std::function<HRESULT(VORBaseUnknown*)> call;
    HRESULT result;
    const char* reports;
    const char* firstFile;
  };
  auto setWidth = [](VORBaseUnknown* w) { return VORIDif2DShapeAccess_var(w)->SetWidth(6); };
  auto setRadius = [](VORBaseUnknown* w) { return VORIDifRectangle_var(w)->SetCornerRadius(1.0); };
  auto getRadius = [](VORBaseUnknown* w) {
    double r = 42;
    HRESULT hr = VORIDifRectangle_var(w)->GetCornerRadius(r);
    EXPECT_EQ(r, 42);
    return hr;
  };
  const Row rows[] = {
      {"no symbol interface: SetWidth", NoSymbolInterface, setWidth, E_UNEXPECTED, "P",
       "VORDifRectangleExtIDif2DShapeAccess.cpp"},
      {"no shape access: SetCornerRadius", NoShapeAccess, setRadius, E_UNEXPECTED, "P",
       "VOREDifRectangle.cpp"},
      // The size cannot be read: each read reports, then the radius is
      // refused by the size check.
      {"no access: SetCornerRadius", NoAccess, setRadius, E_UNEXPECTED, "P P B",
       "VORDif2DShapeAccessAdapter.cpp"},
      {"no access: GetCornerRadius", NoAccess, getRadius, E_UNEXPECTED, "P",
       "VOREDifRectangle.cpp"},
      // The radius read fails and writes nothing: whatever the size, and
      // whatever its sign, it goes on to the adapter, which reports the
      // missing access itself.
      {"no access: SetWidth", NoAccess, setWidth, E_UNEXPECTED, "P P", "VOREDifRectangle.cpp"},
      {"no access: SetWidth(0)", NoAccess,
       [](VORBaseUnknown* w) { return VORIDif2DShapeAccess_var(w)->SetWidth(0); }, E_UNEXPECTED,
       "P P", "VOREDifRectangle.cpp"},
      {"no access: SetWidth(-1)", NoAccess,
       [](VORBaseUnknown* w) { return VORIDif2DShapeAccess_var(w)->SetWidth(-1); }, E_UNEXPECTED,
       "P P", "VOREDifRectangle.cpp"},
      {"no access: SetHeight(-1)", NoAccess,
       [](VORBaseUnknown* w) { return VORIDif2DShapeAccess_var(w)->SetHeight(-1); }, E_UNEXPECTED,
       "P P", "VOREDifRectangle.cpp"},
      // Only the height is missing: a readable width of 10 must not admit
      // the radius.
      {"no height: SetCornerRadius", NoHeight, setRadius, E_UNEXPECTED, "P B B",
       "VORDif2DShapeAccessAdapter.cpp"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var real = NewFeature(row.arrange == NoHeight ? kWidthOnlyType : "DifRectangle");
    SetReal(real, "width", 10);
    if (row.arrange != NoHeight) {
      SetReal(real, "height", 4);
      SetCornerRadiusDirectly(real, 0.5);
    }
    VORTestOwned<VORTestWrappedFeature> wrapper(
        VORTestWrappedFeature::Create("DifRectangle", real));
    switch (row.arrange) {
      case NoSymbolInterface:
        wrapper->Hide(IID_VORIDifRectangle);
        break;
      case NoShapeAccess:
        wrapper->Hide(IID_VORIDif2DShapeAccess);
        break;
      case NoAccess:
        wrapper->Hide(IID_VORISpecAttrAccess);
        break;
      default:
        break;
    }
    logs.Clear();
    EXPECT_EQ(row.call(wrapper), row.result);
    const std::vector<VORTestReport> reports = TakeReports();
    EXPECT_EQ(ReportKinds(reports), row.reports);
    if (!reports.empty()) {
      EXPECT_EQ(reports[0].file, row.firstFile);
    }
    EXPECT_EQ(wrapper->acceptedEvents, 0);
    EXPECT_EQ(Real(real, "width"), 10);
    if (row.arrange != NoHeight) {
      EXPECT_EQ(CornerRadius(real), 0.5);
    }
  }
}
