// KiCad's arcs, circles, curves and pins as this project's shapes.
#include "KicadGeometry.h"

#include <algorithm>
#include <cmath>

namespace kicad {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// How far a middle point may lie off the line through the ends for the
// three points to count as collinear (mm): the box tolerance.
constexpr double kCollinear = 1e-9;

bool Same(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }

// `angle` (radians) in [0, 2π).
double Normalized(double angle) {
  double a = std::fmod(angle, kTwoPi);
  if (a < 0) a += kTwoPi;
  return a >= kTwoPi ? 0 : a;
}

double AngleOf(const Point& center, const Point& p) {
  return Normalized(std::atan2(p.y - center.y, p.x - center.x));
}

ArcShape PointShape(const Point& p) {
  ArcShape shape;
  shape.kind = ArcShape::Point;
  shape.arc.center = p;
  shape.arc.radius = 0;
  shape.arc.start = 0;
  shape.arc.sweep = kTwoPi;
  return shape;
}

ArcShape ArcShapeOf(const Point& center, double radius, double start, double sweep,
                    const Point& from, const Point& to) {
  if (radius == 0) return PointShape(center);
  if (sweep < kSmallestSweep) {
    // Too short for the module to tell from a full turn.
    ArcShape line;
    line.kind = ArcShape::Polyline;
    line.points = {from, to};
    return line;
  }
  ArcShape shape;
  shape.arc.center = center;
  shape.arc.radius = radius;
  shape.arc.start = Normalized(start);
  shape.arc.sweep = std::min(sweep, kTwoPi);
  return shape;
}

}  // namespace

Point OnCircle(const CircleArc& arc, double angle) {
  return Point{arc.center.x + arc.radius * std::cos(angle),
               arc.center.y + arc.radius * std::sin(angle)};
}

ArcShape FullCircle(const Point& center, double radius) {
  if (radius == 0) return PointShape(center);
  ArcShape shape;
  shape.arc.center = center;
  shape.arc.radius = radius;
  shape.arc.start = 0;
  shape.arc.sweep = kTwoPi;
  return shape;
}

ArcShape ArcThroughPoints(const Point& start, const Point& mid, const Point& end) {
  if (Same(start, end)) {
    if (Same(start, mid)) return PointShape(start);
    const Point center{(start.x + mid.x) / 2, (start.y + mid.y) / 2};
    return FullCircle(center, std::hypot(mid.x - start.x, mid.y - start.y) / 2);
  }
  // Relative to the start, for precision far from the origin.
  const double bx = mid.x - start.x, by = mid.y - start.y;
  const double cx = end.x - start.x, cy = end.y - start.y;
  const double cross = bx * cy - by * cx;  // > 0: start, mid, end counter-clockwise
  const double chord = std::hypot(cx, cy);
  if (std::fabs(cross) <= kCollinear * chord) {
    ArcShape line;
    line.kind = ArcShape::Polyline;
    line.points = {start, mid, end};
    return line;
  }
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (cy * b2 - by * c2) / (2 * cross);
  const double uy = (bx * c2 - cx * b2) / (2 * cross);
  const Point center{start.x + ux, start.y + uy};
  const double radius = std::hypot(ux, uy);
  const double a = AngleOf(center, start), b = AngleOf(center, end);
  // The arc passes through the middle point: counter-clockwise from the
  // start when the three run that way, else from the end.
  if (cross > 0) return ArcShapeOf(center, radius, a, Normalized(b - a), start, end);
  return ArcShapeOf(center, radius, b, Normalized(a - b), end, start);
}

ArcShape OldFormArc(const Arc& arc) {
  if (Same(arc.start, arc.end)) return FullCircle(arc.center, arc.radius);
  double d = std::fmod(arc.endAngle - arc.startAngle, 360.0);
  if (d <= -180) d += 360;
  if (d > 180) d -= 360;
  if (d == 180) d = -180;  // an exact half turn runs clockwise
  const double degree = kPi / 180;
  CircleArc circle{arc.center, arc.radius, 0, 0};
  if (d == 0) return PointShape(OnCircle(circle, arc.startAngle * degree));
  const Point from = OnCircle(circle, arc.startAngle * degree);
  const Point to = OnCircle(circle, arc.endAngle * degree);
  if (d > 0)
    return ArcShapeOf(arc.center, arc.radius, arc.startAngle * degree, d * degree, from, to);
  return ArcShapeOf(arc.center, arc.radius, arc.endAngle * degree, -d * degree, to, from);
}

std::vector<Point> BezierPolyline(const std::vector<Point>& p, double tolerance) {
  // |B''| <= 6 max(|P0 - 2 P1 + P2|, |P1 - 2 P2 + P3|), and a chord of a
  // parameter step h departs from the curve by at most |B''| h^2 / 8.
  auto second = [&](int i) {
    return std::hypot(p[i].x - 2 * p[i + 1].x + p[i + 2].x, p[i].y - 2 * p[i + 1].y + p[i + 2].y);
  };
  const double bound = 6 * std::max(second(0), second(1));
  double segments = std::ceil(std::sqrt(bound / (8 * tolerance)));
  segments = std::min(std::max(segments, 1.0), 10000.0);
  const int n = static_cast<int>(segments);
  std::vector<Point> points;
  points.reserve(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = static_cast<double>(i) / n, u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
    points.push_back(Point{a * p[0].x + b * p[1].x + c * p[2].x + e * p[3].x,
                           a * p[0].y + b * p[1].y + c * p[2].y + e * p[3].y});
  }
  points.front() = p[0];
  points.back() = p[3];
  return points;
}

Point PinEnd(const Pin& pin) {
  double angle = std::fmod(pin.angle, 360.0);
  if (angle < 0) angle += 360;
  const double l = pin.length;
  if (angle == 0) return Point{pin.at.x + l, pin.at.y};
  if (angle == 90) return Point{pin.at.x, pin.at.y + l};
  if (angle == 180) return Point{pin.at.x - l, pin.at.y};
  if (angle == 270) return Point{pin.at.x, pin.at.y - l};
  const double r = angle * kPi / 180;
  return Point{pin.at.x + l * std::cos(r), pin.at.y + l * std::sin(r)};
}

}  // namespace kicad
