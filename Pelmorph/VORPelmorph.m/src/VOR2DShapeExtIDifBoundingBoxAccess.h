// VOR2DShapeExtIDifBoundingBoxAccess: the box of a rectangle, a polyline or a
// line ("DifRectangle", "DifPolyline", "DifLine", and the types derived
// from them): its width and height centred on the origin of its local
// frame, whose four corners the caller's placement maps. (Its name, fixed
// by the module's contract, says only that it extends 2D shapes.)
#pragma once

#include "VORIDifBoundingBoxAccess.h"
#include "VORPelmorphModule.h"

class VOR2DShapeExtIDifBoundingBoxAccess : public VORIDifBoundingBoxAccess {
  VORDeclareExtensionClass(VOR2DShapeExtIDifBoundingBoxAccess);

 public:
  /// Writes placement × (∓w/2, ∓h/2) to the corners in the order
  /// (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax) of the local
  /// box. A feature without shape access leaves the corners untouched
  /// after a report; a width or height that cannot be read counts as 0.
  void GetBoundingBox(const VORMathTransformation2D& placement, VORMathPoint2D& corner1,
                      VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                      VORMathPoint2D& corner4) override;
};
