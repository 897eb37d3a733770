// VOREDifArcCircleAccess: VORIDifArcCircleAccess on "DifArcCircle", bound
// through the tie TIEVORIDifArcCircleAccessVOREDifArcCircleAccess.
//
// The angles are the adapter's. The radius is the knowledge parameter
// "radius" (a fraction of the height) times the shape's height; setting it
// stores 0.5 in the parameter and makes width and height twice the radius
// through the feature's shape data computation.
#pragma once

#include "VORDifArcShapeAccessAdapter.h"
#include "VORIDifArcCircleAccess.h"
#include "VORPelmorphExport.h"
#include "VORPelmorphModule.h"

class VOREDifArcCircleAccess : public VORDifArcShapeAccessAdapter {
  VORDeclareExtensionClass(VOREDifArcCircleAccess);

 public:
  /// Stores 0.5 in "radius", then sets width and height to 2 · `radius`
  /// (each setter sends its own modification event). E_UNEXPECTED when the
  /// feature has no attribute access (nothing changed), no shape data
  /// computation, or the computation fails; "radius" then already holds
  /// 0.5 and the width may already be set. A missing parameter raises the
  /// null-handle error.
  virtual HRESULT SetRadius(double radius);
  /// S_OK with `radius` = parameter · height. E_UNEXPECTED with `radius`
  /// untouched when there is no attribute access, or holding the unscaled
  /// parameter when there is no shape access. A missing parameter or value
  /// raises the null-handle error.
  virtual HRESULT GetRadius(double& radius);
};
