// VORDif2DShapeAccessAdapter: placement and fill of a 2D shape feature,
// read and written through the feature modeler on every call.
#include "VORDif2DShapeAccessAdapter.h"

#include "VORDibServices.h"
#include "VORDifSavedPosition.h"
#include "VORDifViewPositioningServices.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORIDifSymbolReferenceAccess.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"
#include "VORPelmorphAssertion.h"
#include "VORSymbolInterfaces.h"

namespace {

// The key of attribute `name`, or a null key when the feature has no such
// attribute. The lookup hands out one reference, which the handle takes
// over.
VORISpecAttrKey_var GetAttributeKey(const VORISpecAttrAccess_var& access, const char* name) {
  VORCheckPointer(access, VORISpecAttrKey_var());
  return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
}

// The attribute access of `feature` and the key of its attribute `name`;
// false, after the report, when the feature has no attribute access or no
// such attribute.
bool OpenAttribute(VORBaseUnknown* feature, const char* name, VORISpecAttrAccess_var& access,
                   VORISpecAttrKey_var& key) {
  access = VORISpecAttrAccess_var(feature);
  VORCheckPointer(access, false);
  key = GetAttributeKey(access, name);
  VORCheckPointer(key, false);
  return true;
}

// Reads the real at index 1 of `name` into `value`; false, `value`
// untouched, when the attribute is missing.
bool ReadRealValue(const char* name, const VORISpecAttrAccess_var& access, double& value) {
  VORISpecAttrKey_var key = GetAttributeKey(access, name);
  VORCheckPointer(key, false);
  value = access->ReadRealAttribute(key, 1);
  return true;
}

// Writes `value` at index 1 of `name`; E_UNEXPECTED when the attribute is
// missing or the feature modeler refuses the write.
HRESULT WriteRealValue(const char* name, const VORISpecAttrAccess_var& access, double value) {
  VORISpecAttrKey_var key = GetAttributeKey(access, name);
  VORCheckPointer(key, E_UNEXPECTED);
  VORCheck(SUCCEEDED(access->WriteRealAttribute(key, value, 1)), E_UNEXPECTED);
  return S_OK;
}

// A shape that stretches with a symbol reference tells the reference that
// it moved or changed size. The owner is asked through the feature's own
// shape access, so that whichever class serves the feature answers. False
// only when the feature has no shape access.
bool NotifyStretchableOwner(VORBaseUnknown* feature) {
  VORIDif2DShapeAccess_var shape(feature);
  VORCheckPointer(shape, false);
  VORIDifStretchableComponent_var stretchable(feature);
  if (!!stretchable) {
    VORIDifSymbolReferenceAccess_var reference(shape->GetOwner());
    if (!!reference) reference->NotifyComponentModified();
  }
  return true;
}

// Reads the real placement value `name` (width, height or angle) of the
// feature; the value is written only on success.
HRESULT ReadPlacementValue(VORBaseUnknown* feature, const char* name, double& value) {
  VORISpecAttrAccess_var access(feature);
  VORCheckPointer(access, E_UNEXPECTED);
  VORCheck(ReadRealValue(name, access, value), E_UNEXPECTED);
  return S_OK;
}

// After a change of placement: the stretchable owner is told, then one
// modification event is sent. A value already written stays written.
HRESULT AnnouncePlacementChange(VORBaseUnknown* feature) {
  VORCheck(NotifyStretchableOwner(feature), E_UNEXPECTED);
  const HRESULT event = VORDibModelerUndoRedoServices::DispatchDibModificationEvent(feature);
  VORCheck(SUCCEEDED(event), E_UNEXPECTED);
  return S_OK;
}

// Writes the real placement value `name` of the feature and announces it.
HRESULT WritePlacementValue(VORBaseUnknown* feature, const char* name, double value) {
  VORISpecAttrAccess_var access(feature);
  VORCheckPointer(access, E_UNEXPECTED);
  VORCheck(SUCCEEDED(WriteRealValue(name, access, value)), E_UNEXPECTED);
  return AnnouncePlacementChange(feature);
}

// Sets the fill flag to `filled` (1 or 0): S_FALSE, with nothing written
// and no event, when it already has that value; E_UNEXPECTED, with no
// event, when the write does not happen.
HRESULT ChangeFillFlag(VORBaseUnknown* feature, int filled) {
  VORISpecAttrAccess_var access;
  VORISpecAttrKey_var key;
  if (!OpenAttribute(feature, "fill", access, key)) return E_UNEXPECTED;
  if (access->ReadBooleanAttribute(key, 0) == filled) return S_FALSE;
  VORCheck(SUCCEEDED(access->WriteBooleanAttribute(key, filled, 0)), E_UNEXPECTED);
  const HRESULT event = VORDibModelerUndoRedoServices::DispatchDibModificationEvent(feature);
  VORCheck(SUCCEEDED(event), E_UNEXPECTED);
  return S_OK;
}

}  // namespace

VORDif2DShapeAccessAdapter::VORDif2DShapeAccessAdapter() {}
VORDif2DShapeAccessAdapter::~VORDif2DShapeAccessAdapter() {}

HRESULT VORDif2DShapeAccessAdapter::SetPosition(const VORMathPoint2D& position) {
  VORBaseUnknown* feature = GetImpl(0);
  VORISpecAttrAccess_var access;
  VORISpecAttrKey_var key;
  if (!OpenAttribute(feature, "position", access, key)) return E_UNEXPECTED;
  // A reset list followed by the two indexed writes holds exactly x and y.
  // A refused write ends the call: the move did not happen, so the shape
  // gets its position back whole, no owner is told and no event goes out.
  const VORDifSavedPosition before(access, key);
  VORCheck(SUCCEEDED(access->ResetListAttribute(key)), E_UNEXPECTED);
  VORCheck(SUCCEEDED(access->WriteRealAttribute(key, position.x, 1)), before.Restore());
  VORCheck(SUCCEEDED(access->WriteRealAttribute(key, position.y, 2)), before.Restore());
  return AnnouncePlacementChange(feature);
}

HRESULT VORDif2DShapeAccessAdapter::GetPosition(VORMathPoint2D& position) {
  VORISpecAttrAccess_var access;
  VORISpecAttrKey_var key;
  if (!OpenAttribute(GetImpl(0), "position", access, key)) return E_UNEXPECTED;
  position.x = access->ReadRealAttribute(key, 1);
  position.y = access->ReadRealAttribute(key, 2);
  return S_OK;
}

HRESULT VORDif2DShapeAccessAdapter::GetWidth(double& width) {
  return ReadPlacementValue(GetImpl(0), "width", width);
}

HRESULT VORDif2DShapeAccessAdapter::SetWidth(double width) {
  return WritePlacementValue(GetImpl(0), "width", width);
}

HRESULT VORDif2DShapeAccessAdapter::GetHeight(double& height) {
  return ReadPlacementValue(GetImpl(0), "height", height);
}

HRESULT VORDif2DShapeAccessAdapter::SetHeight(double height) {
  return WritePlacementValue(GetImpl(0), "height", height);
}

HRESULT VORDif2DShapeAccessAdapter::GetAngle(double& angle) {
  return ReadPlacementValue(GetImpl(0), "angle", angle);
}

HRESULT VORDif2DShapeAccessAdapter::SetAngle(double angle) {
  return WritePlacementValue(GetImpl(0), "angle", angle);
}

HRESULT VORDif2DShapeAccessAdapter::GetMatrix(VORMathTransformation2D& matrix) {
  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  double coefficients[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  matrix.GetCoef(coefficients);
  // Own operations, so that a derived class's override applies.
  VORMathPoint2D position(0.0, 0.0);
  VORCheck(SUCCEEDED(GetPosition(position)), E_UNEXPECTED);
  VORDibPositioningToolbox::SetTranslation(coefficients, position.x, position.y);
  double angle = 0.0;
  VORCheck(SUCCEEDED(GetAngle(angle)), E_UNEXPECTED);
  VORDibPositioningToolbox::SetRotation(coefficients, angle * VORDegreeToRadian);
  matrix.SetCoef(coefficients);
  return S_OK;
}

HRESULT VORDif2DShapeAccessAdapter::GetMatrixInView(VORMathTransformation2D& matrix) {
  VORBaseUnknown_var owner = GetOwner();
  VORCheckPointer(owner, E_UNEXPECTED);
  return VORDifViewPositioningServices::RetrieveObjectMatrixInView(owner, matrix);
}

HRESULT VORDif2DShapeAccessAdapter::Fill() { return ChangeFillFlag(GetImpl(0), 1); }

HRESULT VORDif2DShapeAccessAdapter::Unfill() { return ChangeFillFlag(GetImpl(0), 0); }

HRESULT VORDif2DShapeAccessAdapter::IsFilled() {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = GetAttributeKey(access, "fill");
  VORCheckPointer(key, E_UNEXPECTED);
  return access->ReadBooleanAttribute(key, 0);
}

VORBaseUnknown_var VORDif2DShapeAccessAdapter::GetOwner() {
  VORISpecObject_var object(GetImpl(0));
  VORCheckPointer(object, VORBaseUnknown_var());
  VORBaseUnknown_var parent = VORTakeHandedOut<VORBaseUnknown_var>(object->GetParentFeature());
  VORCheckPointer(parent, VORBaseUnknown_var());
  // A shape directly in a representation belongs to the representation
  // set that holds the representation, not to the representation itself.
  VORIDifRepresentationAccess_var representation(parent);
  if (!!representation) {
    VORISpecObject_var representationObject(representation);
    VORCheckPointer(representationObject, VORBaseUnknown_var());
    VORIDifRepresentationSetAccess_var representationSet =
        VORTakeHandedOut<VORIDifRepresentationSetAccess_var>(
            representationObject->GetParentFeature());
    VORCheckPointer(representationSet, VORBaseUnknown_var());
    return representationSet;
  }
  VORIDifGroup_var group(parent);
  if (!!group) return group;
  VORIDifSymbolContainer_var container(parent);
  VORCheckPointer(container, VORBaseUnknown_var());
  return container;
}
