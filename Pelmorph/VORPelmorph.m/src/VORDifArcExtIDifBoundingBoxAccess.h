// VORDifArcExtIDifBoundingBoxAccess: what the box classes of the arcs share
// (VORDifArcCircleExtIDifBoundingBoxAccess on "DifArcCircle",
// VORDifArcEllipseExtIDifBoundingBoxAccess on "DifArcEllipse"):
// VORIDifBoundingBoxAccess answered with the tight box of the arc itself
// (not of its placement box), from its angles and radii read through the
// arc's symbol interface.
//
// `Arc` is the class itself; it names the symbol interface's handle
// (`Arc::Symbol`) and reads the two radii (`Arc::ReadRadii`, which reports
// its own failures), the only steps in which the two arcs differ.
#pragma once

#include "VORDifArcBoundingBox.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORPelmorphAssertion.h"

template <class Arc>
class VORDifArcExtIDifBoundingBoxAccess : public VORIDifBoundingBoxAccess {
 public:
  /// The corners (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax) of
  /// the arc's box in its local frame (centre at the origin), each mapped
  /// by `placement`. When the feature answers no symbol interface of its
  /// arc or one of its getters fails, no corner is written.
  void GetBoundingBox(const VORMathTransformation2D& placement, VORMathPoint2D& corner1,
                      VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                      VORMathPoint2D& corner4) override {
    VORMathPoint2D local1, local2, local3, local4;
    // On failure the caller keeps whatever its corners held.
    VORCheckVoid(ComputeLocalBox(GetImpl(0), local1, local2, local3, local4));
    corner1 = placement * local1;
    corner2 = placement * local2;
    corner3 = placement * local3;
    corner4 = placement * local4;
  }

 private:
  // The local box of the arc of `feature`; false, after its report, when
  // the arc cannot be read.
  static bool ComputeLocalBox(VORBaseUnknown* feature, VORMathPoint2D& corner1,
                              VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                              VORMathPoint2D& corner4) {
    typename Arc::Symbol arc(feature);
    VORCheckPointer(arc, false);
    double start = 0.0;
    double end = 0.0;
    VORCheck(SUCCEEDED(arc->GetStartAngle(start)), false);
    VORCheck(SUCCEEDED(arc->GetEndAngle(end)), false);
    double xRadius = 0.0;
    double yRadius = 0.0;
    if (!Arc::ReadRadii(arc, xRadius, yRadius)) return false;
    const HRESULT computed =
        ComputeArcBoundingBox(start, end, xRadius, yRadius, corner1, corner2, corner3, corner4);
    VORCheck(SUCCEEDED(computed), false);
    return true;
  }
};
