// The box of an arc of a circle: its radius is both radii of the box.
#include "VORDifArcCircleExtIDifBoundingBoxAccess.h"

bool VORDifArcCircleExtIDifBoundingBoxAccess::ReadRadii(VORIDifArcCircle* arc, double& xRadius,
                                                        double& yRadius) {
  double radius = 0.0;
  VORCheck(SUCCEEDED(arc->GetRadius(radius)), false);
  xRadius = radius;
  yRadius = radius;
  return true;
}
