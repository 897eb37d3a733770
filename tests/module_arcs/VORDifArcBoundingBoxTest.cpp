// The tight box of an arc in its local frame: known boxes, and a property
// check over many seeded random arcs that the box holds the arc and that
// the arc reaches each of its sides.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "ArcBoxCases.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORDifArcBoundingBox.h"

namespace {

struct LocalBox {
  double xmin, xmax, ymin, ymax;
};

// Runs the routine and checks that its corners form the box in the
// documented order: (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax).
LocalBox ComputeBox(double start, double end, double rx, double ry) {
  VORMathPoint2D c1(99, 99), c2(99, 99), c3(99, 99), c4(99, 99);
  EXPECT_EQ(ComputeArcBoundingBox(start, end, rx, ry, c1, c2, c3, c4), S_OK);
  EXPECT_EQ(c1.x, c3.x);
  EXPECT_EQ(c2.x, c4.x);
  EXPECT_EQ(c1.y, c2.y);
  EXPECT_EQ(c3.y, c4.y);
  return {c1.x, c4.x, c1.y, c4.y};
}

TEST(ArcBoundingBox, KnownBoxes) {
  LiveComponentsScope live;
  for (const ArcBoxCase& row : ArcBoxCases()) {
    SCOPED_TRACE(row.label);
    const LocalBox box = ComputeBox(row.start, row.end, row.xRadius, row.yRadius);
    EXPECT_NEAR(box.xmin, row.xmin, 1e-12);
    EXPECT_NEAR(box.xmax, row.xmax, 1e-12);
    EXPECT_NEAR(box.ymin, row.ymin, 1e-12);
    EXPECT_NEAR(box.ymax, row.ymax, 1e-12);
  }
}

// The arc a pair of angles stands for: reduce both by fmod(., 2 pi); when
// the start is not negative and the end is, exchange them; bring negative
// ones into [0, 2 pi); the arc runs counter-clockwise from start to end, a
// full turn when they are closer than the angle tolerance.
void ArcOf(double start, double end, double& from, double& sweep) {
  double s = std::fmod(start, 2 * VORPI);
  double e = std::fmod(end, 2 * VORPI);
  if (s >= 0 && e < 0) std::swap(s, e);
  if (s < 0) s += 2 * VORPI;
  if (e < 0) e += 2 * VORPI;
  from = s;
  if (std::fabs(s - e) < VORDibTolerances(1.0).GetTolerance(DibToleranceAngle))
    sweep = 2 * VORPI;
  else
    sweep = e > s ? e - s : e - s + 2 * VORPI;
}

TEST(ArcBoundingBox, HoldsTheArcAndTouchesEachSide) {
  LiveComponentsScope live;
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> anyAngle(-6 * VORPI, 6 * VORPI);
  std::uniform_int_distribution<int> eighth(-24, 24);
  std::uniform_real_distribution<double> logRadius(-3.0, 3.0);
  std::uniform_real_distribution<double> logSpan(-8.0, -2.0);
  std::uniform_int_distribution<int> kind(0, 9);
  const int samples = 4096;

  for (int arc = 0; arc < 4000; ++arc) {
    // Most angles anywhere in six turns either way; some on multiples of
    // pi/4, so that ends fall on quadrant angles, on angle 0 and on each
    // other; some arcs short, down to a little above the tolerance.
    const double start = kind(random) < 3 ? eighth(random) * VORPI / 4 : anyAngle(random);
    double end = kind(random) < 3 ? eighth(random) * VORPI / 4 : anyAngle(random);
    if (kind(random) == 0)
      end = start + (kind(random) < 5 ? 1 : -1) * std::pow(10.0, logSpan(random));
    const double rx = std::pow(10.0, logRadius(random));
    const double ry = kind(random) < 3 ? rx : std::pow(10.0, logRadius(random));
    SCOPED_TRACE(::testing::Message() << "arc " << arc << ": start " << start << ", end " << end
                                      << ", radii " << rx << ", " << ry);

    const LocalBox box = ComputeBox(start, end, rx, ry);
    double from = 0, sweep = 0;
    ArcOf(start, end, from, sweep);

    // Sampled points stay inside (up to rounding of the end points); the
    // extremes of the samples come within the sampling error of each side.
    const double hold = 1e-12 * std::max(rx, ry);
    const double step = sweep / samples;
    const double reach = (step * step / 8 + 1e-12) * std::max(rx, ry);
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    for (int i = 0; i <= samples; ++i) {
      const double t = from + step * i;
      const double x = rx * std::cos(t);
      const double y = ry * std::sin(t);
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
      ymax = std::max(ymax, y);
    }
    EXPECT_GE(xmin, box.xmin - hold);
    EXPECT_LE(xmax, box.xmax + hold);
    EXPECT_GE(ymin, box.ymin - hold);
    EXPECT_LE(ymax, box.ymax + hold);
    EXPECT_LE(xmin, box.xmin + reach);
    EXPECT_GE(xmax, box.xmax - reach);
    EXPECT_LE(ymin, box.ymin + reach);
    EXPECT_GE(ymax, box.ymax - reach);
    if (HasFailure()) return;  // one arc's report is enough
  }
}

// Whole turns come off exactly as fmod takes them off: the box of any pair
// of angles is, bit for bit, the box of their fmod remainders (which lie
// within one turn, where no reduction happens). Angles on and next to
// multiples of 2 pi, where a quotient computed in floating point is one
// off, exact multiples, and far out, up to and beyond 2^40.
TEST(ArcBoundingBox, WholeTurnsComeOffExactlyAsFmodTakesThem) {
  LiveComponentsScope live;
  std::mt19937_64 random(7);
  std::uniform_int_distribution<long> turns(-1000000, 1000000);
  std::uniform_real_distribution<double> mantissa(1.0, 2.0);
  std::uniform_int_distribution<int> exponent(-2, 45);
  std::uniform_int_distribution<int> ulps(-3, 3);
  auto angle = [&](int i) {
    double a = 0.0;
    if (i % 3 == 0) {
      a = std::ldexp(mantissa(random), exponent(random));
    } else if (i % 3 == 1) {
      a = turns(random) * VOR2PI;
      for (int n = ulps(random); n != 0; n += n > 0 ? -1 : 1)
        a = std::nextafter(a, n > 0 ? INFINITY : -INFINITY);
    } else {
      a = std::ldexp(VOR2PI, exponent(random));  // an exact multiple: fmod gives a signed zero
    }
    return random() % 2 ? -a : a;
  };
  for (int i = 0; i < 20000; ++i) {
    const double start = angle(i), end = angle(i + 1);
    SCOPED_TRACE(::testing::Message() << std::hexfloat << "start " << start << ", end " << end);
    VORMathPoint2D a[4], b[4];
    ComputeArcBoundingBox(start, end, 2.0, 1.0, a[0], a[1], a[2], a[3]);
    ComputeArcBoundingBox(std::fmod(start, VOR2PI), std::fmod(end, VOR2PI), 2.0, 1.0, b[0], b[1],
                          b[2], b[3]);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(std::memcmp(&a[k], &b[k], sizeof a[k]), 0) << "corner " << k + 1;
    }
  }
}

}  // namespace
