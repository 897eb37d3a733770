// VORDifRectangleExtIDif2DShapeAccess: the shape access adapter on
// "DifRectangle", bound by a tie, with the corner-radius rule on width and
// height. The converse rule, on the corner radius, is VOREDifRectangle's.
#include "VORDifRectangleExtIDif2DShapeAccess.h"

#include <limits>

#include "VORSymbolInterfaces.h"

namespace {

// The corner-radius rule for a side of `size`: S_OK when the side may be
// set, S_FALSE when the radius is above half of it, E_UNEXPECTED after the
// report when the rectangle cannot be asked. The radius starts as NaN for
// the case where GetCornerRadius writes nothing (a feature without
// attribute access): no comparison with NaN holds, so no size of any sign
// is refused as if by the rule, and the value goes on to the adapter,
// which reports the missing attribute access itself and fails.
HRESULT CheckCornerRadius(VORBaseUnknown* feature, double size) {
  VORIDifRectangle_var rectangle(feature);
  VORCheckPointer(rectangle, E_UNEXPECTED);
  double radius = std::numeric_limits<double>::quiet_NaN();
  rectangle->GetCornerRadius(radius);
  return radius > 0.5 * size ? S_FALSE : S_OK;
}

}  // namespace

HRESULT VORDifRectangleExtIDif2DShapeAccess::SetWidth(double width) {
  HRESULT rule = CheckCornerRadius(GetImpl(0), width);
  if (rule != S_OK) return rule;
  return VORDif2DShapeAccessAdapter::SetWidth(width);
}

HRESULT VORDifRectangleExtIDif2DShapeAccess::SetHeight(double height) {
  HRESULT rule = CheckCornerRadius(GetImpl(0), height);
  if (rule != S_OK) return rule;
  return VORDif2DShapeAccessAdapter::SetHeight(height);
}
