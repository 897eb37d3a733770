// The angles and the two radii of an arc of an ellipse.
#include "VOREDifArcEllipseAccess.h"

#include "VORIDif2DShapeAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORKnowledge.h"
#include "VORLists.h"

HRESULT VOREDifArcEllipseAccess::SetXRadius(double radius) {
  return WriteRadius("xRadius", true, radius);
}

HRESULT VOREDifArcEllipseAccess::GetXRadius(double& radius) {
  return ReadRadius("xRadius", true, radius);
}

HRESULT VOREDifArcEllipseAccess::SetYRadius(double radius) {
  return WriteRadius("yRadius", false, radius);
}

HRESULT VOREDifArcEllipseAccess::GetYRadius(double& radius) {
  return ReadRadius("yRadius", false, radius);
}

HRESULT VOREDifArcEllipseAccess::ReadRadius(const char* parameter, bool alongX, double& radius) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORIZulValue_var value =
      VORTakeHandedOut<VORIZulValue_var>(VORZul_GetParm(access, parameter, 1)->GetCurrentValue());
  radius = value->GetReal();

  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  // A size that cannot be read counts as 0. The x radius never involves
  // the height, the y radius never the width.
  double size = 0.0;
  if (alongX)
    shape->GetWidth(size);
  else
    shape->GetHeight(size);
  radius = size * radius;
  return S_OK;
}

HRESULT VOREDifArcEllipseAccess::WriteRadius(const char* parameter, bool alongX, double radius) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  // The shape is a unit arc stretched by its box: each radius is kept as
  // half of its side.
  VORZul_GetParm(access, parameter, 1)->SetRealValue(0.5);

  VORIDifCompute2DShapeData_var shapeData(GetImpl(0));
  VORCheckPointer(shapeData, E_UNEXPECTED);
  // Both sides are written, so the other one is rewritten from its radius
  // as it reads now (through this object's own getter).
  double other = 0.0;
  VORCheck(SUCCEEDED(alongX ? GetYRadius(other) : GetXRadius(other)), E_UNEXPECTED);
  VORRawColldouble data;
  data.Append(alongX ? radius : other);
  data.Append(alongX ? other : radius);
  VORCheck(SUCCEEDED(shapeData->Compute2DShapeData(data)), E_UNEXPECTED);
  return S_OK;
}
