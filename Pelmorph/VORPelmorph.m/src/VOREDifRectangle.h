// VOREDifRectangle: VORIDifRectangle of rectangles, as a basic object
// adapter: the corner radius, kept in the knowledge parameter
// "cornerRadius" and held within half the smaller side.
#pragma once

#include "VORPelmorphModule.h"
#include "VORSymbolInterfaces.h"

class VOREDifRectangle : public VORIDifRectangle {
  VORDeclareExtensionClass(VOREDifRectangle);

 public:
  /// Stores `radius` when 0 ≤ radius ≤ half the smaller of width and
  /// height. E_UNEXPECTED, nothing written, when the radius is outside
  /// those bounds (NaN included), when the size cannot be read, or when the
  /// feature lacks shape or attribute access. Sends no modification event.
  HRESULT SetCornerRadius(const double& radius) override;
  /// Reads the radius into `radius`. E_UNEXPECTED without attribute
  /// access; `radius` is then untouched.
  HRESULT GetCornerRadius(double& radius) override;
};
