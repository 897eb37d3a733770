// VORDibPositioningToolbox: writes translations and rotations into the six
// coefficients (a, b, c, d, tx, ty) of a placement.
#include <cmath>

#include "VORDibServices.h"

HRESULT VORDibPositioningToolbox::SetTranslation(double coefficients[6], double x, double y) {
  if (!coefficients) return E_INVALIDARG;
  coefficients[4] = x;
  coefficients[5] = y;
  return S_OK;
}

HRESULT VORDibPositioningToolbox::SetRotation(double coefficients[6], double radians) {
  if (!coefficients) return E_INVALIDARG;
  const double cosine = std::cos(radians);
  const double sine = std::sin(radians);
  coefficients[0] = cosine;
  coefficients[1] = -sine;
  coefficients[2] = sine;
  coefficients[3] = cosine;
  return S_OK;
}
