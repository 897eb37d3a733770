// Shape features in a container of their own, for the shape access tests:
// creation, parents of each owner kind, direct attribute reads and writes
// that bypass the module, and the reports a call left in the error log.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORFeatureCatalog.h"
#include "VORFeatureContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORKnowledge.h"
#include "VORSymbolInterfaces.h"
#include "VORTestReports.h"
#include "VORTestSymbolReference.h"
#include "VORTestWrappedFeature.h"

// Parents of each owner kind: the host's group, symbol container and
// symbol reference (a symbol container whose components stretch with it),
// and a parent type of the tests' own that is of no owner kind.
constexpr const char* kGroupType = "DifGroup";
constexpr const char* kSymbolContainerType = "DifSymbolContainer";
constexpr const char* kStretchingReferenceType = "DifSymbolReference";
constexpr const char* kNoKindType = "ShapeTestPlainParent";
// A parent that is a group and a symbol container at once.
constexpr const char* kGroupAndContainerType = "ShapeTestGroupAndContainer";
// A feature with a "width" and no "height".
constexpr const char* kWidthOnlyType = "ShapeTestWidthOnly";

inline void DeclareShapeTestTypes() {
  static bool declared = [] {
    VORFeatureCatalog::Declare(kNoKindType, nullptr, 0,
                               {{"children", VORAttrKind::ComponentList, 0, true}}, {});
    VORFeatureCatalog::Declare(kGroupAndContainerType, nullptr,
                               VORTraitGroup | VORTraitSymbolContainer,
                               {{"children", VORAttrKind::ComponentList, 0, true}}, {});
    VORFeatureCatalog::Declare(kWidthOnlyType, nullptr, 0, {{"width", VORAttrKind::Real, 1, false}},
                               {});
    VORTestSymbolReference::Register();
    return true;
  }();
  (void)declared;
}

/// "P" for a pointer report, "B" for a boolean one, "M:<text>" for a
/// message: the sequence a call made, for comparison with a table.
inline std::string ReportKinds(const std::vector<VORTestReport>& reports) {
  std::string s;
  for (const VORTestReport& r : reports) {
    if (!s.empty()) s += ' ';
    if (r.kind == "ON POINTER " && r.detail == "NULL handler")
      s += 'P';
    else if (r.kind == "BOOL IS FALSE" && r.detail.empty())
      s += 'B';
    else if (r.kind.empty())
      s += "M:" + r.detail;
    else
      s += "?" + r.kind + "/" + r.detail;
  }
  return s;
}

class ShapeFeatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DeclareShapeTestTypes(); }

  /// A new feature of `type` in the container.
  VORBaseUnknown_var NewFeature(const char* type) {
    VORBaseUnknown_var feature = MakeFeature(container, type);
    EXPECT_TRUE(!!feature) << "cannot create a " << type;
    return feature;
  }
  /// Makes `parent` aggregate `child` in its list of members, components,
  /// children or geometries, or as its main representation, whichever it
  /// has.
  void Adopt(const VORBaseUnknown_var& parent, const VORBaseUnknown_var& child) {
    VORISpecAttrAccess_var access(parent);
    ASSERT_TRUE(!!access);
    VORISpecAttrKey_var key;
    for (const char* name :
         {"members", "components", "children", "geometries", "compRepresentation"})
      if (!key) key = Key(parent, name);
    ASSERT_TRUE(!!key);
    VORISpecObject_var object(child);
    ASSERT_EQ(access->WriteComponentAttribute(key, object, 0, false), S_OK);
  }
  static VORISpecAttrKey_var Key(const VORBaseUnknown_var& feature, const char* name) {
    VORISpecAttrAccess_var access(feature);
    if (!access) return VORISpecAttrKey_var();
    VORISpecAttrKey_var key =
        VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
    return key;
  }
  /// Attribute values read and written past the module.
  static double Real(const VORBaseUnknown_var& feature, const char* name, int index = 1) {
    return VORISpecAttrAccess_var(feature)->ReadRealAttribute(Key(feature, name), index);
  }
  static void SetReal(const VORBaseUnknown_var& feature, const char* name, double value,
                      int index = 1) {
    ASSERT_EQ(VORISpecAttrAccess_var(feature)->WriteRealAttribute(Key(feature, name), value, index),
              S_OK);
  }
  static int Boolean(const VORBaseUnknown_var& feature, const char* name) {
    return VORISpecAttrAccess_var(feature)->ReadBooleanAttribute(Key(feature, name), 0);
  }
  static double CornerRadius(const VORBaseUnknown_var& feature) {
    VORIZulParm_var parm = VORZul_GetParm(VORISpecAttrAccess_var(feature), "cornerRadius", 1);
    VORIZulValue_var value = VORTakeHandedOut<VORIZulValue_var>(parm->GetCurrentValue());
    return value->GetReal();
  }
  static void SetCornerRadiusDirectly(const VORBaseUnknown_var& feature, double radius) {
    VORZul_GetParm(VORISpecAttrAccess_var(feature), "cornerRadius", 1)->SetRealValue(radius);
  }
  static int Events(VORBaseUnknown* feature) {
    return VORDibModelerUndoRedoServices::CountModificationEvents(feature);
  }
  /// The reports made since the last call, and clears them.
  std::vector<VORTestReport> TakeReports() {
    std::vector<VORTestReport> reports = ParseReports(logs.Errors());
    logs.Clear();
    return reports;
  }
  std::string TakeReportKinds() { return ReportKinds(TakeReports()); }

  // Destroyed in reverse: the features go with the container, then the
  // log capture, and the live-component count is checked last.
  LiveComponentsScope live;
  // Abends return: a test may look at what the development stage reports.
  VORLogCapture logs{VORLogCapture::kAbendsReturn};
  VORIContainer_var container{VORFeatureContainer::New()};
};
