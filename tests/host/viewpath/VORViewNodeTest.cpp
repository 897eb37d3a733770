// View nodes: their tree and paths, the paths of features shown at them,
// navigation instances and scale, and what a view leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DiagramTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORDibCoordConverter.h"
#include "VORDibServices.h"
#include "VORIPLMNavInstance.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

namespace {
constexpr double kEps = 1e-12;

/// top (scale 2) → n1 (moved by (100, 0)) → n2 (a quarter turn); features
/// f → g → h (h's parent is g, g's is f).
struct View {
  // Members are built in this order, so each parent exists before its child, and they go in
  // reverse, with the handle on top last.
  VORBaseUnknown_var top = Adopt(VORViewNode::CreateTop("top", true, 2.0));
  VORBaseUnknown_var n1 =
      Adopt(VORViewNode::CreateChild(top, "n1", VORMathTransformation2D::Translation(100.0, 0.0)));
  VORBaseUnknown_var n2 =
      Adopt(VORViewNode::CreateChild(n1, "n2", VORMathTransformation2D::Rotation(VORPIBY2)));
  VORBaseUnknown_var f = Adopt(new TestFeature("f"));
  VORBaseUnknown_var g = Adopt(new TestFeature("g", f));
  VORBaseUnknown_var h = Adopt(new TestFeature("h", g));
};

struct Step {
  VORBaseUnknown* component;
  VORMathTransformation2D placement;
};

// A wrong size ends this helper only, not the test that called it, and keeps the loop from
// indexing past the expected list.
void ExpectPath(const VORPathElement& path, const std::vector<Step>& expected) {
  ASSERT_EQ(path.GetSize(), static_cast<int>(expected.size()));
  for (int i = 0; i < path.GetSize(); ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    EXPECT_EQ(VORBaseUnknown::Identity(path[i]), VORBaseUnknown::Identity(expected[i].component));
    // The first element's placement is not compared, so the empty placement given for the top in
    // the expected lists asserts nothing.
    if (i > 0) {
      EXPECT_TRUE(path.GetPlacement(i) == expected[i].placement);
    }
  }
}
}  // namespace

TEST(VORViewNode, NodesBuildTheirOwnPath) {
  LiveComponentsScope scope;
  View view;
  ASSERT_TRUE(view.n2);
  VORIDibBuildPathFromView_var builder(view.n2);
  ASSERT_TRUE(builder);
  VORPathElement path;
  EXPECT_EQ(builder->BuildPath(path), S_OK);
  ExpectPath(path, {{view.top, {}},
                    {view.n1, VORMathTransformation2D::Translation(100.0, 0.0)},
                    {view.n2, VORMathTransformation2D::Rotation(VORPIBY2)}});
  VORPathElement topPath;
  EXPECT_EQ(VORViewNode::BuildPathOfNode(view.top, topPath), S_OK);
  ExpectPath(topPath, {{view.top, {}}});
}

TEST(VORViewNode, PathsOfShownFeaturesAndOfFeaturesBelowThem) {
  LiveComponentsScope scope;
  View view;
  const VORMathTransformation2D atN2 = VORMathTransformation2D::Translation(1.0, 1.0);
  // Shown through an extension: the registry keys the feature itself.
  VORBaseUnknown_var extensionOfF = Adopt(new TestExtension(view.f));
  // Only f gets an entry; g and h are found by walking up their parents to it.
  ASSERT_TRUE(VORViewNode::Show(view.n2, extensionOfF, atN2));

  const Step top{view.top, {}};
  const Step n1{view.n1, VORMathTransformation2D::Translation(100.0, 0.0)};
  const Step n2{view.n2, VORMathTransformation2D::Rotation(VORPIBY2)};
  struct Row {
    const char* label;
    VORBaseUnknown* feature;
    std::vector<Step> expected;
  } rows[] = {
      {"the shown feature", view.f, {top, n1, n2, {view.f, atN2}}},
      {"one below", view.g, {top, n1, n2, {view.f, atN2}, {view.g, {}}}},
      {"two below", view.h, {top, n1, n2, {view.f, atN2}, {view.g, {}}, {view.h, {}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORPathElement path;
    ASSERT_EQ(VORViewNode::BuildPathOf(row.feature, path), S_OK);
    ExpectPath(path, row.expected);
  }

  // h's origin in the view: n1 · n2 · (1, 1) = the quarter turn of (1, 1)
  // moved by (100, 0).
  VORPathElement path;
  ASSERT_EQ(VORViewNode::BuildPathOf(view.h, path), S_OK);
  VORDibCoordConverter converter;
  converter.ModifyBasePath(path);
  VORMathPoint2D origin = converter.LeafToTop(VORMathPoint2D());
  // The quarter turn takes (1, 1) to (-1, 1) and the shift by 100 makes that (99, 1); the top's
  // scale of 2 plays no part. The tolerance is needed because the cosine of VORPIBY2 is not
  // exactly zero in floating point.
  EXPECT_NEAR(origin.x, 99.0, kEps);
  EXPECT_NEAR(origin.y, 1.0, kEps);

  // The nearest shown ancestor wins; showing again moves; hiding ends it.
  ASSERT_TRUE(VORViewNode::Show(view.n1, view.g, VORMathTransformation2D::Translation(5.0, 0.0)));
  // f is still shown at n2, but the walk up from h meets g first, so neither f nor n2 is in this
  // path.
  VORPathElement viaG;
  ASSERT_EQ(VORViewNode::BuildPathOf(view.h, viaG), S_OK);
  ExpectPath(viaG,
             {top, n1, {view.g, VORMathTransformation2D::Translation(5.0, 0.0)}, {view.h, {}}});
  // No Hide comes between the two calls: the second replaces g's entry, and n1 drops out of its
  // path.
  ASSERT_TRUE(VORViewNode::Show(view.top, view.g, VORMathTransformation2D()));
  VORPathElement moved;
  ASSERT_EQ(VORViewNode::BuildPathOf(view.g, moved), S_OK);
  ExpectPath(moved, {top, {view.g, {}}});
  // Both entries must go: with only g hidden, h would again be reached through f at n2.
  VORViewNode::Hide(view.g);
  VORViewNode::Hide(extensionOfF);
  // Starts with one element, so that the size check can tell a path left alone from one that was
  // cleared or extended.
  VORPathElement untouched(view.top);
  EXPECT_EQ(VORViewNode::BuildPathOf(view.h, untouched), E_FAIL);
  EXPECT_EQ(untouched.GetSize(), 1);
}

// One path is passed to each failing builder call, so the size check after them shows that none of
// them added an element. A missing entry gives E_FAIL, while a null feature or a component that is
// not a node gives E_INVALIDARG.
TEST(VORViewNode, Refusals) {
  LiveComponentsScope scope;
  View view;
  VORPathElement path;
  EXPECT_EQ(VORViewNode::BuildPathOf(view.h, path), E_FAIL);  // nothing shown
  EXPECT_EQ(VORViewNode::BuildPathOf(nullptr, path), E_INVALIDARG);
  EXPECT_EQ(VORViewNode::BuildPathOfNode(view.f, path), E_INVALIDARG);
  EXPECT_EQ(path.GetSize(), 0);
  EXPECT_EQ(VORViewNode::CreateChild(view.f, "under a feature", {}), nullptr);
  EXPECT_EQ(VORViewNode::CreateChild(nullptr, "under nothing", {}), nullptr);
  EXPECT_FALSE(VORViewNode::Show(view.f, view.g, {}));
  EXPECT_FALSE(VORViewNode::Show(view.n1, nullptr, {}));
  EXPECT_FALSE(VORViewNode::SetNavigationInstance(view.f, 1.0, 1.0));
  EXPECT_EQ(VORIDibBuildPathFromView_var(view.f), nullptr);
}

TEST(VORViewNode, NavigationInstanceAndScale) {
  LiveComponentsScope scope;
  View view;
  // Before it is made a navigation instance, n1 has no location.
  EXPECT_FALSE(VORIPLMNavInstance_var(view.n1));
  EXPECT_FALSE(VORIDibPosition2D_var(view.n1));
  ASSERT_TRUE(VORViewNode::SetNavigationInstance(view.n1, 5.0, -7.0));
  ASSERT_TRUE(VORViewNode::Show(view.n2, view.f, {}));

  VORPathElement path;
  ASSERT_EQ(VORViewNode::BuildPathOf(view.h, path), S_OK);
  VORBaseUnknown* found = path.FindElement(IID_VORIPLMNavInstance);
  ASSERT_NE(found, nullptr);
  // The handle takes its own reference first, so the one FindElement handed out can be released
  // without losing the instance.
  VORIPLMNavInstance_var instance(found);
  found->Release();
  EXPECT_EQ(VORBaseUnknown::Identity(instance), view.n1.GetPointer());
  EXPECT_STREQ(instance->GetInstanceName(), "n1");
  VORIDibPosition2D_var position(instance);
  ASSERT_TRUE(position);
  double x = 0.0, y = 0.0;
  EXPECT_EQ(position->GetLocation(x, y), S_OK);
  EXPECT_EQ(x, 5.0);
  EXPECT_EQ(y, -7.0);
  // The odd starting value shows that a failed GetScale leaves its argument alone; n1 is a child
  // node and was given no scale.
  double noScale = 42.0;
  EXPECT_EQ(position->GetScale(noScale), E_FAIL);
  EXPECT_EQ(noScale, 42.0);
  // Its interface objects still lead back to the node's own path.
  VORIDibBuildPathFromView_var builder(position);
  ASSERT_TRUE(builder);
  VORPathElement nodePath;
  EXPECT_EQ(builder->BuildPath(nodePath), S_OK);
  // Only top and n1: the path belongs to the node, not to the longer path down to h in which it
  // was found.
  EXPECT_EQ(nodePath.GetSize(), 2);

  struct Row {
    const char* label;
    bool hasScale;
    double scale;
  } rows[] = {
      {"scale 2", true, 2.0}, {"negative", true, -2.0}, {"zero", true, 0.0}, {"none", false, 0.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var top = Adopt(VORViewNode::CreateTop(row.label, row.hasScale, row.scale));
    VORIDibPosition2D_var topPosition(top);
    // A top without scale does not answer the position interface at all, so the rest of the row is
    // skipped. Zero and negative scales are handed back as given, not refused or corrected.
    ASSERT_EQ(static_cast<bool>(topPosition), row.hasScale);
    if (!row.hasScale) continue;
    double scale = 99.0;
    EXPECT_EQ(topPosition->GetScale(scale), S_OK);
    EXPECT_EQ(scale, row.scale);
    double lx = 3.0, ly = 4.0;
    EXPECT_EQ(topPosition->GetLocation(lx, ly), E_FAIL);  // no navigation instance
    EXPECT_EQ(lx, 3.0);
    EXPECT_EQ(ly, 4.0);
  }
}

TEST(VORViewNode, DestroyedViewsLeaveNoEntries) {
  const int shownBefore = VORViewNode::CountShownFeatures();
  LiveComponentsScope scope;
  VORBaseUnknown_var f = Adopt(new TestFeature("f"));
  VORBaseUnknown_var g = Adopt(new TestFeature("g"));
  VORBaseUnknown_var detached;
  {
    View view;
    ASSERT_TRUE(VORViewNode::Show(view.n1, f, {}));
    ASSERT_TRUE(VORViewNode::Show(view.n2, g, {}));
    // Made through a plain pointer and released once shown, so the entry at n2 holds its only
    // reference.
    VORBaseUnknown* k = new TestFeature("k");
    ASSERT_TRUE(VORViewNode::Show(view.n2, k, {}));
    k->Release();
    EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore + 3);
    // Keeps n2 past the end of the block, while the view's own handles go.
    detached = view.n2;
  }
  // The top went, and n1 with it; n2 is still held, but under no top.
  EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore + 2);
  VORPathElement path;
  EXPECT_EQ(VORViewNode::BuildPathOf(f, path), E_FAIL);
  EXPECT_EQ(VORViewNode::BuildPathOf(g, path), E_FAIL);
  // n2 is still a node, so this is E_FAIL for the lacking top rather than the E_INVALIDARG a
  // non-node gets.
  EXPECT_EQ(VORViewNode::BuildPathOfNode(detached, path), E_FAIL);
  EXPECT_EQ(path.GetSize(), 0);

  // n2 alone keeps k alive; k goes with n2.
  const long liveWithK = VORLiveComponentCount();
  detached = nullptr;
  EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore);
  // The two are n2 and k; f and g stay alive through the test's own handles.
  EXPECT_EQ(VORLiveComponentCount(), liveWithK - 2);

  // A hidden feature is released by its node at once.
  VORBaseUnknown_var top = Adopt(VORViewNode::CreateTop("top", false, 1.0));
  VORBaseUnknown* shown = new TestFeature("released when hidden");
  ASSERT_TRUE(VORViewNode::Show(top, shown, {}));
  const long liveWhileShown = VORLiveComponentCount();
  // From here the node's reference alone keeps the feature alive, which is why the plain pointer
  // may still be passed to Hide.
  shown->Release();
  EXPECT_EQ(VORLiveComponentCount(), liveWhileShown);
  VORViewNode::Hide(shown);
  EXPECT_EQ(VORLiveComponentCount(), liveWhileShown - 1);
  EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore);
}

TEST(VORViewNode, FeaturesOfTheModelerBuildTheirPathFromTheView) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORBaseUnknown_var representation = MakeFeature(container, "DifRepresentation");
  VORBaseUnknown_var rectangle = MakeFeature(container, "DifRectangle");
  // Each write aggregates its value and so sets a parent; these links are what the path from the
  // rectangle climbs.
  ASSERT_EQ(VORDibFeatPropertiesServices::AddFeature(set, "compRepresentation", representation),
            S_OK);
  ASSERT_EQ(VORDibFeatPropertiesServices::AddFeature(representation, "geometries", rectangle),
            S_OK);
  View view;
  const VORMathTransformation2D atN1 = VORMathTransformation2D::Translation(0.0, 10.0);
  ASSERT_TRUE(VORViewNode::Show(view.n1, set, atN1));

  // The set answers path building itself; the rectangle below it is
  // reached through its parents.
  VORIDibBuildPathFromView_var builder(set);
  ASSERT_TRUE(builder);
  VORPathElement setPath;
  ASSERT_EQ(builder->BuildPath(setPath), S_OK);
  const Step top{view.top, {}};
  const Step n1{view.n1, VORMathTransformation2D::Translation(100.0, 0.0)};
  ExpectPath(setPath, {top, n1, {set, atN1}});
  VORPathElement rectanglePath;
  ASSERT_EQ(VORViewNode::BuildPathOf(rectangle, rectanglePath), S_OK);
  ExpectPath(rectanglePath, {top, n1, {set, atN1}, {representation, {}}, {rectangle, {}}});
  VORViewNode::Hide(set);
  VORPathElement none;
  EXPECT_EQ(VORViewNode::BuildPathOf(rectangle, none), E_FAIL);
}

TEST(VORViewNode, ViewsOfAnyDepthBuildTheirPathsAndGoWithoutRecursion) {
  LiveComponentsScope scope;
  // Deep enough that one stack frame per node could exhaust the stack.
  const int depth = 100000;
  VORBaseUnknown_var top = Adopt(VORViewNode::CreateTop("top", false, 1.0));
  // The handle moves down the chain as it is built; earlier nodes live on through the nodes above
  // them. Counting from 1 adds 99999 children to the top, which gives 100000 elements, and the
  // shifts of 1 add up to exactly 99999.
  VORBaseUnknown_var node = top;
  for (int i = 1; i < depth; ++i)
    node =
        Adopt(VORViewNode::CreateChild(node, "n", VORMathTransformation2D::Translation(1.0, 0.0)));
  VORPathElement path;
  ASSERT_EQ(VORViewNode::BuildPathOfNode(node, path), S_OK);
  EXPECT_EQ(path.GetSize(), depth);
  VORDibCoordConverter converter;
  converter.ModifyBasePath(path);
  EXPECT_EQ(converter.LeafToTop(VORMathPoint2D(0, 0)).x, depth - 1.0);
  // The top goes last: every node below it goes in one loop.
  node = VORBaseUnknown_var();
  path = VORPathElement();
  top = VORBaseUnknown_var();
}

TEST(VORViewNode, AChainOfParentsThatComesBackIsAFailureNotALoop) {
  LiveComponentsScope scope;
  // f's parent is g, g's is f: no feature modeler makes this, but a path
  // built from it must still end.
  TestFeature* f = new TestFeature("f");
  VORBaseUnknown_var g = Adopt(new TestFeature("g", f));
  // Closes the ring: a walk up from g now goes f, g, f and so on without meeting a shown feature.
  f->SetParentForTest(g);
  VORPathElement path;
  EXPECT_EQ(VORViewNode::BuildPathOf(g, path), E_FAIL);
  EXPECT_EQ(path.GetSize(), 0);
  // Components that hold references on each other never reach a count of zero, so the ring is
  // opened before f is released.
  f->SetParentForTest(VORBaseUnknown_var());
  f->Release();
}
