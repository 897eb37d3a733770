// Width and height of polylines and lines from their vertex lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "GeometryTestShapes.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORIDifCompute2DShapeData.h"

namespace {

const char kSource[] = "VORDifPolylineExtICompute2DShapeData.cpp";

// Builds the flat list the computation takes, x and y alternating: {0, 0, 4, 3} stands for the
// vertices (0, 0) and (4, 3).
VORRawColldouble Values(std::initializer_list<double> values) {
  VORRawColldouble list;
  for (double v : values) list.Append(v);
  return list;
}

// Members are destroyed in reverse order, so the container goes before the live-component scope
// that was opened ahead of it.
class PolylineShapeDataTest : public ::testing::Test {
 protected:
  // Declaring a type makes its attribute keys, which live as long as the
  // process: before any test's count of live components starts.
  static void SetUpTestSuite() { DeclareGeometryTestTypes(); }
  // The call log is one static list shared by the whole process, so calls left by an earlier test
  // would otherwise show up in this one.
  void SetUp() override { ScriptedCalls().clear(); }
  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
};

// The setters receive the extent of the vertices: height first, then width.
TEST_F(PolylineShapeDataTest, SetsHeightThenWidthOfTheVertexExtent) {
  struct Row {
    const char* label;
    std::vector<double> vertices;
    const char* height;
    const char* width;
  };
  // Each expected size is maximum minus minimum per axis. For {0, 0, 10, 2, 5, -3}, x runs from 0
  // to 10 and gives width 10, while y runs from -3 to 2 and gives height 5. Vertex order must not
  // matter, and a zero extent is still written.
  const Row rows[] = {
      {"two vertices", {0, 0, 4, 3}, "SetHeight 3", "SetWidth 4"},
      {"the same vertices reversed", {4, 3, 0, 0}, "SetHeight 3", "SetWidth 4"},
      {"three vertices, one below", {0, 0, 10, 2, 5, -3}, "SetHeight 5", "SetWidth 10"},
      {"vertical line", {2, 0, 2, 5}, "SetHeight 5", "SetWidth 0"},
      {"all vertices equal", {7, -1, 7, -1, 7, -1}, "SetHeight 0", "SetWidth 0"},
      {"first vertex neither minimum nor maximum",
       {5, 5, 0, 0, 10, 10},
       "SetHeight 10",
       "SetWidth 10"},
      {"extremes only in later vertices",
       {1, 1, 2, 2, -4, 9, 6, -3},
       "SetHeight 12",
       "SetWidth 10"},
  };
  // One polyline serves all rows because its scripted access stores no size; only the call log
  // carries over, and the loop clears it.
  VORISpecObject_var polyline = MakeFeature(container, "TestRecordingPolyline");
  VORIDifCompute2DShapeData_var data(polyline);
  ASSERT_TRUE(!!data);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ScriptedCalls().clear();
    VORRawColldouble list;
    for (double v : row.vertices) list.Append(v);
    VORLogCapture capture;
    EXPECT_EQ(data->Compute2DShapeData(list), S_OK);
    // Comparing whole vectors checks the order and the number of calls together, so an extra or
    // repeated setter call fails as well.
    EXPECT_EQ(ScriptedCalls(), (std::vector<std::string>{row.height, row.width}));
    EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
  }
}

// A refusal or a missing shape access stops at that step, after one report;
// a list without two whole vertices writes nothing.
TEST_F(PolylineShapeDataTest, FailuresStopWhereTheyHappen) {
  struct Row {
    const char* label;
    const char* type;
    VORRawColldouble vertices;
    std::vector<std::string> calls;
    const char* kind;
    const char* detail;
  };
  // The scripted setter logs its call before it refuses, so a refused height still appears in the
  // list while the width that would follow does not. Lists that are too short or of odd length
  // must be rejected before the first setter, hence their empty call lists.
  const Row rows[] = {
      {"height refused",
       "TestPolylineRefusingHeight",
       Values({0, 0, 4, 3}),
       {"SetHeight 3"},
       "BOOL IS FALSE",
       ""},
      {"width refused",
       "TestPolylineRefusingWidth",
       Values({0, 0, 4, 3}),
       {"SetHeight 3", "SetWidth 4"},
       "BOOL IS FALSE",
       ""},
      {"no shape access",
       "TestPolylineWithoutShapeAccess",
       Values({0, 0, 4, 3}),
       {},
       "ON POINTER ",
       "NULL handler"},
      {"empty list", "TestRecordingPolyline", Values({}), {}, "BOOL IS FALSE", ""},
      {"one vertex", "TestRecordingPolyline", Values({1, 2}), {}, "BOOL IS FALSE", ""},
      {"three values", "TestRecordingPolyline", Values({0, 0, 4}), {}, "BOOL IS FALSE", ""},
      {"odd length", "TestRecordingPolyline", Values({0, 0, 4, 3, 5}), {}, "BOOL IS FALSE", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ScriptedCalls().clear();
    VORISpecObject_var polyline = MakeFeature(container, row.type);
    VORIDifCompute2DShapeData_var data(polyline);
    ASSERT_TRUE(!!data);
    // Capture starts once the shape and its interface exist, so only reports made by the
    // computation are counted.
    VORLogCapture capture;
    // The caller gets E_UNEXPECTED even where the scripted setter returned E_FAIL: the setter's
    // own code is not passed on.
    EXPECT_EQ(data->Compute2DShapeData(row.vertices), E_UNEXPECTED);
    EXPECT_EQ(ScriptedCalls(), row.calls);
    ExpectReports(capture, 1, row.kind, row.detail, kSource);
  }
}

// On the module's own shapes the size is stored; a polyline records one
// modification per setter, and a bad list records none.
TEST_F(PolylineShapeDataTest, StoresTheSizeOfPolylinesAndLines) {
  for (const char* type : {"DifPolyline", "DifLine"}) {
    SCOPED_TRACE(type);
    VORISpecObject_var shape = MakeFeature(container, type);
    ASSERT_TRUE(!!shape);
    // The starting size of 7 by 9 differs from the computed 10 by 5, so the later checks prove
    // that both values were overwritten.
    Place(shape, 1, 2, 7, 9, 30);
    VORIDifCompute2DShapeData_var data(shape);
    VORIDif2DShapeAccess_var access(shape);
    ASSERT_TRUE(!!data);
    ASSERT_TRUE(!!access);

    // Place has already written to this shape, so only the difference from this count belongs to
    // the computation.
    const int eventsBefore = VORDibModelerUndoRedoServices::CountModificationEvents(shape);
    EXPECT_EQ(data->Compute2DShapeData(Values({0, 0, 10, 2, 5, -3})), S_OK);
    // The difference of two, one for height and one for width, is required of the polyline only;
    // the line's count is not checked.
    if (std::string(type) == "DifPolyline") {
      EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(shape) - eventsBefore, 2);
    }
    // No extent can be negative, so -1 exposes a getter that reports success without writing its
    // result.
    double width = -1, height = -1, angle = -1;
    VORMathPoint2D position;
    EXPECT_EQ(access->GetWidth(width), S_OK);
    EXPECT_EQ(access->GetHeight(height), S_OK);
    // Exact comparison works because the extents come from small whole numbers, which doubles
    // represent without rounding.
    EXPECT_EQ(width, 10.0);
    EXPECT_EQ(height, 5.0);
    // The vertices give the size only: position and angle stay.
    EXPECT_EQ(access->GetPosition(position), S_OK);
    EXPECT_EQ(position, VORMathPoint2D(1, 2));
    EXPECT_EQ(access->GetAngle(angle), S_OK);
    EXPECT_EQ(angle, 30.0);

    // A new baseline is needed since the successful call above may have raised the count. The
    // three values that follow hold one whole vertex and a stray x, so neither the count nor the
    // stored width may change.
    const int eventsBeforeBadList = VORDibModelerUndoRedoServices::CountModificationEvents(shape);
    VORLogCapture capture;
    EXPECT_EQ(data->Compute2DShapeData(Values({0, 0, 1})), E_UNEXPECTED);
    ExpectReports(capture, 1, "BOOL IS FALSE", "", kSource);
    EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(shape), eventsBeforeBadList);
    EXPECT_EQ(access->GetWidth(width), S_OK);
    EXPECT_EQ(width, 10.0);
  }
}

}  // namespace
