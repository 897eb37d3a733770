// The view positioning services over view nodes and features of the
// feature modeler: what a representation set shown in a view, and a group
// inside it, find as matrix, position, orientation and scale when the view
// passes through a navigation instance.
#include <gtest/gtest.h>

#include "DiagramTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORDifViewPositioningServices.h"
#include "VORViewNode.h"

namespace {
constexpr double kEps = 1e-12;
}  // namespace

TEST(VORViewNodePositioning, ShownFeaturesBelowANavigationInstance) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORBaseUnknown_var representation = MakeFeature(container, "DifRepresentation");
  VORBaseUnknown_var group = MakeFeature(container, "DifGroup");
  ASSERT_EQ(VORDibFeatPropertiesServices::AddFeature(set, "compRepresentation", representation),
            S_OK);
  ASSERT_EQ(VORDibFeatPropertiesServices::AddFeature(representation, "geometries", group), S_OK);
  // top (scale 3) → n1 (moved by (100, 0), an instance at (5, -7)) → n2 (a
  // quarter turn); the set is shown at n2, moved by (1, 1).
  VORBaseUnknown_var top = Adopt(VORViewNode::CreateTop("top", true, 3.0));
  VORBaseUnknown_var n1 =
      Adopt(VORViewNode::CreateChild(top, "n1", VORMathTransformation2D::Translation(100.0, 0.0)));
  VORBaseUnknown_var n2 =
      Adopt(VORViewNode::CreateChild(n1, "n2", VORMathTransformation2D::Rotation(VORPIBY2)));
  ASSERT_TRUE(VORViewNode::SetNavigationInstance(n1, 5.0, -7.0));
  ASSERT_TRUE(VORViewNode::Show(n2, set, VORMathTransformation2D::Translation(1.0, 1.0)));

  struct Row {
    const char* label;
    VORBaseUnknown* feature;
  } rows[] = {{"the shown set", set}, {"a group inside it", group}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Along the path: the quarter turn of (1, 1) moved by (100, 0) is
    // (99, 1); less the instance's location, (94, 8).
    VORMathTransformation2D matrix;
    ASSERT_EQ(VORDifViewPositioningServices::RetrieveObjectMatrixInView(row.feature, matrix), S_OK);
    const double expected[6] = {0, -1, 1, 0, 94, 8};
    double c[6];
    matrix.GetCoef(c);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(c[i], expected[i], kEps) << "coefficient " << i;

    VORMathPoint2D position;
    ASSERT_EQ(VORDifViewPositioningServices::RetrievePositionInView(row.feature, position), S_OK);
    EXPECT_NEAR(position.x, 94.0, kEps);
    EXPECT_NEAR(position.y, 8.0, kEps);

    // Without the feature's own placement: the quarter turn of n2 alone.
    VORMathVector2D direction;
    ASSERT_EQ(VORDifViewPositioningServices::RetrieveOrientationInView(
                  row.feature, VORMathVector2D(2.0, 0.0), direction),
              S_OK);
    EXPECT_NEAR(direction.x, 0.0, kEps);
    EXPECT_NEAR(direction.y, 1.0, kEps);

    double scale = 0.0;
    ASSERT_EQ(VORDifViewPositioningServices::RetrieveViewScale(row.feature, scale), S_OK);
    EXPECT_EQ(scale, 3.0);
  }

  // Hidden, the set is in no view: outputs stay as passed.
  VORViewNode::Hide(set);
  VORMathPoint2D untouched(-1.0, -2.0);
  EXPECT_EQ(VORDifViewPositioningServices::RetrievePositionInView(group, untouched), E_UNEXPECTED);
  EXPECT_EQ(untouched.x, -1.0);
  EXPECT_EQ(untouched.y, -2.0);
}
