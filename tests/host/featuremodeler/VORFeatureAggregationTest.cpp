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

// Runs features through appends, writes, resets and unsets of their component attributes, and
// checks what each call returns and which parent and lists remain. The tests share the fixture's
// container, from which most of their features are made, and read state back through the same
// attribute keys they write with. Early tests settle the one-parent rule, which the cycle,
// lifetime and stretchable tests then build on. Later ones check that interfaces queried from a
// feature act on that feature, and that a path exists only once a view shows it.
class VORFeatureAggregationTest : public ::testing::Test {
 protected:
  // Declared before the container so that it is destroyed after it: members go in reverse order,
  // and the locals of a test body go before both.
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
};

// Length of a list attribute, looked up with the feature's own key. A feature listed twice counts
// twice, which is what the rows on repeated appends rely on.
int Count(const VORBaseUnknown_var& feature, const char* name) {
  return AccessOf(feature)->CountListAttribute(KeyOf(feature, name));
}

// Appending appends: a feature is listed as often as it is written, in as
// many attributes of its one parent as it is written to, and never taken
// out of one attribute for another. Each row starts from a shape in the
// geometries of one representation and writes it once more.
TEST_F(VORFeatureAggregationTest, AppendingAppendsAndAFeatureHasOneParent) {
  struct Row {
    const char* label;
    bool intoSecond;   // the second representation, else the first
    const char* name;  // attribute written
    HRESULT result;
    // List lengths after the second write. Each row starts with one entry in the first
    // representation's geometries, so 2, 0, 0 means a duplicate was added there, and 1, 0, 0 means
    // nothing was added anywhere.
    int firstGeometries, firstText, secondGeometries;
    bool parentIsFirst;
  };
  const Row rows[] = {
      {"same list again: listed twice", false, "geometries", S_OK, 2, 0, 0, true},
      {"another list of the same parent", false, "text", S_OK, 1, 1, 0, true},
      {"a list of another parent: refused", true, "geometries", E_INVALIDARG, 1, 0, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // New features for each row, since a parent left over from an earlier row would change the
    // result of the next one.
    VORISpecObject_var first = MakeFeature(container, "DifRepresentation");
    VORISpecObject_var second = MakeFeature(container, "DifRepresentation");
    VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
    ASSERT_EQ(Append(first, "geometries", shape), S_OK);
    EXPECT_EQ(Append(row.intoSecond ? second : first, row.name, shape), row.result);
    EXPECT_EQ(Count(first, "geometries"), row.firstGeometries);
    EXPECT_EQ(Count(first, "text"), row.firstText);
    EXPECT_EQ(Count(second, "geometries"), row.secondGeometries);
    // The parent must be the first representation in the refused row too: a refused append may not
    // detach the shape from where it was.
    EXPECT_EQ(ParentOf(shape), row.parentIsFirst ? first : VORISpecObject_var());
    // List positions count from 1. With two entries, positions 1 and 2 must both give the same
    // shape.
    for (int i = 1; i <= row.firstGeometries; ++i)
      EXPECT_EQ(ReadComponent(first, "geometries", i), shape);
  }
}

// The single aggregating attribute of another parent refuses a feature
// that has a parent; a reference that does not aggregate takes any.
TEST_F(VORFeatureAggregationTest, OnlyAggregatingAttributesAskForTheParent) {
  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORISpecObject_var other = MakeFeature(container, "DifCompBaseRepresentation");
  VORISpecObject_var representation = MakeFeature(container, "DifRepresentation");
  VORISpecAttrAccess_var access = AccessOf(other);
  // A single attribute is written at index 0, unlike list elements, whose positions start at 1.
  ASSERT_EQ(AccessOf(set)->WriteComponentAttribute(KeyOf(set, "compRepresentation"), representation,
                                                   0, false),
            S_OK);
  EXPECT_EQ(ParentOf(representation), set);
  EXPECT_EQ(
      access->WriteComponentAttribute(KeyOf(other, "compRepresentation"), representation, 0, false),
      E_INVALIDARG);
  // The refused write must leave the attribute unset, not holding a representation whose parent is
  // another feature.
  EXPECT_FALSE(access->HasAttributeValue(KeyOf(other, "compRepresentation")));
  // An aggregating list refuses for the same reason as the single attribute: the representation
  // still belongs to the set.
  EXPECT_EQ(Append(other, "compComplementaryRepresentation", representation), E_INVALIDARG);
  EXPECT_EQ(access->WriteComponentAttribute(KeyOf(other, "currentRepresentation"), representation,
                                            0, false),
            S_OK);
  // The plain reference from the other feature was accepted without moving the representation to
  // it.
  EXPECT_EQ(ParentOf(representation), set);
  // The same value again changes nothing; unsetting lets the feature go.
  EXPECT_EQ(AccessOf(set)->WriteComponentAttribute(KeyOf(set, "compRepresentation"), representation,
                                                   0, false),
            S_OK);
  // This is the only aggregating place that holds the representation. The other feature's
  // currentRepresentation still refers to it, yet that does not count as a parent, so the append
  // below can succeed.
  ASSERT_EQ(AccessOf(set)->UnsetAttribute(KeyOf(set, "compRepresentation")), S_OK);
  EXPECT_FALSE(ParentOf(representation));
  EXPECT_EQ(Append(other, "compComplementaryRepresentation", representation), S_OK);
  EXPECT_EQ(ParentOf(representation), other);
}

// A feature keeps its parent until the last place that holds it goes.
TEST_F(VORFeatureAggregationTest, TheParentStaysWhileAnyPlaceHoldsTheFeature) {
  VORISpecObject_var group = MakeFeature(container, "DifGroup");
  VORISpecObject_var a = MakeFeature(container, "DifRectangle");
  VORISpecObject_var b = MakeFeature(container, "DifRectangle");
  VORISpecObject_var c = MakeFeature(container, "DifRectangle");
  // The rectangle a goes in at positions 1 and 4, so that one of its places can be overwritten
  // while the other still holds it.
  for (const VORISpecObject_var& f : {a, b, c, a}) ASSERT_EQ(Append(group, "members", f), S_OK);
  VORISpecAttrAccess_var access = AccessOf(group);
  VORISpecAttrKey_var members = KeyOf(group, "members");
  // Reads the whole list afresh on each call, from position 1 up to the current count, so order
  // and duplicates are compared as well as length.
  auto list = [&] {
    std::vector<VORISpecObject_var> values;
    for (int i = 1; i <= access->CountListAttribute(members); ++i)
      values.push_back(ReadComponent(group, "members", i));
    return values;
  };
  ASSERT_EQ(list(), (std::vector<VORISpecObject_var>{a, b, c, a}));
  // Position 2 already holds b, so the write succeeds and the list stays as it was.
  EXPECT_EQ(access->WriteComponentAttribute(members, b, 2, false), S_OK) << "where it is";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{a, b, c, a}));
  // Position 3 was the only place of c, so c loses its parent, while b is now listed at 2 and 3.
  EXPECT_EQ(access->WriteComponentAttribute(members, b, 3, false), S_OK) << "replaces c";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{a, b, b, a}));
  EXPECT_FALSE(ParentOf(c));
  // Having lost its parent, c can be written again like a new feature. It takes position 1, and a
  // keeps its parent through position 4.
  EXPECT_EQ(access->WriteComponentAttribute(members, c, 1, false), S_OK) << "replaces one a";
  EXPECT_EQ(list(), (std::vector<VORISpecObject_var>{c, b, b, a}));
  EXPECT_EQ(ParentOf(a), group) << "still listed once";
  // The list becomes c, b, b, c. Position 4 was the last place of a, so its parent goes now.
  EXPECT_EQ(access->WriteComponentAttribute(members, c, 4, false), S_OK) << "replaces the last a";
  EXPECT_FALSE(ParentOf(a));
  EXPECT_EQ(ParentOf(c), group);
  // Emptying the list must release b and c although each is listed twice; a was already free.
  ASSERT_EQ(access->ResetListAttribute(members), S_OK);
  for (const VORISpecObject_var& f : {a, b, c}) EXPECT_FALSE(ParentOf(f));
}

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
  // The rows share one chain, top to middle to bottom. Since each append must be refused, no row
  // alters the chain for the next.
  const Row rows[] = {
      {"itself", top, top},
      {"its parent", middle, top},
      {"an ancestor two up", bottom, top},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Append(row.parent, "members", row.child), E_INVALIDARG);
  }
  // The refused appends must leave no trace: top gains no parent, middle keeps its own, and
  // bottom's list stays empty.
  EXPECT_FALSE(ParentOf(top));
  EXPECT_EQ(ParentOf(middle), top);
  EXPECT_EQ(Count(bottom, "members"), 0);
}

TEST_F(VORFeatureAggregationTest, TheCycleCheckLooksDownTheChildsSubtreeAsWellAsUp) {
  // top → a → b → c, top → wide with members w0 … w9 → d, and another
  // wide subtree aggregated by nothing: the check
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
  for (int i = 0; i < 10; ++i) {
    ws.push_back(MakeFeature(container, "DifGroup"));
    ASSERT_EQ(Append(wide, "components", ws.back()), S_OK);
  }
  // Placed under the last of the ten members, so that a walk down from top has a wide level to get
  // through before it meets d.
  VORISpecObject_var d = MakeFeature(container, "DifGroup");
  ASSERT_EQ(Append(ws.back(), "members", d), S_OK);
  VORISpecObject_var loose = MakeFeature(container, "DifGroup");
  // A wide subtree of its own, aggregated by nothing.
  VORISpecObject_var otherWide = MakeFeature(container, "DifSymbolContainer");
  std::vector<VORISpecObject_var> others;
  for (int i = 0; i < 10; ++i) {
    others.push_back(MakeFeature(container, "DifGroup"));
    ASSERT_EQ(Append(otherWide, "components", others.back()), S_OK);
  }
  struct Row {
    const char* label;
    VORISpecObject_var parent;
    VORISpecObject_var child;
    HRESULT expected;
  };
  // The order matters: the first three rows are refused and leave the tree as built, while the
  // last two really attach their child. The wide subtree in the fourth row shares no feature with
  // the ancestors of c, so its size alone must not cause a refusal.
  const Row rows[] = {
      {"the root below a deep feature", c, top, E_INVALIDARG},
      {"the root below the last of a wide subtree", d, top, E_INVALIDARG},
      {"a middle feature below its own descendant", c, a, E_INVALIDARG},
      {"a wide subtree below a deep feature elsewhere", c, otherWide, S_OK},
      {"a loose feature below the deepest", d, loose, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Append(row.parent, "members", row.child), row.expected);
  }
  // The accepted row took effect, and top, offered as a child twice, is still the root.
  EXPECT_EQ(ParentOf(otherWide), c);
  EXPECT_FALSE(ParentOf(top));
}

TEST_F(VORFeatureAggregationTest, ChainsOfAnyDepthAreBuiltFromTheTopAndFromTheBottom) {
  // Checking each link by walking up alone made building from the top
  // take time quadratic in the depth (minutes at this depth).
  const int depth = 100000;
  for (bool fromTheTop : {true, false}) {
    SCOPED_TRACE(fromTheTop ? "from the top" : "from the bottom");
    VORIContainer_var chain = VORFeatureContainer::New();
    std::vector<VORISpecObject_var> groups;
    for (int i = 0; i < depth; ++i) groups.push_back(MakeFeature(chain, "DifGroup"));
    for (int k = 0; k + 1 < depth; ++k) {
      // Both passes make the same 99999 links in opposite order. From the top, k = 0 links group 0
      // to 1; from the bottom, k = 0 gives i = 99998 and links 99998 to 99999, ending with i = 0.
      int i = fromTheTop ? k : depth - 2 - k;
      ASSERT_EQ(Append(groups[i], "members", groups[i + 1]), S_OK) << i;
    }
    EXPECT_EQ(ParentOf(groups.back()), groups[depth - 2]);
    // Closing the full chain into a ring must be refused, with the two ends 99999 links apart.
    EXPECT_EQ(Append(groups.back(), "members", groups.front()), E_INVALIDARG);
    VORPathElement path;
    EXPECT_EQ(VORViewNode::BuildPathOf(groups.back(), path), E_FAIL) << "shown nowhere";
  }
}

TEST_F(VORFeatureAggregationTest, ChildrenLiveAsLongAsTheirParentHoldsThem) {
  // Opened before the local container and handles, so it closes after they have been released at
  // the end of the test.
  LiveComponentsScope inner;
  VORIContainer_var local = VORFeatureContainer::New();
  VORISpecObject_var parent = MakeFeature(local, "DifRepresentation");
  VORISpecObject_var child = MakeFeature(local, "DifRectangle");
  ASSERT_EQ(Append(parent, "geometries", child), S_OK);
  local = VORIContainer_var();  // the container goes; the handles keep the two
  EXPECT_EQ(ParentOf(child), parent) << "a parent held from outside is left whole";
  EXPECT_EQ(AccessOf(parent)->CountListAttribute(KeyOf(parent, "geometries")), 1);
  // The feature must not keep pointing at the container that has gone; it answers null instead.
  EXPECT_EQ(child->GetContainer(), nullptr);
  EXPECT_EQ(WriteReal(child, "width", 3.0), S_OK) << "a feature still works without container";
  // Drops the test's last handle to the parent. The child's own handle keeps the child alive, so
  // its parent can still be asked for and must now be null.
  parent = VORISpecObject_var();
  EXPECT_FALSE(ParentOf(child)) << "the parent went with its last reference";
}

TEST_F(VORFeatureAggregationTest, TraitsGiveTheirInterfaces) {
  struct Row {
    const char* label;
    const char* type;
    // One column for each interface whose presence depends on the type; the rows differ in these
    // alone.
    bool shape, group, symbolContainer, activation, redraw, viewable;
  };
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
    // Building the handle from a feature queries it for that interface, and the handle is null
    // when the feature does not give it. The double negation turns this into a bool to compare
    // with the row.
    EXPECT_EQ(!!VORIDif2DShape_var(f), row.shape);
    EXPECT_EQ(!!VORIDifGroup_var(f), row.group);
    EXPECT_EQ(!!VORIDifSymbolContainer_var(f), row.symbolContainer);
    EXPECT_EQ(!!VORIDibComponentActivation_var(f), row.activation);
    EXPECT_EQ(!!VORIRedrawEvent_var(f), row.redraw);
    EXPECT_EQ(!!VORIDibBuildPathFromView_var(f), row.viewable);
    // This interface depends on the parent, not on the type, so a feature just made never gives
    // it, whichever row it comes from.
    EXPECT_FALSE(VORIDifStretchableComponent_var(f)) << "no parent yet";
    EXPECT_TRUE(!!VORIDibModificationRecorder_var(f));
  }
}

TEST_F(VORFeatureAggregationTest, TearOffsReachTheFeatureAndRecordOnIt) {
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  VORIDif2DShape_var asShape(shape);
  ASSERT_TRUE(!!asShape);
  EXPECT_TRUE(asShape->IsEqual(shape));
  // The two handles may be different objects, so sameness is checked by identity and not by
  // comparing interface pointers.
  EXPECT_EQ(VORBaseUnknown::Identity(asShape), VORBaseUnknown::Identity(shape));
  EXPECT_EQ(VORISpecObject_var(asShape), shape) << "other queries go to the feature";

  // Two separate queries on one feature. Each handle activates once, and reading 2 through the
  // first shows that they share one count.
  VORIDibComponentActivation_var a1(shape), a2(shape);
  EXPECT_EQ(a1->Activate(), S_OK);
  EXPECT_EQ(a2->Activate(), S_OK);
  EXPECT_EQ(a1->CountActivations(), 2) << "counted on the feature, not the tear-off";

  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORIRedrawEvent_var redraw(set);
  redraw->Redraw();
  // The count is read through a newly queried handle, so it cannot come from state kept in the one
  // that redrew.
  EXPECT_EQ(VORIRedrawEvent_var(set)->CountRedraws(), 1);
}

TEST_F(VORFeatureAggregationTest, FeaturesOfASymbolReferenceAreStretchable) {
  VORISpecObject_var reference = MakeFeature(container, "DifSymbolReference");
  VORISpecObject_var symbol = MakeFeature(container, "DifSymbolContainer");
  VORISpecObject_var stretched = MakeFeature(container, "DifRectangle");
  VORISpecObject_var plain = MakeFeature(container, "DifRectangle");
  // Both rectangles are appended to an attribute of the same name; only the type of the parent
  // differs, so that alone decides the result below.
  ASSERT_EQ(Append(reference, "components", stretched), S_OK);
  ASSERT_EQ(Append(symbol, "components", plain), S_OK);
  EXPECT_TRUE(!!VORIDifStretchableComponent_var(stretched));
  EXPECT_FALSE(VORIDifStretchableComponent_var(plain));
  // The reference has no parent itself, and giving stretchability to its components does not make
  // it stretchable.
  EXPECT_FALSE(VORIDifStretchableComponent_var(reference));
}

TEST_F(VORFeatureAggregationTest, ModificationEventsAreCountedPerFeature) {
  VORISpecObject_var a = MakeFeature(container, "DifRectangle");
  VORISpecObject_var b = MakeFeature(container, "DifRectangle");
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(a), S_OK);
  // Dispatched through another interface of the same feature, the event must add to the same
  // count, giving 2 for a and leaving b at 0.
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(AccessOf(a)), S_OK);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(a), 2);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(b), 0);
  EXPECT_EQ(VORIDibModificationRecorder_var(a)->RecordModification(nullptr), E_INVALIDARG);
}

TEST_F(VORFeatureAggregationTest, ViewableFeaturesBuildTheirPathFromTheView) {
  VORISpecObject_var group = MakeFeature(container, "DifGroup");
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  ASSERT_EQ(Append(group, "members", shape), S_OK);
  VORIDibBuildPathFromView_var builder(group);
  ASSERT_TRUE(!!builder);
  {
    VORPathElement path;
    // Giving the path interface is not enough: until a view shows the group, building a path
    // fails.
    EXPECT_EQ(builder->BuildPath(path), E_FAIL) << "shown nowhere yet";
  }
  // A raw pointer whose reference the test holds itself, given back by the Release at the end.
  VORBaseUnknown* top = VORViewNode::CreateTop("view", true, 2.0);
  ASSERT_TRUE(VORViewNode::Show(top, group, VORMathTransformation2D()));
  {
    VORPathElement path;
    ASSERT_EQ(builder->BuildPath(path), S_OK);
    // At least two elements, so that the first and the last, compared below, are separate entries:
    // the view's top and the group.
    ASSERT_GE(path.GetSize(), 2);
    EXPECT_TRUE(path[0]->IsEqual(top));
    EXPECT_TRUE(path[path.GetSize() - 1]->IsEqual(group));
  }
  // The group is taken out of the view before the top is released.
  VORViewNode::Hide(group);
  top->Release();
}

}  // namespace
