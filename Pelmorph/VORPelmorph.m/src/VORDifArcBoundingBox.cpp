// The tight box of an arc in its local frame.
#include "VORDifArcBoundingBox.h"

#include <cmath>
#include <utility>

#include "VORDibServices.h"

HRESULT ComputeArcBoundingBox(const double& startAngle, const double& endAngle,
                              const double& xRadius, const double& yRadius, VORMathPoint2D& corner1,
                              VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                              VORMathPoint2D& corner4) {
  // Both angles within a turn, keeping their signs; for this one
  // combination of signs the arc runs from the end angle to the start.
  double s = std::fmod(startAngle, VOR2PI);
  double e = std::fmod(endAngle, VOR2PI);
  if (s >= 0.0 && e < 0.0) std::swap(s, e);
  if (s < 0.0) s += VOR2PI;
  if (e < 0.0) e += VOR2PI;
  const double epsilon = VORDibTolerances(1.0).GetTolerance(DibToleranceAngle);

  const double startX = xRadius * std::cos(s), startY = yRadius * std::sin(s);
  const double endX = xRadius * std::cos(e), endY = yRadius * std::sin(e);
  // On a tie the start point's coordinate is the side.
  const double smallerX = endX < startX ? endX : startX, largerX = endX > startX ? endX : startX;
  const double smallerY = endY < startY ? endY : startY, largerY = endY > startY ? endY : startY;

  double xmin = -xRadius, xmax = xRadius, ymin = -yRadius, ymax = yRadius;
  if (std::fabs(s - e) < epsilon) {
    // A full turn keeps the full box.
  } else if (e > s) {
    // The arc does not pass angle 0: the box of the end points, pushed out
    // to the full box's side for each quadrant angle strictly inside.
    xmin = smallerX, xmax = largerX, ymin = smallerY, ymax = largerY;
    if (s < VORPIBY2 && VORPIBY2 < e) ymax = yRadius;
    if (s < VORPI && VORPI < e) xmin = -xRadius;
    if (s < VOR3PIBY2 && VOR3PIBY2 < e) ymin = -yRadius;
  } else {
    // The arc passes angle 0 (or an angle is NaN): the full box, pulled
    // in to the end points' for each quadrant angle strictly between e and
    // s, which it misses.
    if (e < VORPIBY2 && VORPIBY2 < s) ymax = largerY;
    if (e < VORPI && VORPI < s) xmin = smallerX;
    if (e < VOR3PIBY2 && VOR3PIBY2 < s) ymin = smallerY;
  }
  corner1.SetCoord(xmin, ymin);
  corner2.SetCoord(xmax, ymin);
  corner3.SetCoord(xmin, ymax);
  corner4.SetCoord(xmax, ymax);
  return S_OK;
}
