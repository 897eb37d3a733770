// VOREDifRectangle: the corner radius of "DifRectangle" features. The
// converse rule, on width and height, is
// VORDifRectangleExtIDif2DShapeAccess's.
#include "VOREDifRectangle.h"

#include <limits>

#include "VORIDif2DShapeAccess.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

HRESULT VOREDifRectangle::SetCornerRadius(const double& radius) {
  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  // A side that cannot be read stays at minus infinity: whichever side it
  // is, the smaller side is then minus infinity or NaN, so no radius passes
  // both checks below and an unknown size never admits a radius.
  double width = -std::numeric_limits<double>::infinity();
  double height = -std::numeric_limits<double>::infinity();
  shape->GetWidth(width);
  shape->GetHeight(height);
  const double smaller = height < width ? height : width;
  VORCheck(0.5 * smaller >= radius, E_UNEXPECTED);
  VORCheck(radius >= 0.0, E_UNEXPECTED);
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  // A radius that was not stored is no success.
  const HRESULT stored = VORZul_GetParm(access, "cornerRadius", 1)->SetRealValue(radius);
  VORCheck(SUCCEEDED(stored), E_UNEXPECTED);
  return S_OK;
}

HRESULT VOREDifRectangle::GetCornerRadius(double& radius) {
  VORISpecAttrAccess_var access(GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORIZulValue_var value = VORTakeHandedOut<VORIZulValue_var>(
      VORZul_GetParm(access, "cornerRadius", 1)->GetCurrentValue());
  radius = value->GetReal();
  return S_OK;
}
