// VORDifRectangleExtIDif2DShapeAccess: the shape access adapter on
// "DifRectangle", bound by a tie, with the corner-radius rule on width and
// height. The converse rule, on the corner radius, is VOREDifRectangle's.
#include "VORDifRectangleExtIDif2DShapeAccess.h"

#include "VORSymbolInterfaces.h"

VORImplementExtensionClass(VORDifRectangleExtIDif2DShapeAccess, VORTypeTieImplementation,
                           VORBaseUnknown::MetaObject, "DifRectangle")
VORImplementTIE(VORIDif2DShapeAccess, VORDifRectangleExtIDif2DShapeAccess);

// The radius starts at 0.0 for the case where GetCornerRadius writes
// nothing (a feature without attribute access): a rectangle with square
// corners. No size of 0 or more is refused then, so the value goes on to
// the adapter, which reports the missing attribute access itself.

HRESULT VORDifRectangleExtIDif2DShapeAccess::SetWidth(double width) {
  VORIDifRectangle_var rectangle(GetImpl(0));
  if (!rectangle) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  double radius = 0.0;
  rectangle->GetCornerRadius(radius);
  if (radius > 0.5 * width) return S_FALSE;
  return VORDif2DShapeAccessAdapter::SetWidth(width);
}

HRESULT VORDifRectangleExtIDif2DShapeAccess::SetHeight(double height) {
  VORIDifRectangle_var rectangle(GetImpl(0));
  if (!rectangle) {
    VORReportNullPointer();
    return E_UNEXPECTED;
  }
  double radius = 0.0;
  rectangle->GetCornerRadius(radius);
  if (radius > 0.5 * height) return S_FALSE;
  return VORDif2DShapeAccessAdapter::SetHeight(height);
}
