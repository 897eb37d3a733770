// VORDifArcCircleExtIDifBoundingBoxAccess: VORIDifBoundingBoxAccess on
// "DifArcCircle" (arcs of circles): the tight box of the arc itself, from
// its angles and radius read through VORIDifArcCircle
// (VORDifArcExtIDifBoundingBoxAccess.h).
#pragma once

#include "VORDifArcExtIDifBoundingBoxAccess.h"
#include "VORPelmorphModule.h"
#include "VORSymbolInterfaces.h"

class VORDifArcCircleExtIDifBoundingBoxAccess
    : public VORDifArcExtIDifBoundingBoxAccess<VORDifArcCircleExtIDifBoundingBoxAccess> {
  VORDeclareExtensionClass(VORDifArcCircleExtIDifBoundingBoxAccess);

 public:
  typedef VORIDifArcCircle_var Symbol;
  /// Both radii of the box: the arc's radius. False, after its report,
  /// when the radius cannot be read.
  static bool ReadRadii(VORIDifArcCircle* arc, double& xRadius, double& yRadius);
};
