// The tight box of an arc in its local frame: known boxes, a property
// check over many seeded random arcs that the box holds the arc and that
// the arc reaches each of its sides, end points against exact cosines and
// sines, and angles that are NaN, infinite or huge.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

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

// The box of an arc as the definition reads: the angles reduced with
// fmod, exchanged and brought into the turn, the tolerance, the sides and
// the tie rule, with the end points' cosines and sines taken in `Real`.
// In double that is the standard library's cos and sin, which the routine
// uses; in long double they are exact to far below a unit in the last
// place of a double.
template <typename Real>
struct ReferenceBox {
  Real xmin, xmax, ymin, ymax;

  ReferenceBox(double start, double end, double rx, double ry)
      : xmin(-rx), xmax(rx), ymin(-ry), ymax(ry) {
    double s = std::fmod(start, VOR2PI);
    double e = std::fmod(end, VOR2PI);
    if (s >= 0 && e < 0) std::swap(s, e);
    if (s < 0) s += VOR2PI;
    if (e < 0) e += VOR2PI;
    if (std::fabs(s - e) < VORDibTolerances(1.0).GetTolerance(DibToleranceAngle)) return;
    const Real sx = rx * std::cos(static_cast<Real>(s));
    const Real sy = ry * std::sin(static_cast<Real>(s));
    const Real ex = rx * std::cos(static_cast<Real>(e));
    const Real ey = ry * std::sin(static_cast<Real>(e));
    auto smaller = [](Real ev, Real sv) { return ev < sv ? ev : sv; };
    auto larger = [](Real ev, Real sv) { return ev > sv ? ev : sv; };
    if (e > s) {
      xmin = smaller(ex, sx), xmax = larger(ex, sx), ymin = smaller(ey, sy), ymax = larger(ey, sy);
      if (s < VORPIBY2 && VORPIBY2 < e) ymax = ry;
      if (s < VORPI && VORPI < e) xmin = -rx;
      if (s < VOR3PIBY2 && VOR3PIBY2 < e) ymin = -ry;
    } else {
      if (e < VORPIBY2 && VORPIBY2 < s) ymax = larger(ey, sy);
      if (e < VORPI && VORPI < s) xmin = smaller(ex, sx);
      if (e < VOR3PIBY2 && VOR3PIBY2 < s) ymin = smaller(ey, sy);
    }
  }
};

// A side within two units in the last place of the exact one (relative:
// near a zero of the cosine or the sine the allowance shrinks with the
// value); a zero side exactly, with the sign of the exact one.
::testing::AssertionResult CloseToExact(const char* side, double got, long double exact) {
  const double nearest = static_cast<double>(exact);
  const long double ulp = std::nextafter(std::fabs(nearest), INFINITY) - std::fabs(nearest);
  const bool close = nearest == 0 ? got == 0 && std::signbit(got) == std::signbit(nearest)
                                  : std::fabs(got - exact) <= 2 * ulp;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hexfloat << side << " " << got << ", exact " << static_cast<double>(exact)
         << std::defaultfloat << " (" << static_cast<double>((got - exact) / ulp) << " ulps)";
}

// A side bit for bit the standard library's (a zero with its sign).
::testing::AssertionResult SameAsTheLibrarys(const char* side, double got, double library) {
  if (std::memcmp(&got, &library, sizeof got) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hexfloat << side << " " << got << ", from the library " << library;
}

// The end points' cosines and sines, through the box: each side is bit for
// bit the one the standard library's cos and sin give, and within two
// units in the last place of the exact one. Angles on a dense grid over
// the turn and, ulp by ulp, around the places where an evaluation of them
// changes course: the quadrant angles 0, π/2, π, 3π/2 and 2π (where one of
// the two is near zero), the odd multiples of π/4, and the signed zeros
// from -0 and exact negative turns. Each angle starts and ends arcs to
// angles a quarter of a radian away either way, both ways round, so that
// each of its coordinates is a side of some box.
TEST(ArcBoundingBox, EndPointsAreTheStandardLibrarysCosinesAndSines) {
  LiveComponentsScope live;
  std::vector<double> angles = {-0.0, -VOR2PI, -2 * VOR2PI, 0x1p-1074, -0x1p-1074};
  const int grid = 20000;
  for (int i = 0; i <= grid; ++i) angles.push_back(VOR2PI * i / grid);
  std::vector<double> centres = {0.0, VORPIBY2, VORPI, VOR3PIBY2, VOR2PI};
  for (int k = 1; k < 8; k += 2) centres.push_back(k * VORPI / 4);
  for (double centre : centres) {
    double up = centre, down = centre;
    angles.push_back(centre);
    for (int step = 0; step < 6; ++step) {
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, -INFINITY);
      angles.push_back(up);
      angles.push_back(down);
    }
  }
  struct Radii {
    const char* label;
    double rx, ry;
  };
  for (const Radii& radii : {Radii{"unit circle", 1.0, 1.0}, Radii{"ellipse", 3.0, 0.7}}) {
    SCOPED_TRACE(radii.label);
    for (double angle : angles) {
      for (double other : {angle + 0.25, angle - 0.25}) {
        for (const auto& arc : {std::make_pair(angle, other), std::make_pair(other, angle)}) {
          const LocalBox box = ComputeBox(arc.first, arc.second, radii.rx, radii.ry);
          const ReferenceBox<double> library(arc.first, arc.second, radii.rx, radii.ry);
          const ReferenceBox<long double> exact(arc.first, arc.second, radii.rx, radii.ry);
          auto arcText = [&] {
            return ::testing::Message()
                   << std::hexfloat << "start " << arc.first << ", end " << arc.second;
          };
          EXPECT_TRUE(SameAsTheLibrarys("xmin", box.xmin, library.xmin)) << arcText();
          EXPECT_TRUE(SameAsTheLibrarys("xmax", box.xmax, library.xmax)) << arcText();
          EXPECT_TRUE(SameAsTheLibrarys("ymin", box.ymin, library.ymin)) << arcText();
          EXPECT_TRUE(SameAsTheLibrarys("ymax", box.ymax, library.ymax)) << arcText();
          EXPECT_TRUE(CloseToExact("xmin", box.xmin, exact.xmin)) << arcText();
          EXPECT_TRUE(CloseToExact("xmax", box.xmax, exact.xmax)) << arcText();
          EXPECT_TRUE(CloseToExact("ymin", box.ymin, exact.ymin)) << arcText();
          EXPECT_TRUE(CloseToExact("ymax", box.ymax, exact.ymax)) << arcText();
          if (HasFailure()) return;  // one arc's report is enough
        }
      }
    }
  }
}

// A start and an end closer than the angle tolerance make a full turn;
// from the tolerance on (it is a strict bound), the arc is the short one
// between them. The spans are exact: the arcs start at 0.
TEST(ArcBoundingBox, ASpanBelowTheToleranceIsAFullTurn) {
  LiveComponentsScope live;
  const double tolerance = VORDibTolerances(1.0).GetTolerance(DibToleranceAngle);
  struct Row {
    const char* label;
    double span;
    bool fullTurn;
  };
  const Row rows[] = {
      {"no span", 0.0, true},
      {"half the tolerance", 0.5 * tolerance, true},
      {"just below the tolerance", std::nextafter(tolerance, 0.0), true},
      {"exactly the tolerance", tolerance, false},
      {"one and a half times the tolerance", 1.5 * tolerance, false},
      {"just below twice the tolerance", std::nextafter(2 * tolerance, 0.0), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const LocalBox box = ComputeBox(0.0, row.span, 2.0, 1.0);
    if (row.fullTurn) {
      EXPECT_EQ(box.xmin, -2.0);
      EXPECT_EQ(box.xmax, 2.0);
      EXPECT_EQ(box.ymin, -1.0);
      EXPECT_EQ(box.ymax, 1.0);
    } else {
      // The box of the two end points: (2, 0) and (2 cos span, sin span).
      EXPECT_EQ(box.xmin, 2.0 * std::cos(row.span));
      EXPECT_EQ(box.xmax, 2.0);
      EXPECT_EQ(box.ymin, 0.0);
      EXPECT_EQ(box.ymax, std::sin(row.span));
    }
  }
}

// Angles that are no number, infinite, or far beyond a turn: NaN (also as the result of fmod of an
// infinity) gives the full box; huge finite angles give, bit for bit, the box of their fmod
// remainders, which are finite and within one turn.
TEST(ArcBoundingBox, NaNInfiniteAndHugeAngles) {
  LiveComponentsScope live;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double huge = std::numeric_limits<double>::max();
  struct Row {
    const char* label;
    double start, end;
    bool fullBox;
  };
  const Row rows[] = {
      {"NaN end", 1.0, nan, true},
      {"NaN start and end", nan, -nan, true},
      {"infinite start", inf, 1.0, true},
      {"negative infinite end", 1.0, -inf, true},
      {"largest double to 1", huge, 1.0, false},
      {"1 to minus the largest double", 1.0, -huge, false},
      {"1e300 to -1e300", 1e300, -1e300, false},
      {"2^60 to 3", 0x1p60, 3.0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const LocalBox box = ComputeBox(row.start, row.end, 2.0, 1.0);
    if (row.fullBox) {
      EXPECT_EQ(box.xmin, -2.0);
      EXPECT_EQ(box.xmax, 2.0);
      EXPECT_EQ(box.ymin, -1.0);
      EXPECT_EQ(box.ymax, 1.0);
      continue;
    }
    const LocalBox reduced =
        ComputeBox(std::fmod(row.start, VOR2PI), std::fmod(row.end, VOR2PI), 2.0, 1.0);
    EXPECT_TRUE(std::isfinite(box.xmin) && std::isfinite(box.xmax) && std::isfinite(box.ymin) &&
                std::isfinite(box.ymax));
    EXPECT_EQ(std::memcmp(&box, &reduced, sizeof box), 0);
  }
}

// Where an end point's coordinate equals the start point's, the start
// point's is the side. With a zero radius the two are zeros whose signs
// follow the cosine or the sine, so the side shows which one was taken.
TEST(ArcBoundingBox, OnATieTheStartPointsCoordinateIsTheSide) {
  LiveComponentsScope live;
  struct Row {
    const char* label;
    double start, end, rx, ry;
    double LocalBox::*side;
    bool negativeZero;  // the start point's coordinate
  };
  const Row rows[] = {
      {"xmax, arc not across 0", 2.0, 5.0, 0.0, 1.0, &LocalBox::xmax, true},
      {"xmin, arc across 0", 5.0, 2.0, 0.0, 1.0, &LocalBox::xmin, false},
      {"ymin, arc not across 0", 1.0, 4.0, 1.0, 0.0, &LocalBox::ymin, false},
      {"ymax, arc across 0", 4.0, 1.0, 1.0, 0.0, &LocalBox::ymax, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    const LocalBox box = ComputeBox(row.start, row.end, row.rx, row.ry);
    EXPECT_EQ(box.*row.side, 0.0);
    EXPECT_EQ(std::signbit(box.*row.side), row.negativeZero);
  }
}

}  // namespace
