// Cloning: deep copies of features with their aggregated content.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORFeatureCatalog.h"
#include "VORKnowledge.h"
#include "VOROsmCloningService.h"

namespace {

// Builds small feature graphs, clones them through a service and checks both the clones and the
// untouched sources. Each successful run follows one order of calls: open a transaction on a
// container, add features, clone, then have a visitor collect source and clone pairs. The fixture
// supplies one graph of six features that most tests share, and the tests look up the clone of a
// given source in the collected pairs. The last test makes those calls out of order or with bad
// arguments and checks the error codes.
struct RecordingVisitor : VOROsmCloningService::Visitor {
  std::vector<std::pair<VORBaseUnknown_var, VORBaseUnknown_var>> pairs;
  int failAt = -1;  // visit index that refuses
  HRESULT Visit(VORBaseUnknown* item, VORBaseUnknown* clone) override {
    // The number of pairs stored so far is the index of the current visit, so the check must come
    // before the store. With failAt at 0 the first visit is refused and leaves no pair; the
    // default of -1 matches no size, so nothing is refused.
    if (static_cast<int>(pairs.size()) == failAt) return E_FAIL;
    pairs.emplace_back(item, clone);
    return S_OK;
  }
};

class VOROsmCloningServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A type whose features hold single features only (its keys live as
    // long as the process, so it is declared before any test counts).
    if (!VORFeatureCatalog::Find("TestClonedPair")) {
      // The two values differ in their last flag: storing a feature in "held" makes the owner its
      // parent, while "peer" merely refers to it. The Find guard above keeps a repeated run of the
      // suite in one process from declaring the type again.
      ASSERT_NE(VORFeatureCatalog::Declare("TestClonedPair", nullptr, 0,
                                           {{"held", VORAttrKind::Component, 1, true},
                                            {"peer", VORAttrKind::Component, 1, false}},
                                           {}),
                nullptr);
    }
  }

  void SetUp() override {
    // A set whose main representation holds a rectangle and a text, with
    // the set's current representation pointing into the cloned set and a
    // picture list element pointing out of it.
    ASSERT_EQ(
        AccessOf(set)->WriteComponentAttribute(KeyOf(set, "compRepresentation"), main, 0, false),
        S_OK);
    ASSERT_EQ(
        AccessOf(set)->WriteComponentAttribute(KeyOf(set, "currentRepresentation"), main, 0, false),
        S_OK);
    // Attached after the main representation's slot is filled; in the visiting order this feature
    // comes last, behind everything below the main representation.
    ASSERT_EQ(Append(set, "compComplementaryRepresentation", extra), S_OK);
    ASSERT_EQ(Append(main, "geometries", shape), S_OK);
    ASSERT_EQ(Append(main, "text", text), S_OK);
    // Position takes two values, at indexes 1 and 2. They differ, so a clone that swapped them or
    // repeated one would be noticed.
    ASSERT_EQ(WriteReal(shape, "position", 10.0, 1), S_OK);
    ASSERT_EQ(WriteReal(shape, "position", 5.0, 2), S_OK);
    ASSERT_EQ(WriteReal(shape, "width", 4.0), S_OK);
    ASSERT_EQ(AccessOf(shape)->WriteBooleanAttribute(KeyOf(shape, "fill"), 1, 0), S_OK);
    // This value is written through the parameter object and not through an attribute call, so the
    // copy is checked for values set by that route too.
    VORZul_GetParm(AccessOf(shape), "cornerRadius", 1)->SetRealValue(0.25);
    ASSERT_EQ(AccessOf(text)->WriteStringAttribute(KeyOf(text, "text"), "label"), S_OK);
    // A second owner-like feature refers to the main representation without becoming its parent,
    // which stays the set.
    ASSERT_EQ(AccessOf(outsider)->WriteComponentAttribute(KeyOf(outsider, "currentRepresentation"),
                                                          main, 0, false),
              S_OK);
  }

  /// Clones `feature` and what it aggregates into `into`: the pairs visited.
  static std::vector<std::pair<VORBaseUnknown_var, VORBaseUnknown_var>> Cloned(
      VORBaseUnknown* feature, VORIContainer* into) {
    // The checks here are EXPECT, not ASSERT, because gtest's ASSERT macros return without a value
    // and so can't be used in a function that returns one. After a failed step the caller may
    // therefore get an empty or short list. The returned pairs outlive the local service.
    VOROsmCloningService service;
    RecordingVisitor visitor;
    EXPECT_EQ(service.OpenTransaction(feature, into), S_OK);
    EXPECT_EQ(service.AddFeatureToClone(feature, into), S_OK);
    EXPECT_EQ(service.Clone(), S_OK);
    EXPECT_EQ(service.VisitAssociations(visitor), S_OK);
    return visitor.pairs;
  }

  // Searches the pairs from the front by object identity and returns an empty pointer when the
  // feature was not cloned, so callers test the result before calling through it.
  VORISpecObject_var CloneOf(
      VORBaseUnknown* f,
      const std::vector<std::pair<VORBaseUnknown_var, VORBaseUnknown_var>>& pairs) {
    for (const auto& p : pairs)
      if (p.first->IsEqual(f)) return VORISpecObject_var(p.second);
    return VORISpecObject_var();
  }

  // Declared first, so it is constructed before the containers and features below and destroyed
  // after them. Members are initialised in declaration order, which is also why the container has
  // to precede the features made in it.
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIContainer_var target = VORFeatureContainer::New();
  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORISpecObject_var main = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var extra = MakeFeature(container, "DifComplementaryRepresentation");
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  VORISpecObject_var text = MakeFeature(container, "DifText");
  VORISpecObject_var outsider = MakeFeature(container, "DifCompBaseRepresentation");
};

TEST_F(VOROsmCloningServiceTest, ClonesDeeplyWithNewIdsAndVisitsEveryPairInPreOrder) {
  VOROsmCloningService service;
  ASSERT_EQ(service.OpenTransaction(set, target), S_OK);
  ASSERT_EQ(service.AddFeatureToClone(set, target), S_OK);
  ASSERT_EQ(service.Clone(), S_OK);
  RecordingVisitor visitor;
  ASSERT_EQ(service.VisitAssociations(visitor), S_OK);

  // Depth first: the set, its main representation, then that one's geometry and text, and only
  // then the complementary representation. The current representation names the main one again but
  // adds no second visit.
  const VORBaseUnknown_var expected[] = {set, main, shape, text, extra};
  ASSERT_EQ(visitor.pairs.size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(visitor.pairs[i].first->IsEqual(expected[i]));
    VORISpecObject_var clone(visitor.pairs[i].second);
    ASSERT_TRUE(!!clone);
    EXPECT_FALSE(clone->IsEqual(expected[i]));
    EXPECT_STREQ(clone->GetFeatureTypeName(),
                 VORISpecObject_var(expected[i])->GetFeatureTypeName());
    // The clone's id must resolve in the target container to this very object, not just to an
    // equal one.
    EXPECT_EQ(target->FindFeature(clone->GetFeatureId()), clone.GetPointer());
  }
  // The fixture holds six features; the outsider is not reachable from the set through
  // aggregation, which leaves five.
  EXPECT_EQ(target->CountFeatures(), 5);
  EXPECT_EQ(container->CountFeatures(), 6) << "the source container is untouched";

  VORISpecObject_var setClone = CloneOf(set, visitor.pairs);
  VORISpecObject_var mainClone = CloneOf(main, visitor.pairs);
  VORISpecObject_var shapeClone = CloneOf(shape, visitor.pairs);
  VORISpecObject_var textClone = CloneOf(text, visitor.pairs);
  // Values copied, references inside the set re-pointed, parents set.
  EXPECT_EQ(ReadComponent(setClone, "compRepresentation", 1), mainClone);
  EXPECT_EQ(ReadComponent(setClone, "currentRepresentation", 0), mainClone);
  EXPECT_EQ(ReadComponent(mainClone, "geometries", 1), shapeClone);
  EXPECT_EQ(ParentOf(shapeClone), mainClone);
  EXPECT_EQ(ParentOf(mainClone), setClone);
  // The set is the root of what was cloned, so its clone has no parent.
  EXPECT_FALSE(ParentOf(setClone));
  EXPECT_EQ(ReadReal(shapeClone, "position", 1), 10.0);
  EXPECT_EQ(ReadReal(shapeClone, "position", 2), 5.0);
  EXPECT_EQ(ReadReal(shapeClone, "width", 1), 4.0);
  // No height was ever written to the source. The clone must keep it unset instead of storing some
  // default.
  EXPECT_FALSE(AccessOf(shapeClone)->HasAttributeValue(KeyOf(shapeClone, "height")));
  EXPECT_EQ(AccessOf(shapeClone)->ReadBooleanAttribute(KeyOf(shapeClone, "fill"), 0), 1);
  EXPECT_STREQ(AccessOf(textClone)->ReadStringAttribute(KeyOf(textClone, "text")), "label");
  // The value object is released by hand below, after its last use.
  VORIZulValue* corner = VORZul_GetParm(AccessOf(shapeClone), "cornerRadius", 1)->GetCurrentValue();
  ASSERT_NE(corner, nullptr);
  EXPECT_EQ(corner->GetReal(), 0.25);
  corner->Release();

  // Independent: changing a clone leaves the source as it was.
  ASSERT_EQ(WriteReal(shapeClone, "width", 9.0), S_OK);
  EXPECT_EQ(ReadReal(shape, "width"), 4.0);
  EXPECT_EQ(ParentOf(shape), main);
}

TEST_F(VOROsmCloningServiceTest, ReferencesOutOfTheClonedSetAreKept) {
  // Cloning the outsider alone: its current representation is not in the
  // cloned set (not aggregated), so the clone points at the original.
  VOROsmCloningService service;
  // Source and target are the same container here, and the null container passed when adding is
  // accepted once the transaction has one.
  ASSERT_EQ(service.OpenTransaction(outsider, container), S_OK);
  ASSERT_EQ(service.AddFeatureToClone(outsider, nullptr), S_OK);
  ASSERT_EQ(service.Clone(), S_OK);
  RecordingVisitor visitor;
  ASSERT_EQ(service.VisitAssociations(visitor), S_OK);
  ASSERT_EQ(visitor.pairs.size(), 1u);
  VORISpecObject_var clone(visitor.pairs[0].second);
  EXPECT_EQ(ReadComponent(clone, "currentRepresentation", 0), main);
  EXPECT_EQ(ParentOf(main), set) << "a kept reference does not aggregate";
}

TEST_F(VOROsmCloningServiceTest, AFeatureAddedBeforeItsParentIsClonedOnceAndAggregated) {
  // The shape is cloned first; reached again through the representation,
  // it is not cloned twice, and the representation's clone holds the
  // shape's clone as its child.
  VOROsmCloningService service;
  // Opening the transaction on the shape does not add it; the explicit add that follows is still
  // needed.
  ASSERT_EQ(service.OpenTransaction(shape, target), S_OK);
  ASSERT_EQ(service.AddFeatureToClone(shape, target), S_OK);
  ASSERT_EQ(service.AddFeatureToClone(main, target), S_OK);
  ASSERT_EQ(service.Clone(), S_OK);
  RecordingVisitor visitor;
  ASSERT_EQ(service.VisitAssociations(visitor), S_OK);
  // The order of adding decides: the shape comes first, then the main representation with what it
  // still lacks. Under the representation only the text is new, giving three pairs and not four.
  const VORBaseUnknown_var expected[] = {shape, main, text};
  ASSERT_EQ(visitor.pairs.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(visitor.pairs[i].first->IsEqual(expected[i]));
  EXPECT_EQ(target->CountFeatures(), 3);
  VORISpecObject_var shapeClone = CloneOf(shape, visitor.pairs);
  VORISpecObject_var mainClone = CloneOf(main, visitor.pairs);
  EXPECT_EQ(ReadComponent(mainClone, "geometries", 1), shapeClone);
  EXPECT_EQ(ParentOf(shapeClone), mainClone);
  EXPECT_EQ(ReadReal(shapeClone, "width", 1), 4.0);
}

TEST_F(VOROsmCloningServiceTest, AManyMemberedSetIsClonedOnceEachAndRepointed) {
  // Hundreds of shapes, each added on its own before the set that
  // aggregates them: each is cloned once, and the representation's clone
  // lists their clones in its own order.
  std::vector<VORISpecObject_var> shapes;
  // The width doubles as a serial number, so a clone paired with the wrong source shows up when
  // the widths are compared.
  for (int i = 0; i < 300; ++i) {
    shapes.push_back(MakeFeature(container, "DifRectangle"));
    ASSERT_EQ(Append(main, "geometries", shapes.back()), S_OK);
    ASSERT_EQ(WriteReal(shapes.back(), "width", i), S_OK);
  }
  VOROsmCloningService service;
  ASSERT_EQ(service.OpenTransaction(set, target), S_OK);
  // Added last to first, so the order of cloning is the reverse of the order in the list. A list
  // built in cloning order would fail the index checks below.
  for (auto it = shapes.rbegin(); it != shapes.rend(); ++it)
    ASSERT_EQ(service.AddFeatureToClone(*it, target), S_OK);
  ASSERT_EQ(service.AddFeatureToClone(set, target), S_OK);
  ASSERT_EQ(service.Clone(), S_OK);
  RecordingVisitor visitor;
  ASSERT_EQ(service.VisitAssociations(visitor), S_OK);
  // The 300 shapes plus the fixture's set, main representation, rectangle, text and complementary
  // representation make 305.
  EXPECT_EQ(visitor.pairs.size(), shapes.size() + 5);
  EXPECT_EQ(target->CountFeatures(), static_cast<int>(shapes.size()) + 5);
  VORISpecObject_var mainClone = CloneOf(main, visitor.pairs);
  EXPECT_EQ(ReadComponent(mainClone, "geometries", 1), CloneOf(shape, visitor.pairs));
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    SCOPED_TRACE(k);
    VORISpecObject_var clone = CloneOf(shapes[k], visitor.pairs);
    ASSERT_TRUE(!!clone);
    // List indexes start at 1 and the fixture's own rectangle takes the first, so shapes[0] is at
    // 2 and shapes[299] at 301.
    EXPECT_EQ(ReadComponent(mainClone, "geometries", static_cast<int>(k) + 2), clone);
    EXPECT_EQ(ParentOf(clone), mainClone);
    EXPECT_EQ(ReadReal(clone, "width"), static_cast<double>(k));
  }
}

TEST_F(VOROsmCloningServiceTest, SetsOfEverySizeAroundTheTablesGrowthKeepOutsideReferences) {
  // The set, its main representation and points: the set's current
  // representation lies outside it, so its clone looks up a feature that
  // is no member, in a table of members grown to every size around a
  // doubling.
  for (int members : {63, 64, 65, 127, 128, 129, 255, 256, 257}) {
    SCOPED_TRACE(members);
    VORIContainer_var source = VORFeatureContainer::New();
    VORIContainer_var into = VORFeatureContainer::New();
    VORISpecObject_var owner = MakeFeature(source, "DifCompBaseRepresentation");
    VORISpecObject_var inside = MakeFeature(source, "DifRepresentation");
    VORISpecObject_var elsewhere = MakeFeature(source, "DifRepresentation");
    ASSERT_EQ(AccessOf(owner)->WriteComponentAttribute(KeyOf(owner, "compRepresentation"), inside,
                                                       0, false),
              S_OK);
    ASSERT_EQ(AccessOf(owner)->WriteComponentAttribute(KeyOf(owner, "currentRepresentation"),
                                                       elsewhere, 0, false),
              S_OK);
    // Counting starts at 2 because the owner and its inner representation are members already: 63
    // members means 61 points. The representation outside is not counted.
    for (int i = 2; i < members; ++i)
      ASSERT_EQ(Append(inside, "geometries", MakeFeature(source, "DifPoint")), S_OK);
    const auto pairs = Cloned(owner, into);
    EXPECT_EQ(into->CountFeatures(), members);
    VORISpecObject_var ownerClone = CloneOf(owner, pairs);
    EXPECT_EQ(ReadComponent(ownerClone, "currentRepresentation", 0), elsewhere);
    EXPECT_EQ(ReadComponent(ownerClone, "compRepresentation", 0), CloneOf(inside, pairs));
  }
}

TEST_F(VOROsmCloningServiceTest, ATypeOfSingleFeatureValuesOnlyIsRepointedToo) {
  // No list among its values: a feature it aggregates, and a reference to
  // it, both in the cloned set.
  VORISpecObject_var pair = MakeFeature(container, "TestClonedPair");
  VORISpecObject_var held = MakeFeature(container, "DifRectangle");
  ASSERT_EQ(AccessOf(pair)->WriteComponentAttribute(KeyOf(pair, "held"), held, 0, false), S_OK);
  // The same feature is stored in both values, yet it gives one clone, hence two pairs in all
  // below.
  ASSERT_EQ(AccessOf(pair)->WriteComponentAttribute(KeyOf(pair, "peer"), held, 0, false), S_OK);
  const auto pairs = Cloned(pair, target);
  ASSERT_EQ(pairs.size(), 2u);
  VORISpecObject_var pairClone = CloneOf(pair, pairs);
  VORISpecObject_var heldClone = CloneOf(held, pairs);
  ASSERT_TRUE(!!pairClone);
  ASSERT_TRUE(!!heldClone);
  EXPECT_EQ(ReadComponent(pairClone, "held", 0), heldClone);
  EXPECT_EQ(ReadComponent(pairClone, "peer", 0), heldClone);
  EXPECT_EQ(ParentOf(heldClone), pairClone);
  // The source is as it was.
  EXPECT_EQ(ReadComponent(pair, "held", 0), held);
  EXPECT_EQ(ReadComponent(pair, "peer", 0), held);
  EXPECT_EQ(ParentOf(held), pair);
}

TEST_F(VOROsmCloningServiceTest, CallsOutOfOrderOrWithWrongArgumentsAreRefused) {
  VOROsmCloningService service;
  RecordingVisitor visitor;
  EXPECT_EQ(service.AddFeatureToClone(shape, target), E_UNEXPECTED);
  EXPECT_EQ(service.Clone(), E_UNEXPECTED);
  EXPECT_EQ(service.VisitAssociations(visitor), E_UNEXPECTED);
  EXPECT_EQ(service.OpenTransaction(nullptr, target), E_INVALIDARG);
  EXPECT_EQ(service.OpenTransaction(shape, shape), E_INVALIDARG) << "no container";
  // Succeeds after the two refused attempts, so a failed open leaves no transaction behind.
  ASSERT_EQ(service.OpenTransaction(shape, target), S_OK);
  EXPECT_EQ(service.OpenTransaction(shape, target), E_UNEXPECTED);
  EXPECT_EQ(service.Clone(), E_UNEXPECTED) << "nothing added";
  EXPECT_EQ(service.AddFeatureToClone(nullptr, target), E_INVALIDARG);
  EXPECT_EQ(service.AddFeatureToClone(container, target), E_INVALIDARG) << "no feature";
  EXPECT_EQ(service.AddFeatureToClone(shape, container), E_INVALIDARG) << "another container";
  // The refused calls above leave the transaction open and still usable for adding.
  ASSERT_EQ(service.AddFeatureToClone(shape, target), S_OK);
  ASSERT_EQ(service.AddFeatureToClone(shape, target), S_OK);
  ASSERT_EQ(service.Clone(), S_OK);
  EXPECT_EQ(target->CountFeatures(), 1) << "a feature added twice is cloned once";
  EXPECT_EQ(service.Clone(), E_UNEXPECTED);
  // The early visit was refused before reaching the visitor, so it holds no pairs and index 0 is
  // the next visit. Its own error code must come back from the service, and the refused second
  // Clone does not prevent visiting.
  visitor.failAt = 0;
  EXPECT_EQ(service.VisitAssociations(visitor), E_FAIL);
}

}  // namespace
