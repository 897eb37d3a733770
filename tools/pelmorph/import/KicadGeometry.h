// KicadGeometry: KiCad's curves as this project's shapes keep them.
//
// An arc of a circle here is a centre, a radius and a counter-clockwise
// sweep from a start angle (radians, the start in [0, 2π), the sweep in
// (0, 2π]); the module treats equal start and end angles as a full turn,
// so an arc that draws nothing, or too little to tell from nothing, must
// not reach it as one. Each function says what its degenerate input
// becomes.
#pragma once

#include <vector>

#include "KicadLibrary.h"

namespace kicad {

/// The smallest sweep an arc keeps (radians): the module's tolerance on
/// angles. Below it an arc becomes the straight line between its ends,
/// which differs from it by less than radius × sweep² / 8.
constexpr double kSmallestSweep = 1e-9;

struct CircleArc {
  Point center;
  double radius = 0;
  double start = 0;  ///< radians, in [0, 2π)
  double sweep = 0;  ///< radians, counter-clockwise, in (0, 2π]
};

/// What an arc of the file becomes.
struct ArcShape {
  enum Kind {
    Arc,       ///< `arc` (a full circle has a sweep of 2π)
    Point,     ///< an arc that is one point: `arc` of radius 0 at it
    Polyline,  ///< no circle passes through the points: `points`, in order
  } kind = Arc;
  CircleArc arc;
  std::vector<kicad::Point> points;
};

/// The arc from `start` through `mid` to `end`, either way round.
/// start == end != mid: the full circle on the diameter start–mid.
/// start == mid == end: a point. Collinear points (mid within 1e-9 mm of
/// the line through distinct start and end): the polyline start, mid, end.
ArcShape ArcThroughPoints(const kicad::Point& start, const kicad::Point& mid,
                          const kicad::Point& end);

/// An arc of the old form: centre and radius as given, the minor arc
/// between its angles (an exact half turn runs clockwise from the first to
/// the second); equal start and end points are a full circle. Its points
/// may lie off its circle by the file's own inconsistency.
ArcShape OldFormArc(const Arc& arc);

/// A circle: the full arc, or a point for radius 0.
ArcShape FullCircle(const kicad::Point& center, double radius);

/// A point of the circle of `arc` at angle `angle`.
kicad::Point OnCircle(const CircleArc& arc, double angle);

/// A cubic Bezier curve as a polyline through its ends that departs from
/// the curve by at most `tolerance` (mm): the number of segments comes from
/// the bound of the second difference of the control points.
std::vector<kicad::Point> BezierPolyline(const std::vector<kicad::Point>& control,
                                         double tolerance);

/// The far end of a pin: from its connection point `at` along `angle`
/// (degrees) for `length`; exact for the four right angles.
kicad::Point PinEnd(const Pin& pin);

}  // namespace kicad
