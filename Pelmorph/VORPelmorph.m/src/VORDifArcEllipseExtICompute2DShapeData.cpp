// The box of an arc of an ellipse from its two radii.
#include "VORDifArcEllipseExtICompute2DShapeData.h"

#include "VORIDif2DShapeAccess.h"

HRESULT VORDifArcEllipseExtICompute2DShapeData::Compute2DShapeData(const VORRawColldouble& data) {
  // The list is read before anything is touched; one without both radii
  // is refused as a whole.
  VORCheck(data.Size() >= 2, E_UNEXPECTED);
  const double xRadius = data[1];
  const double yRadius = data[2];

  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  VORCheck(SUCCEEDED(shape->SetWidth(2.0 * xRadius)), E_UNEXPECTED);
  VORCheck(SUCCEEDED(shape->SetHeight(2.0 * yRadius)), E_UNEXPECTED);
  return S_OK;
}
