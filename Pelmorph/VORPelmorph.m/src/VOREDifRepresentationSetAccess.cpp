// VOREDifRepresentationSetAccess: main, complementary and current
// representations of a representation set.
#include "VOREDifRepresentationSetAccess.h"

#include "VORDibServices.h"
#include "VORIDifRepresentationAccess.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"

namespace {

// These names are looked up at run time, so a misspelt one still compiles and only shows when the
// lookup or the list call fails.
const char kMain[] = "compRepresentation";
const char kComplementary[] = "compComplementaryRepresentation";
const char kCurrent[] = "currentRepresentation";

// The key is null when the lookup finds none, and the callers differ on that: GetRepresentation
// takes it as "no main representation" and stays silent, while the others report it and fail.
VORISpecAttrKey_var LookupKey(VORISpecAttrAccess_var& access, const char* name) {
  return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
}

}  // namespace

HRESULT VOREDifRepresentationSetAccess::SetRepresentation(
    const VORBaseUnknown_var& representation) {
  // Null is refused before any access, so the main representation cannot be cleared this way,
  // unlike the current one.
  VORCheckPointer(representation, E_UNEXPECTED);
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = LookupKey(access, kMain);
  VORCheckPointer(key, E_UNEXPECTED);
  VORISpecObject_var object(representation);
  VORCheck(SUCCEEDED(access->WriteComponentAttribute(key, object, 0, false)), E_UNEXPECTED);
  return S_OK;
}

HRESULT VOREDifRepresentationSetAccess::AddComplementaryRepresentation(
    const VORBaseUnknown_var& representation) {
  // A null representation is the feature properties' to refuse.
  VORBaseUnknown* set = GetImpl(0);
  const HRESULT added =
      VORDibFeatPropertiesServices::AddFeature(set, kComplementary, representation.GetPointer());
  VORCheck(SUCCEEDED(added), E_UNEXPECTED);
  // The redraw comes after the append, so a refused append returns without one. A failure from
  // here on does not take the appended representation out again.
  VORIRedrawEvent_var redraw(set);
  VORCheckPointer(redraw, E_UNEXPECTED);
  redraw->Redraw();
  return S_OK;
}

VORBaseUnknown_var VOREDifRepresentationSetAccess::GetRepresentation() {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, VORBaseUnknown_var());
  // A set without a main representation is an ordinary state, not a fault.
  VORISpecAttrKey_var key = LookupKey(access, kMain);
  if (!key) return VORBaseUnknown_var();
  // Tested before the read because a null value would otherwise end in the reporting check below,
  // turning an empty set into an assertion report.
  if (!access->HasAttributeValue(key)) return VORBaseUnknown_var();
  VORIDifRepresentationAccess_var representation =
      VORTakeHandedOut<VORIDifRepresentationAccess_var>(access->ReadComponentAttribute(key, 1));
  VORCheckPointer(representation, VORBaseUnknown_var());
  return VORBaseUnknown_var(representation.GetPointer());
}

VORListValVORBaseUnknown_var VOREDifRepresentationSetAccess::GetComplementaryRepresentations() {
  VORListValVORBaseUnknown_var representations;
  const HRESULT listed =
      VORDibFeatPropertiesServices::GetFeatureList(GetImpl(0), kComplementary, representations);
  // On failure a fresh list is returned instead of the local one, so entries gathered before the
  // failure never reach the caller.
  VORCheck(SUCCEEDED(listed), VORListValVORBaseUnknown_var());
  return representations;
}

VORBaseUnknown_var VOREDifRepresentationSetAccess::GetCurrentRepresentation() {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, VORBaseUnknown_var());
  VORISpecAttrKey_var key = LookupKey(access, kCurrent);
  VORCheckPointer(key, VORBaseUnknown_var());
  // The value is passed on without a null test or a report, so callers must be ready for a null
  // handle.
  return VORTakeHandedOut<VORBaseUnknown_var>(access->ReadComponentAttribute(key, 0));
}

HRESULT VOREDifRepresentationSetAccess::SetCurrentRepresentation(
    const VORBaseUnknown_var& representation) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = LookupKey(access, kCurrent);
  VORCheckPointer(key, E_UNEXPECTED);
  // A change that did not happen (the feature modeler refused it, or ran
  // out of memory) leaves the previous one and is no success.
  HRESULT changed = S_OK;
  // A null handle is a request to unset, not an error. The key is needed on both branches, so even
  // unsetting fails when the attribute is absent.
  if (!!representation) {
    VORISpecObject_var object(representation);
    changed = access->WriteComponentAttribute(key, object, 0, false);
  } else {
    changed = access->UnsetAttribute(key);
  }
  VORCheck(SUCCEEDED(changed), E_UNEXPECTED);
  return S_OK;
}
