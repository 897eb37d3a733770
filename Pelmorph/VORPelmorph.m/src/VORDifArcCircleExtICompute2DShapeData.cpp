// The box of an arc of a circle from its radius.
#include "VORDifArcCircleExtICompute2DShapeData.h"

#include "VORIDif2DShapeAccess.h"

HRESULT VORDifArcCircleExtICompute2DShapeData::Compute2DShapeData(const VORRawColldouble& data) {
  // The list is read before anything is touched; one without a radius is
  // refused as a whole.
  VORCheck(data.Size() >= 1, E_UNEXPECTED);
  const double radius = data[1];

  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  VORCheck(SUCCEEDED(shape->SetWidth(2.0 * radius)), E_UNEXPECTED);
  VORCheck(SUCCEEDED(shape->SetHeight(2.0 * radius)), E_UNEXPECTED);
  return S_OK;
}
