// Aggregation, parents, and the interfaces a feature's traits give.
#include <gtest/gtest.h>

#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORPathElement.h"
#include "VORSymbolInterfaces.h"
#include "VORViewNode.h"

namespace {

// The scope is declared first, so it is built before the container and destroyed after it; the
// container comes and goes within it.
class VORFeatureAggregationTest : public ::testing::Test {
 protected:
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
};

TEST_F(VORFeatureAggregationTest, AggregatingWritesSetTheParentAndMoveTheChild) {
  VORISpecObject_var first = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var second = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  EXPECT_FALSE(ParentOf(shape));
  ASSERT_EQ(Append(first, "geometries", shape), S_OK);
  EXPECT_EQ(ParentOf(shape), first);

  // Aggregated elsewhere: the child moves, in another feature or another
  // attribute of the same one.
  ASSERT_EQ(Append(second, "pictures", shape), S_OK);
  EXPECT_EQ(ParentOf(shape), second);
  // The move takes the shape out of its old list as well; a child sits in one aggregating
  // attribute at a time.
  EXPECT_EQ(AccessOf(first)->CountListAttribute(KeyOf(first, "geometries")), 0);
  // The parent stays the same here, so only the two counts show that the child moved between
  // lists.
  ASSERT_EQ(Append(second, "geometries", shape), S_OK);
  EXPECT_EQ(AccessOf(second)->CountListAttribute(KeyOf(second, "pictures")), 0);
  EXPECT_EQ(AccessOf(second)->CountListAttribute(KeyOf(second, "geometries")), 1);

  // A non-aggregating reference leaves the parent alone.
  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  // This attribute refers to second without aggregating it, so the parent stays empty until the
  // write to compRepresentation sets it.
  ASSERT_EQ(
      AccessOf(set)->WriteComponentAttribute(KeyOf(set, "currentRepresentation"), second, 0, false),
      S_OK);
  EXPECT_FALSE(ParentOf(second));
  ASSERT_EQ(
      AccessOf(set)->WriteComponentAttribute(KeyOf(set, "compRepresentation"), second, 0, false),
      S_OK);
  EXPECT_EQ(ParentOf(second), set);

  // Emptying the attribute lets the child go.
  ASSERT_EQ(AccessOf(second)->ResetListAttribute(KeyOf(second, "geometries")), S_OK);
  EXPECT_FALSE(ParentOf(shape));
  ASSERT_EQ(AccessOf(set)->UnsetAttribute(KeyOf(set, "compRepresentation")), S_OK);
  EXPECT_FALSE(ParentOf(second));
}

// Positions start at 1, and 0 means append. Writing a child of the list at another element's
// position takes it out of its old place and lets go of the element it replaces, so the list gets
// shorter by one.
TEST_F(VORFeatureAggregationTest, MovesWithinOneListKeepTheOtherElements) {
  VORISpecObject_var group = MakeFeature(container, "DifGroup");
  VORISpecObject_var a = MakeFeature(container, "DifRectangle");
  VORISpecObject_var b = MakeFeature(container, "DifRectangle");
  VORISpecObject_var c = MakeFeature(container, "DifRectangle");
  VORISpecObject_var d = MakeFeature(container, "DifRectangle");
  for (const VORISpecObject_var& f : {a, b, c, d}) ASSERT_EQ(Append(group, "members", f), S_OK);
  VORISpecAttrAccess_var access = AccessOf(group);
  VORISpecAttrKey_var members = KeyOf(group, "members");
  auto list = [&] {
    std::vector<VORISpecObject_var> values;
    for (int i = 1; i <= access->CountListAttribute(members); ++i)
      values.push_back(ReadComponent(group, "members", i));
    return values;
  };
  // b is already at 2, so nothing may be replaced or removed.
  EXPECT_EQ(access->WriteComponentAttribute(members, b, 2, false), S_OK) << "where it is";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{a, b, c, d}));
  // From a, b, c, d: a takes c's place at 3 and leaves 1, so the rest closes up to b, a, d.
  EXPECT_EQ(access->WriteComponentAttribute(members, a, 3, false), S_OK) << "replaces c";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{b, a, d}));
  EXPECT_FALSE(ParentOf(c));
  // From b, a, d: d takes b's place at 1 and leaves 3, which gives d, a.
  EXPECT_EQ(access->WriteComponentAttribute(members, d, 1, false), S_OK) << "replaces b";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{d, a}));
  // Nothing is replaced when appending: d leaves 1 and comes back behind a.
  EXPECT_EQ(access->WriteComponentAttribute(members, d, 0, false), S_OK) << "to the end";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{a, d}));
  EXPECT_EQ(ParentOf(d), group);
}

// The chain top, middle, bottom is built first; each row then tries to append top below itself or
// one of its descendants, which would close a ring.
TEST_F(VORFeatureAggregationTest, CyclesAreRefused) {
  VORISpecObject_var top = MakeFeature(container, "DifGroup");
  VORISpecObject_var middle = MakeFeature(container, "DifGroup");
  VORISpecObject_var bottom = MakeFeature(container, "DifGroup");
  ASSERT_EQ(Append(top, "members", middle), S_OK);
  ASSERT_EQ(Append(middle, "members", bottom), S_OK);
  struct Row {
    const char* label;
    VORISpecObject_var parent;
    VORISpecObject_var child;
  };
  const Row rows[] = {
      {"itself", top, top},
      {"its parent", middle, top},
      {"an ancestor two up", bottom, top},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Append(row.parent, "members", row.child), E_INVALIDARG);
  }
  // The refused writes must leave parents and lists as they were.
  EXPECT_FALSE(ParentOf(top));
  EXPECT_EQ(ParentOf(middle), top);
  EXPECT_EQ(AccessOf(bottom)->CountListAttribute(KeyOf(bottom, "members")), 0);
  // Moving a feature below a sibling is no cycle.
  VORISpecObject_var side = MakeFeature(container, "DifGroup");
  ASSERT_EQ(Append(top, "members", side), S_OK);
  // bottom leaves middle for side. Both lie below top, but side does not lie below bottom, so no
  // ring arises.
  EXPECT_EQ(Append(side, "members", bottom), S_OK);
  EXPECT_EQ(ParentOf(bottom), side);
}

TEST_F(VORFeatureAggregationTest, TheCycleCheckLooksDownTheChildsSubtreeAsWellAsUp) {
  // top → a → b → c, and top → wide with members w0 … w9 → d: the check
  // walks up from the writing feature and down from the child in turns,
  // so each kind of cycle must be found whichever walk ends first.
  VORISpecObject_var top = MakeFeature(container, "DifGroup");
  VORISpecObject_var a = MakeFeature(container, "DifGroup");
  VORISpecObject_var b = MakeFeature(container, "DifGroup");
  VORISpecObject_var c = MakeFeature(container, "DifGroup");
  VORISpecObject_var wide = MakeFeature(container, "DifSymbolContainer");
  ASSERT_EQ(Append(top, "members", a), S_OK);
  ASSERT_EQ(Append(a, "members", b), S_OK);
  ASSERT_EQ(Append(b, "members", c), S_OK);
  ASSERT_EQ(Append(top, "members", wide), S_OK);
  std::vector<VORISpecObject_var> ws;
  // Ten members make the subtree wide, and d hangs under the last one, so a search that stopped
  // early would miss it.
  for (int i = 0; i < 10; ++i) {
    ws.push_back(MakeFeature(container, "DifGroup"));
    ASSERT_EQ(Append(wide, "components", ws.back()), S_OK);
  }
  VORISpecObject_var d = MakeFeature(container, "DifGroup");
  ASSERT_EQ(Append(ws.back(), "members", d), S_OK);
  VORISpecObject_var loose = MakeFeature(container, "DifGroup");
  struct Row {
    const char* label;
    VORISpecObject_var parent;
    VORISpecObject_var child;
    HRESULT expected;
  };
  // The rows run in order and build on one another: the fourth moves wide from top to c, so in the
  // fifth d is at the end of top, a, b, c, wide, w9, d, and loose becomes the eighth feature in
  // that line.
  const Row rows[] = {
      {"the root below a deep feature", c, top, E_INVALIDARG},
      {"the root below the last of a wide subtree", d, top, E_INVALIDARG},
      {"a middle feature below its own descendant", c, a, E_INVALIDARG},
      {"a wide subtree below a deep feature elsewhere", c, wide, S_OK},
      {"a loose feature below the deepest", d, loose, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Append(row.parent, "members", row.child), row.expected);
  }
  // Accepted although wide already had a parent: c is not in its subtree, so it moves away from
  // top.
  EXPECT_EQ(ParentOf(wide), c);
  EXPECT_FALSE(ParentOf(top));
}

TEST_F(VORFeatureAggregationTest, ChainsOfAnyDepthAreBuiltFromTheTopAndFromTheBottom) {
  // Checking each link by walking up alone made building from the top
  // take time quadratic in the depth (minutes at this depth).
  const int depth = 100000;
  // Going from the top, each child appended has no members yet while its parent has ever more
  // ancestors; from the bottom it is the other way round. A check that walks only one way is cheap
  // in one order and slow in the other.
  for (bool fromTheTop : {true, false}) {
    SCOPED_TRACE(fromTheTop ? "from the top" : "from the bottom");
    VORIContainer_var chain = VORFeatureContainer::New();
    std::vector<VORISpecObject_var> groups;
    for (int i = 0; i < depth; ++i) groups.push_back(MakeFeature(chain, "DifGroup"));
    for (int k = 0; k + 1 < depth; ++k) {
      // With a depth of 5 this gives 0, 1, 2, 3 from the top and 3, 2, 1, 0 from the bottom;
      // groups[i + 1] stays in range either way.
      int i = fromTheTop ? k : depth - 2 - k;
      ASSERT_EQ(Append(groups[i], "members", groups[i + 1]), S_OK) << i;
    }
    EXPECT_EQ(ParentOf(groups.back()), groups[depth - 2]);
    // Would join the end of the chain to its start, which the check must find across the full
    // depth.
    EXPECT_EQ(Append(groups.back(), "members", groups.front()), E_INVALIDARG);
    VORPathElement path;
    EXPECT_EQ(VORViewNode::BuildPathOf(groups.back(), path), E_FAIL) << "shown nowhere";
  }
}

TEST_F(VORFeatureAggregationTest, ChildrenLiveAsLongAsTheirParentHoldsThem) {
  LiveComponentsScope inner;
  VORIContainer_var local = VORFeatureContainer::New();
  VORISpecObject_var parent = MakeFeature(local, "DifRepresentation");
  VORISpecObject_var child = MakeFeature(local, "DifRectangle");
  ASSERT_EQ(Append(parent, "geometries", child), S_OK);
  local = VORIContainer_var();  // the container goes; the handles keep the two
  // The parent is still alive through its handle, so the missing link comes from the container's
  // end and not from the parent's.
  EXPECT_FALSE(ParentOf(child)) << "links are broken as the container goes";
  EXPECT_EQ(child->GetContainer(), nullptr);
  EXPECT_EQ(WriteReal(child, "width", 3.0), S_OK) << "a feature still works without container";
}

TEST_F(VORFeatureAggregationTest, TraitsGiveTheirInterfaces) {
  struct Row {
    const char* label;
    const char* type;
    bool shape, group, symbolContainer, activation, redraw, viewable;
  };
  // The symbol reference is the only row without activation, although it answers the symbol
  // container interface.
  const Row rows[] = {
      {"rectangle", "DifRectangle", true, false, false, true, false, false},
      {"point", "DifPoint", true, false, false, true, false, false},
      {"representation", "DifRepresentation", false, false, false, true, false, false},
      {"set", "DifCompBaseRepresentation", false, false, false, true, true, true},
      {"group", "DifGroup", false, true, false, true, false, true},
      {"symbol container", "DifSymbolContainer", false, false, true, true, false, true},
      {"symbol reference", "DifSymbolReference", false, false, true, false, false, true},
      {"text", "DifText", false, false, false, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORISpecObject_var f = MakeFeature(container, row.type);
    EXPECT_EQ(!!VORIDif2DShape_var(f), row.shape);
    EXPECT_EQ(!!VORIDifGroup_var(f), row.group);
    EXPECT_EQ(!!VORIDifSymbolContainer_var(f), row.symbolContainer);
    EXPECT_EQ(!!VORIDibComponentActivation_var(f), row.activation);
    EXPECT_EQ(!!VORIRedrawEvent_var(f), row.redraw);
    EXPECT_EQ(!!VORIDibBuildPathFromView_var(f), row.viewable);
    // This interface depends on the parent, not on the type alone, so a loose feature lacks it in
    // each row.
    EXPECT_FALSE(VORIDifStretchableComponent_var(f)) << "no parent yet";
    EXPECT_TRUE(!!VORIDibModificationRecorder_var(f));
  }
}

TEST_F(VORFeatureAggregationTest, TearOffsReachTheFeatureAndRecordOnIt) {
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  VORIDif2DShape_var asShape(shape);
  ASSERT_TRUE(!!asShape);
  // The tear-off is another object than the feature, so the comparison has to go by identity, not
  // by address.
  EXPECT_TRUE(asShape->IsEqual(shape));
  EXPECT_EQ(VORBaseUnknown::Identity(asShape), VORBaseUnknown::Identity(shape));
  EXPECT_EQ(VORISpecObject_var(asShape), shape) << "other queries go to the feature";

  // Two handles from two queries: a count kept in the tear-offs could show 1 on each.
  VORIDibComponentActivation_var a1(shape), a2(shape);
  EXPECT_EQ(a1->Activate(), S_OK);
  EXPECT_EQ(a2->Activate(), S_OK);
  EXPECT_EQ(a1->CountActivations(), 2) << "counted on the feature, not the tear-off";

  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORIRedrawEvent_var redraw(set);
  redraw->Redraw();
  EXPECT_EQ(VORIRedrawEvent_var(set)->CountRedraws(), 1);
}

// stretched and plain are of the same type; only the parent differs, and only the child of the
// symbol reference gets the interface. The reference itself has no such parent.
TEST_F(VORFeatureAggregationTest, FeaturesOfASymbolReferenceAreStretchable) {
  VORISpecObject_var reference = MakeFeature(container, "DifSymbolReference");
  VORISpecObject_var symbol = MakeFeature(container, "DifSymbolContainer");
  VORISpecObject_var stretched = MakeFeature(container, "DifRectangle");
  VORISpecObject_var plain = MakeFeature(container, "DifRectangle");
  ASSERT_EQ(Append(reference, "components", stretched), S_OK);
  ASSERT_EQ(Append(symbol, "components", plain), S_OK);
  EXPECT_TRUE(!!VORIDifStretchableComponent_var(stretched));
  EXPECT_FALSE(VORIDifStretchableComponent_var(plain));
  EXPECT_FALSE(VORIDifStretchableComponent_var(reference));
}

TEST_F(VORFeatureAggregationTest, ModificationEventsAreCountedPerFeature) {
  VORISpecObject_var a = MakeFeature(container, "DifRectangle");
  VORISpecObject_var b = MakeFeature(container, "DifRectangle");
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(a), S_OK);
  // Dispatched through another interface of a, yet added to the same count, which makes 2.
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(AccessOf(a)), S_OK);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(a), 2);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(b), 0);
  EXPECT_EQ(VORIDibModificationRecorder_var(a)->RecordModification(nullptr), E_INVALIDARG);
}

TEST_F(VORFeatureAggregationTest, ViewableFeaturesBuildTheirPathFromTheView) {
  VORISpecObject_var group = MakeFeature(container, "DifGroup");
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  ASSERT_EQ(Append(group, "members", shape), S_OK);
  // Fetched once and used before and after the group is shown, so the path must be worked out at
  // each call.
  VORIDibBuildPathFromView_var builder(group);
  ASSERT_TRUE(!!builder);
  {
    VORPathElement path;
    EXPECT_EQ(builder->BuildPath(path), E_FAIL) << "shown nowhere yet";
  }
  // A plain pointer that owns the creation reference, so it has to be released by hand at the end.
  VORBaseUnknown* top = VORViewNode::CreateTop("view", true, 2.0);
  ASSERT_TRUE(VORViewNode::Show(top, group, VORMathTransformation2D()));
  {
    VORPathElement path;
    ASSERT_EQ(builder->BuildPath(path), S_OK);
    ASSERT_GE(path.GetSize(), 2);
    EXPECT_TRUE(path[0]->IsEqual(top));
    EXPECT_TRUE(path[path.GetSize() - 1]->IsEqual(group));
  }
  VORViewNode::Hide(group);
  top->Release();
}

}  // namespace
