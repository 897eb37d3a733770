// The plane geometry of SVG drawings.
#include "SvgGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Relative sizes below this count as equal (radii of a circle) or as zero
// (a turn of an ellipse, a flattened map).
constexpr double kRelativeEpsilon = 1e-12;

SvgPoint Lerp(const SvgPoint& p, const SvgPoint& q, double t) {
  return {p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
}

SvgPoint CubicAt(const SvgPoint p[4], double t) {
  if (t == 1) return p[3];
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x,
          a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

SvgPoint QuadraticAt(const SvgPoint p[3], double t) {
  if (t == 1) return p[2];
  return Lerp(Lerp(p[0], p[1], t), Lerp(p[1], p[2], t), t);
}

double Length(double x, double y) { return std::hypot(x, y); }

// Roots in (0, 1) of a t² + b t + c, appended to `out`.
void RootsInUnit(double a, double b, double c, std::vector<double>* out) {
  const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
  if (scale == 0) return;
  auto keep = [out](double t) {
    if (t > 0 && t < 1) out->push_back(t);
  };
  if (std::fabs(a) <= kRelativeEpsilon * scale) {
    if (b != 0) keep(-c / b);
    return;
  }
  const double discriminant = b * b - 4 * a * c;
  if (discriminant < 0) return;
  // The form that does not subtract nearly equal numbers.
  const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
  keep(q / a);
  if (q != 0) keep(c / q);
}

std::vector<double> Sorted(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// The points of a curve `at` over [0, 1] split at `breaks` (sorted, inside),
// each piece in enough equal steps that the chord stays within `tolerance`
// of a curve whose second derivative is at most `bend` long: a chord over
// a step h is within h² bend / 8 of the curve.
template <typename At>
bool FlattenPieces(At at, const std::vector<double>& breaks, double bend, double tolerance,
                   std::size_t maxSegments, std::vector<SvgPoint>* out) {
  const double perUnit = bend > 0 ? std::sqrt(bend / (8 * tolerance)) : 0;
  std::vector<double> ends = breaks;
  ends.push_back(1);
  std::size_t total = 0;
  std::vector<std::size_t> steps;
  double from = 0;
  for (double to : ends) {
    const double wanted = std::ceil((to - from) * perUnit);
    if (!(wanted < static_cast<double>(maxSegments))) return false;
    const std::size_t n = std::max<std::size_t>(1, static_cast<std::size_t>(wanted));
    total += n;
    if (total > maxSegments) return false;
    steps.push_back(n);
    from = to;
  }
  from = 0;
  for (std::size_t piece = 0; piece < ends.size(); ++piece) {
    const double to = ends[piece];
    const std::size_t n = steps[piece];
    for (std::size_t i = 1; i < n; ++i)
      out->push_back(at(from + (to - from) * static_cast<double>(i) / static_cast<double>(n)));
    out->push_back(at(to));
    from = to;
  }
  return true;
}

}  // namespace

bool SvgMatrix::IsFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

SvgMatrix SvgMatrix::Rotate(double degrees) {
  // Exact for quarter turns, which drawings use most.
  double turns = degrees / 90;
  if (turns == std::floor(turns)) {
    static const double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    long quarter = static_cast<long>(std::fmod(turns, 4.0));
    if (quarter < 0) quarter += 4;
    return {kCos[quarter], kSin[quarter], -kSin[quarter], kCos[quarter], 0, 0};
  }
  const double r = degrees * kPi / 180;
  return {std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
}

namespace {

// The linear part of `m` as R(phi) · diag(sx, sy) · R(theta), sx ≥ |sy|;
// sy is negative when `m` reflects.
struct Decomposition {
  double phi, sx, sy, theta;
};

Decomposition Decompose(const SvgMatrix& m) {
  const double e = (m.a + m.d) / 2, f = (m.a - m.d) / 2;
  const double g = (m.b + m.c) / 2, h = (m.b - m.c) / 2;
  const double q = Length(e, h), r = Length(f, g);
  const double a1 = std::atan2(g, f), a2 = std::atan2(h, e);
  return {(a2 + a1) / 2, q + r, q - r, (a2 - a1) / 2};
}

}  // namespace

void SingularValues(const SvgMatrix& m, double* largest, double* smallest) {
  Decomposition s = Decompose(m);
  *largest = s.sx;
  *smallest = std::fabs(s.sy);
}

SvgPoint SvgEllipseArc::At(double t) const {
  const double c = std::cos(angle), s = std::sin(angle);
  const double x = rx * std::cos(t), y = ry * std::sin(t);
  return {centre.x + c * x - s * y, centre.y + s * x + c * y};
}

bool ArcFromEndpoints(const SvgPoint& from, const SvgPoint& to, double rx, double ry,
                      double rotationDegrees, bool largeArc, bool sweep, SvgEllipseArc* arc) {
  if (from.x == to.x && from.y == to.y) return false;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx == 0 || ry == 0) return false;
  const double phi = std::fmod(rotationDegrees, 360.0) * kPi / 180;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // The midpoint frame: the chord's half, turned into the ellipse's axes.
  const double dx = (from.x - to.x) / 2, dy = (from.y - to.y) / 2;
  const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  if (lambda > 1) {
    const double grow = std::sqrt(lambda);
    rx *= grow;
    ry *= grow;
  }
  // The centre lies off the chord's middle, across the chord, by
  // sqrt(1 - lambda) of the ellipse's reach that way: in the ellipse's
  // unit frame, where the half chord is (xs, ys), by sqrt(1 - lambda)
  // along (ys, -xs) / |(xs, ys)|. The direction is taken with hypot, so
  // that a chord too short to be squared still has one.
  const double xs = x1 / rx, ys = y1 / ry, reach = std::hypot(xs, ys);
  if (!(reach > 0)) return false;  // ends no number tells apart at this size
  // Radii just large enough (or scaled up to be) put the centre on the
  // chord. Near there the centre moves with the square root of the
  // rounding of the radii and the ends, so a chord within rounding of the
  // diameter is taken for it.
  double k = lambda < 1 - 1e-12 ? std::sqrt(1 - lambda) / reach : 0;
  if (largeArc == sweep) k = -k;
  const double cx1 = k * rx * ys, cy1 = -k * ry * xs;
  arc->centre = {cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2,
                 sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2};
  arc->rx = rx;
  arc->ry = ry;
  arc->angle = phi;
  const double start = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
  const double end = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx);
  double delta = end - start;
  if (sweep && delta < 0) delta += 2 * kPi;
  if (!sweep && delta > 0) delta -= 2 * kPi;
  // A chord so short against the radii that its ends take the same angle
  // (or a centre no number holds) is no arc: the caller draws the chord.
  if (delta == 0 || !std::isfinite(arc->centre.x) || !std::isfinite(arc->centre.y)) return false;
  arc->start = start;
  arc->sweep = delta;
  return true;
}

bool TransformArc(const SvgEllipseArc& arc, const SvgMatrix& m, SvgEllipseArc* image) {
  // The ellipse is the unit circle under E = T(centre) R(angle) diag(rx, ry);
  // its image is the unit circle under m E, whose linear part we decompose.
  const double c = std::cos(arc.angle), s = std::sin(arc.angle);
  SvgMatrix ellipse{c * arc.rx, s * arc.rx, -s * arc.ry, c * arc.ry, 0, 0};
  const Decomposition d = Decompose(m * ellipse);
  if (!(d.sx > 0) || !(std::fabs(d.sy) > kRelativeEpsilon * d.sx) || !std::isfinite(d.sx))
    return false;
  double start = arc.start + d.theta, sweep = arc.sweep;
  if (d.sy < 0) {
    start = -start;
    sweep = -sweep;
  }
  double rx = d.sx, ry = std::fabs(d.sy), angle = d.phi;
  if (rx - ry <= kRelativeEpsilon * rx) {
    // A circle: its turn goes into its angles.
    start += angle;
    rx = ry = (rx + ry) / 2;
    angle = 0;
  } else {
    // A half turn maps an ellipse onto itself, a quarter turn exchanges
    // its radii.
    double halfTurns = std::floor(angle / kPi);
    angle -= halfTurns * kPi;
    start += halfTurns * kPi;
    if (angle >= kPi / 2) {
      angle -= kPi / 2;
      start += kPi / 2;
      std::swap(rx, ry);
    }
    if (angle > kPi / 2 - kRelativeEpsilon) {
      start += kPi / 2;
      std::swap(rx, ry);
      angle = 0;
    } else if (angle < kRelativeEpsilon) {
      angle = 0;
    }
  }
  image->centre = m.Apply(arc.centre);
  image->rx = rx;
  image->ry = ry;
  image->angle = angle;
  image->start = start;
  image->sweep = sweep;
  return true;
}

std::vector<double> CubicExtremes(const SvgPoint p[4]) {
  std::vector<double> t;
  auto axis = [&](double p0, double p1, double p2, double p3) {
    const double a = p1 - p0, b = p2 - p1, c = p3 - p2;
    RootsInUnit(a - 2 * b + c, 2 * (b - a), a, &t);
  };
  axis(p[0].x, p[1].x, p[2].x, p[3].x);
  axis(p[0].y, p[1].y, p[2].y, p[3].y);
  return Sorted(t);
}

std::vector<double> QuadraticExtremes(const SvgPoint p[3]) {
  std::vector<double> t;
  auto axis = [&](double p0, double p1, double p2) {
    const double bend = p0 - 2 * p1 + p2;
    if (bend != 0) {
      const double at = (p0 - p1) / bend;
      if (at > 0 && at < 1) t.push_back(at);
    }
  };
  axis(p[0].x, p[1].x, p[2].x);
  axis(p[0].y, p[1].y, p[2].y);
  return Sorted(t);
}

bool FlattenCubic(const SvgPoint p[4], double tolerance, std::size_t maxSegments,
                  std::vector<SvgPoint>* out) {
  // The second derivative is 6 times a blend of these two differences.
  const double bend =
      6 * std::max(Length(p[0].x - 2 * p[1].x + p[2].x, p[0].y - 2 * p[1].y + p[2].y),
                   Length(p[1].x - 2 * p[2].x + p[3].x, p[1].y - 2 * p[2].y + p[3].y));
  return FlattenPieces([p](double t) { return CubicAt(p, t); }, CubicExtremes(p), bend, tolerance,
                       maxSegments, out);
}

bool FlattenQuadratic(const SvgPoint p[3], double tolerance, std::size_t maxSegments,
                      std::vector<SvgPoint>* out) {
  const double bend = 2 * Length(p[0].x - 2 * p[1].x + p[2].x, p[0].y - 2 * p[1].y + p[2].y);
  return FlattenPieces([p](double t) { return QuadraticAt(p, t); }, QuadraticExtremes(p), bend,
                       tolerance, maxSegments, out);
}

bool FlattenArc(const SvgEllipseArc& arc, double tolerance, std::size_t maxSegments,
                std::vector<SvgPoint>* out) {
  // Parameters u in [0, 1] along the sweep; breaks where dx/dt or dy/dt is 0.
  const double c = std::cos(arc.angle), s = std::sin(arc.angle);
  std::vector<double> breaks;
  const double low = std::min(arc.start, arc.start + arc.sweep);
  const double high = std::max(arc.start, arc.start + arc.sweep);
  for (double base : {std::atan2(-arc.ry * s, arc.rx * c), std::atan2(arc.ry * c, arc.rx * s)}) {
    for (double t = base + std::ceil((low - base) / kPi) * kPi; t < high; t += kPi) {
      const double u = (t - arc.start) / arc.sweep;
      if (u > 0 && u < 1) breaks.push_back(u);
    }
  }
  const double span = std::fabs(arc.sweep);
  const double bend = std::max(arc.rx, arc.ry) * span * span;  // |d²P/du²|
  const SvgPoint end = arc.At(arc.start + arc.sweep);
  return FlattenPieces([&](double u) { return u == 1 ? end : arc.At(arc.start + arc.sweep * u); },
                       Sorted(breaks), bend, tolerance, maxSegments, out);
}
