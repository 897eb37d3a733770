// The shape data of arcs: radii become the width and then the height of
// the placement box; lists too short for the type are refused whole.
#include <gtest/gtest.h>

#include "ArcTestComponents.h"
#include "ArcTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORLists.h"

namespace {

// These names go into the expected reports of the two tests below, so a refusal reported from any
// other source file fails the comparison.
const char* const kCircleData = "VORDifArcCircleExtICompute2DShapeData.cpp";
const char* const kEllipseData = "VORDifArcEllipseExtICompute2DShapeData.cpp";

// The list holds as many elements as the vector, in the same order. An empty vector gives an empty
// list, which the refused cases rely on.
VORRawColldouble ListOf(const std::vector<double>& values) {
  VORRawColldouble list;
  for (double v : values) list.Append(v);
  return list;
}

TEST(ArcShapeData, RadiiSetWidthAndHeight) {
  // Declared first so that it is destroyed last, after the features and handles of the loop below
  // are gone.
  LiveComponentsScope live;
  struct Case {
    const char* label;
    const char* type;
    std::vector<double> data;
    double width, height;
  } cases[] = {
      {"circle (3)", "DifArcCircle", {3.0}, 6.0, 6.0},
      {"circle reads one value only", "DifArcCircle", {2.0, 1.0}, 4.0, 4.0},
      {"circle (0)", "DifArcCircle", {0.0}, 0.0, 0.0},
      {"circle (-1.5) is passed on", "DifArcCircle", {-1.5}, -3.0, -3.0},
      {"ellipse (2, 1)", "DifArcEllipse", {2.0, 1.0}, 4.0, 2.0},
      {"ellipse ignores a third value", "DifArcEllipse", {2.0, 1.0, 9.0}, 4.0, 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ArcFeature arc(c.type);
    // A 1 by 1 start matches none of the expected sizes, so a call that reports success without
    // writing cannot pass.
    arc.SetSize(1.0, 1.0);
    // Read after SetSize, so that only the events of the call under test are counted.
    const int events = arc.Events();
    VORLogCapture capture;
    EXPECT_EQ(VORIDifCompute2DShapeData_var(arc.feature)->Compute2DShapeData(ListOf(c.data)), S_OK);
    // Exact comparison is fine because doubling a radius is exact in binary: 3.0 gives 6.0 and
    // -1.5 gives -3.0, with no clamping of negative values.
    EXPECT_EQ(arc.Width(), c.width);
    EXPECT_EQ(arc.Height(), c.height);
    EXPECT_EQ(arc.Events(), events + 2) << "one event per side";
    EXPECT_TRUE(capture.Errors().empty());
  }
}

TEST(ArcShapeData, AListTooShortIsRefusedAndNothingWritten) {
  LiveComponentsScope live;
  struct Case {
    const char* label;
    const char* type;
    std::vector<double> data;
    const char* file;
  } cases[] = {
      {"circle, empty", "DifArcCircle", {}, kCircleData},
      {"ellipse, empty", "DifArcEllipse", {}, kEllipseData},
      {"ellipse, one value", "DifArcEllipse", {2.0}, kEllipseData},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ArcFeature arc(c.type);
    // An ellipse list holding only 2.0 could still supply a width of 2 * 2 = 4. Finding 5 and 7
    // afterwards, with no new event, shows that a short list does not lead to half a write.
    arc.SetSize(5.0, 7.0);
    const int events = arc.Events();
    VORLogCapture capture;
    EXPECT_EQ(VORIDifCompute2DShapeData_var(arc.feature)->Compute2DShapeData(ListOf(c.data)),
              E_UNEXPECTED);
    EXPECT_EQ(ReportsOf(capture), std::vector<std::string>{FalseReport(c.file)});
    EXPECT_EQ(arc.Width(), 5.0);
    EXPECT_EQ(arc.Height(), 7.0);
    EXPECT_EQ(arc.Events(), events);
  }
}

// The scripted components record their calls as text, so comparing the vectors checks the order
// and the doubled arguments together. A refused width must leave "SetWidth 6" as the sole entry; a
// refused height comes after both calls. S_FALSE from either setter counts as success and the
// overall result is still S_OK.
TEST(ArcShapeData, WidthFirstAndNoHeightAfterAFailedWidth) {
  LiveComponentsScope live;
  struct Case {
    const char* label;
    const char* type;
    std::vector<double> data;
    // The first two are what the scripted setters answer; `expected` is what Compute2DShapeData
    // must make of them. Either failure code comes back as E_UNEXPECTED.
    HRESULT widthResult, heightResult;
    HRESULT expected;
    std::vector<std::string> calls;
    std::vector<std::string> reports;
  } cases[] = {
      {"circle",
       kScriptedShapeArcCircle,
       {3.0},
       S_OK,
       S_FALSE,
       S_OK,
       {"SetWidth 6", "SetHeight 6"},
       {}},
      {"circle, width refused",
       kScriptedShapeArcCircle,
       {3.0},
       E_FAIL,
       S_OK,
       E_UNEXPECTED,
       {"SetWidth 6"},
       {FalseReport(kCircleData)}},
      {"circle, height refused",
       kScriptedShapeArcCircle,
       {3.0},
       S_OK,
       E_FAIL,
       E_UNEXPECTED,
       {"SetWidth 6", "SetHeight 6"},
       {FalseReport(kCircleData)}},
      {"ellipse",
       kScriptedShapeArcEllipse,
       {2.0, 1.0},
       S_FALSE,
       S_OK,
       S_OK,
       {"SetWidth 4", "SetHeight 2"},
       {}},
      {"ellipse, width refused",
       kScriptedShapeArcEllipse,
       {2.0, 1.0},
       E_FAIL,
       S_OK,
       E_UNEXPECTED,
       {"SetWidth 4"},
       {FalseReport(kEllipseData)}},
      {"ellipse, height refused",
       kScriptedShapeArcEllipse,
       {2.0, 1.0},
       S_OK,
       E_UNEXPECTED,
       E_UNEXPECTED,
       {"SetWidth 4", "SetHeight 2"},
       {FalseReport(kEllipseData)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ShapeAccessScript& script = TheShapeAccessScript();
    // The same script serves every case, so the calls and results of the previous one are cleared
    // before this case's answers are set, and both happen before the component is used.
    script.Reset();
    script.widthResult = c.widthResult;
    script.heightResult = c.heightResult;
    VORBaseUnknown_var arc = NewTestComponent(c.type);
    VORLogCapture capture;
    EXPECT_EQ(VORIDifCompute2DShapeData_var(arc)->Compute2DShapeData(ListOf(c.data)), c.expected);
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_EQ(ReportsOf(capture), c.reports);
  }
}

}  // namespace
