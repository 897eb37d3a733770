// VORDifArcEllipseExtIDifBoundingBoxAccess: VORIDifBoundingBoxAccess on
// "DifArcEllipse" (arcs of ellipses): the tight box of the arc itself, from
// its angles and radii read through VORIDifArcEllipse
// (VORDifArcExtIDifBoundingBoxAccess.h).
#pragma once

#include "VORDifArcExtIDifBoundingBoxAccess.h"
#include "VORPelmorphModule.h"
#include "VORSymbolInterfaces.h"

class VORDifArcEllipseExtIDifBoundingBoxAccess
    : public VORDifArcExtIDifBoundingBoxAccess<VORDifArcEllipseExtIDifBoundingBoxAccess> {
  VORDeclareExtensionClass(VORDifArcEllipseExtIDifBoundingBoxAccess);

 public:
  typedef VORIDifArcEllipse_var Symbol;
  /// The x and the y radius of the arc, read in that order. False, after
  /// its report, when either cannot be read.
  static bool ReadRadii(VORIDifArcEllipse* arc, double& xRadius, double& yRadius);
};
