// The box of an arc of an ellipse from its two radii.
#include "VORDifArcEllipseExtICompute2DShapeData.h"

#include "VORIDif2DShapeAccess.h"

VORImplementExtensionClass(VORDifArcEllipseExtICompute2DShapeData, VORTypeDataExtension,
                           VORIDifCompute2DShapeData::MetaObject, "DifArcEllipse");
VORImplementBOA(VORIDifCompute2DShapeData, VORDifArcEllipseExtICompute2DShapeData);

HRESULT VORDifArcEllipseExtICompute2DShapeData::Compute2DShapeData(const VORRawColldouble& data) {
  // The list is read before anything is touched; one without both radii
  // is refused as a whole.
  if (data.Size() < 2) {
    VORReportFalse();
    return E_UNEXPECTED;
  }
  const double xRadius = data[1];
  const double yRadius = data[2];

  VORIDif2DShapeAccess_var shape(GetImpl(0));
  if (!shape) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  if (FAILED(shape->SetWidth(2.0 * xRadius))) {
    VORReportFalse();
    return E_UNEXPECTED;
  }
  if (FAILED(shape->SetHeight(2.0 * yRadius))) {
    VORReportFalse();
    return E_UNEXPECTED;
  }
  return S_OK;
}
