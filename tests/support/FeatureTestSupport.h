// Test features: the one way the tests make a feature of the feature
// modeler, and its keys, parents and values read as handles.
#pragma once

#include <string>

#include "VORFeatureContainer.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"

/// A new feature of `type` in `container`, as a handle (null when refused).
inline VORISpecObject_var MakeFeature(VORIContainer* container, const char* type,
                                      const char* id = nullptr) {
  VORISpecObject_var feature =
      VORTakeHandedOut<VORISpecObject_var>(container->CreateFeature(type, id));
  return feature;
}

inline VORISpecAttrAccess_var AccessOf(const VORBaseUnknown_var& feature) {
  return VORISpecAttrAccess_var(feature);
}

inline VORISpecAttrKey_var KeyOf(const VORBaseUnknown_var& feature, const char* name) {
  VORISpecAttrAccess_var access(feature);
  if (!access) return VORISpecAttrKey_var();
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  return key;
}

inline VORISpecObject_var ParentOf(const VORBaseUnknown_var& feature) {
  VORISpecObject_var spec(feature);
  VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(spec->GetParentFeature());
  return parent;
}

/// Component `index` of attribute `name`, as a handle.
inline VORISpecObject_var ReadComponent(const VORBaseUnknown_var& feature, const char* name,
                                        int index) {
  VORISpecObject_var value = VORTakeHandedOut<VORISpecObject_var>(
      AccessOf(feature)->ReadComponentAttribute(KeyOf(feature, name), index));
  return value;
}

inline HRESULT Append(const VORBaseUnknown_var& parent, const char* name,
                      const VORISpecObject_var& child) {
  return AccessOf(parent)->WriteComponentAttribute(KeyOf(parent, name), child, 0, false);
}

inline HRESULT WriteReal(const VORBaseUnknown_var& feature, const char* name, double value,
                         int index = 1) {
  return AccessOf(feature)->WriteRealAttribute(KeyOf(feature, name), value, index);
}

inline double ReadReal(const VORBaseUnknown_var& feature, const char* name, int index = 1) {
  return AccessOf(feature)->ReadRealAttribute(KeyOf(feature, name), index);
}
