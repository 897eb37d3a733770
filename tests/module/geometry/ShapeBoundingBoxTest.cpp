// Boxes of rectangles, polylines and lines under a placement, and which
// geometry interfaces each shape type answers.
#include <gtest/gtest.h>

#include <string>

#include "GeometryTestShapes.h"
#include "PelmorphTestSupport.h"
#include "VORIDifCompute2DShapeData.h"

namespace {

const char kSource[] = "VOR2DShapeExtIDifBoundingBoxAccess.cpp";

class ShapeBoundingBoxTest : public ::testing::Test {
 protected:
  // Declaring a type makes its attribute keys, which live as long as the
  // process: before any test's count of live components starts.
  static void SetUpTestSuite() { DeclareGeometryTestTypes(); }
  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
};

struct Corners {
  VORMathPoint2D c[4];
};

Corners BoxOf(const VORBaseUnknown_var& shape, const VORMathTransformation2D& placement,
              const Corners& start) {
  Corners out = start;
  VORIDifBoundingBoxAccess_var box(shape);
  EXPECT_TRUE(!!box);
  if (!!box) box->GetBoundingBox(placement, out.c[0], out.c[1], out.c[2], out.c[3]);
  return out;
}

void ExpectCorners(const Corners& actual, const Corners& expected) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("corner " + std::to_string(i + 1));
    EXPECT_NEAR(actual.c[i].x, expected.c[i].x, 1e-12);
    EXPECT_NEAR(actual.c[i].y, expected.c[i].y, 1e-12);
  }
}

// The corners of a 4 by 2 shape, in corner order, for each shape type the
// class serves; a quarter turn maps them without reordering them.
TEST_F(ShapeBoundingBoxTest, CornersOfTheLocalBoxUnderThePlacement) {
  struct Row {
    const char* label;
    VORMathTransformation2D placement;
    Corners expected;
  };
  const Row rows[] = {
      {"identity", VORMathTransformation2D(), {{{-2, -1}, {2, -1}, {-2, 1}, {2, 1}}}},
      {"translation by (10, 5)",
       VORMathTransformation2D::Translation(10, 5),
       {{{8, 4}, {12, 4}, {8, 6}, {12, 6}}}},
      {"quarter turn",
       VORMathTransformation2D::Rotation(VORPIBY2),
       {{{1, -2}, {1, 2}, {-1, -2}, {-1, 2}}}},
  };
  for (const char* type : {"DifRectangle", "DifPolyline", "DifLine"}) {
    VORISpecObject_var shape = MakeFeature(container, type);
    ASSERT_TRUE(!!shape) << type;
    // Position and angle must not enter: only the placement places the box.
    Place(shape, 100, -50, 4, 2, 45);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(type) + ", " + row.label);
      ExpectCorners(BoxOf(shape, row.placement, Corners{}), row.expected);
    }
  }
}

// A width that cannot be read counts as 0: the box is flat along x.
TEST_F(ShapeBoundingBoxTest, WidthThatCannotBeReadCountsAsZero) {
  VORISpecObject_var shape = MakeFeature(container, "TestRectangleWidthFails");
  ExpectCorners(BoxOf(shape, VORMathTransformation2D::Translation(10, 5), Corners{}),
                {{{10, 4}, {10, 4}, {10, 6}, {10, 6}}});
}

TEST_F(ShapeBoundingBoxTest, WithoutShapeAccessTheCornersStayAsTheyWere) {
  VORISpecObject_var shape = MakeFeature(container, "TestRectangleWithoutShapeAccess");
  const Corners start{{{1, 2}, {3, 4}, {5, 6}, {7, 8}}};
  VORLogCapture capture;
  ExpectCorners(BoxOf(shape, VORMathTransformation2D(), start), start);
  ExpectReports(capture, 1, "ON POINTER ", "NULL handler", kSource);
}

// A line answers all three geometry interfaces, each through a class it
// shares with another shape type; a rectangle has no shape data, and a
// point answers neither box nor shape data.
TEST_F(ShapeBoundingBoxTest, GeometryInterfacesOfEachShapeType) {
  struct Row {
    const char* type;
    const char* box;
    const char* shapeData;
  };
  const Row rows[] = {
      {"DifRectangle", "VOR2DShapeExtIDifBoundingBoxAccess", nullptr},
      {"DifPolyline", "VOR2DShapeExtIDifBoundingBoxAccess", "VORDifPolylineExtICompute2DShapeData"},
      {"DifLine", "VOR2DShapeExtIDifBoundingBoxAccess", "VORDifPolylineExtICompute2DShapeData"},
      {"DifPoint", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    VORISpecObject_var shape = MakeFeature(container, row.type);
    ASSERT_TRUE(!!shape);
    EXPECT_TRUE(!!VORIDif2DShapeAccess_var(shape));
    VORIDifBoundingBoxAccess_var box(shape);
    VORIDifCompute2DShapeData_var data(shape);
    if (row.box) {
      ASSERT_TRUE(!!box);
      EXPECT_STREQ(box->IsA(), row.box);
    } else {
      EXPECT_FALSE(!!box);
    }
    if (row.shapeData) {
      ASSERT_TRUE(!!data);
      EXPECT_STREQ(data->IsA(), row.shapeData);
    } else {
      EXPECT_FALSE(!!data);
    }
  }
}

}  // namespace
