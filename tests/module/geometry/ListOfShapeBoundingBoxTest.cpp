// The box around a list of shapes, each placed by its own matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GeometryTestShapes.h"
#include "PelmorphTestSupport.h"
#include "VORDifShapeServices.h"
#include "VORIDifArcCircleAccess.h"

namespace {

const char kSource[] = "VORDifShapeServices.cpp";

/// Corners as the service writes them: (x, y) of corners 1 to 4.
struct Box {
  double c[4][2];
};
const Box kUntouched = {{{99, 98}, {97, 96}, {95, 94}, {93, 92}}};

Box AxisBox(double xmin, double xmax, double ymin, double ymax) {
  return {{{xmin, ymin}, {xmax, ymin}, {xmin, ymax}, {xmax, ymax}}};
}

Box ListBox(const VORListValVORBaseUnknown_var& shapes, int withOrigin) {
  Box box = kUntouched;
  VORDifShapeServices::GetListOfShapeBoundingBox(shapes, box.c[0], box.c[1], box.c[2], box.c[3],
                                                 withOrigin);
  return box;
}

void ExpectBox(const Box& actual, const Box& expected) {
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE("corner " + std::to_string(i + 1));
    EXPECT_NEAR(actual.c[i][0], expected.c[i][0], 1e-9);
    EXPECT_NEAR(actual.c[i][1], expected.c[i][1], 1e-9);
  }
}

/// One member of a list: a feature type and, for the shapes that take
/// them, its placement and size.
struct ShapeMember {
  const char* type;
  double x, y, width, height, angle;
};

class ListOfShapeBoundingBoxTest : public ::testing::Test {
 protected:
  // Declaring a type makes its attribute keys, which live as long as the
  // process: before any test's count of live components starts.
  static void SetUpTestSuite() { DeclareGeometryTestTypes(); }

  VORListValVORBaseUnknown_var Build(const std::vector<ShapeMember>& members) {
    VORListValVORBaseUnknown_var shapes;
    for (const ShapeMember& member : members) {
      VORISpecObject_var shape = MakeFeature(container, member.type);
      EXPECT_TRUE(!!shape) << member.type;
      const std::string type = member.type;
      if (type == "DifPoint") {
        VORIDif2DShapeAccess_var(shape)->SetPosition(VORMathPoint2D(member.x, member.y));
      } else if (type.compare(0, 3, "Dif") == 0) {
        Place(shape, member.x, member.y, member.width, member.height, member.angle);
      }
      shapes.Append(shape);
    }
    return shapes;
  }

  // The box of every member's corners, each member measured on its own
  // under its own placement; `memberBoxes` receives each member's box.
  static Box UnionOfMembers(const VORListValVORBaseUnknown_var& shapes,
                            std::vector<std::vector<double>>* memberBoxes = nullptr) {
    double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
    for (int i = 1; i <= shapes.Size(); ++i) {
      VORMathTransformation2D matrix;
      EXPECT_EQ(VORIDif2DShapeAccess_var(shapes[i])->GetMatrix(matrix), S_OK);
      VORMathPoint2D c[4];
      VORIDifBoundingBoxAccess_var(shapes[i])->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
      std::vector<double> member = {1e300, -1e300, 1e300, -1e300};
      for (const VORMathPoint2D& p : c) {
        member[0] = std::min(member[0], p.x), member[1] = std::max(member[1], p.x);
        member[2] = std::min(member[2], p.y), member[3] = std::max(member[3], p.y);
      }
      xmin = std::min(xmin, member[0]), xmax = std::max(xmax, member[1]);
      ymin = std::min(ymin, member[2]), ymax = std::max(ymax, member[3]);
      if (memberBoxes) memberBoxes->push_back(member);
    }
    return AxisBox(xmin, xmax, ymin, ymax);
  }

  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
};

TEST_F(ListOfShapeBoundingBoxTest, BoxOfTheListAndWhatAShapeThatCannotBeMeasuredDoes) {
  const ShapeMember rectangle{"DifRectangle", 10, 5, 4, 2, 0};
  const ShapeMember point{"DifPoint", 50, 50, 0, 0, 0};
  struct Row {
    const char* label;
    std::vector<ShapeMember> shapes;
    int withOrigin;
    Box expected;
    std::size_t reports;
    const char* kind;
  };
  const Row rows[] = {
      {"one rectangle", {rectangle}, 0, AxisBox(8, 12, 4, 6), 0, ""},
      {"one rectangle with the origin", {rectangle}, 1, AxisBox(0, 12, 0, 6), 0, ""},
      {"two rectangles",
       {rectangle, {"DifRectangle", -3, 0, 4, 2, 0}},
       0,
       AxisBox(-5, 12, -1, 6),
       0,
       ""},
      {"two rectangles with the origin",
       {{"DifRectangle", 10, 5, 4, 2, 0}, {"DifRectangle", 20, 8, 2, 2, 0}},
       1,
       AxisBox(0, 21, 0, 9),
       0,
       ""},
      {"a quarter-turned rectangle",
       {{"DifRectangle", 0, 0, 4, 2, 90}},
       0,
       AxisBox(-1, 1, -2, 2),
       0,
       ""},
      {"empty list", {}, 0, kUntouched, 0, ""},
      {"empty list with the origin", {}, 1, kUntouched, 0, ""},
      {"a point first", {point, rectangle}, 0, kUntouched, 1, "ON POINTER "},
      {"a point second", {rectangle, point}, 0, AxisBox(8, 12, 4, 6), 1, "ON POINTER "},
      {"first placement fails",
       {{"TestRectangleMatrixFails", 0, 0, 0, 0, 0}, rectangle},
       0,
       kUntouched,
       1,
       "BOOL IS FALSE"},
      {"a later placement fails",
       {rectangle, {"TestRectangleMatrixFails", 0, 0, 0, 0, 0}},
       0,
       AxisBox(8, 12, 4, 6),
       1,
       "BOOL IS FALSE"},
      {"first without shape access",
       {{"TestSquareWithoutShapeAccess", 0, 0, 0, 0, 0}, rectangle},
       0,
       kUntouched,
       1,
       "ON POINTER "},
      // A later shape without shape access is measured in the common frame.
      {"a later one without shape access",
       {rectangle, {"TestSquareWithoutShapeAccess", 0, 0, 0, 0, 0}},
       0,
       AxisBox(-1, 12, -1, 6),
       0,
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORListValVORBaseUnknown_var shapes = Build(row.shapes);
    VORLogCapture capture;
    ExpectBox(ListBox(shapes, row.withOrigin), row.expected);
    if (row.reports == 0) {
      EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
    } else {
      ExpectReports(capture, row.reports, row.kind, row.kind[0] == 'O' ? "NULL handler" : "",
                    kSource);
    }
  }
}

// A rectangle, a polyline and an arc: the box of the list is the union of
// the boxes each member gives under its own placement, and each member
// bounds it on at least one side.
TEST_F(ListOfShapeBoundingBoxTest, MixedListIsTheUnionOfItsMembersBoxes) {
  VORListValVORBaseUnknown_var shapes =
      Build({{"DifRectangle", 10, 5, 4, 2, 0}, {"DifPolyline", -6, 0, 3, 8, 30}});
  VORISpecObject_var arc = MakeFeature(container, "DifArcCircle");
  ASSERT_TRUE(!!arc);
  VORIDifArcCircleAccess_var circle(arc);
  ASSERT_TRUE(!!circle);
  ASSERT_EQ(circle->SetRadius(3), S_OK);
  ASSERT_EQ(circle->SetStartAngle(VORPI), S_OK);
  ASSERT_EQ(circle->SetEndAngle(VOR2PI), S_OK);
  ASSERT_EQ(VORIDif2DShapeAccess_var(arc)->SetPosition(VORMathPoint2D(2, -12)), S_OK);
  shapes.Append(arc);

  std::vector<std::vector<double>> memberBoxes;
  const Box expected = UnionOfMembers(shapes, &memberBoxes);
  VORLogCapture capture;
  const Box box = ListBox(shapes, 0);
  ExpectBox(box, expected);
  EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
  for (std::size_t m = 0; m < memberBoxes.size(); ++m) {
    SCOPED_TRACE("member " + std::to_string(m + 1));
    const std::vector<double>& member = memberBoxes[m];
    EXPECT_TRUE(member[0] == box.c[0][0] || member[1] == box.c[3][0] || member[2] == box.c[0][1] ||
                member[3] == box.c[3][1]);
  }
}

// A first shape turned by more than a quarter turn has its box's corner 1
// on the large side of x (and, from a half turn on, of y): the list's box
// is still the union of every member's corners, whether the first shape
// encloses the others or they stand out beyond it.
TEST_F(ListOfShapeBoundingBoxTest, AFirstShapeTurnedPastAQuarterTurnIsMeasuredWhole) {
  struct Row {
    const char* label;
    std::vector<ShapeMember> others;
  };
  const Row rows[] = {
      {"the first encloses the others",
       {{"DifRectangle", 1.5, 2.5, 1, 1, 0}, {"DifPolyline", 0.5, 1.5, 1, 2, 10}}},
      {"the others stand out on every side",
       {{"DifRectangle", -9, -8, 2, 2, 0}, {"DifPolyline", 12, 11, 2, 3, 45}}},
  };
  for (double angle : {90.0, 120.0, 180.0, 200.0, 250.0, 270.0}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::to_string(angle) + " degrees, " + row.label);
      std::vector<ShapeMember> members = {{"DifRectangle", 1, 2, 10, 4, angle}};
      members.insert(members.end(), row.others.begin(), row.others.end());
      VORListValVORBaseUnknown_var shapes = Build(members);
      VORISpecObject_var arc = MakeFeature(container, "DifArcCircle");
      VORIDifArcCircleAccess_var circle(arc);
      ASSERT_TRUE(!!circle);
      ASSERT_EQ(circle->SetRadius(1.5), S_OK);
      ASSERT_EQ(circle->SetStartAngle(VORPIBY2), S_OK);
      ASSERT_EQ(circle->SetEndAngle(VORPI), S_OK);
      ASSERT_EQ(VORIDif2DShapeAccess_var(arc)->SetPosition(VORMathPoint2D(2, 1)), S_OK);
      shapes.Append(arc);
      const Box expected = UnionOfMembers(shapes);
      VORLogCapture capture;
      ExpectBox(ListBox(shapes, 0), expected);
      EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
    }
  }
}

}  // namespace
