// Bounding boxes of arc features: the tight box of the arc under the
// caller's placement, read through the symbol interfaces, and corners left
// untouched when the arc cannot be read.
#include <gtest/gtest.h>

#include <cmath>

#include "ArcBoxCases.h"
#include "ArcTestComponents.h"
#include "ArcTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORIDifBoundingBoxAccess.h"

// Declared by hand because the last test calls these creators directly, to set the box extension
// on a component of its choosing. The C linkage and the full name must match the definitions, or
// the test does not link.
extern "C" VORBaseUnknown* CreateBOAVORIDifBoundingBoxAccessVORDifArcCircleExtIDifBoundingBoxAccess(
    VORBaseUnknown*, VORBaseUnknown*);
extern "C" VORBaseUnknown*
CreateBOAVORIDifBoundingBoxAccessVORDifArcEllipseExtIDifBoundingBoxAccess(VORBaseUnknown*,
                                                                          VORBaseUnknown*);

namespace {

// Held in the order in which GetBoundingBox takes its four output points, which is also the order
// ExpectCorners assumes.
struct Corners {
  VORMathPoint2D c[4];
};

// Fills the corners with (99, -99) before the call, so that a corner the callee never wrote can be
// told from a computed one. A null handle is recorded as a failure and the call is skipped; the
// filled corners are then returned as they are.
Corners BoxOf(VORBaseUnknown* feature, const VORMathTransformation2D& placement) {
  Corners out;
  for (VORMathPoint2D& p : out.c) p = VORMathPoint2D(99.0, -99.0);
  VORIDifBoundingBoxAccess_var box(feature);
  EXPECT_FALSE(!box);
  if (box) box->GetBoundingBox(placement, out.c[0], out.c[1], out.c[2], out.c[3]);
  return out;
}

// The corners (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax),
// turned by `angle` and moved by (tx, ty).
void ExpectCorners(const Corners& got, double xmin, double xmax, double ymin, double ymax,
                   double angle, double tx, double ty) {
  const double local[4][2] = {{xmin, ymin}, {xmax, ymin}, {xmin, ymax}, {xmax, ymax}};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(::testing::Message() << "corner " << k + 1);
    const double x = local[k][0], y = local[k][1];
    // The corner is turned about the origin first and moved afterwards. With angle pi/6 and offset
    // (5, -2), the local corner (1, 0) is expected at about (5.866, -1.5).
    EXPECT_NEAR(got.c[k].x, x * std::cos(angle) - y * std::sin(angle) + tx, 1e-9);
    EXPECT_NEAR(got.c[k].y, x * std::sin(angle) + y * std::cos(angle) + ty, 1e-9);
  }
}

TEST(ArcFeatureBoundingBox, KnownBoxesUnderIdentityThenRotatedPlacement) {
  LiveComponentsScope live;
  const double turn = VORPI / 6;
  // The product must turn first and move second, to agree with the formula in ExpectCorners. In
  // the other order the offset would be turned too, and (5, -2) would land at about (5.330,
  // 0.768).
  const VORMathTransformation2D rotated =
      VORMathTransformation2D::Translation(5.0, -2.0) * VORMathTransformation2D::Rotation(turn);
  for (const ArcBoxCase& row : ArcBoxCases()) {
    SCOPED_TRACE(row.label);
    ArcFeature ellipse("DifArcEllipse");
    VORIDifArcEllipseAccess_var arc(ellipse.feature);
    // Stops here when the interface is not found, since a call through a null handle throws
    // instead of failing the check.
    ASSERT_FALSE(!arc);
    ASSERT_EQ(arc->SetStartAngle(row.start), S_OK);
    ASSERT_EQ(arc->SetEndAngle(row.end), S_OK);
    ASSERT_EQ(arc->SetXRadius(row.xRadius), S_OK);
    ASSERT_EQ(arc->SetYRadius(row.yRadius), S_OK);
    ExpectCorners(BoxOf(ellipse.feature, VORMathTransformation2D()), row.xmin, row.xmax, row.ymin,
                  row.ymax, 0.0, 0.0, 0.0);
    // The same limits are expected as under identity: the box is taken along the arc's own axes
    // and then placed, so it turns with the arc. It is not the upright box around the turned arc.
    ExpectCorners(BoxOf(ellipse.feature, rotated), row.xmin, row.xmax, row.ymin, row.ymax, turn,
                  5.0, -2.0);

    // A circle has one radius, so only rows with equal radii can be repeated with the circle
    // feature. The others end here.
    if (row.xRadius != row.yRadius) continue;
    SCOPED_TRACE("arc of a circle");
    ArcFeature circle("DifArcCircle");
    VORIDifArcCircleAccess_var circleArc(circle.feature);
    ASSERT_FALSE(!circleArc);
    ASSERT_EQ(circleArc->SetStartAngle(row.start), S_OK);
    ASSERT_EQ(circleArc->SetEndAngle(row.end), S_OK);
    ASSERT_EQ(circleArc->SetRadius(row.xRadius), S_OK);
    ExpectCorners(BoxOf(circle.feature, VORMathTransformation2D()), row.xmin, row.xmax, row.ymin,
                  row.ymax, 0.0, 0.0, 0.0);
    ExpectCorners(BoxOf(circle.feature, rotated), row.xmin, row.xmax, row.ymin, row.ymax, turn, 5.0,
                  -2.0);
  }
}

TEST(ArcFeatureBoundingBox, ACircleTakesItsRadiusFromTheHeightAlone) {
  LiveComponentsScope live;
  ArcFeature circle("DifArcCircle");
  VORIDifArcCircleAccess_var arc(circle.feature);
  ASSERT_EQ(arc->SetStartAngle(0.0), S_OK);
  ASSERT_EQ(arc->SetEndAngle(VORPIBY2), S_OK);
  circle.SetParameter("radius", 0.5);
  // The three candidate radii differ on purpose: the parameter says 0.5, half the width would be
  // 5, and half the height is 2. The quarter arc from 0 to pi/2 must therefore fill the box from 0
  // to 2 on both axes.
  circle.SetSize(10.0, 4.0);
  ExpectCorners(BoxOf(circle.feature, VORMathTransformation2D()), 0.0, 2.0, 0.0, 2.0, 0.0, 0.0,
                0.0);
}

// The arc read through the scripted arc access: start 0, end pi/2, radii
// 2 and 3 (a circle takes the first).
void ScriptQuarterArc() {
  // The script is shared by all cases, so it is reset before the values are set; a failure left by
  // the previous case would otherwise carry over.
  ArcAccessScript& script = TheArcAccessScript();
  script.Reset();
  script.value[kGetStartAngle] = 0.0;
  script.value[kGetEndAngle] = VORPIBY2;
  script.value[kGetFirstRadius] = 2.0;
  script.value[kGetSecondRadius] = 3.0;
}

TEST(ArcFeatureBoundingBox, AFailedGetterLeavesTheCornersUntouched) {
  LiveComponentsScope live;
  // The steps both arcs share report from the template they share; the
  // radii are read, and reported, by each class.
  const char* const arcBox = "VORDifArcExtIDifBoundingBoxAccess.h";
  const char* const circleBox = "VORDifArcCircleExtIDifBoundingBoxAccess.cpp";
  const char* const ellipseBox = "VORDifArcEllipseExtIDifBoundingBoxAccess.cpp";
  struct Case {
    const char* label;
    const char* type;
    // Used as an index into the script's results, hence the test for a negative value before it is
    // applied.
    int failing;  // the getter that fails, or -1
    // Compared as a whole list, so the order and the number of reports count as well as the files.
    // For a failed radius the middle entry names the class's own source; for a failed angle it
    // names the shared template.
    std::vector<std::string> reports;
    // Rows with a failing getter put 0.0 here only as a filler: the loop compares their corners
    // with the preset point and does not read these.
    double xmax, ymax;  // the box when nothing fails
  } cases[] = {
      {"circle reads its arc", kScriptedAccessArcCircle, -1, {}, 2.0, 2.0},
      {"ellipse reads its arc", kScriptedAccessArcEllipse, -1, {}, 2.0, 3.0},
      {"circle start angle",
       kScriptedAccessArcCircle,
       kGetStartAngle,
       {FalseReport("VOREDifArcCircle.cpp"), FalseReport(arcBox), FalseReport(arcBox)},
       0.0,
       0.0},
      {"circle end angle",
       kScriptedAccessArcCircle,
       kGetEndAngle,
       {FalseReport("VOREDifArcCircle.cpp"), FalseReport(arcBox), FalseReport(arcBox)},
       0.0,
       0.0},
      {"circle radius",
       kScriptedAccessArcCircle,
       kGetFirstRadius,
       {FalseReport("VOREDifArcCircle.cpp"), FalseReport(circleBox), FalseReport(arcBox)},
       0.0,
       0.0},
      {"ellipse start angle",
       kScriptedAccessArcEllipse,
       kGetStartAngle,
       {FalseReport("VOREDifArcEllipse.cpp"), FalseReport(arcBox), FalseReport(arcBox)},
       0.0,
       0.0},
      {"ellipse end angle",
       kScriptedAccessArcEllipse,
       kGetEndAngle,
       {FalseReport("VOREDifArcEllipse.cpp"), FalseReport(arcBox), FalseReport(arcBox)},
       0.0,
       0.0},
      {"ellipse x radius",
       kScriptedAccessArcEllipse,
       kGetFirstRadius,
       {FalseReport("VOREDifArcEllipse.cpp"), FalseReport(ellipseBox), FalseReport(arcBox)},
       0.0,
       0.0},
      {"ellipse y radius",
       kScriptedAccessArcEllipse,
       kGetSecondRadius,
       {FalseReport("VOREDifArcEllipse.cpp"), FalseReport(ellipseBox), FalseReport(arcBox)},
       0.0,
       0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScriptQuarterArc();
    // Must follow ScriptQuarterArc, which resets the script before setting its values.
    if (c.failing >= 0) TheArcAccessScript().result[c.failing] = E_FAIL;
    VORBaseUnknown_var arc = NewTestComponent(c.type);
    // Opened after the component is made, so that the list holds what is reported while the box is
    // asked for.
    VORLogCapture capture;
    const Corners got = BoxOf(arc, VORMathTransformation2D());
    EXPECT_EQ(ReportsOf(capture), c.reports);
    if (c.failing < 0) {
      ExpectCorners(got, 0.0, c.xmax, 0.0, c.ymax, 0.0, 0.0, 0.0);
      continue;
    }
    // Exact equality is right here, as the preset values are only copied and never computed. All
    // four corners are checked, so a partly written box fails too.
    for (const VORMathPoint2D& p : got.c) EXPECT_EQ(p, VORMathPoint2D(99.0, -99.0));
  }
}

TEST(ArcFeatureBoundingBox, AComponentWithoutTheSymbolInterfaceGetsNoBox) {
  LiveComponentsScope live;
  struct Case {
    const char* label;
    VORExtensionCreator create;
    const char* file;
  } cases[] = {
      {"circle", &CreateBOAVORIDifBoundingBoxAccessVORDifArcCircleExtIDifBoundingBoxAccess,
       "VORDifArcExtIDifBoundingBoxAccess.h"},
      {"ellipse", &CreateBOAVORIDifBoundingBoxAccessVORDifArcEllipseExtIDifBoundingBoxAccess,
       "VORDifArcExtIDifBoundingBoxAccess.h"},
  };
  VORBaseUnknown_var bare = NewTestComponent(kBareComponent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Calls the creator directly, which puts the extension on a component that does not offer the
    // symbol interface the box code reads.
    VORBaseUnknown* raw = c.create(bare, nullptr);
    VORBaseUnknown_var box(raw);
    // Gives up the creator's reference once the handle holds the object. Releasing before the
    // handle is built could destroy the extension while it is still needed.
    raw->Release();
    VORLogCapture capture;
    const Corners got = BoxOf(box, VORMathTransformation2D());
    // Two reports are expected from the same file, in this order: the null interface pointer, then
    // the false result that follows from it.
    EXPECT_EQ(ReportsOf(capture),
              (std::vector<std::string>{PointerReport(c.file), FalseReport(c.file)}));
    for (const VORMathPoint2D& p : got.c) EXPECT_EQ(p, VORMathPoint2D(99.0, -99.0));
  }
}

}  // namespace
