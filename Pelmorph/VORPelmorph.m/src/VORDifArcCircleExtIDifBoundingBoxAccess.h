// VORDifArcCircleExtIDifBoundingBoxAccess: VORIDifBoundingBoxAccess on
// "DifArcCircle": the tight box of the arc itself (not of its placement
// box), from its angles and radius read through VORIDifArcCircle.
#pragma once

#include "VORIDifBoundingBoxAccess.h"
#include "VORPelmorphModule.h"

class VORDifArcCircleExtIDifBoundingBoxAccess : public VORIDifBoundingBoxAccess {
  VORDeclareExtensionClass(VORDifArcCircleExtIDifBoundingBoxAccess);

 public:
  /// The corners (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax) of
  /// the arc's box in its local frame (centre at the origin), each mapped
  /// by `placement`. When the feature answers no VORIDifArcCircle or one of
  /// its getters fails, no corner is written.
  void GetBoundingBox(const VORMathTransformation2D& placement, VORMathPoint2D& corner1,
                      VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                      VORMathPoint2D& corner4) override;
};
