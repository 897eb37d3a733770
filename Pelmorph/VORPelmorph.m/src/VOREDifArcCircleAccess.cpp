// The angles and the radius of an arc of a circle.
#include "VOREDifArcCircleAccess.h"

#include "VORIDif2DShapeAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORKnowledge.h"
#include "VORLists.h"

HRESULT VOREDifArcCircleAccess::SetRadius(double radius) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  // The shape is a unit arc stretched by its box: the radius is kept as
  // half the height.
  VORZul_GetParm(access, "radius", 1)->SetRealValue(0.5);

  VORIDifCompute2DShapeData_var shapeData(GetImpl(0));
  VORCheckPointer(shapeData, E_UNEXPECTED);
  VORRawColldouble data;
  data.Append(radius);
  VORCheck(SUCCEEDED(shapeData->Compute2DShapeData(data)), E_UNEXPECTED);
  return S_OK;
}

HRESULT VOREDifArcCircleAccess::GetRadius(double& radius) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORIZulValue_var value =
      VORTakeHandedOut<VORIZulValue_var>(VORZul_GetParm(access, "radius", 1)->GetCurrentValue());
  radius = value->GetReal();

  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  // A height that cannot be read counts as 0.
  double height = 0.0;
  shape->GetHeight(height);
  radius = height * radius;
  return S_OK;
}
