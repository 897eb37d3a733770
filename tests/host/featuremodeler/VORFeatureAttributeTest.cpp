// Attribute access: every read and write checked against the declaration.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORFeatureCatalog.h"
#include "VORFeatureContainer.h"
#include "VORKnowledge.h"

namespace {

// A key of the tests' own making: no feature modeler knows it.
class TestForeignKey : public VORISpecAttrKey {
 public:
  // Name, kind and size are those the rectangle's own width answers with, so a refusal of this key
  // can only rest on which key it is, not on what it says about itself.
  const char* GetAttributeName() const override { return "width"; }
  VORAttrKind GetAttributeKind() const override { return VORAttrKind::Real; }
  int GetMaxSize() const override { return 1; }
};

// Every test starts from fresh features in a container of its own. Members are built from top to
// bottom and destroyed from bottom to top, and the fixture relies on both orders.
class VORFeatureAttributeTest : public ::testing::Test {
 protected:
  // Stays the first member: it is destroyed last, after the handles below have let go of their
  // objects, so its count of live components does not see them.
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var rectangle = MakeFeature(container, "DifRectangle");
  VORISpecObject_var polyline = MakeFeature(container, "DifPolyline");
  VORISpecObject_var representation = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORISpecObject_var text = MakeFeature(container, "DifText");
  // Needs rectangle to be built already, so it has to stay below it.
  VORISpecAttrAccess_var access = AccessOf(rectangle);
};

// All rows run on the same features, one after the other. This works because each write must be
// refused; one that got through would also spoil the later rows that check the same key.
TEST_F(VORFeatureAttributeTest, RefusedWritesChangeNothing) {
  TestForeignKey* foreign = new TestForeignKey;
  VORISpecAttrKey_var foreignKey(foreign);
  // The handle holds a reference of its own, so the one from new is given back here and the key
  // goes away with foreignKey.
  foreign->Release();
  VORISpecAttrKey_var width = KeyOf(rectangle, "width");
  VORISpecAttrKey_var position = KeyOf(rectangle, "position");
  VORISpecAttrKey_var fill = KeyOf(rectangle, "fill");
  VORISpecAttrKey_var polylineWidth = KeyOf(polyline, "width");
  VORISpecAttrKey_var geometries = KeyOf(representation, "geometries");
  VORISpecAttrAccess_var a = access;
  // A real feature, so that the component rows are refused for their key or kind and not for a
  // null value.
  VORISpecObject_var item = polyline;
  struct Row {
    const char* label;
    VORISpecAttrKey* checked;  // must still hold no value afterwards
    // Kept as a function so that the write runs inside the loop, under the row's trace, and not
    // while the table is being built.
    std::function<HRESULT()> write;
  };
  // The indexes follow the kind. A single real lives at 1, so 0 and 2 are refused; a boolean lives
  // at 0, so 1 is refused. The position list is still empty, so only 1 could be written: a write
  // at 2 would leave index 1 without a value. The rows with a wrong kind or a wrong key otherwise
  // use an index that would be good for the value named, so the index is not what refuses them.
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
    // For the rows with a foreign or null key, the checked key is the rectangle's own width: the
    // write must not have landed there by way of the equal name.
    EXPECT_FALSE(a->HasAttributeValue(row.checked));
    EXPECT_EQ(a->CountListAttribute(row.checked), 0);
  }
  // The polyline's key was handed to the rectangle's access; the polyline itself must not have
  // been written either.
  EXPECT_EQ(AccessOf(polyline)->CountListAttribute(polylineWidth), 0);
}

// A read that finds nothing gives 0 or null and reports no error, so a caller has to ask
// HasAttributeValue to tell an unset value from a stored zero.
TEST_F(VORFeatureAttributeTest, ReadsOutsideTheValueAreNeutral) {
  VORISpecAttrKey_var width = KeyOf(rectangle, "width");
  VORISpecAttrKey_var position = KeyOf(rectangle, "position");
  VORISpecAttrKey_var fill = KeyOf(rectangle, "fill");
  // The stored values are all different from zero, so a read that wrongly reached one of them
  // cannot pass for a neutral result.
  ASSERT_EQ(access->WriteRealAttribute(width, 7.0, 1), S_OK);
  ASSERT_EQ(access->WriteRealAttribute(position, 3.0, 1), S_OK);
  // Any nonzero boolean is stored as 1: the 5 written here is expected back as 1 in the table.
  ASSERT_EQ(access->WriteBooleanAttribute(fill, 5, 0), S_OK);
  // Unlike the table of refused writes, this one holds results: the reads happen while the rows
  // are built and the loop only compares them. Booleans are widened to double to fit the same
  // column.
  struct Row {
    const char* label;
    double read;
    double expected;
  };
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
    // Exact comparison is fine here, since the values are small whole numbers that a double holds
    // without rounding.
    EXPECT_EQ(row.read, row.expected);
  }
  // For components and strings the neutral answer is null. Width does hold a value at this point,
  // but a real one, so the kind decides.
  EXPECT_EQ(access->ReadComponentAttribute(width, 1), nullptr);
  EXPECT_EQ(access->ReadStringAttribute(width), nullptr);
  EXPECT_FALSE(access->HasAttributeValue(KeyOf(rectangle, "height")));
}

// A real list is written at 1 to count + 1: an index already held replaces, the next one appends,
// up to the declared size. Position has size 2, so a third value is refused although it would
// leave no gap.
TEST_F(VORFeatureAttributeTest, RealListsReplaceAppendWithinTheirSizeAndReset) {
  VORISpecAttrKey_var position = KeyOf(rectangle, "position");
  EXPECT_EQ(access->WriteRealAttribute(position, 1.0, 1), S_OK);
  EXPECT_EQ(access->WriteRealAttribute(position, 2.0, 2), S_OK);
  EXPECT_EQ(access->WriteRealAttribute(position, 3.0, 3), E_INVALIDARG) << "declared size 2";
  // Index 1 is already held, so this replaces 1.0 and the count stays 2.
  EXPECT_EQ(access->WriteRealAttribute(position, 9.0, 1), S_OK);
  EXPECT_EQ(access->CountListAttribute(position), 2);
  EXPECT_EQ(access->ReadRealAttribute(position, 1), 9.0);
  EXPECT_EQ(access->ReadRealAttribute(position, 2), 2.0);
  EXPECT_EQ(access->ResetListAttribute(position), S_OK);
  EXPECT_EQ(access->CountListAttribute(position), 0);
  EXPECT_EQ(access->ReadRealAttribute(position, 1), 0.0);
  // After the reset the list is empty again, so writing has to start at 1.
  EXPECT_EQ(access->WriteRealAttribute(position, 4.0, 1), S_OK);
  EXPECT_EQ(access->CountListAttribute(position), 1);
  EXPECT_EQ(access->ReadRealAttribute(position, 2), 0.0) << "the old second value is gone";

  VORISpecAttrAccess_var p = AccessOf(polyline);
  VORISpecAttrKey_var vertices = KeyOf(polyline, "vertices");
  // Vertices are declared with size 0, which sets no upper limit. The list has to be filled in
  // order, as each write may only append at the next index; the last value is 40 * 0.5 = 20.
  for (int i = 1; i <= 40; ++i) ASSERT_EQ(p->WriteRealAttribute(vertices, i * 0.5, i), S_OK);
  EXPECT_EQ(p->CountListAttribute(vertices), 40);
  EXPECT_EQ(p->ReadRealAttribute(vertices, 40), 20.0);
  // Refused for the gap and not for a limit: with 40 values held, 41 is the next index that could
  // be written.
  EXPECT_EQ(p->WriteRealAttribute(vertices, 0.0, 42), E_INVALIDARG);
}

// Covers a real, a boolean and a string; lists are emptied by ResetListAttribute in the test
// above.
TEST_F(VORFeatureAttributeTest, UnsetEmptiesEveryKind) {
  VORISpecAttrKey_var width = KeyOf(rectangle, "width");
  VORISpecAttrKey_var fill = KeyOf(rectangle, "fill");
  VORISpecAttrAccess_var t = AccessOf(text);
  VORISpecAttrKey_var words = KeyOf(text, "text");
  ASSERT_EQ(access->WriteRealAttribute(width, 2.5, 1), S_OK);
  ASSERT_EQ(access->WriteBooleanAttribute(fill, 1, 0), S_OK);
  ASSERT_EQ(t->WriteStringAttribute(words, "hello"), S_OK);
  EXPECT_STREQ(t->ReadStringAttribute(words), "hello");
  // Null is no way to clear a string; that takes UnsetAttribute.
  EXPECT_EQ(t->WriteStringAttribute(words, nullptr), E_INVALIDARG);
  EXPECT_TRUE(access->HasAttributeValue(width));
  // A single value that is set counts as a list of one, and as 0 when unset.
  EXPECT_EQ(access->CountListAttribute(width), 1);

  EXPECT_EQ(access->UnsetAttribute(width), S_OK);
  EXPECT_EQ(access->UnsetAttribute(fill), S_OK);
  EXPECT_EQ(t->UnsetAttribute(words), S_OK);
  EXPECT_FALSE(access->HasAttributeValue(width));
  EXPECT_EQ(access->ReadRealAttribute(width, 1), 0.0);
  // An unset boolean reads like a stored false, which is why 1 was written above: a value left in
  // place would show.
  EXPECT_EQ(access->ReadBooleanAttribute(fill, 0), 0);
  EXPECT_EQ(t->ReadStringAttribute(words), nullptr);
}

// Component indexes differ from those of reals. A single component is written at 0 and can be read
// at 0 or 1. In a component list, a write at 0 appends and a write at 1 to the count replaces,
// while reads go from 1 to the count.
TEST_F(VORFeatureAttributeTest, ComponentSingleAndListIndexes) {
  VORISpecAttrAccess_var s = AccessOf(set);
  VORISpecAttrKey_var current = KeyOf(set, "currentRepresentation");
  // A second representation, so that a replacement can be told from the value it replaces.
  VORISpecObject_var other = MakeFeature(container, "DifRepresentation");
  EXPECT_EQ(s->WriteComponentAttribute(current, representation, 1, false), E_INVALIDARG);
  EXPECT_EQ(s->WriteComponentAttribute(current, nullptr, 0, false), E_INVALIDARG);
  // The same write with false as its last argument succeeds on the next line, so that flag alone
  // is what gets this one refused.
  EXPECT_EQ(s->WriteComponentAttribute(current, representation, 0, true), E_INVALIDARG);
  EXPECT_EQ(s->WriteComponentAttribute(current, representation, 0, false), S_OK);
  EXPECT_EQ(ReadComponent(set, "currentRepresentation", 0), representation);
  EXPECT_EQ(ReadComponent(set, "currentRepresentation", 1), representation);
  EXPECT_FALSE(ReadComponent(set, "currentRepresentation", 2));
  EXPECT_EQ(s->WriteComponentAttribute(current, other, 0, false), S_OK) << "replaces";
  EXPECT_EQ(ReadComponent(set, "currentRepresentation", 0), other);
  // The second write took the place of the first, so there is still one value.
  EXPECT_EQ(s->CountListAttribute(current), 1);

  VORISpecAttrAccess_var r = AccessOf(representation);
  VORISpecAttrKey_var texts = KeyOf(representation, "text");
  VORISpecObject_var first = MakeFeature(container, "DifText");
  VORISpecObject_var second = MakeFeature(container, "DifText");
  VORISpecObject_var third = MakeFeature(container, "DifText");
  // Index 1 would replace the first element, and there is none yet. A real list takes its first
  // value at 1; this one takes it at 0.
  EXPECT_EQ(r->WriteComponentAttribute(texts, first, 1, false), E_INVALIDARG) << "empty list";
  EXPECT_EQ(r->WriteComponentAttribute(texts, first, 0, false), S_OK);
  EXPECT_EQ(r->WriteComponentAttribute(texts, second, 0, false), S_OK);
  // The list goes from [first, second] to [first, third]. Index 3 on the next line is refused,
  // because appending is done at 0 and not at count + 1.
  EXPECT_EQ(r->WriteComponentAttribute(texts, third, 2, false), S_OK) << "replaces the second";
  EXPECT_EQ(r->WriteComponentAttribute(texts, first, 3, false), E_INVALIDARG);
  EXPECT_EQ(r->CountListAttribute(texts), 2);
  EXPECT_EQ(ReadComponent(representation, "text", 1), first);
  EXPECT_EQ(ReadComponent(representation, "text", 2), third);
  // 0 means append for a write only; as a read index it finds nothing.
  EXPECT_FALSE(ReadComponent(representation, "text", 0));
  EXPECT_FALSE(ReadComponent(representation, "text", 3));
  EXPECT_FALSE(ParentOf(second)) << "a replaced child leaves its parent";
  EXPECT_EQ(ParentOf(third), representation);
}

// A type whose values of every kind lie side by side, booleans between
// the others, so that set flags, boolean values and list counts share
// bytes and span several. Declared once, before any test counts live
// components (its keys live as long as the process).
const char* const kEveryKindNames[] = {"b0", "r0", "b1",    "list2", "b2", "r1",
                                       "s",  "b3", "list3", "b4",    "r2", "b5"};
// These names must match the parameters given to Declare below. EveryKindValues lists them after
// the attributes, and the loop over undo steps relies on that order.
const char* const kEveryKindParameters[] = {"p0", "p1", "p2"};

// The static makes the declaration happen once per process, however often this is called; Declare
// answers null for a name already taken.
void DeclareEveryKindType() {
  static const bool declared = [] {
    using K = VORAttrKind;
    std::vector<VORAttributeDeclaration> attributes;
    for (const char* name : kEveryKindNames) {
      const char k = name[0];
      // The first letter of a name chooses its kind, and the digit of a list name is its size:
      // "list3"[4] - '0' is 3. A new name in the table has to keep to this pattern.
      attributes.push_back({name,
                            k == 'b'   ? K::Boolean
                            : k == 'r' ? K::Real
                            : k == 's' ? K::String
                                       : K::RealList,
                            k == 'l' ? name[4] - '0' : 1, false});
    }
    return VORFeatureCatalog::Declare("TestEveryKind", nullptr, 0, attributes,
                                      {{"p0", 0.5}, {"p1", 0.5}, {"p2", 0.5}}) != nullptr;
  }();
  ASSERT_TRUE(declared);
}

// Every value of a TestEveryKind feature, one entry per attribute and
// parameter: "name=value", "name unset", "name[v, ...]".
std::vector<std::string> EveryKindValues(const VORBaseUnknown_var& feature) {
  VORISpecAttrAccess_var a = AccessOf(feature);
  std::vector<std::string> out;
  // Cuts the six decimals of to_string to five characters in all: 10.0 gives "10.00", 0.5 gives
  // "0.500" and -1.0 gives "-1.00".
  auto number = [](double v) { return std::to_string(v).substr(0, 5); };
  for (const char* name : kEveryKindNames) {
    VORISpecAttrKey_var key = KeyOf(feature, name);
    std::string entry = name;
    if (name[0] == 'l') {
      entry += "[";
      for (int i = 1; i <= a->CountListAttribute(key); ++i)
        entry += (i > 1 ? ", " : "") + number(a->ReadRealAttribute(key, i));
      entry += "]";
    } else if (!a->HasAttributeValue(key)) {
      entry += " unset";
    } else if (name[0] == 'b') {
      entry += "=" + std::to_string(a->ReadBooleanAttribute(key, 0));
    } else if (name[0] == 'r') {
      entry += "=" + number(a->ReadRealAttribute(key, 1));
    } else {
      // Reached only when a value is set. ReadStringAttribute gives null for an unset string, and
      // a std::string must not be built from null.
      entry += "=" + std::string(a->ReadStringAttribute(key));
    }
    out.push_back(entry);
  }
  for (const char* name : kEveryKindParameters) {
    VORIZulParm_var parm = VORZul_GetParm(a, name, 1);
    // GetCurrentValue hands its caller a reference, which this handle takes over and releases. It
    // is null once the parameter has been unset.
    VORIZulValue_var value = VORTakeHandedOut<VORIZulValue_var>(parm->GetCurrentValue());
    out.push_back(value ? std::string(name) + "=" + number(value->GetReal())
                        : std::string(name) + " unset");
  }
  return out;
}

TEST(VORFeatureValueLayoutTest, ValuesOfEveryKindStayApartThroughUnsetAndUndo) {
  DeclareEveryKindType();
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var f = MakeFeature(container, "TestEveryKind");
  ASSERT_TRUE(!!f);
  VORISpecAttrAccess_var a = AccessOf(f);
  // A new feature has no attribute values, but its parameters already answer their declared
  // default of 0.5.
  EXPECT_EQ(EveryKindValues(f),
            (std::vector<std::string>{"b0 unset", "r0 unset", "b1 unset", "list2[]", "b2 unset",
                                      "r1 unset", "s unset", "b3 unset", "list3[]", "b4 unset",
                                      "r2 unset", "b5 unset", "p0=0.500", "p1=0.500", "p2=0.500"}));

  // Neighbouring values get different contents, so that one read from the wrong place shows.
  // Booleans alternate (b0=0, b1=1, b2=0), reals count up from 10, and list elements carry the
  // size of their list: 21 and 22 in list2, 31 to 33 in list3.
  int booleans = 0, reals = 0;
  for (const char* name : kEveryKindNames) {
    VORISpecAttrKey_var key = KeyOf(f, name);
    if (name[0] == 'b') {
      ASSERT_EQ(a->WriteBooleanAttribute(key, booleans++ % 2, 0), S_OK);
    } else if (name[0] == 'r') {
      ASSERT_EQ(a->WriteRealAttribute(key, 10.0 + reals++, 1), S_OK);
    } else if (name[0] == 's') {
      ASSERT_EQ(a->WriteStringAttribute(key, "text"), S_OK);
    } else {
      for (int i = 1; i <= name[4] - '0'; ++i)
        ASSERT_EQ(a->WriteRealAttribute(key, 10.0 * (name[4] - '0') + i, i), S_OK);
    }
  }
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(VORZul_GetParm(a, kEveryKindParameters[i], 1)->SetRealValue(-1.0 - i), S_OK);
  const std::vector<std::string> full{"b0=0",
                                      "r0=10.00",
                                      "b1=1",
                                      "list2[21.00, 22.00]",
                                      "b2=0",
                                      "r1=11.00",
                                      "s=text",
                                      "b3=1",
                                      "list3[31.00, 32.00, 33.00]",
                                      "b4=0",
                                      "r2=12.00",
                                      "b5=1",
                                      "p0=-1.00",
                                      "p1=-2.00",
                                      "p2=-3.00"};
  ASSERT_EQ(EveryKindValues(f), full);

  // Emptying one value leaves every other as it was, in one undo step.
  VORIDibUndoHistory_var history(container);
  // Turned on only after the feature was filled, so the writes above are not journaled and a
  // single undo leads back to the full state, not to an empty feature.
  history->EnableUndo(true);
  // Follows the feature through the loop, one entry emptied at a time, and ends as the state that
  // the redo must restore.
  std::vector<std::string> expected = full;
  ASSERT_EQ(history->BeginTransaction(), S_OK);
  for (std::size_t i = 0; i < full.size(); ++i) {
    // Takes the name off the front of an entry: "r0=10.00" gives "r0" and "list2[21.00, 22.00]"
    // gives "list2".
    const std::string name = full[i].substr(0, full[i].find_first_of("=["));
    SCOPED_TRACE(name);
    // The first twelve entries are attributes, the remaining three are parameters, which are unset
    // through their own object.
    if (i < std::size(kEveryKindNames)) {
      ASSERT_EQ(a->UnsetAttribute(KeyOf(f, name.c_str())), S_OK);
      expected[i] = name + (name[0] == 'l' ? "[]" : " unset");
    } else {
      ASSERT_EQ(VORZul_GetParm(a, name.c_str(), 1)->Unset(), S_OK);
      // An unset parameter has no value at all; it does not fall back to its default of 0.5.
      expected[i] = name + " unset";
    }
    // Compares the whole feature after each step, so damage to a neighbour is reported under the
    // name whose removal caused it.
    EXPECT_EQ(EveryKindValues(f), expected);
  }
  ASSERT_EQ(history->EndTransaction(), S_OK);
  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(EveryKindValues(f), full);
  ASSERT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(EveryKindValues(f), expected);
}

}  // namespace
