// The box of an arc of an ellipse.
#include "VORDifArcEllipseExtIDifBoundingBoxAccess.h"

#include "VORDifArcBoundingBox.h"
#include "VORSymbolInterfaces.h"

namespace {

// The local box of the arc of `feature`; false, after its report, when
// the arc cannot be read.
bool ComputeLocalBox(VORBaseUnknown* feature, VORMathPoint2D& corner1, VORMathPoint2D& corner2,
                     VORMathPoint2D& corner3, VORMathPoint2D& corner4) {
  VORIDifArcEllipse_var arc(feature);
  VORCheckPointer(arc, false);
  double start = 0.0;
  double end = 0.0;
  double xRadius = 0.0;
  double yRadius = 0.0;
  VORCheck(SUCCEEDED(arc->GetStartAngle(start)), false);
  VORCheck(SUCCEEDED(arc->GetEndAngle(end)), false);
  VORCheck(SUCCEEDED(arc->GetXRadius(xRadius)), false);
  VORCheck(SUCCEEDED(arc->GetYRadius(yRadius)), false);
  const HRESULT computed =
      ComputeArcBoundingBox(start, end, xRadius, yRadius, corner1, corner2, corner3, corner4);
  VORCheck(SUCCEEDED(computed), false);
  return true;
}

}  // namespace

void VORDifArcEllipseExtIDifBoundingBoxAccess::GetBoundingBox(
    const VORMathTransformation2D& placement, VORMathPoint2D& corner1, VORMathPoint2D& corner2,
    VORMathPoint2D& corner3, VORMathPoint2D& corner4) {
  VORMathPoint2D local1, local2, local3, local4;
  // On failure the caller keeps whatever its corners held.
  VORCheckVoid(ComputeLocalBox(GetImpl(0), local1, local2, local3, local4));
  corner1 = placement * local1;
  corner2 = placement * local2;
  corner3 = placement * local3;
  corner4 = placement * local4;
}
