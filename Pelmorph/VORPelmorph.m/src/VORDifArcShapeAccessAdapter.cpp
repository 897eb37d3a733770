// The start and end angles of an arc feature.
#include "VORDifArcShapeAccessAdapter.h"

#include "VORDibServices.h"
#include "VORPelmorphAssertion.h"

// Reads and writes an arc's two angles as real attributes of the feature behind GetImpl(0),
// fetched anew on each call. The four public accessors differ only in attribute name and
// direction; ReadAngle and WriteAngle do the work, both finding the attribute through
// GetAngleAttributeKey. Angles pass through as given, with no range check or reduction to one
// turn.
VORDifArcShapeAccessAdapter::VORDifArcShapeAccessAdapter() {}
VORDifArcShapeAccessAdapter::~VORDifArcShapeAccessAdapter() {}

HRESULT VORDifArcShapeAccessAdapter::SetStartAngle(double angle) {
  return WriteAngle("startAngle", angle);
}

HRESULT VORDifArcShapeAccessAdapter::GetStartAngle(double& angle) {
  return ReadAngle("startAngle", angle);
}

HRESULT VORDifArcShapeAccessAdapter::SetEndAngle(double angle) {
  return WriteAngle("endAngle", angle);
}

HRESULT VORDifArcShapeAccessAdapter::GetEndAngle(double& angle) {
  return ReadAngle("endAngle", angle);
}

HRESULT VORDifArcShapeAccessAdapter::ReadAngle(const VORUnicodeString& name, double& angle) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = GetAngleAttributeKey(access, name);
  // Two reports go out for a missing attribute, and `angle` keeps the caller's value.
  if (!key) {
    VORReportNullPointer();
    VORReportFalse();
    return E_UNEXPECTED;
  }
  angle = access->ReadRealAttribute(key, 1);
  return S_OK;
}

HRESULT VORDifArcShapeAccessAdapter::WriteAngle(const VORUnicodeString& name, double angle) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORCheck(SUCCEEDED(WriteAngleAttribute(name, access, angle)), E_UNEXPECTED);
  // Undo and redo of the change; a refused event does not undo the write.
  VORDibModelerUndoRedoServices::DispatchDibModificationEvent(GetImpl(0));
  // Success means the value was written, whatever became of the event.
  return S_OK;
}

// A null key means either no attribute access, reported here, or no such attribute, which is left
// to the caller to report.
VORISpecAttrKey_var VORDifArcShapeAccessAdapter::GetAngleAttributeKey(
    const VORISpecAttrAccess_var& access, const VORUnicodeString& name) {
  VORCheckPointer(access, VORISpecAttrKey_var());
  VORISpecAttrKey_var key =
      VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name.ConvertToChar()));
  return key;
}

HRESULT VORDifArcShapeAccessAdapter::WriteAngleAttribute(const VORUnicodeString& name,
                                                         const VORISpecAttrAccess_var& access,
                                                         double value) {
  VORISpecAttrKey_var key = GetAngleAttributeKey(access, name);
  VORCheckPointer(key, E_UNEXPECTED);
  // Index 1 must match the one ReadAngle reads.
  VORCheck(SUCCEEDED(access->WriteRealAttribute(key, value, 1)), E_UNEXPECTED);
  return S_OK;
}
