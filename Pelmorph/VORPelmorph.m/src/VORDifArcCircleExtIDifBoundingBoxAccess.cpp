// The box of an arc of a circle.
#include "VORDifArcCircleExtIDifBoundingBoxAccess.h"

#include "VORDifArcBoundingBox.h"
#include "VORSymbolInterfaces.h"

namespace {

// The local box of the arc of `feature`; false, after its report, when
// the arc cannot be read.
bool ComputeLocalBox(VORBaseUnknown* feature, VORMathPoint2D& corner1, VORMathPoint2D& corner2,
                     VORMathPoint2D& corner3, VORMathPoint2D& corner4) {
  VORIDifArcCircle_var arc(feature);
  VORCheckPointer(arc, false);
  double start = 0.0;
  double end = 0.0;
  double radius = 0.0;
  VORCheck(SUCCEEDED(arc->GetStartAngle(start)), false);
  VORCheck(SUCCEEDED(arc->GetEndAngle(end)), false);
  VORCheck(SUCCEEDED(arc->GetRadius(radius)), false);
  const HRESULT computed =
      ComputeArcBoundingBox(start, end, radius, radius, corner1, corner2, corner3, corner4);
  VORCheck(SUCCEEDED(computed), false);
  return true;
}

}  // namespace

void VORDifArcCircleExtIDifBoundingBoxAccess::GetBoundingBox(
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
