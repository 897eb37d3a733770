// VORDifShapeServices: the axis-aligned box around a list of shapes, each
// measured by its own box access under its own placement.
#include "VORDifShapeServices.h"

#include <algorithm>

#include "VORIDif2DShapeAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORPelmorphAssertion.h"

VORDifShapeServices& VORDifShapeServices::operator=(const VORDifShapeServices&) = default;
VORDifShapeServices& VORDifShapeServices::operator=(VORDifShapeServices&&) = default;

namespace {

/// Lowers the minimum or raises the maximum with `value`. A value that
/// lowers the minimum is not tried against the maximum: the extremes start
/// from values that are visited again, so they still end exact.
inline void Extend(double value, double& minimum, double& maximum) {
  if (minimum > value)
    minimum = value;
  else
    maximum = std::max(value, maximum);
}

/// How many shapes ahead of the one measured the list is read.
constexpr int kPrefetchDistance = 2;

}  // namespace

void VORDifShapeServices::GetListOfShapeBoundingBox(const VORListValVORBaseUnknown_var& shapes,
                                                    double* const corner1, double* const corner2,
                                                    double* const corner3, double* const corner4,
                                                    int withOrigin) {
  const int n = shapes.Size();
  if (n == 0) return;

  // The first shape must be measurable under its own placement: its
  // corners seed the extremes, and they stand in the outputs from here on.
  VORIDifBoundingBoxAccess_var firstBox(shapes[1]);
  VORCheckPointerVoid(firstBox);
  VORIDif2DShapeAccess_var firstShape(firstBox.GetPointer());
  VORCheckPointerVoid(firstShape);
  VORMathTransformation2D firstMatrix;
  VORCheckVoid(SUCCEEDED(firstShape->GetMatrix(firstMatrix)));
  // The box access writes the outputs through points; a box that cannot be
  // measured leaves them as the caller gave them.
  VORMathPoint2D out1(corner1[0], corner1[1]), out2(corner2[0], corner2[1]);
  VORMathPoint2D out3(corner3[0], corner3[1]), out4(corner4[0], corner4[1]);
  firstBox->GetBoundingBox(firstMatrix, out1, out2, out3, out4);
  corner1[0] = out1.x, corner1[1] = out1.y;
  corner2[0] = out2.x, corner2[1] = out2.y;
  corner3[0] = out3.x, corner3[1] = out3.y;
  corner4[0] = out4.x, corner4[1] = out4.y;
  double xmin = corner1[0], ymin = corner1[1];
  double xmax = corner4[0], ymax = corner4[1];

  // Every shape, the first one again, enters the extremes with its four
  // corners, and with the origin when asked.
  for (int i = 1; i <= n; ++i) {
    // A list in no particular order visits shapes far apart in memory:
    // asking for the shape two ahead now lets its first cache line arrive
    // while this one is measured.
    if (i + kPrefetchDistance <= n) __builtin_prefetch(shapes[i + kPrefetchDistance].GetPointer());
    VORRawColldouble xs(0), ys(0);
    VORIDifBoundingBoxAccess_var box(shapes[i]);
    if (!box) {
      VORReportNullPointer();
    } else {
      VORMathPoint2D c1, c2, c3, c4;
      // A later shape without shape access is still measured, in the
      // common frame itself.
      VORIDif2DShapeAccess_var shape(box.GetPointer());
      VORMathTransformation2D matrix;
      bool placed = true;
      if (!!shape && FAILED(shape->GetMatrix(matrix))) {
        VORReportFalse();
        placed = false;
      }
      if (placed) {
        box->GetBoundingBox(matrix, c1, c2, c3, c4);
        if (withOrigin) xs.Append(0.0);
        xs.Append(c1.x), xs.Append(c2.x), xs.Append(c3.x), xs.Append(c4.x);
        if (withOrigin) ys.Append(0.0);
        ys.Append(c1.y), ys.Append(c2.y), ys.Append(c3.y), ys.Append(c4.y);
      }
    }
    VORCheckVoid(xs.Size() == ys.Size());
    for (int k = 1; k <= xs.Size(); ++k) {
      Extend(xs[k], xmin, xmax);
      Extend(ys[k], ymin, ymax);
    }
  }

  corner1[0] = xmin, corner1[1] = ymin;
  corner2[0] = xmax, corner2[1] = ymin;
  corner3[0] = xmin, corner3[1] = ymax;
  corner4[0] = xmax, corner4[1] = ymax;
}
