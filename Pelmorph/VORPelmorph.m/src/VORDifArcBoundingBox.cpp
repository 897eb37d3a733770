// The tight box of an arc in its local frame.
#include "VORDifArcBoundingBox.h"

#include <cmath>

#include "VORDibServices.h"

namespace {

// Beyond this many turns the reduction is left to fmod itself.
constexpr double kFastReductionLimit = 0x1p40;

// fmod(angle, 2π), bit for bit, at a fraction of its cost. fmod is exact:
// its result angle - n·2π (n the truncated quotient) is representable, so
// one fused multiply-add with the right n gives it exactly. The quotient
// computed in floating point is n or, when the division rounds up to the
// next whole number, n + 1 away from zero; that case shows as a result of
// the wrong sign and takes one step back. A zero result keeps the sign of
// the angle, as fmod's does.
inline double ReduceAngle(double angle) {
  const double magnitude = std::fabs(angle);
  if (magnitude < VOR2PI) return angle;  // fmod returns it unchanged
  if (magnitude < 2.0 * VOR2PI) {
    // Within the second turn the quotient is 1 and angle - 2π is exact
    // (the two differ by at most a factor of two), with no fused
    // multiply-add, which is a library call on processors without one.
    const double rest = angle - std::copysign(VOR2PI, angle);
    return rest == 0.0 ? std::copysign(0.0, angle) : rest;
  }
  if (!(magnitude < kFastReductionLimit)) return std::fmod(angle, VOR2PI);  // huge, inf, NaN
  double turns = std::trunc(angle / VOR2PI);
  double rest = std::fma(-turns, VOR2PI, angle);
  if (angle > 0.0 ? rest < 0.0 : rest > 0.0) {
    turns += angle > 0.0 ? -1.0 : 1.0;
    rest = std::fma(-turns, VOR2PI, angle);
  }
  return rest == 0.0 ? std::copysign(0.0, angle) : rest;
}

// The smaller and the larger of an end point's coordinate e and a start
// point's s; on a tie the start point's is taken.
inline double Smaller(double e, double s) { return e < s ? e : s; }
inline double Larger(double e, double s) { return e > s ? e : s; }

}  // namespace

HRESULT ComputeArcBoundingBox(const double& startAngle, const double& endAngle,
                              const double& xRadius, const double& yRadius, VORMathPoint2D& corner1,
                              VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                              VORMathPoint2D& corner4) {
  double s = ReduceAngle(startAngle);
  double e = ReduceAngle(endAngle);
  // For this one combination of signs the arc runs from the end angle to
  // the start angle.
  if (s >= 0.0 && e < 0.0) {
    const double t = s;
    s = e;
    e = t;
  }
  if (s < 0.0) s += VOR2PI;
  if (e < 0.0) e += VOR2PI;

  const double rx = xRadius;
  const double ry = yRadius;
  const double epsilon = VORDibTolerances(1.0).GetTolerance(DibToleranceAngle);

  double xmin = -rx;
  double xmax = rx;
  double ymin = -ry;
  double ymax = ry;
  // A full turn keeps the full box; the end points are not needed for it.
  if (!(std::fabs(s - e) < epsilon)) {
    const double sx = rx * std::cos(s);
    const double sy = ry * std::sin(s);
    const double ex = rx * std::cos(e);
    const double ey = ry * std::sin(e);
    if (e > s) {
      // The arc does not pass angle 0: start from its end points and push
      // out a side for each quadrant angle strictly inside. Angle 0 is
      // never inside, so xmax stays an end point's.
      xmin = Smaller(ex, sx);
      xmax = Larger(ex, sx);
      ymin = Smaller(ey, sy);
      ymax = Larger(ey, sy);
      if (s < VORPIBY2 && VORPIBY2 < e) ymax = ry;
      if (s < VORPI && VORPI < e) xmin = -rx;
      if (s < VOR3PIBY2 && VOR3PIBY2 < e) ymin = -ry;
    } else {
      // The arc passes angle 0 (or an angle is NaN): start from the full
      // box and pull in a side for each quadrant angle strictly outside
      // the arc. xmax stays rx.
      if (e < VORPIBY2 && VORPIBY2 < s) ymax = Larger(ey, sy);
      if (e < VORPI && VORPI < s) xmin = Smaller(ex, sx);
      if (e < VOR3PIBY2 && VOR3PIBY2 < s) ymin = Smaller(ey, sy);
    }
  }

  corner1.SetCoord(xmin, ymin);
  corner2.SetCoord(xmax, ymin);
  corner3.SetCoord(xmin, ymax);
  corner4.SetCoord(xmax, ymax);
  return S_OK;
}
