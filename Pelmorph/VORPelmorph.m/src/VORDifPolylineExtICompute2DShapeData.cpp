// VORDifPolylineExtICompute2DShapeData: width and height of a polyline or a
// line from its vertex list.
#include "VORDifPolylineExtICompute2DShapeData.h"

#include <algorithm>
#include <cmath>

#include "VORIDif2DShapeAccess.h"

HRESULT VORDifPolylineExtICompute2DShapeData::Compute2DShapeData(const VORRawColldouble& data) {
  const int n = data.Size();
  // The extent starts from the first two vertices and walks the list by
  // pairs: a list without two whole vertices has no extent.
  VORCheck(n >= 4 && n % 2 == 0, E_UNEXPECTED);
  double xmin = data[1], ymin = data[2];
  double xmax = data[3], ymax = data[4];
  // Every vertex, the first two included, is tried again, so starting from
  // them gives the exact extremes even when a value only lowers the minimum.
  for (int i = 1; i <= n; i += 2) {
    const double x = data[i], y = data[i + 1];
    if (xmin > x)
      xmin = x;
    else
      xmax = std::max(x, xmax);
    if (ymin > y)
      ymin = y;
    else
      ymax = std::max(y, ymax);
  }

  VORIDif2DShapeAccess_var shape(GetImpl(0));
  VORCheckPointer(shape, E_UNEXPECTED);
  VORCheck(SUCCEEDED(shape->SetHeight(std::fabs(ymax - ymin))), E_UNEXPECTED);
  VORCheck(SUCCEEDED(shape->SetWidth(std::fabs(xmax - xmin))), E_UNEXPECTED);
  return S_OK;
}
