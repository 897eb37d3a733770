// VOREDifRepresentationSetAccess: main, complementary and current
// representations of a representation set.
#include "VOREDifRepresentationSetAccess.h"

#include "VORDibServices.h"
#include "VORIDifRepresentationAccess.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"

VORImplementExtensionClass(VOREDifRepresentationSetAccess, VORTypeDataExtension,
                           VORIDifRepresentationSetAccess::MetaObject, "DifCompBaseRepresentation");
VORImplementBOA(VORIDifRepresentationSetAccess, VOREDifRepresentationSetAccess);

namespace {

const char kMain[] = "compRepresentation";
const char kComplementary[] = "compComplementaryRepresentation";
const char kCurrent[] = "currentRepresentation";

VORISpecAttrKey_var LookupKey(VORISpecAttrAccess_var& access, const char* name) {
  return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
}

}  // namespace

HRESULT VOREDifRepresentationSetAccess::SetRepresentation(
    const VORBaseUnknown_var& representation) {
  if (!representation) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  VORISpecAttrAccess_var access(GetImpl(0));
  if (!access) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  VORISpecAttrKey_var key = LookupKey(access, kMain);
  if (!key) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  VORISpecObject_var object(representation);
  if (FAILED(access->WriteComponentAttribute(key, object, 0, false))) {
    VORReportFalse();
    return E_UNEXPECTED;
  }
  return S_OK;
}

HRESULT VOREDifRepresentationSetAccess::AddComplementaryRepresentation(
    const VORBaseUnknown_var& representation) {
  // A null representation is the feature properties' to refuse.
  VORBaseUnknown* set = GetImpl(0);
  if (FAILED(VORDibFeatPropertiesServices::AddFeature(set, kComplementary,
                                                      representation.GetPointer()))) {
    VORReportFalse();
    return E_UNEXPECTED;
  }
  VORIRedrawEvent_var redraw(set);
  if (!redraw) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  redraw->Redraw();
  return S_OK;
}

VORBaseUnknown_var VOREDifRepresentationSetAccess::GetRepresentation() {
  VORISpecAttrAccess_var access(GetImpl(0));
  if (!access) {
    VORReportNullPointer();
    return VORBaseUnknown_var();
  }
  // A set without a main representation is an ordinary state, not a fault.
  VORISpecAttrKey_var key = LookupKey(access, kMain);
  if (!key) return VORBaseUnknown_var();
  if (!access->HasAttributeValue(key)) return VORBaseUnknown_var();
  VORIDifRepresentationAccess_var representation =
      VORTakeHandedOut<VORIDifRepresentationAccess_var>(access->ReadComponentAttribute(key, 1));
  if (!representation) {
    VORReportNullPointer();
    return VORBaseUnknown_var();
  }
  return VORBaseUnknown_var(representation.GetPointer());
}

VORListValVORBaseUnknown_var VOREDifRepresentationSetAccess::GetComplementaryRepresentations() {
  VORListValVORBaseUnknown_var representations;
  if (FAILED(VORDibFeatPropertiesServices::GetFeatureList(GetImpl(0), kComplementary,
                                                          representations))) {
    VORReportFalse();
    return VORListValVORBaseUnknown_var();
  }
  return representations;
}

VORBaseUnknown_var VOREDifRepresentationSetAccess::GetCurrentRepresentation() {
  VORISpecAttrAccess_var access(GetImpl(0));
  if (!access) {
    VORReportNullPointer();
    return VORBaseUnknown_var();
  }
  VORISpecAttrKey_var key = LookupKey(access, kCurrent);
  if (!key) {
    VORReportNullPointer();
    return VORBaseUnknown_var();
  }
  return VORTakeHandedOut<VORBaseUnknown_var>(access->ReadComponentAttribute(key, 0));
}

HRESULT VOREDifRepresentationSetAccess::SetCurrentRepresentation(
    const VORBaseUnknown_var& representation) {
  VORISpecAttrAccess_var access(GetImpl(0));
  if (!access) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  VORISpecAttrKey_var key = LookupKey(access, kCurrent);
  if (!key) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  // Neither result is examined: the call only asks the set to change its
  // current representation, and a refusal leaves the previous one.
  if (!!representation) {
    VORISpecObject_var object(representation);
    access->WriteComponentAttribute(key, object, 0, false);
  } else {
    access->UnsetAttribute(key);
  }
  return S_OK;
}
