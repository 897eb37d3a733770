// The plane geometry of SVG drawings: arcs from their end points, arcs
// under affine maps, curves drawn as polylines, path data and transforms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "SvgGeometry.h"
#include "SvgPathData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A tolerance of 0 asks for exact equality, which some callers below do on purpose.
void ExpectNear(const SvgPoint& a, const SvgPoint& b, double tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
}

TEST(SvgArc, EndpointsGiveTheCentreTheRadiiAndTheSweepSvgMeans) {
  struct Row {
    const char* label;
    SvgPoint from, to;
    double rx, ry, rotation;
    bool large, sweep;
    SvgPoint centre;
    double radiusX, radiusY, sweepAngle;
  };
  // Radii too small for the chord grow by one common factor until it just fits: with rx 1 and ry
  // 0.5 over a chord of 4 along x, the factor is 2, giving 2 and 1 and a half turn. In the turned
  // ellipse the chord of 8 along y is the whole long axis, so the centre is its middle.
  const Row rows[] = {
      // From (3, 12) to (21, 12) on a circle of radius 9: the centre is the
      // chord's middle whatever the flags, the sweep's sign is the flag's.
      {"half circle, sweep 0", {3, 12}, {21, 12}, 9, 9, 0, true, false, {12, 12}, 9, 9, -kPi},
      {"half circle, sweep 1", {3, 12}, {21, 12}, 9, 9, 0, true, true, {12, 12}, 9, 9, kPi},
      {"radii too small are scaled up", {0, 0}, {10, 0}, 1, 1, 0, false, true, {5, 0}, 5, 5, kPi},
      {"uneven radii too small keep their ratio",
       {0, 0},
       {4, 0},
       1,
       0.5,
       0,
       false,
       true,
       {2, 0},
       2,
       1,
       kPi},
      {"negative radii count as their size",
       {0, 0},
       {10, 0},
       -5,
       -5,
       0,
       false,
       true,
       {5, 0},
       5,
       5,
       kPi},
      // A quarter of a circle of radius 10: the four flag choices pick the
      // two centres and the short or long way round.
      {"small, sweep 1", {10, 0}, {0, 10}, 10, 10, 0, false, true, {0, 0}, 10, 10, kPi / 2},
      {"large, sweep 1", {10, 0}, {0, 10}, 10, 10, 0, true, true, {10, 10}, 10, 10, 3 * kPi / 2},
      {"small, sweep 0", {10, 0}, {0, 10}, 10, 10, 0, false, false, {10, 10}, 10, 10, -kPi / 2},
      {"large, sweep 0", {10, 0}, {0, 10}, 10, 10, 0, true, false, {0, 0}, 10, 10, -3 * kPi / 2},
      // An ellipse turned by 90 degrees: its x radius lies along y.
      {"turned ellipse", {0, -4}, {0, 4}, 4, 2, 90, false, true, {0, 0}, 4, 2, kPi},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SvgEllipseArc arc;
    // The expected sweep carries a sign: the sweep flag 1 means growing angles and 0 falling ones,
    // and the large flag picks the way round longer than half a turn.
    ASSERT_TRUE(ArcFromEndpoints(row.from, row.to, row.rx, row.ry, row.rotation, row.large,
                                 row.sweep, &arc));
    ExpectNear(arc.centre, row.centre, 1e-12, "centre");
    EXPECT_NEAR(arc.rx, row.radiusX, 1e-12);
    EXPECT_NEAR(arc.ry, row.radiusY, 1e-12);
    EXPECT_NEAR(arc.sweep, row.sweepAngle, 1e-12);
    // Whatever the flags, the arc runs from one end point to the other.
    ExpectNear(arc.At(arc.start), row.from, 1e-12, "start");
    ExpectNear(arc.At(arc.start + arc.sweep), row.to, 1e-12, "end");
  }
}

TEST(SvgArc, AZeroRadiusIsALineAndEqualEndsAreNothing) {
  SvgEllipseArc arc;
  // False covers two cases the caller has to tell apart itself: a zero radius, for which SVG draws
  // a straight line, and equal ends, for which it draws nothing.
  EXPECT_FALSE(ArcFromEndpoints({0, 0}, {1, 1}, 0, 5, 0, false, true, &arc));
  EXPECT_FALSE(ArcFromEndpoints({0, 0}, {1, 1}, 5, 0, 0, false, true, &arc));
  EXPECT_FALSE(ArcFromEndpoints({2, 3}, {2, 3}, 5, 5, 0, false, true, &arc));
  // Ends apart by less than a number squared holds: a chord, not an arc
  // about a centre no number holds.
  EXPECT_FALSE(ArcFromEndpoints({0, 0}, {1e-300, 0}, 1, 1, 0, false, true, &arc));
  // The square of 1e-300 would be 1e-600, far below the smallest double, and becomes 0. The same
  // must hold along y, with a turn and with the other flags.
  EXPECT_FALSE(ArcFromEndpoints({0, 0}, {0, 1e-300}, 1, 1, 30, true, false, &arc));
  // Short but still an arc: its centre a radius away from either end.
  ASSERT_TRUE(ArcFromEndpoints({0, 0}, {1e-6, 0}, 1, 1, 0, false, true, &arc));
  // The start is the origin, so the centre's distance from it is the radius, 1. A chord of 1e-6 on
  // that circle spans an angle of about 1e-6.
  EXPECT_NEAR(std::hypot(arc.centre.x, arc.centre.y), 1, 1e-12);
  EXPECT_NEAR(std::fabs(arc.sweep), 1e-6, 1e-12);
}

// An affine map keeps where a point lies along an arc: the ends and the
// middle of the image are the images of the ends and the middle.
TEST(SvgArc, AnAffineImageIsTheArcOfTheImageEllipse) {
  // The fixed seed repeats the same numbers on every run with the same standard library, so the
  // round named in a failure can be run again.
  std::mt19937 random(25);
  std::uniform_real_distribution<double> any(-3, 3);
  const SvgMatrix maps[] = {
      {1, 0, 0, -1, 0, 24},                       // the y axis turned up
      {2, 0, 0, 2, 5, -1},                        // a uniform scale
      {3, 0, 0, 1, 0, 0},                         // an uneven scale
      {1, 0, std::tan(30 * kPi / 180), 1, 0, 0},  // a skew
      {0, 1, -1, 0, 0, 0},                        // a quarter turn
      {-1, 0, 0, 1, 0, 0},                        // a mirror
  };
  for (int round = 0; round < 40; ++round) {
    // Rounds 0 to 5 take the named maps and the rest random ones, so the 6 here must follow the
    // length of the list. Braces evaluate their values from left to right, which keeps the order
    // of the random draws fixed.
    SvgMatrix m = round < 6 ? maps[round] : SvgMatrix{any(random), any(random), any(random),
                                                      any(random), any(random), any(random)};
    // A map with a determinant near 0 squeezes the ellipse almost to a line, where rounding weighs
    // too much for the tolerances below. The six named maps have determinants of size 1 to 4 and
    // all pass this test.
    if (std::fabs(m.Determinant()) < 0.1) continue;
    // The radii lie between 1 and 4, so the ellipse is not degenerate, and the sweep stays within
    // 6 either way, just under a full turn.
    SvgEllipseArc arc{{any(random), any(random)},
                      1 + std::fabs(any(random)),
                      1 + std::fabs(any(random)),
                      any(random),
                      any(random),
                      2 * any(random)};
    SCOPED_TRACE(round);
    SvgEllipseArc image;
    ASSERT_TRUE(TransformArc(arc, m, &image));
    // One ellipse can be written in several ways, by exchanging its radii and turning it a
    // quarter. Keeping the angle from 0 up to, but not including, a quarter turn leaves one way
    // for unequal radii.
    EXPECT_GE(image.angle, 0);
    EXPECT_LT(image.angle, kPi / 2);
    // Only the sizes are compared, since a mirroring map reverses the direction of the sweep.
    EXPECT_NEAR(std::fabs(image.sweep), std::fabs(arc.sweep), 1e-12);
    // The two ends alone would not tell an arc from one that runs the other way round between
    // them; the middle point does.
    for (double u : {0.0, 0.5, 1.0})
      ExpectNear(image.At(image.start + u * image.sweep),
                 m.Apply(arc.At(arc.start + u * arc.sweep)), 1e-9, "point along the arc");
  }
}

TEST(SvgArc, ACircleMirroredUpStaysACircleWithoutATurn) {
  SvgEllipseArc arc;
  ASSERT_TRUE(ArcFromEndpoints({3, 12}, {21, 12}, 9, 9, 0, true, false, &arc));
  SvgEllipseArc image;
  ASSERT_TRUE(TransformArc(arc, {1, 0, 0, -1, 0, 24}, &image));
  // Equality is exact here and in the next two checks: a rounding error between the radii, or a
  // tiny turn, would make an ellipse out of a circle. The map sends y to 24 - y, so the centre
  // (12, 12) stays where it is.
  EXPECT_EQ(image.rx, image.ry);
  EXPECT_EQ(image.angle, 0);
  ExpectNear(image.centre, {12, 12}, 0, "centre");
}

// Distance from p to the segment ab.
double ToSegment(const SvgPoint& p, const SvgPoint& a, const SvgPoint& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = dx * dx + dy * dy;
  // t is how far along ab the foot of the perpendicular from p lies, as a fraction, and length is
  // the squared length. A segment of no length takes t = 0, which avoids dividing by 0 and gives
  // the distance to a.
  double t = length > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0;
  // Beyond an end the nearest point is the end itself: for a = (0, 0), b = (4, 0) and p = (5, 3),
  // t is 1.25, becomes 1, and the distance is that of (1, 3).
  t = std::max(0.0, std::min(1.0, t));
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

TEST(SvgCurve, APolylineStaysWithinTheToleranceAndHasTheCurvesBox) {
  struct Row {
    const char* label;
    SvgPoint p[4];
    double tolerance;
  };
  const Row rows[] = {
      {"an S", {{0, 0}, {10, 20}, {20, -20}, {30, 0}}, 0.01},
      {"a loop", {{0, 0}, {30, 30}, {-10, 30}, {20, 0}}, 0.001},
      {"a bump past its ends", {{0, 0}, {-5, 10}, {15, 10}, {10, 0}}, 0.1},
      {"a straight curve", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 0.01},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // FlattenCubic appends the points after the start, so the caller puts the start in first.
    std::vector<SvgPoint> line{row.p[0]};
    ASSERT_TRUE(FlattenCubic(row.p, row.tolerance, 1 << 16, &line));
    // The end must be hit exactly and not nearly, so that whatever follows the curve joins it
    // without a gap.
    EXPECT_EQ(line.back().x, row.p[3].x);
    EXPECT_EQ(line.back().y, row.p[3].y);
    double xMin = 1e300, xMax = -1e300, yMin = 1e300, yMax = -1e300;
    double lineXMin = 1e300, lineXMax = -1e300, lineYMin = 1e300, lineYMax = -1e300;
    for (const SvgPoint& q : line) {
      lineXMin = std::min(lineXMin, q.x), lineXMax = std::max(lineXMax, q.x);
      lineYMin = std::min(lineYMin, q.y), lineYMax = std::max(lineYMax, q.y);
    }
    for (int i = 0; i <= 20000; ++i) {
      // The curve is worked out from its Bernstein form, independently of the code under test, at
      // 20001 evenly spaced values of t.
      const double t = i / 20000.0, u = 1 - t;
      const SvgPoint c{u * u * u * row.p[0].x + 3 * u * u * t * row.p[1].x +
                           3 * u * t * t * row.p[2].x + t * t * t * row.p[3].x,
                       u * u * u * row.p[0].y + 3 * u * u * t * row.p[1].y +
                           3 * u * t * t * row.p[2].y + t * t * t * row.p[3].y};
      double nearest = 1e300;
      for (std::size_t k = 0; k + 1 < line.size(); ++k)
        nearest = std::min(nearest, ToSegment(c, line[k], line[k + 1]));
      // A failure ends the test here; going on could print thousands of messages for a single bad
      // polyline.
      ASSERT_LE(nearest, row.tolerance) << "at t = " << t;
      xMin = std::min(xMin, c.x), xMax = std::max(xMax, c.x);
      yMin = std::min(yMin, c.y), yMax = std::max(yMax, c.y);
    }
    // The polyline passes through the curve's extremes; sampling finds
    // them to within the square of its step.
    EXPECT_NEAR(lineXMin, xMin, 1e-6);
    EXPECT_NEAR(lineXMax, xMax, 1e-6);
    EXPECT_NEAR(lineYMin, yMin, 1e-6);
    EXPECT_NEAR(lineYMax, yMax, 1e-6);
    // Samples lie inside the curve's true box and the polyline reaches its edges, so the line's
    // box may be a trifle larger than the sampled one but not smaller.
    EXPECT_LE(lineXMin, xMin);
    EXPECT_GE(lineXMax, xMax);
  }
}

TEST(SvgCurve, ATooFineToleranceIsRefusedNotFollowed) {
  const SvgPoint p[4] = {{0, 0}, {10, 20}, {20, -20}, {30, 0}};
  std::vector<SvgPoint> line;
  // Near its ends this curve bends so much that 1e-12 would take segments about 1.5e-7 long in t,
  // millions in all, against a limit of 1000. A refusal must leave no partial points in the list.
  EXPECT_FALSE(FlattenCubic(p, 1e-12, 1000, &line));
  EXPECT_TRUE(line.empty());
}

TEST(SvgCurve, AnArcAsAPolylinePassesThroughItsExtremes) {
  SvgEllipseArc arc{{1, 2}, 5, 3, 0.4, 0.3, 4};
  std::vector<SvgPoint> line{arc.At(arc.start)};
  ASSERT_TRUE(FlattenArc(arc, 0.001, 1 << 16, &line));
  double sampledMax = -1e300, lineMax = -1e300;
  // The samples are 4 / 100000 = 4e-5 apart in angle, so with radii of 5 and 3 they miss the
  // highest point by about 1e-9 at most, inside the 1e-8 allowed below.
  for (int i = 0; i <= 100000; ++i)
    sampledMax = std::max(sampledMax, arc.At(arc.start + arc.sweep * i / 100000.0).y);
  for (const SvgPoint& q : line) lineMax = std::max(lineMax, q.y);
  EXPECT_NEAR(lineMax, sampledMax, 1e-8);
}

TEST(SvgPathData, CommandsReadAsSvgsGrammarGivesThem) {
  struct Row {
    const char* d;
    std::vector<SvgSegment::Kind> kinds;
    SvgPoint last;
  };
  using K = SvgSegment::Kind;
  // The last point is absolute even for relative commands: "M0 0l.5.5-1-1" goes to (0.5, 0.5) and
  // then by (-1, -1) to (-0.5, -0.5). A Close ends at the start of its subpath. In "011 1" the
  // flags are the single digits 0 and 1, and the point is 1 1.
  const Row rows[] = {
      {"M3 12h4l3 8l4 -16l3 8h4", {K::Move, K::Line, K::Line, K::Line, K::Line, K::Line}, {21, 12}},
      {"m1 1 2 2 3 3", {K::Move, K::Line, K::Line}, {6, 6}},  // after m, pairs are lines
      {"M0,0L10,0V5H-1z", {K::Move, K::Line, K::Line, K::Line, K::Close}, {0, 0}},
      {"M0 0l.5.5-1-1", {K::Move, K::Line, K::Line}, {-0.5, -0.5}},  // ".5.5" is two numbers
      {"M0 0L1e1 2E-1", {K::Move, K::Line}, {10, 0.2}},
      {"M0 0a1 1 0 011 1", {K::Move, K::Arc}, {1, 1}},  // flags need no blank
      {"M0 0c1 1 2 2 3 3s1 1 2 2", {K::Move, K::Cubic, K::Cubic}, {5, 5}},
      {"M0 0q1 1 2 0t2 0", {K::Move, K::Quadratic, K::Quadratic}, {4, 0}},
      {"M1 1z l2 0", {K::Move, K::Close, K::Line}, {3, 1}},  // after z, from the start
      {"  M 1 1  ", {K::Move}, {1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.d);
    std::vector<SvgSegment> segments;
    std::string problem;
    ASSERT_TRUE(ParseSvgPath(row.d, &segments, &problem)) << problem;
    // The counts must agree before the loop indexes row.kinds by the segments' positions.
    ASSERT_EQ(segments.size(), row.kinds.size());
    for (std::size_t i = 0; i < segments.size(); ++i) EXPECT_EQ(segments[i].kind, row.kinds[i]);
    ExpectNear(segments.back().to, row.last, 1e-15, "last point");
  }
}

TEST(SvgPathData, SmoothCurvesReflectTheLastControlPoint) {
  std::vector<SvgSegment> segments;
  std::string problem;
  ASSERT_TRUE(ParseSvgPath("M0 0C0 1 2 1 2 0S4 -1 4 0Q5 1 6 0T8 0", &segments, &problem));
  // The reflection is twice the current point less the last control: 2 * (2, 0) - (2, 1) = (2, -1)
  // for S, and 2 * (6, 0) - (5, 1) = (7, -1) for T.
  ExpectNear(segments[2].control1, {2, -1}, 0, "S reflects C's second control");
  ExpectNear(segments[4].control1, {7, -1}, 0, "T reflects Q's control");
  // The same vector is used again, so the parser has to replace its contents: with appended
  // segments, index 2 would still be the S of the first path.
  ASSERT_TRUE(ParseSvgPath("M0 0L1 1S2 2 3 3", &segments, &problem));
  ExpectNear(segments[2].control1, {1, 1}, 0, "S after a line starts at the current point");
}

TEST(SvgPathData, FaultsAreRefusedWithTheirPlace) {
  struct Row {
    const char* d;
    const char* problem;
  };
  // Characters count from 1, and a path that ends too soon is faulted one past its end: "M1 1 L2"
  // has 7 characters, hence 8. Numbers that overflow, and nan, are treated as if no number stood
  // there.
  const Row rows[] = {
      {"L1 1", "at character 1: path data must start with a move"},
      {"M1", "at character 3: expected the two coordinates of a move"},
      {"M1 1 L2", "at character 8: expected the two coordinates of a line"},
      {"M1 1 X2 2", "at character 6: unknown command 'X'"},
      {"M1 1z 2 2", "at character 7: expected a command after Z"},
      {"M0 0a1 1 0 2 1 1 1", "expected an arc's large-arc and sweep flags"},
      {"M0 0L1e999 0", "expected the two coordinates of a line"},
      {"M0 0Lnan 0", "expected the two coordinates of a line"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.d);
    std::vector<SvgSegment> segments;
    std::string problem;
    EXPECT_FALSE(ParseSvgPath(row.d, &segments, &problem));
    EXPECT_NE(problem.find(row.problem), std::string::npos) << problem;
    // The segments read before the fault are dropped as well, so a caller cannot draw half a path.
    EXPECT_TRUE(segments.empty());
  }
}

TEST(SvgTransform, ListsComposeAsSvgDoes) {
  struct Row {
    const char* text;
    SvgPoint in, out;
  };
  // Two worked rows: rotate(90 5 5) takes (5, 0), which is (0, -5) from the pivot, to (5, 0) from
  // it, hence (10, 5). The matrix's numbers run by columns: x = 1 + 3 + 5 = 9 and y = 2 + 4 + 6 =
  // 12. A blank list is the identity.
  const Row rows[] = {
      {"translate(10 5)", {1, 1}, {11, 6}},
      {"translate(10)", {1, 1}, {11, 1}},
      {"scale(2)", {1, 3}, {2, 6}},
      {"scale(2, -1)", {1, 3}, {2, -3}},
      {"rotate(90)", {1, 0}, {0, 1}},  // clockwise on a screen whose y goes down
      {"rotate(90 5 5)", {5, 0}, {10, 5}},
      {"translate(10,0) scale(2)", {1, 1}, {12, 2}},  // the last applies first
      {"scale(2) translate(10,0)", {1, 1}, {22, 2}},
      {"skewX(45)", {0, 1}, {1, 1}},
      {"skewY(45)", {1, 0}, {1, 1}},
      {"matrix(1 2 3 4 5 6)", {1, 1}, {9, 12}},
      {" ", {1, 1}, {1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    SvgMatrix m;
    std::string problem;
    ASSERT_TRUE(ParseSvgTransform(row.text, &m, &problem)) << problem;
    ExpectNear(m.Apply(row.in), row.out, 1e-12, "mapped point");
  }
  // The faults are a wrong count of numbers, an unknown function, a missing ")", and no numbers at
  // all. Just the presence of a message is checked, not its wording.
  for (const char* bad : {"rotate(1 2)", "spin(3)", "translate(1", "scale()", "matrix(1 2 3)"}) {
    SCOPED_TRACE(bad);
    SvgMatrix m;
    std::string problem;
    EXPECT_FALSE(ParseSvgTransform(bad, &m, &problem));
    EXPECT_FALSE(problem.empty());
  }
}

}  // namespace
