// The box of an arc of an ellipse: its x and y radii.
#include "VORDifArcEllipseExtIDifBoundingBoxAccess.h"

bool VORDifArcEllipseExtIDifBoundingBoxAccess::ReadRadii(VORIDifArcEllipse* arc, double& xRadius,
                                                         double& yRadius) {
  VORCheck(SUCCEEDED(arc->GetXRadius(xRadius)), false);
  VORCheck(SUCCEEDED(arc->GetYRadius(yRadius)), false);
  return true;
}
