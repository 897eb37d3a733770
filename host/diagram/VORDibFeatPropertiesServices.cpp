// VORDibFeatPropertiesServices: attributes of a feature by name, through
// its attribute access.
#include <new>

#include "VORDibServices.h"

// An empty key stands for a null argument as well as for a feature without attribute access, so
// callers can't tell these cases apart.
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
  // The value must itself answer VORISpecObject; otherwise it counts as a bad argument, and this
  // is decided before the feature is queried.
  VORISpecObject_var valueFeature(value);
  if (!valueFeature) return E_INVALIDARG;
  VORISpecAttrAccess_var access(feature);
  if (!access) return E_UNEXPECTED;
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  if (!key) return E_UNEXPECTED;
  return access->WriteComponentAttribute(key, valueFeature, 0, false);
}

// Elements are added after whatever the list already holds, since it is not cleared here. An
// attribute with a count of 0 still gives S_OK.
HRESULT VORDibFeatPropertiesServices::GetFeatureList(VORBaseUnknown* feature, const char* name,
                                                     VORListValVORBaseUnknown_var& list) {
  if (!feature || !name) return E_INVALIDARG;
  VORISpecAttrAccess_var access(feature);
  if (!access) return E_UNEXPECTED;
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  if (!key) return E_UNEXPECTED;
  // Gathered apart first, then appended at once (all or nothing), so that
  // memory running out leaves the caller's list as it was.
  try {
    VORListValVORBaseUnknown_var found;
    const int count = access->CountListAttribute(key);
    // Positions start at 1 and include the count: a count of 3 reads 1, 2 and 3.
    for (int index = 1; index <= count; ++index) {
      VORBaseUnknown_var element =
          VORTakeHandedOut<VORBaseUnknown_var>(access->ReadComponentAttribute(key, index));
      // Null elements are dropped, so with 3 positions and the second null, the third lands right
      // after the first.
      if (!!element) found.Append(element);
    }
    list.Append(found);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
