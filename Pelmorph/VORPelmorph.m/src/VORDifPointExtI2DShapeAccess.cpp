// VORDifPointExtI2DShapeAccess: the position of a point feature, its
// translation and its symbol container; the refusals of what a point lacks.
#include "VORDifPointExtI2DShapeAccess.h"

#include "VORDibServices.h"
#include "VORDifSavedPosition.h"
#include "VORDifViewPositioningServices.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"
#include "VORSymbolInterfaces.h"

HRESULT VORDifPointExtI2DShapeAccess::GetPosition(VORMathPoint2D& position) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = VORDibFeatPropertiesServices::GetKey(access->GetImpl(0), "position");
  VORCheckPointer(key, E_UNEXPECTED);
  position.x = access->ReadRealAttribute(key, 1);
  position.y = access->ReadRealAttribute(key, 2);
  return S_OK;
}

HRESULT VORDifPointExtI2DShapeAccess::SetPosition(const VORMathPoint2D& position) {
  VORBaseUnknown* feature = GetImpl(0);
  VORISpecAttrAccess_var access(feature);
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = VORDibFeatPropertiesServices::GetKey(access->GetImpl(0), "position");
  VORCheckPointer(key, E_UNEXPECTED);
  // A refused write ends the call: the point did not move, so it gets its
  // position back whole and no event goes out.
  const VORDifSavedPosition before(access, key);
  VORCheck(SUCCEEDED(access->ResetListAttribute(key)), E_UNEXPECTED);
  VORCheck(SUCCEEDED(access->WriteRealAttribute(key, position.x, 1)), before.Restore());
  VORCheck(SUCCEEDED(access->WriteRealAttribute(key, position.y, 2)), before.Restore());
  const HRESULT event = VORDibModelerUndoRedoServices::DispatchDibModificationEvent(feature);
  VORCheck(SUCCEEDED(event), E_UNEXPECTED);
  return S_OK;
}

// E_FAIL marks an operation that points do not have; E_UNEXPECTED is kept for a missing interface
// or attribute and for a failed step.
HRESULT VORDifPointExtI2DShapeAccess::GetWidth(double&) {
  VORReportRefusal("DifPoint doesn't have width");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::SetWidth(double) {
  VORReportRefusal("DifPoint doesn't have width");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::GetHeight(double&) {
  VORReportRefusal("DifPoint doesn't have height");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::SetHeight(double) {
  VORReportRefusal("DifPoint doesn't have height");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::GetAngle(double&) {
  VORReportRefusal("DifPoint doesn't have angle");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::SetAngle(double) {
  VORReportRefusal("DifPoint doesn't have angle");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::GetMatrix(VORMathTransformation2D& matrix) {
  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  double coefficients[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  matrix.GetCoef(coefficients);
  // Through this object's own interface, so that the point's reading of
  // its position applies.
  VORMathPoint2D position(0.0, 0.0);
  VORCheck(SUCCEEDED(GetPosition(position)), E_UNEXPECTED);
  // A point has no angle: the linear part stays the caller's.
  VORDibPositioningToolbox::SetTranslation(coefficients, position.x, position.y);
  matrix.SetCoef(coefficients);
  return S_OK;
}

HRESULT VORDifPointExtI2DShapeAccess::GetMatrixInView(VORMathTransformation2D& matrix) {
  VORBaseUnknown_var owner = GetOwner();
  VORCheckPointer(owner, E_UNEXPECTED);
  return VORDifViewPositioningServices::RetrieveObjectMatrixInView(owner, matrix);
}

HRESULT VORDifPointExtI2DShapeAccess::Fill() {
  VORReportRefusal("DifPoint can not be filled");
  return E_FAIL;
}

HRESULT VORDifPointExtI2DShapeAccess::Unfill() {
  VORReportRefusal("DifPoint can not be filled");
  return E_FAIL;
}

// The refusal is a failure code, so callers have to test for failure before reading the result as
// yes or no.
HRESULT VORDifPointExtI2DShapeAccess::IsFilled() {
  VORReportRefusal("DifPoint can not be filled");
  return E_FAIL;
}

VORBaseUnknown_var VORDifPointExtI2DShapeAccess::GetOwner() {
  VORISpecObject_var object(GetImpl(0));
  VORCheckPointer(object, VORBaseUnknown_var());
  VORBaseUnknown_var parent = VORTakeHandedOut<VORBaseUnknown_var>(object->GetParentFeature());
  VORCheckPointer(parent, VORBaseUnknown_var());
  // Unlike other shapes, a point belongs to a symbol container only.
  VORIDifSymbolContainer_var container(parent);
  VORCheckPointer(container, VORBaseUnknown_var());
  return container;
}
