// VORDibCoordConverter over view paths of two and three elements.
#include <gtest/gtest.h>

#include "DiagramTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORDibCoordConverter.h"

namespace {
constexpr double kEps = 1e-12;

void ExpectPoint(const VORMathPoint2D& p, double x, double y) {
  EXPECT_NEAR(p.x, x, kEps);
  EXPECT_NEAR(p.y, y, kEps);
}
}  // namespace

TEST(VORDibCoordConverter, ComposesThePlacementsBelowTheTop) {
  LiveComponentsScope scope;
  VORBaseUnknown_var top = Adopt(new TestFeature("top"));
  VORBaseUnknown_var a = Adopt(new TestFeature("a"));
  VORBaseUnknown_var b = Adopt(new TestFeature("b"));
  // a: a quarter turn, then moved by (10, 0); b: moved by (2, 3) in a.
  const VORMathTransformation2D placeA =
      VORMathTransformation2D::Translation(10.0, 0.0) * VORMathTransformation2D::Rotation(VORPIBY2);
  const VORMathTransformation2D placeB = VORMathTransformation2D::Translation(2.0, 3.0);

  struct Row {
    const char* label;
    bool withB;
    VORMathPoint2D point;    // (1, 0) at the leaf, in the top
    VORMathVector2D vector;  // (1, 0) at the leaf, in the top
    double matrix[6];        // the identity at the leaf, in the top
  } rows[] = {
      // a(1, 0) = (0, 1) + (10, 0)
      {"top and a", false, {10.0, 1.0}, {0.0, 1.0}, {0, -1, 1, 0, 10, 0}},
      // a(b(1, 0)) = a(3, 3) = (-3, 3) + (10, 0); b's translation (2, 3)
      // becomes (-3, 2) + (10, 0)
      {"top, a and b", true, {7.0, 3.0}, {0.0, 1.0}, {0, -1, 1, 0, 7, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORPathElement path(top);
    path.AddChildElement(a, placeA);
    if (row.withB) path.AddChildElement(b, placeB);
    VORDibCoordConverter converter;
    converter.ModifyBasePath(path);
    ExpectPoint(converter.LeafToTop(VORMathPoint2D(1.0, 0.0)), row.point.x, row.point.y);
    VORMathVector2D v = converter.LeafToTop(VORMathVector2D(1.0, 0.0));
    EXPECT_NEAR(v.x, row.vector.x, kEps);
    EXPECT_NEAR(v.y, row.vector.y, kEps);
    double c[6];
    converter.LeafToTop(VORMathTransformation2D()).GetCoef(c);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(c[i], row.matrix[i], kEps) << "coefficient " << i;
  }
}

TEST(VORDibCoordConverter, TransformationAtTheLeafIsAppliedFirst) {
  LiveComponentsScope scope;
  VORBaseUnknown_var top = Adopt(new TestFeature("top"));
  VORBaseUnknown_var a = Adopt(new TestFeature("a"));
  VORPathElement path(top);
  path.AddChildElement(a, VORMathTransformation2D::Rotation(VORPI));
  VORDibCoordConverter converter;
  converter.ModifyBasePath(path);
  // The leaf's own placement: moved by (1, 2), then the half turn of a.
  VORMathTransformation2D m = converter.LeafToTop(VORMathTransformation2D::Translation(1.0, 2.0));
  ExpectPoint(m * VORMathPoint2D(0.0, 0.0), -1.0, -2.0);
  ExpectPoint(m * VORMathPoint2D(1.0, 0.0), -2.0, -2.0);
}

TEST(VORDibCoordConverter, TopPlacementAndShortPathsAreNotApplied) {
  LiveComponentsScope scope;
  VORBaseUnknown_var top = Adopt(new TestFeature("top"));
  VORBaseUnknown_var a = Adopt(new TestFeature("a"));
  VORDibCoordConverter converter;
  // Before any path: the identity.
  ExpectPoint(converter.LeafToTop(VORMathPoint2D(4.0, 5.0)), 4.0, 5.0);

  VORPathElement placedTop;
  placedTop.AddChildElement(top, VORMathTransformation2D::Translation(100.0, 100.0));
  placedTop.AddChildElement(a, VORMathTransformation2D::Translation(1.0, 0.0));
  converter.ModifyBasePath(placedTop);
  ExpectPoint(converter.LeafToTop(VORMathPoint2D(0.0, 0.0)), 1.0, 0.0);

  // A new path replaces the old one; a top alone converts nothing.
  converter.ModifyBasePath(VORPathElement(top));
  ExpectPoint(converter.LeafToTop(VORMathPoint2D(4.0, 5.0)), 4.0, 5.0);
  converter.ModifyBasePath(VORPathElement());
  ExpectPoint(converter.LeafToTop(VORMathPoint2D(4.0, 5.0)), 4.0, 5.0);
}
