// VOR2DShapeExtIDifBoundingBoxAccess: box of the shapes whose extent is their
// width and height around their position.
#include "VOR2DShapeExtIDifBoundingBoxAccess.h"

#include "VORIDif2DShapeAccess.h"

void VOR2DShapeExtIDifBoundingBoxAccess::GetBoundingBox(const VORMathTransformation2D& placement,
                                                        VORMathPoint2D& corner1,
                                                        VORMathPoint2D& corner2,
                                                        VORMathPoint2D& corner3,
                                                        VORMathPoint2D& corner4) {
  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointerVoid(shape);
  // The reads are not checked: the shape access reports its own failures,
  // and a dimension it could not give stays 0.
  double w = 0.0, h = 0.0;
  shape->GetWidth(w);
  shape->GetHeight(h);
  // Position and angle reach the box only through the caller's placement.
  corner1 = placement * VORMathPoint2D(0 - 0.5 * w, 0 - 0.5 * h);
  corner2 = placement * VORMathPoint2D(0.5 * w + 0, 0 - 0.5 * h);
  corner3 = placement * VORMathPoint2D(0 - 0.5 * w, 0.5 * h + 0);
  corner4 = placement * VORMathPoint2D(0.5 * w + 0, 0.5 * h + 0);
}
