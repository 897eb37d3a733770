// Knowledge parameters: lookup by name, current values as snapshots.
#include <gtest/gtest.h>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORKnowledge.h"
#include "VORSymbolInterfaces.h"

namespace {

// An attribute access of the tests' own: not a feature of the host.
class TestLoneAccess : public VORISpecAttrAccess {
 public:
  // Throughout this class the readers give nothing and the writers fail, so the object satisfies
  // the interface without holding any value or parameter.
  VORISpecAttrKey* LookupAttributeKey(const char*) override { return nullptr; }
  bool HasAttributeValue(VORISpecAttrKey*) override { return false; }
  HRESULT UnsetAttribute(VORISpecAttrKey*) override { return E_FAIL; }
  HRESULT WriteRealAttribute(VORISpecAttrKey*, double, int) override { return E_FAIL; }
  HRESULT WriteBooleanAttribute(VORISpecAttrKey*, int, int) override { return E_FAIL; }
  HRESULT WriteComponentAttribute(VORISpecAttrKey*, VORISpecObject*, int, bool) override {
    return E_FAIL;
  }
  double ReadRealAttribute(VORISpecAttrKey*, int) override { return 0.0; }
  int ReadBooleanAttribute(VORISpecAttrKey*, int) override { return 0; }
  VORISpecObject* ReadComponentAttribute(VORISpecAttrKey*, int) override { return nullptr; }
  int CountListAttribute(VORISpecAttrKey*) override { return 0; }
  HRESULT ResetListAttribute(VORISpecAttrKey*) override { return E_FAIL; }
  HRESULT WriteStringAttribute(VORISpecAttrKey*, const char*) override { return E_FAIL; }
  const char* ReadStringAttribute(VORISpecAttrKey*) override { return nullptr; }
};

double Current(const VORIZulParm_var& parm) {
  // The handle takes over the reference that GetCurrentValue hands out, so no Release is needed
  // here, unlike with the raw pointer in the snapshot test.
  VORIZulValue_var value = VORTakeHandedOut<VORIZulValue_var>(parm->GetCurrentValue());
  return value->GetReal();  // a null value raises the null-handle error
}

TEST(VORKnowledgeTest, ParametersStartAtTheirDefaultsAndKeepWhatIsSet) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  struct Row {
    const char* label;
    const char* type;
    const char* name;
    double defaultValue;
  };
  // The defaults differ by parameter, 0 for the corner radius and 0.5 for the radii, and the
  // ellipse shows two parameters on one feature type.
  const Row rows[] = {
      {"corner radius", "DifRectangle", "cornerRadius", 0.0},
      {"radius", "DifArcCircle", "radius", 0.5},
      {"x radius", "DifArcEllipse", "xRadius", 0.5},
      {"y radius", "DifArcEllipse", "yRadius", 0.5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORISpecObject_var f = MakeFeature(container, row.type);
    VORIZulParm_var parm = VORZul_GetParm(AccessOf(f), row.name, 1);
    ASSERT_TRUE(!!parm);
    EXPECT_STREQ(parm->GetParameterName(), row.name);
    EXPECT_EQ(Current(parm), row.defaultValue);
    // A negative radius is accepted: setting a parameter does not check its range.
    EXPECT_EQ(parm->SetRealValue(-3.5), S_OK);
    // The second lookup does not reuse the first handle, so the value must be kept with the
    // feature and not in the handle.
    EXPECT_EQ(Current(VORZul_GetParm(AccessOf(f), row.name, 1)), -3.5) << "a new lookup sees it";
  }
}

TEST(VORKnowledgeTest, ValuesAreSnapshotsAndUnsetGivesNone) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var arc = MakeFeature(container, "DifArcCircle");
  VORIZulParm_var parm = VORZul_GetParm(AccessOf(arc), "radius", 1);
  // Held as a raw pointer across the change below, to show that the value read at 0.5 does not
  // turn into 2.
  VORIZulValue* before = parm->GetCurrentValue();
  ASSERT_NE(before, nullptr);
  parm->SetRealValue(2.0);
  EXPECT_EQ(before->GetReal(), 0.5) << "taken when asked for";
  before->Release();
  // Unsetting does not bring back the default of 0.5. The parameter then has no value at all, so
  // callers must expect null from GetCurrentValue, until a new value is set through the same
  // handle.
  EXPECT_EQ(parm->Unset(), S_OK);
  EXPECT_EQ(parm->GetCurrentValue(), nullptr);
  EXPECT_THROW(Current(parm), VORNullHandleError);
  parm->SetRealValue(1.0);
  EXPECT_EQ(Current(parm), 1.0);
}

TEST(VORKnowledgeTest, LookupFailsForUnknownNamesAndForeignAccesses) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var rectangle = MakeFeature(container, "DifRectangle");
  VORISpecObject_var line = MakeFeature(container, "DifLine");
  EXPECT_FALSE(VORZul_GetParm(AccessOf(line), "cornerRadius", 1));
  // The name exists, but on the arc of a circle; parameters are looked up per feature type, not in
  // one common list.
  EXPECT_FALSE(VORZul_GetParm(AccessOf(rectangle), "radius", 1));
  EXPECT_FALSE(VORZul_GetParm(AccessOf(rectangle), "width", 1)) << "an attribute, no parameter";
  // A null name, like the empty access on the next line, gives an empty handle instead of raising
  // an error.
  EXPECT_FALSE(VORZul_GetParm(AccessOf(rectangle), nullptr, 1));
  EXPECT_FALSE(VORZul_GetParm(VORISpecAttrAccess_var(), "cornerRadius", 1));
  TestLoneAccess* lone = new TestLoneAccess;
  VORISpecAttrAccess_var foreign(lone);
  // Gives up the reference from new only after the handle has taken its own. In the opposite order
  // the object would be gone before the handle could hold it.
  lone->Release();
  EXPECT_FALSE(VORZul_GetParm(foreign, "cornerRadius", 1));
  // The access may be reached through any interface of the feature.
  VORIDif2DShape_var shape(rectangle);
  // Goes from the rectangle to its shape interface and from there to the access, instead of asking
  // the feature directly.
  VORISpecAttrAccess_var viaShape(shape);
  EXPECT_TRUE(!!VORZul_GetParm(viaShape, "cornerRadius", 1));
}

}  // namespace
