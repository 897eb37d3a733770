// VORDibFeatPropertiesServices: attributes of a feature by name, through
// its attribute access.
#include "VORDibServices.h"

VORISpecAttrKey_var VORDibFeatPropertiesServices::GetKey(VORBaseUnknown* feature,
                                                         const char* name) {
  if (!feature || !name) return VORISpecAttrKey_var();
  VORISpecAttrAccess_var access(feature);
  if (!access) return VORISpecAttrKey_var();
  return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
}

HRESULT VORDibFeatPropertiesServices::AddFeature(VORBaseUnknown* feature, const char* name,
                                                 VORBaseUnknown* value) {
  if (!feature || !name || !value) return E_INVALIDARG;
  VORISpecObject_var valueFeature(value);
  if (!valueFeature) return E_INVALIDARG;
  VORISpecAttrAccess_var access(feature);
  if (!access) return E_UNEXPECTED;
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  if (!key) return E_UNEXPECTED;
  return access->WriteComponentAttribute(key, valueFeature, 0, false);
}

HRESULT VORDibFeatPropertiesServices::GetFeatureList(VORBaseUnknown* feature, const char* name,
                                                     VORListValVORBaseUnknown_var& list) {
  if (!feature || !name) return E_INVALIDARG;
  VORISpecAttrAccess_var access(feature);
  if (!access) return E_UNEXPECTED;
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  if (!key) return E_UNEXPECTED;
  const int count = access->CountListAttribute(key);
  for (int index = 1; index <= count; ++index) {
    VORISpecObject* element = access->ReadComponentAttribute(key, index);
    if (!element) continue;
    list.Append(VORBaseUnknown_var(element));
    element->Release();
  }
  return S_OK;
}
