// The content of a feature container as text.
#include "VORDocumentDump.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "VORFeatureCatalog.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

namespace {

// Seventeen significant digits tell any two different finite doubles apart: 0.1 becomes
// 0.10000000000000001. The longest such text has 24 characters, so the buffer is large enough.
std::string Exact(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// A null feature becomes "-", which serves for a feature without a parent as well as for an empty
// component.
std::string IdOf(VORISpecObject* feature) {
  return feature ? std::string(feature->GetFeatureId()) : std::string("-");
}

// Single reals are read at index 1, single booleans and components at index 0, and list elements
// from 1 up to the count. The key must belong to the declaration, whose kind picks the read
// method.
std::string Value(VORISpecAttrAccess* access, VORISpecAttrKey* key,
                  const VORAttributeDeclaration& declaration) {
  std::string text;
  switch (declaration.kind) {
    case VORAttrKind::Real:
      return Exact(access->ReadRealAttribute(key, 1));
    case VORAttrKind::RealList:
      // The separator goes before each element but the first, giving "[1 2.5]" for two reals and
      // "[]" for an empty list.
      for (int i = 1; i <= access->CountListAttribute(key); ++i)
        text += (i > 1 ? " " : "") + Exact(access->ReadRealAttribute(key, i));
      return "[" + text + "]";
    case VORAttrKind::Boolean:
      return access->ReadBooleanAttribute(key, 0) ? "true" : "false";
    case VORAttrKind::Component: {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
      return IdOf(value);
    }
    case VORAttrKind::ComponentList:
      for (int i = 1; i <= access->CountListAttribute(key); ++i) {
        // The handle takes over the reference handed out by the read and gives it up at the end of
        // each turn.
        VORISpecObject_var value =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        text += (i > 1 ? " " : "") + IdOf(value);
      }
      return "[" + text + "]";
    case VORAttrKind::String: {
      const char* value = access->ReadStringAttribute(key);
      // A null must not reach std::string, so it is written as "", the same as an empty string.
      return std::string("\"") + (value ? value : "") + "\"";
    }
  }
  return "?";
}

}  // namespace

std::string DumpDocument(VORIContainer* container) {
  std::string dump;
  for (int n = 1; n <= container->CountFeatures(); ++n) {
    VORISpecObject* feature = container->GetFeature(n);
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
    dump += IdOf(feature) + " " + feature->GetFeatureTypeName() + " in " + IdOf(parent) + ":";
    const VORFeatureType* type = VORFeatureCatalog::Find(feature->GetFeatureTypeName());
    VORISpecAttrAccess_var access(feature);
    // A feature whose type is not in the catalog, or that has no attribute access, still gets its
    // line, with nothing after the colon.
    if (type && access) {
      for (const VORAttributeDeclaration& declaration : type->Attributes()) {
        VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(
            access->LookupAttributeKey(declaration.name.c_str()));
        // Skipping unset attributes keeps them distinct from ones set to a default: an unset real
        // is absent, one set to zero shows "=0".
        if (!key || !access->HasAttributeValue(key)) continue;
        dump += " " + declaration.name + "=" + Value(access, key, declaration);
      }
      for (const VORParameterDeclaration& declaration : type->Parameters()) {
        VORIZulParm_var parameter = VORZul_GetParm(access, declaration.name.c_str(), 1);
        // Unlike attributes, parameters are always listed; a missing parameter or value shows as
        // "-".
        VORIZulValue_var value =
            !!parameter ? VORTakeHandedOut<VORIZulValue_var>(parameter->GetCurrentValue())
                        : VORIZulValue_var();
        dump += " " + declaration.name + "=" + (!!value ? Exact(value->GetReal()) : "-");
      }
    }
    dump += "\n";
  }
  return dump;
}

// The ASSERT checks return from this function only, so the caller carries on after a failure.
// `states` needs at least the starting dump, as size() - 1 would wrap around on an empty vector.
void ExpectHistoryGoesThrough(VORIContainer* container, const std::vector<std::string>& states) {
  VORIDibUndoHistory_var history(container);
  ASSERT_TRUE(!!history);
  // The test compares k before lowering it, so the body sees one less: with three states it runs
  // for k = 1, then 0, two undos for two steps.
  for (std::size_t k = states.size() - 1; k-- > 0;) {
    ASSERT_EQ(history->Undo(), S_OK) << "undoing to state " << k;
    EXPECT_EQ(DumpDocument(container), states[k]) << "undone to state " << k;
  }
  // S_FALSE is expected once nothing is left to undo, so a history holding steps from before
  // states[0] fails here.
  EXPECT_EQ(history->Undo(), S_FALSE);
  for (std::size_t k = 1; k < states.size(); ++k) {
    ASSERT_EQ(history->Redo(), S_OK) << "redoing to state " << k;
    EXPECT_EQ(DumpDocument(container), states[k]) << "redone to state " << k;
  }
}
