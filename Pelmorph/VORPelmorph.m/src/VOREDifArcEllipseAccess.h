// VOREDifArcEllipseAccess: VORIDifArcEllipseAccess on "DifArcEllipse",
// bound through the tie TIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess.
//
// The angles are the adapter's. The x radius is the knowledge parameter
// "xRadius" times the shape's width, the y radius "yRadius" times its
// height. Setting one radius stores 0.5 in its parameter and rewrites
// width and height, through the feature's shape data computation, as twice
// the given radius and twice the other radius as it reads now.
#pragma once

#include "VORDifArcShapeAccessAdapter.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORPelmorphExport.h"
#include "VORPelmorphModule.h"

class VOREDifArcEllipseAccess : public VORDifArcShapeAccessAdapter {
  VORDeclareExtensionClass(VOREDifArcEllipseAccess);

 public:
  /// Stores 0.5 in "xRadius", reads the y radius, then sets the width to
  /// 2 · `radius` and the height to twice the y radius (each setter sends
  /// its own event). E_UNEXPECTED when the feature has no attribute access
  /// (nothing changed), no shape data computation, the y radius cannot be
  /// read (width and height unchanged) or the computation fails (the width
  /// may already be set); "xRadius" then holds 0.5. A missing parameter
  /// raises the null-handle error.
  virtual HRESULT SetXRadius(double radius);
  /// S_OK with `radius` = "xRadius" · width. E_UNEXPECTED with `radius`
  /// untouched when there is no attribute access, or holding the unscaled
  /// parameter when there is no shape access.
  virtual HRESULT GetXRadius(double& radius);
  /// As SetXRadius, with "yRadius": the width becomes twice the x radius,
  /// the height 2 · `radius`.
  virtual HRESULT SetYRadius(double radius);
  /// As GetXRadius, with "yRadius" and the height.
  virtual HRESULT GetYRadius(double& radius);

 private:
  HRESULT ReadRadius(const char* parameter, bool alongX, double& radius);
  HRESULT WriteRadius(const char* parameter, bool alongX, double radius);
};
