// Feature types: declarations of the built-in types, interned keys, late
// types, and derived types that take their base's extensions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDictionary.h"
#include "VORFeatureCatalog.h"
#include "VORSymbolInterfaces.h"

namespace {

IID IID_TestCatalogProbe = {0x7a0bf001, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0, 0, 0, 0, 0xf0, 0x01}};

}  // namespace

// An interface of the tests' own, registered on a base type only.
class TestCatalogProbe : public VORBaseUnknown {
  VORDeclareInterface(TestCatalogProbe);
};
VORDeclareHandle(, TestCatalogProbe);
namespace {
class TestCatalogProbeExtension : public TestCatalogProbe {
 public:
  // The factory that the dictionary entry below is given. It ties the new extension to the object
  // it extends before handing it out; the second argument is not used.
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown*) {
    TestCatalogProbeExtension* e = new TestCatalogProbeExtension;
    e->SetImpl(object);
    return e;
  }
};

// Declares the test types once, before any test counts live components
// (their keys live as long as the process).
struct TestTypes {
  const VORFeatureType* base;
  const VORFeatureType* derived;
};
// The static runs the declarations once, and the tests that need these types call this first, in
// whatever order they run. A pointer is null if its declaration was refused, which the test of
// derived types checks before using them.
const TestTypes& DeclareTestTypes() {
  static const TestTypes types = [] {
    TestTypes t;
    t.base = VORFeatureCatalog::Declare("TestCatalogBase", nullptr, VORTraitGroup,
                                        {{"size", VORAttrKind::Real, 1, false}}, {{"scale", 2.0}});
    // Comes after the base, since a type whose base is not known yet is refused.
    t.derived =
        VORFeatureCatalog::Declare("TestCatalogDerived", "TestCatalogBase", VORTraitActivation,
                                   {{"label", VORAttrKind::String, 1, false}}, {});
    // Names only the base type as what the extension belongs to. The derived type is left out on
    // purpose of the test: it must get the extension through its base.
    VORMetaClass* cls = kvr::internal::fct_RetrieveMetaObject(
        "TestCatalogProbeExtension", VORTypeDataExtension, VORBaseUnknown::MetaObject(),
        "TestCatalogBase", "Tests", sizeof(TestCatalogProbeExtension));
    // Nothing uses this object afterwards; constructing it is what ties the interface to the
    // factory.
    VORFillDictionary fill(cls, TestCatalogProbe::MetaObject(), &TestCatalogProbeExtension::Create,
                           nullptr, 0);
    return t;
  }();
  return types;
}

// Checks each attribute twice, in the declaration and through the key made from it, since callers
// see only the key.
TEST(VORFeatureCatalogTest, BuiltInTypesDeclareTheirAttributes) {
  struct Row {
    const char* label;
    const char* type;
    const char* attribute;
    VORAttrKind kind;
    int maxSize;
    bool aggregating;
  };
  // Size 0 stands for a list without a fixed length, while single values have size 1. The two
  // component attributes of the set differ only in the last column: compRepresentation aggregates
  // what it holds, currentRepresentation merely refers to it.
  const Row rows[] = {
      {"rectangle position", "DifRectangle", "position", VORAttrKind::RealList, 2, false},
      {"rectangle fill", "DifRectangle", "fill", VORAttrKind::Boolean, 1, false},
      {"polyline vertices", "DifPolyline", "vertices", VORAttrKind::RealList, 0, false},
      {"line vertices", "DifLine", "vertices", VORAttrKind::RealList, 0, false},
      {"arc start angle", "DifArcCircle", "startAngle", VORAttrKind::Real, 1, false},
      {"ellipse end angle", "DifArcEllipse", "endAngle", VORAttrKind::Real, 1, false},
      {"representation geometries", "DifRepresentation", "geometries", VORAttrKind::ComponentList,
       0, true},
      {"complementary pictures", "DifComplementaryRepresentation", "pictures",
       VORAttrKind::ComponentList, 0, true},
      {"set main", "DifCompBaseRepresentation", "compRepresentation", VORAttrKind::Component, 1,
       true},
      {"set current", "DifCompBaseRepresentation", "currentRepresentation", VORAttrKind::Component,
       1, false},
      {"container representations", "DifSymbolContainer", "representations", VORAttrKind::Component,
       1, true},
      {"text", "DifText", "text", VORAttrKind::String, 1, false},
      {"picture width", "DifPicture", "width", VORAttrKind::Real, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const VORFeatureType* type = VORFeatureCatalog::Find(row.type);
    ASSERT_NE(type, nullptr);
    int index = type->AttributeIndex(row.attribute);
    // An unknown name gives a negative index, which the cast below would turn into a huge one, so
    // the test has to stop here.
    ASSERT_GE(index, 0);
    const VORAttributeDeclaration& a = type->Attributes()[static_cast<std::size_t>(index)];
    EXPECT_EQ(a.kind, row.kind);
    EXPECT_EQ(a.maxSize, row.maxSize);
    EXPECT_EQ(a.aggregating, row.aggregating);
    VORISpecAttrKey* key = type->Key(index);
    EXPECT_STREQ(key->GetAttributeName(), row.attribute);
    EXPECT_EQ(key->GetAttributeKind(), row.kind);
    EXPECT_EQ(key->GetMaxSize(), row.maxSize);
  }
  EXPECT_EQ(VORFeatureCatalog::Find("DifPoint")->Attributes().size(), 1u);
  // Attributes are not the only thing that differs by type: the corner radius is a parameter of
  // the rectangle, and a polyline must not know it.
  EXPECT_LT(VORFeatureCatalog::Find("DifPolyline")->ParameterIndex("cornerRadius"), 0);
  EXPECT_EQ(VORFeatureCatalog::Find("NoSuchType"), nullptr);
}

TEST(VORFeatureCatalogTest, ParametersAndTraits) {
  struct Row {
    const char* label;
    const char* type;
    const char* parameter;  // null: none checked
    double defaultValue;
    unsigned traits;
  };
  const Row rows[] = {
      {"rectangle", "DifRectangle", "cornerRadius", 0.0, VORTraitShape2D | VORTraitActivation},
      {"circle", "DifArcCircle", "radius", 0.5, VORTraitShape2D | VORTraitActivation},
      {"ellipse", "DifArcEllipse", "yRadius", 0.5, VORTraitShape2D | VORTraitActivation},
      {"set", "DifCompBaseRepresentation", nullptr, 0,
       VORTraitRedraw | VORTraitActivation | VORTraitViewable},
      {"group", "DifGroup", nullptr, 0, VORTraitGroup | VORTraitViewable | VORTraitActivation},
      {"symbol reference", "DifSymbolReference", nullptr, 0,
       VORTraitSymbolContainer | VORTraitStretchableParent | VORTraitViewable},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const VORFeatureType* type = VORFeatureCatalog::Find(row.type);
    ASSERT_NE(type, nullptr);
    // Compared as a whole, so a trait too many fails as well as one missing.
    EXPECT_EQ(type->Traits(), row.traits);
    if (!row.parameter) continue;
    int index = type->ParameterIndex(row.parameter);
    ASSERT_GE(index, 0);
    // Exact comparison holds, as 0.0 and 0.5 have exact binary forms.
    EXPECT_EQ(type->Parameters()[static_cast<std::size_t>(index)].defaultValue, row.defaultValue);
  }
}

// There is one key object per type and attribute, shared by all features of that type. Keys can
// therefore be compared by identity, and the same name in another type is another key, which is
// how a write with a foreign key can be refused.
TEST(VORFeatureCatalogTest, KeysAreInternedAndAnswerTheirInterface) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var a = MakeFeature(container, "DifRectangle");
  VORISpecObject_var b = MakeFeature(container, "DifRectangle");
  VORISpecAttrKey_var key = KeyOf(a, "width");
  ASSERT_TRUE(!!key);
  EXPECT_EQ(key, KeyOf(a, "width"));
  EXPECT_EQ(key, KeyOf(b, "width"));
  EXPECT_NE(key, KeyOf(a, "height"));
  EXPECT_NE(key, KeyOf(MakeFeature(container, "DifPolyline"), "width"));
  // A polyline has this attribute, a rectangle does not. Unknown, empty and null names all give no
  // key.
  EXPECT_FALSE(KeyOf(a, "vertices"));
  EXPECT_FALSE(KeyOf(a, ""));
  EXPECT_EQ(AccessOf(a)->LookupAttributeKey(nullptr), nullptr);
  // Starting from the base class pointer makes the handle ask the key for its interface; the
  // answer must be the same key and not a wrapper around it.
  VORISpecAttrKey_var queried(static_cast<VORBaseUnknown*>(key.GetPointer()));
  EXPECT_EQ(queried, key);
}

// The catalog and the runtime must agree on one meta class per type name, because a feature
// reports that meta class as its own.
TEST(VORFeatureCatalogTest, LateTypeIsTheRuntimesMetaClassOfTheName) {
  LiveComponentsScope scope;
  const VORFeatureType* type = VORFeatureCatalog::Find("DifArcCircle");
  EXPECT_EQ(type->LateType(), kvr::internal::fct_FindMetaObject("DifArcCircle"));
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var arc = MakeFeature(container, "DifArcCircle");
  EXPECT_EQ(arc->GetMetaObject(), type->LateType());
  EXPECT_STREQ(arc->GetFeatureTypeName(), "DifArcCircle");
  EXPECT_TRUE(arc->IsAKindOf("DifArcCircle"));
}

TEST(VORFeatureCatalogTest, DerivedTypeTakesBaseAttributesTraitsAndExtensions) {
  // Called before the scope below is opened, as the keys made here outlive the test and would
  // otherwise count as left over.
  const TestTypes& t = DeclareTestTypes();
  ASSERT_NE(t.base, nullptr);
  ASSERT_NE(t.derived, nullptr);
  LiveComponentsScope scope;
  EXPECT_EQ(t.derived->Base(), t.base);
  // The base's attributes come first and the type's own follow, so size keeps index 0 and label
  // gets 1.
  EXPECT_EQ(t.derived->AttributeIndex("size"), 0);
  EXPECT_EQ(t.derived->AttributeIndex("label"), 1);
  EXPECT_EQ(t.derived->ParameterIndex("scale"), 0);
  // The union of both declarations: the base brings VORTraitGroup, the derived type adds
  // VORTraitActivation.
  EXPECT_EQ(t.derived->Traits(), unsigned(VORTraitGroup | VORTraitActivation));
  EXPECT_EQ(t.derived->LateType()->GetBaseMetaObject(), t.base->LateType());

  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var derived = MakeFeature(container, "TestCatalogDerived");
  VORISpecObject_var unrelated = MakeFeature(container, "DifRectangle");
  // The probe was registered for the base type alone, so it reaches the derived feature by
  // inheritance, and the rectangle must not answer it.
  EXPECT_TRUE(!!TestCatalogProbe_var(derived)) << "the base type's extension applies";
  EXPECT_FALSE(TestCatalogProbe_var(unrelated));
  EXPECT_TRUE(!!VORIDifGroup_var(derived));
  // The base's key is foreign to the derived type.
  EXPECT_EQ(AccessOf(derived)->WriteRealAttribute(t.base->Key(0), 1.0, 1), E_INVALIDARG);
  // The same attribute can be written once the key is looked up on the derived feature itself.
  EXPECT_EQ(WriteReal(derived, "size", 1.0), S_OK);
}

TEST(VORFeatureCatalogTest, NamesAreFoundExactlyWhateverTheirLength) {
  // Names of each length the lookup compares differently (under four
  // characters, four to seven, eight, nine to sixteen, longer), and near
  // misses of each: one character changed at the start, the middle and the
  // end, one character less and one more.
  static const char* const kNames[] = {"a",
                                       "ab",
                                       "abc",
                                       "abcd",
                                       "abcdefg",
                                       "abcdefgh",
                                       "abcdefghi",
                                       "abcdefghijklmnop",
                                       "abcdefghijklmnopqrstu"};
  std::vector<VORAttributeDeclaration> attributes;
  std::vector<VORParameterDeclaration> parameters;
  // The added letter keeps attribute and parameter names apart and makes each name one longer than
  // listed: "a" becomes "na" with 2 characters, "abcdefg" becomes 8 and "abcdefghijklmnop" becomes
  // 17. All the length groups named above are still covered.
  for (const char* name : kNames) {
    attributes.push_back({std::string("n") + name, VORAttrKind::Real, 1, false});
    parameters.push_back({std::string("p") + name, 0.0});
  }
  static const VORFeatureType* type =
      VORFeatureCatalog::Declare("TestCatalogNames", nullptr, 0, attributes, parameters);
  ASSERT_NE(type, nullptr);
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    // Attributes and parameters are looked up separately, so both go through the same checks.
    // Entry i of either list ends in the same listed name.
    for (const bool parameter : {false, true}) {
      const std::string name = parameter ? parameters[i].name : attributes[i].name;
      SCOPED_TRACE(name);
      auto find = [&](const std::string& n) {
        return parameter ? type->ParameterIndex(n.c_str()) : type->AttributeIndex(n.c_str());
      };
      // The names are prefixes of one another: one character less may be
      // the name before.
      auto declared = [&](const std::string& n) {
        // A plain search through the declared names, independent of the lookup being tested, gives
        // the answer to expect.
        for (std::size_t j = 0; j < attributes.size(); ++j)
          if ((parameter ? parameters[j].name : attributes[j].name) == n)
            return static_cast<int>(j);
        return -1;
      };
      EXPECT_EQ(find(name), static_cast<int>(i));
      // For the shortest names the middle and the end are the same character: "na" is changed at
      // 0, 1 and 1 again, which does no harm. No declared name contains '#', so a changed name can
      // never match another one.
      for (std::size_t at : {std::size_t{0}, name.size() / 2, name.size() - 1}) {
        std::string changed = name;
        changed[at] = '#';
        EXPECT_EQ(find(changed), -1) << changed;
      }
      // "nabcd" without its last character is "nabc", declared at index 2, while "nabcdefg" gives
      // "nabcdef", which is not declared, so -1 is expected.
      EXPECT_EQ(find(name.substr(0, name.size() - 1)), declared(name.substr(0, name.size() - 1)));
      EXPECT_EQ(find(name + "#"), -1);
    }
  }
}

TEST(VORFeatureCatalogTest, DeclareRefusesTakenNamesAndUnknownBases) {
  // Makes sure TestCatalogBase exists even when this test runs alone; otherwise the last
  // declaration would be refused for its unknown base and not for the repeated attribute.
  DeclareTestTypes();
  EXPECT_EQ(VORFeatureCatalog::Declare("DifRectangle", nullptr, 0, {}, {}), nullptr);
  EXPECT_EQ(VORFeatureCatalog::Declare("TestCatalogOrphan", "NoSuchBase", 0, {}, {}), nullptr);
  EXPECT_EQ(VORFeatureCatalog::Declare("TestCatalogTwice", "TestCatalogBase", 0,
                                       {{"size", VORAttrKind::Real, 1, false}}, {}),
            nullptr)
      << "an attribute name the base already has";
  // A refused declaration must leave nothing behind under its name.
  EXPECT_EQ(VORFeatureCatalog::Find("TestCatalogTwice"), nullptr);
}

}  // namespace

// clang-format off
VORImplementInterface(TestCatalogProbe, "Tests");
