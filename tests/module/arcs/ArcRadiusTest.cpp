// The radius of an arc of a circle and the radii of an arc of an ellipse:
// knowledge parameters reset to 0.5 by every setter, scaled by the
// placement box, which the setters rewrite through the shape data.
#include <gtest/gtest.h>

#include <functional>

#include "ArcTestComponents.h"
#include "ArcTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORBaseUnknown_var.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"

// Checks the radii read and set through the two access interfaces, on working features and on ones
// that lack something. A circle's radius follows the height, while an ellipse's x radius follows
// the width and its y radius the height. A setter first puts its own parameter to 0.5, then has
// both sides rewritten as twice the radii, so a failure in between leaves the parameter changed.
// The creation functions declared here wrap a component in a tie directly, which lets the failure
// tests choose what stands behind the interface.
extern "C" VORBaseUnknown* CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess(VORBaseUnknown*,
                                                                                 VORBaseUnknown*);
extern "C" VORBaseUnknown* CreateTIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess(VORBaseUnknown*,
                                                                                   VORBaseUnknown*);

namespace {

// The start value of -999 makes an output that was never written show up in the caller's
// comparison. EXPECT is used because gtest's ASSERT macros can't return from a function with a
// result.
double RadiusOf(const ArcFeature& arc) {
  double radius = -999.0;
  EXPECT_EQ(VORIDifArcCircleAccess_var(arc.feature)->GetRadius(radius), S_OK);
  return radius;
}

double XRadiusOf(const ArcFeature& arc) {
  double radius = -999.0;
  EXPECT_EQ(VORIDifArcEllipseAccess_var(arc.feature)->GetXRadius(radius), S_OK);
  return radius;
}

double YRadiusOf(const ArcFeature& arc) {
  double radius = -999.0;
  EXPECT_EQ(VORIDifArcEllipseAccess_var(arc.feature)->GetYRadius(radius), S_OK);
  return radius;
}

// SetRadius writes both sides, but GetRadius looks at the height alone: with 6 by 10 and a
// parameter of 0.5 it gives 5. Starting from 0.25, SetRadius(1.5) leaves 0.5 and 3 by 3, and 0.5 *
// 3 is 1.5 again. The numbers are exact in binary, so they are compared without a tolerance.
TEST(ArcCircleRadius, IsTheParameterTimesTheHeight) {
  LiveComponentsScope live;
  struct Case {
    const char* label;
    double width, height, parameter;  // the state before
    std::function<HRESULT(VORIDifArcCircleAccess&)> change;
    // SetRadius counts two events and a lone SetHeight one. Resetting the parameter from 0.25 adds
    // none.
    int events;  // events the change sends
    double wantWidth, wantHeight, wantParameter, wantRadius;
  } cases[] = {
      {"SetRadius 3", 1.0, 1.0, 0.5, [](VORIDifArcCircleAccess& a) { return a.SetRadius(3.0); }, 2,
       6.0, 6.0, 0.5, 3.0},
      {"SetRadius resets a parameter of 0.25", 1.0, 8.0, 0.25,
       [](VORIDifArcCircleAccess& a) { return a.SetRadius(1.5); }, 2, 3.0, 3.0, 0.5, 1.5},
      {"a height of 10 alone gives 5", 6.0, 6.0, 0.5,
       [](VORIDifArcCircleAccess& a) {
         // Reaches the shape interface of the same arc through its base, so the height changes
         // without SetRadius: the width stays 6 and the parameter is not reset.
         return VORIDif2DShapeAccess_var(static_cast<VORBaseUnknown*>(&a))->SetHeight(10.0);
       },
       1, 6.0, 10.0, 0.5, 5.0},
      {"a parameter of 0.25 with height 8 gives 2", 3.0, 8.0, 0.25,
       [](VORIDifArcCircleAccess&) { return S_OK; }, 0, 3.0, 8.0, 0.25, 2.0},
      {"SetRadius 0", 1.0, 1.0, 0.5, [](VORIDifArcCircleAccess& a) { return a.SetRadius(0.0); }, 2,
       0.0, 0.0, 0.5, 0.0},
      {"SetRadius -1 is passed on", 1.0, 1.0, 0.5,
       [](VORIDifArcCircleAccess& a) { return a.SetRadius(-1.0); }, 2, -2.0, -2.0, 0.5, -1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ArcFeature arc("DifArcCircle");
    arc.SetSize(c.width, c.height);
    arc.SetParameter("radius", c.parameter);
    // Taken after the set-up, so that only events sent by the change itself are counted.
    const int events = arc.Events();
    VORIDifArcCircleAccess_var access(arc.feature);
    ASSERT_FALSE(!access);
    EXPECT_EQ(c.change(*access.operator->()), S_OK);
    EXPECT_EQ(arc.Events(), events + c.events);
    EXPECT_EQ(arc.Width(), c.wantWidth);
    EXPECT_EQ(arc.Height(), c.wantHeight);
    EXPECT_EQ(arc.Parameter("radius"), c.wantParameter);
    EXPECT_EQ(RadiusOf(arc), c.wantRadius);
  }
}

// A setter also rewrites the other side, as twice the other radius, without resetting the other
// parameter. With 6 by 8 and a y parameter of 0.25 the y radius is 2, so SetXRadius(1) gives 2 by
// 4 and the y radius then reads 0.25 * 4 = 1. The other radius keeps its value only where its
// parameter is 0.5.
TEST(ArcEllipseRadii, EachIsItsParameterTimesItsSide) {
  LiveComponentsScope live;
  struct Case {
    const char* label;
    double width, height, xParameter, yParameter;  // the state before
    std::function<HRESULT(VORIDifArcEllipseAccess&)> change;
    double wantWidth, wantHeight, wantX, wantY, wantXParameter, wantYParameter;
  } cases[] = {
      {"SetXRadius 4 on 6 by 2", 6.0, 2.0, 0.5, 0.5,
       [](VORIDifArcEllipseAccess& a) { return a.SetXRadius(4.0); }, 8.0, 2.0, 4.0, 1.0, 0.5, 0.5},
      {"SetYRadius 5 on 6 by 2", 6.0, 2.0, 0.5, 0.5,
       [](VORIDifArcEllipseAccess& a) { return a.SetYRadius(5.0); }, 6.0, 10.0, 3.0, 5.0, 0.5, 0.5},
      {"y parameter 0.25: SetXRadius 1 rewrites the height as twice 2", 6.0, 8.0, 0.5, 0.25,
       [](VORIDifArcEllipseAccess& a) { return a.SetXRadius(1.0); }, 2.0, 4.0, 1.0, 1.0, 0.5, 0.25},
      {"x parameter 0.25: SetYRadius resets only its own", 8.0, 2.0, 0.25, 0.75,
       [](VORIDifArcEllipseAccess& a) { return a.SetYRadius(3.0); }, 4.0, 6.0, 1.0, 3.0, 0.25, 0.5},
      {"a width changed alone moves only the x radius", 6.0, 2.0, 0.5, 0.5,
       [](VORIDifArcEllipseAccess& a) {
         return VORIDif2DShapeAccess_var(static_cast<VORBaseUnknown*>(&a))->SetWidth(10.0);
       },
       10.0, 2.0, 5.0, 1.0, 0.5, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ArcFeature arc("DifArcEllipse");
    arc.SetSize(c.width, c.height);
    arc.SetParameter("xRadius", c.xParameter);
    arc.SetParameter("yRadius", c.yParameter);
    VORIDifArcEllipseAccess_var access(arc.feature);
    ASSERT_FALSE(!access);
    EXPECT_EQ(c.change(*access.operator->()), S_OK);
    EXPECT_EQ(arc.Width(), c.wantWidth);
    EXPECT_EQ(arc.Height(), c.wantHeight);
    EXPECT_EQ(XRadiusOf(arc), c.wantX);
    EXPECT_EQ(YRadiusOf(arc), c.wantY);
    EXPECT_EQ(arc.Parameter("xRadius"), c.wantXParameter);
    EXPECT_EQ(arc.Parameter("yRadius"), c.wantYParameter);
  }
}

TEST(ArcRadii, WithoutAttributeAccessNothingIsReadOrWritten) {
  LiveComponentsScope live;
  VORBaseUnknown_var bare = NewTestComponent(kBareComponent);
  VORBaseUnknown* rawCircle = CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess(bare, nullptr);
  VORBaseUnknown* rawEllipse =
      CreateTIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess(bare, nullptr);
  VORIDifArcCircleAccess_var circle(rawCircle);
  VORIDifArcEllipseAccess_var ellipse(rawEllipse);
  // Each handle holds its own reference, so the one from the creation function is given back; the
  // raw pointers must not be released again.
  rawCircle->Release();
  rawEllipse->Release();
  const std::string circleReport = PointerReport("VOREDifArcCircleAccess.cpp");
  const std::string ellipseReport = PointerReport("VOREDifArcEllipseAccess.cpp");
  struct Case {
    const char* label;
    std::function<HRESULT(double&)> call;
    // Refers to one of the two strings above, which must outlive the table.
    const std::string& report;
  } cases[] = {
      {"GetRadius", [&](double& v) { return circle->GetRadius(v); }, circleReport},
      {"SetRadius", [&](double& v) { return circle->SetRadius(v); }, circleReport},
      {"GetXRadius", [&](double& v) { return ellipse->GetXRadius(v); }, ellipseReport},
      {"SetXRadius", [&](double& v) { return ellipse->SetXRadius(v); }, ellipseReport},
      {"GetYRadius", [&](double& v) { return ellipse->GetYRadius(v); }, ellipseReport},
      {"SetYRadius", [&](double& v) { return ellipse->SetYRadius(v); }, ellipseReport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The same value is the output of a getter and the input of a setter. After the call it must
    // still be -7, as the getters fail before they write.
    double value = -7.0;
    VORLogCapture capture;
    EXPECT_EQ(c.call(value), E_UNEXPECTED);
    EXPECT_EQ(value, -7.0);
    EXPECT_EQ(ReportsOf(capture), std::vector<std::string>{c.report});
  }
}

// A feature with the parameters but no placement: getters keep the
// unscaled parameter, setters have reset theirs to 0.5 when they stop.
TEST(ArcRadii, WithoutPlacementGettersKeepTheParameterAndSettersStopAfterTheirReset) {
  LiveComponentsScope live;
  const std::string circleReport = PointerReport("VOREDifArcCircleAccess.cpp");
  const std::string ellipseReport = PointerReport("VOREDifArcEllipseAccess.cpp");
  struct Case {
    const char* label;
    const char* parameter;
    bool ellipse;
    bool getter;
    double want;  // the output of a getter, or the parameter after a setter
  } cases[] = {
      {"GetRadius", "radius", false, true, 0.3},  {"SetRadius", "radius", false, false, 0.5},
      {"GetXRadius", "xRadius", true, true, 0.3}, {"SetXRadius", "xRadius", true, false, 0.5},
      {"GetYRadius", "yRadius", true, true, 0.3}, {"SetYRadius", "yRadius", true, false, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ArcFeature arc(kArcWithoutPlacement);
    arc.SetParameter(c.parameter, 0.3);
    VORBaseUnknown* raw =
        c.ellipse ? CreateTIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess(arc.feature, nullptr)
                  : CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess(arc.feature, nullptr);
    VORBaseUnknown_var tie(raw);
    raw->Release();
    // One tie is asked for both interfaces, and only the handle that matches the row's kind of arc
    // is used below.
    VORIDifArcCircleAccess_var circle(tie);
    VORIDifArcEllipseAccess_var ellipse(tie);
    // A getter has to replace the -7 with the parameter of 0.3, though it fails; a setter is given
    // a radius of 4 that it can't apply.
    double value = c.getter ? -7.0 : 4.0;
    VORLogCapture capture;
    // Differs from the expected E_UNEXPECTED, so the check below can't pass on the start value.
    HRESULT hr = E_FAIL;
    if (!c.ellipse)
      hr = c.getter ? circle->GetRadius(value) : circle->SetRadius(value);
    else if (std::string(c.parameter) == "xRadius")
      hr = c.getter ? ellipse->GetXRadius(value) : ellipse->SetXRadius(value);
    else
      hr = c.getter ? ellipse->GetYRadius(value) : ellipse->SetYRadius(value);
    // A failed getter has still written its output here, so callers must look at the result before
    // they use the value.
    EXPECT_EQ(hr, E_UNEXPECTED);
    EXPECT_EQ(ReportsOf(capture),
              std::vector<std::string>{c.ellipse ? ellipseReport : circleReport});
    EXPECT_EQ(c.getter ? value : arc.Parameter(c.parameter), c.want);
  }
}

// The shape data fails when the shape access refuses the width: the setter
// reports once more after the shape data's report, its parameter holds 0.5
// and the height is never set.
TEST(ArcRadii, ASetterWhoseShapeDataFailsReportsOnceMore) {
  LiveComponentsScope live;
  ArcFeature circle(kScriptedShapeArcCircle);
  ArcFeature ellipse(kScriptedShapeArcEllipse);
  struct Case {
    const char* label;
    const ArcFeature& arc;
    const char* parameter;
    std::function<HRESULT()> set;
    // The complete list of expected calls, so a SetHeight after the refused width would fail the
    // comparison. The width is twice the x radius: SetRadius(3) asks for 6 and SetXRadius(2) for
    // 4.
    std::vector<std::string> calls;
    std::vector<std::string> reports;
  } cases[] = {
      {"SetRadius",
       circle,
       "radius",
       [&] { return VORIDifArcCircleAccess_var(circle.feature)->SetRadius(3.0); },
       {"SetWidth 6"},
       {FalseReport("VORDifArcCircleExtICompute2DShapeData.cpp"),
        FalseReport("VOREDifArcCircleAccess.cpp")}},
      {"SetXRadius",
       ellipse,
       "xRadius",
       [&] { return VORIDifArcEllipseAccess_var(ellipse.feature)->SetXRadius(2.0); },
       {"SetWidth 4"},
       {FalseReport("VORDifArcEllipseExtICompute2DShapeData.cpp"),
        FalseReport("VOREDifArcEllipseAccess.cpp")}},
      {"SetYRadius",
       ellipse,
       "yRadius",
       [&] { return VORIDifArcEllipseAccess_var(ellipse.feature)->SetYRadius(2.0); },
       {"SetWidth 0"},  // the scripted shape answers no width: the x radius reads 0
       {FalseReport("VORDifArcEllipseExtICompute2DShapeData.cpp"),
        FalseReport("VOREDifArcEllipseAccess.cpp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Starts away from 0.5, so that the 0.5 found at the end must come from the setter.
    c.arc.SetParameter(c.parameter, 0.3);
    ShapeAccessScript& script = TheShapeAccessScript();
    // The script is shared by the rows: Reset has to come before the failure is set up, and it
    // keeps the calls of the previous row out of this one's list.
    script.Reset();
    script.widthResult = E_FAIL;
    VORLogCapture capture;
    EXPECT_EQ(c.set(), E_UNEXPECTED);
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(ReportsOf(capture), c.reports);
    EXPECT_EQ(c.arc.Parameter(c.parameter), 0.5);
  }
}

// A missing parameter is raised as an exception and not returned as an HRESULT, in the getter as
// well as in the setter. The rectangle does offer attribute access, so the calls get past the
// point where the bare component made them return E_UNEXPECTED.
TEST(ArcRadii, AFeatureWithoutTheParameterRaisesTheNullHandleError) {
  LiveComponentsScope live;
  ArcFeature rectangle("DifRectangle");
  VORBaseUnknown* rawCircle =
      CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess(rectangle.feature, nullptr);
  VORIDifArcCircleAccess_var circle(rawCircle);
  rawCircle->Release();
  double radius = 0.0;
  EXPECT_THROW(circle->GetRadius(radius), VORNullHandleError);
  EXPECT_THROW(circle->SetRadius(1.0), VORNullHandleError);
}

}  // namespace
