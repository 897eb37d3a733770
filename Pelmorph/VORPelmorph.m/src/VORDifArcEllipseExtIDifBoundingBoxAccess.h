// VORDifArcEllipseExtIDifBoundingBoxAccess: VORIDifBoundingBoxAccess on
// "DifArcEllipse": the tight box of the arc itself (not of its placement
// box), from its angles and radii read through VORIDifArcEllipse.
#pragma once

#include "VORIDifBoundingBoxAccess.h"
#include "VORPelmorphModule.h"

class VORDifArcEllipseExtIDifBoundingBoxAccess : public VORIDifBoundingBoxAccess {
  VORDeclareExtensionClass(VORDifArcEllipseExtIDifBoundingBoxAccess);

 public:
  /// The corners (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax) of
  /// the arc's box in its local frame (centre at the origin), each mapped
  /// by `placement`. When the feature answers no VORIDifArcEllipse or one
  /// of its getters fails, no corner is written.
  void GetBoundingBox(const VORMathTransformation2D& placement, VORMathPoint2D& corner1,
                      VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                      VORMathPoint2D& corner4) override;
};
