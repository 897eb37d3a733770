// Attribute access: every read and write checked against the declaration.
#include <gtest/gtest.h>

#include <functional>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORFeatureCatalog.h"

namespace {

// A key of the tests' own making: no feature modeler knows it.
class TestForeignKey : public VORISpecAttrKey {
 public:
  // Name, kind and size agree with the rectangle's own "width", so a write at index 1 can only be
  // refused because of where the key comes from.
  const char* GetAttributeName() const override { return "width"; }
  VORAttrKind GetAttributeKind() const override { return VORAttrKind::Real; }
  int GetMaxSize() const override { return 1; }
};

// gtest builds a new fixture for every TEST_F, so no values carry over between tests. Members are
// initialised in declaration order and destroyed in reverse: the scope outlives the handles, the
// container exists before the features made in it, and access is taken from the rectangle declared
// above it.
class VORFeatureAttributeTest : public ::testing::Test {
 protected:
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var rectangle = MakeFeature(container, "DifRectangle");
  VORISpecObject_var polyline = MakeFeature(container, "DifPolyline");
  VORISpecObject_var representation = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORISpecObject_var text = MakeFeature(container, "DifText");
  VORISpecAttrAccess_var access = AccessOf(rectangle);
};

// Runs the refused writes one after another on the same rectangle. As none may store anything, the
// rows need no clean-up between them; a write that was let through would also spoil the later rows
// on the same key.
TEST_F(VORFeatureAttributeTest, RefusedWritesChangeNothing) {
  TestForeignKey* foreign = new TestForeignKey;
  VORISpecAttrKey_var foreignKey(foreign);
  // The handle holds a reference of its own, so the one from new is given back here and foreignKey
  // keeps the key alive.
  foreign->Release();
  VORISpecAttrKey_var width = KeyOf(rectangle, "width");
  VORISpecAttrKey_var position = KeyOf(rectangle, "position");
  VORISpecAttrKey_var fill = KeyOf(rectangle, "fill");
  VORISpecAttrKey_var polylineWidth = KeyOf(polyline, "width");
  VORISpecAttrKey_var geometries = KeyOf(representation, "geometries");
  VORISpecAttrAccess_var a = access;
  VORISpecObject_var item = polyline;
  struct Row {
    const char* label;
    VORISpecAttrKey* checked;  // must still hold no value afterwards
    // A callable, so that the write runs inside the loop, under its row's trace and directly
    // before the checks.
    std::function<HRESULT()> write;
  };
  // Single reals use index 1 and booleans index 0. Real lists count from 1 and grow by one entry
  // at a time: position is empty, so 2 leaves a gap. The rows with a wrong key or a wrong kind
  // mostly use an index that is accepted elsewhere, so that the index is not what gets them
  // refused.
  const Row rows[] = {
      {"real at 0", width, [&] { return a->WriteRealAttribute(width, 1.0, 0); }},
      {"real at 2", width, [&] { return a->WriteRealAttribute(width, 1.0, 2); }},
      {"list leaves a gap", position, [&] { return a->WriteRealAttribute(position, 1.0, 2); }},
      {"list at 0", position, [&] { return a->WriteRealAttribute(position, 1.0, 0); }},
      {"list at -1", position, [&] { return a->WriteRealAttribute(position, 1.0, -1); }},
      {"boolean at 1", fill, [&] { return a->WriteBooleanAttribute(fill, 1, 1); }},
      {"real into a boolean", fill, [&] { return a->WriteRealAttribute(fill, 1.0, 0); }},
      {"boolean into a real", width, [&] { return a->WriteBooleanAttribute(width, 1, 0); }},
      {"component into a real", width,
       [&] { return a->WriteComponentAttribute(width, item, 0, false); }},
      {"string into a real", width, [&] { return a->WriteStringAttribute(width, "x"); }},
      {"key of another type", width, [&] { return a->WriteRealAttribute(polylineWidth, 1.0, 1); }},
      {"key of another type's list", width,
       [&] { return a->WriteComponentAttribute(geometries, item, 0, false); }},
      {"key of no feature modeler", width,
       [&] { return a->WriteRealAttribute(foreignKey, 1.0, 1); }},
      {"null key", width, [&] { return a->WriteRealAttribute(nullptr, 1.0, 1); }},
      {"null key unset", width, [&] { return a->UnsetAttribute(nullptr); }},
      {"reset of a single value", width, [&] { return a->ResetListAttribute(width); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.write(), E_INVALIDARG);
    EXPECT_FALSE(a->HasAttributeValue(row.checked));
    EXPECT_EQ(a->CountListAttribute(row.checked), 0);
  }
  // The key belongs to the polyline, so the loop's checks on the rectangle would miss a value that
  // had landed there.
  EXPECT_EQ(AccessOf(polyline)->CountListAttribute(polylineWidth), 0);
}

// Reads return the value itself and no error: a bad index, a wrong kind or a key that does not fit
// gives 0 or null. A caller can't tell an unset real from a stored 0.0 by reading and has to ask
// HasAttributeValue.
TEST_F(VORFeatureAttributeTest, ReadsOutsideTheValueAreNeutral) {
  VORISpecAttrKey_var width = KeyOf(rectangle, "width");
  VORISpecAttrKey_var position = KeyOf(rectangle, "position");
  VORISpecAttrKey_var fill = KeyOf(rectangle, "fill");
  ASSERT_EQ(access->WriteRealAttribute(width, 7.0, 1), S_OK);
  ASSERT_EQ(access->WriteRealAttribute(position, 3.0, 1), S_OK);
  ASSERT_EQ(access->WriteBooleanAttribute(fill, 5, 0), S_OK);
  struct Row {
    const char* label;
    double read;
    double expected;
  };
  // The reads run while the table is filled, so the three writes must come first; the loop only
  // compares. Position may hold two values but has one, so index 2 already reads 0.0.
  const Row rows[] = {
      {"real at 1", access->ReadRealAttribute(width, 1), 7.0},
      {"real at 0", access->ReadRealAttribute(width, 0), 0.0},
      {"real at 2", access->ReadRealAttribute(width, 2), 0.0},
      {"list at 1", access->ReadRealAttribute(position, 1), 3.0},
      {"list past its end", access->ReadRealAttribute(position, 2), 0.0},
      {"list at a huge index", access->ReadRealAttribute(position, 1 << 30), 0.0},
      {"boolean stored as 1", double(access->ReadBooleanAttribute(fill, 0)), 1.0},
      {"boolean at 1", double(access->ReadBooleanAttribute(fill, 1)), 0.0},
      {"real read of a boolean", access->ReadRealAttribute(fill, 0), 0.0},
      {"boolean read of a real", double(access->ReadBooleanAttribute(width, 0)), 0.0},
      {"foreign key", access->ReadRealAttribute(KeyOf(polyline, "width"), 1), 0.0},
      {"null key", access->ReadRealAttribute(nullptr, 1), 0.0},
      {"unset height", access->ReadRealAttribute(KeyOf(rectangle, "height"), 1), 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.read, row.expected);
  }
  EXPECT_EQ(access->ReadComponentAttribute(width, 1), nullptr);
  EXPECT_EQ(access->ReadStringAttribute(width), nullptr);
  EXPECT_FALSE(access->HasAttributeValue(KeyOf(rectangle, "height")));
}

// An index up to the count replaces, and the count plus one appends while the declared size allows
// it. Position goes from {1, 2} to {9, 2}, is emptied, and starts again at index 1 as {4}.
TEST_F(VORFeatureAttributeTest, RealListsReplaceAppendWithinTheirSizeAndReset) {
  VORISpecAttrKey_var position = KeyOf(rectangle, "position");
  EXPECT_EQ(access->WriteRealAttribute(position, 1.0, 1), S_OK);
  EXPECT_EQ(access->WriteRealAttribute(position, 2.0, 2), S_OK);
  EXPECT_EQ(access->WriteRealAttribute(position, 3.0, 3), E_INVALIDARG) << "declared size 2";
  EXPECT_EQ(access->WriteRealAttribute(position, 9.0, 1), S_OK);
  EXPECT_EQ(access->CountListAttribute(position), 2);
  EXPECT_EQ(access->ReadRealAttribute(position, 1), 9.0);
  EXPECT_EQ(access->ReadRealAttribute(position, 2), 2.0);
  EXPECT_EQ(access->ResetListAttribute(position), S_OK);
  EXPECT_EQ(access->CountListAttribute(position), 0);
  EXPECT_EQ(access->ReadRealAttribute(position, 1), 0.0);
  EXPECT_EQ(access->WriteRealAttribute(position, 4.0, 1), S_OK);
  EXPECT_EQ(access->CountListAttribute(position), 1);
  EXPECT_EQ(access->ReadRealAttribute(position, 2), 0.0) << "the old second value is gone";

  VORISpecAttrAccess_var p = AccessOf(polyline);
  VORISpecAttrKey_var vertices = KeyOf(polyline, "vertices");
  // Each index is the count plus one, so the loop has to run upwards. Multiples of 0.5 are exact
  // in binary, which lets entry 40 be compared with 20.0.
  for (int i = 1; i <= 40; ++i) ASSERT_EQ(p->WriteRealAttribute(vertices, i * 0.5, i), S_OK);
  EXPECT_EQ(p->CountListAttribute(vertices), 40);
  EXPECT_EQ(p->ReadRealAttribute(vertices, 40), 20.0);
  // With 40 values held only 41 could append; 42 would leave a gap.
  EXPECT_EQ(p->WriteRealAttribute(vertices, 0.0, 42), E_INVALIDARG);
}

// UnsetAttribute also empties single values, which ResetListAttribute refuses. The writes are
// asserted first, so that the neutral reads at the end prove the unset and not a failed write.
TEST_F(VORFeatureAttributeTest, UnsetEmptiesEveryKind) {
  VORISpecAttrKey_var width = KeyOf(rectangle, "width");
  VORISpecAttrKey_var fill = KeyOf(rectangle, "fill");
  VORISpecAttrAccess_var t = AccessOf(text);
  VORISpecAttrKey_var words = KeyOf(text, "text");
  ASSERT_EQ(access->WriteRealAttribute(width, 2.5, 1), S_OK);
  ASSERT_EQ(access->WriteBooleanAttribute(fill, 1, 0), S_OK);
  ASSERT_EQ(t->WriteStringAttribute(words, "hello"), S_OK);
  EXPECT_STREQ(t->ReadStringAttribute(words), "hello");
  EXPECT_EQ(t->WriteStringAttribute(words, nullptr), E_INVALIDARG);
  EXPECT_TRUE(access->HasAttributeValue(width));
  EXPECT_EQ(access->CountListAttribute(width), 1);

  EXPECT_EQ(access->UnsetAttribute(width), S_OK);
  EXPECT_EQ(access->UnsetAttribute(fill), S_OK);
  EXPECT_EQ(t->UnsetAttribute(words), S_OK);
  EXPECT_FALSE(access->HasAttributeValue(width));
  EXPECT_EQ(access->ReadRealAttribute(width, 1), 0.0);
  EXPECT_EQ(access->ReadBooleanAttribute(fill, 0), 0);
  EXPECT_EQ(t->ReadStringAttribute(words), nullptr);
}

TEST_F(VORFeatureAttributeTest, ComponentSingleAndListIndexes) {
  VORISpecAttrAccess_var s = AccessOf(set);
  VORISpecAttrKey_var current = KeyOf(set, "currentRepresentation");
  VORISpecObject_var other = MakeFeature(container, "DifRepresentation");
  // A single component is written at index 0, though the reads below find it at both 0 and 1.
  // Null, or a last argument of true, is refused even at index 0.
  EXPECT_EQ(s->WriteComponentAttribute(current, representation, 1, false), E_INVALIDARG);
  EXPECT_EQ(s->WriteComponentAttribute(current, nullptr, 0, false), E_INVALIDARG);
  EXPECT_EQ(s->WriteComponentAttribute(current, representation, 0, true), E_INVALIDARG);
  EXPECT_EQ(s->WriteComponentAttribute(current, representation, 0, false), S_OK);
  EXPECT_EQ(ReadComponent(set, "currentRepresentation", 0), representation);
  EXPECT_EQ(ReadComponent(set, "currentRepresentation", 1), representation);
  EXPECT_FALSE(ReadComponent(set, "currentRepresentation", 2));
  EXPECT_EQ(s->WriteComponentAttribute(current, other, 0, false), S_OK) << "replaces";
  EXPECT_EQ(ReadComponent(set, "currentRepresentation", 0), other);
  EXPECT_EQ(s->CountListAttribute(current), 1);

  VORISpecAttrAccess_var r = AccessOf(representation);
  VORISpecAttrKey_var texts = KeyOf(representation, "text");
  VORISpecObject_var first = MakeFeature(container, "DifText");
  VORISpecObject_var second = MakeFeature(container, "DifText");
  VORISpecObject_var third = MakeFeature(container, "DifText");
  // In a component list index 0 appends and 1 up to the count replaces; unlike in a real list, the
  // count plus one is refused. The list goes from {first} to {first, second} to {first, third}, so
  // index 3 fails with two entries held.
  EXPECT_EQ(r->WriteComponentAttribute(texts, first, 1, false), E_INVALIDARG) << "empty list";
  EXPECT_EQ(r->WriteComponentAttribute(texts, first, 0, false), S_OK);
  EXPECT_EQ(r->WriteComponentAttribute(texts, second, 0, false), S_OK);
  EXPECT_EQ(r->WriteComponentAttribute(texts, third, 2, false), S_OK) << "replaces the second";
  EXPECT_EQ(r->WriteComponentAttribute(texts, first, 3, false), E_INVALIDARG);
  EXPECT_EQ(r->CountListAttribute(texts), 2);
  EXPECT_EQ(ReadComponent(representation, "text", 1), first);
  EXPECT_EQ(ReadComponent(representation, "text", 2), third);
  // On a list 0 is only a position for writing, so reading it gives null, whereas the single
  // component above answered at 0.
  EXPECT_FALSE(ReadComponent(representation, "text", 0));
  EXPECT_FALSE(ReadComponent(representation, "text", 3));
  EXPECT_FALSE(ParentOf(second)) << "a replaced child leaves its parent";
  EXPECT_EQ(ParentOf(third), representation);
}

}  // namespace
