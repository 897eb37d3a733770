// Random arcs, their exact boxes, and cairo's extents of them.
#include "ArcBoxReference.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {
// Supplies the arcs that the benchmarks measure and two independent ways to box them: a long
// double calculation from end points and axis crossings, and cairo's extents of a drawn path.
// BoxDeviation then reduces two such boxes to a single number. Nothing is kept between calls
// except the path left on the caller's cairo context.
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr double kTwoPi = 6.283185307179586476925286766559;
}  // namespace

std::vector<ArcSample> MakeRandomArcs(std::size_t count, unsigned seed) {
  std::mt19937_64 engine(seed);
  std::uniform_real_distribution<double> start(0.0, kTwoPi);
  std::uniform_real_distribution<double> span(0.05, kTwoPi - 0.05);
  std::uniform_real_distribution<double> radius(0.5, 50.0);
  std::vector<ArcSample> arcs(count);
  for (ArcSample& arc : arcs) {
    // The draws run start, span, radius for each arc; changing that order changes the arcs a given
    // seed yields.
    arc.start = start(engine);
    arc.end = arc.start + span(engine);
    arc.radius = radius(engine);
  }
  return arcs;
}

ArcBox ExactArcBox(const ArcSample& arc) {
  const long double a = arc.start, b = arc.end, r = arc.radius;
  long double xs[2] = {r * std::cos(a), r * std::cos(b)};
  long double ys[2] = {r * std::sin(a), r * std::sin(b)};
  long double xmin = std::min(xs[0], xs[1]), xmax = std::max(xs[0], xs[1]);
  long double ymin = std::min(ys[0], ys[1]), ymax = std::max(ys[0], ys[1]);
  // The arc runs below two full turns, so the axis points k·π/2 with k up
  // to 7 are all it can pass.
  for (int k = 1; k <= 7; ++k) {
    // For start 6.0 and end 8.0, k = 4 (6.283) sets xmax to r and k = 5 (7.854) sets ymax to r. An
    // axis point equal to an end point may be skipped, as the end points are already in the
    // limits.
    const long double t = k * kPi / 2;
    if (!(a < t && t < b)) continue;
    switch (k % 4) {
      case 0:
        xmax = r;
        break;
      case 1:
        ymax = r;
        break;
      case 2:
        xmin = -r;
        break;
      case 3:
        ymin = -r;
        break;
    }
  }
  return {static_cast<double>(xmin), static_cast<double>(ymin), static_cast<double>(xmax),
          static_cast<double>(ymax)};
}

ArcBox CairoArcBox(cairo_t* cr, const ArcSample& arc) {
  ArcBox box;
  // Without a fresh path, cairo would join the previous current point to the arc and widen the
  // extents.
  cairo_new_path(cr);
  cairo_arc(cr, 0.0, 0.0, arc.radius, arc.start, arc.end);
  cairo_path_extents(cr, &box.xmin, &box.ymin, &box.xmax, &box.ymax);
  return box;
}

double BoxDeviation(const ArcBox& a, const ArcBox& b) {
  return std::max({std::fabs(a.xmin - b.xmin), std::fabs(a.ymin - b.ymin),
                   std::fabs(a.xmax - b.xmax), std::fabs(a.ymax - b.ymax)});
}
