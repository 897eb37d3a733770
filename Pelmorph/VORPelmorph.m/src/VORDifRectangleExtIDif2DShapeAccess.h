// VORDifRectangleExtIDif2DShapeAccess: VORIDif2DShapeAccess of rectangles.
// Width and height may not be set below twice the rectangle's corner
// radius; everything else is the shape access adapter's. Reached through
// its tie.
#pragma once

#include "VORDif2DShapeAccessAdapter.h"
#include "VORIDif2DShapeAccess.h"
#include "VORPelmorphModule.h"

class VORDifRectangleExtIDif2DShapeAccess : public VORDif2DShapeAccessAdapter {
  VORDeclareExtensionClass(VORDifRectangleExtIDif2DShapeAccess);

 public:
  /// S_FALSE, nothing written and nothing reported, when the corner radius
  /// is greater than half of `width`; E_UNEXPECTED, nothing written, when
  /// the feature has no VORIDifRectangle; otherwise the adapter's SetWidth.
  HRESULT SetWidth(double width) override;
  /// As SetWidth, for the height.
  HRESULT SetHeight(double height) override;
};
