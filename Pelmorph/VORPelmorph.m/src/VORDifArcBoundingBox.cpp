// The tight box of an arc in its local frame.
#include "VORDifArcBoundingBox.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

// Two doubles worked on side by side, one per lane: the start and the end
// point of an arc take the same computation, and this way it is done once
// (in one SSE2 register on x86-64; lowered to two scalars where no such
// register exists). Lane operations round exactly as scalar ones do.
typedef double Pair __attribute__((vector_size(16)));
typedef std::uint64_t PairBits __attribute__((vector_size(16)));

inline PairBits BitsOf(Pair v) {
  PairBits b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
inline Pair FromBits(PairBits b) {
  Pair v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}
inline Pair Both(double v) { return Pair{v, v}; }
inline PairBits Both(std::uint64_t v) { return PairBits{v, v}; }

// The lanes of a comparison as bits: all ones where it holds. (Taken one
// comparison at a time: when comparisons are combined first, GCC turns
// their lanes into booleans and back through general registers.)
template <typename Comparison>
inline PairBits Lanes(Comparison holds) {
  return reinterpret_cast<PairBits>(holds);
}

// In each lane, a where the mask is set, b where it is clear.
inline Pair Choose(PairBits mask, Pair a, Pair b) {
  return FromBits((BitsOf(a) & mask) | (BitsOf(b) & ~mask));
}

// π/2 in three parts, P1 + P2 + P3, the first two with 33 significant bits
// each and the third rounded from the rest: their sum is within 1.1e-37 of
// π/2. For a quotient k of at most 4 (three bits), k·P1 and k·P2 are exact.
constexpr Pair kPiBy2Part1 = {0x1.921fb544p+0, 0x1.921fb544p+0};
constexpr Pair kPiBy2Part2 = {0x1.0b4611a6p-34, 0x1.0b4611a6p-34};
constexpr Pair kPiBy2Part3 = {0x1.3198a2e037073p-69, 0x1.3198a2e037073p-69};
constexpr Pair kTwoByPi = {0x1.45f306dc9c883p-1, 0x1.45f306dc9c883p-1};
// Adding this rounds a value below 2^51 to a whole number, which then sits
// in the low bits of the sum's significand.
constexpr Pair kRoundToWhole = {0x1.8p52, 0x1.8p52};

// Taylor coefficients (-1)^n / (2n+1)! of the sine beyond its first term
// and (-1)^n / (2n)! of the cosine beyond its first two, rounded to double.
// On |y| <= 0.786 (π/4 and the margin a quotient rounded the other way at
// a switch point leaves) the terms decrease in magnitude and alternate in
// sign, so the truncation error is below the first term left out:
// |y|^19/19! < 8.5e-20 for the sine, |y|^18/18! < 2.1e-18 for the cosine,
// both below 0.03 units in the last place of the results (sin y ≥ 0.7·|y|,
// cos y ≥ 0.7).
constexpr Pair kSin3 = {-0x1.5555555555555p-3, -0x1.5555555555555p-3};
constexpr Pair kSin5 = {0x1.1111111111111p-7, 0x1.1111111111111p-7};
constexpr Pair kSin7 = {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-13};
constexpr Pair kSin9 = {0x1.71de3a556c734p-19, 0x1.71de3a556c734p-19};
constexpr Pair kSin11 = {-0x1.ae64567f544e4p-26, -0x1.ae64567f544e4p-26};
constexpr Pair kSin13 = {0x1.6124613a86d09p-33, 0x1.6124613a86d09p-33};
constexpr Pair kSin15 = {-0x1.ae7f3e733b81fp-41, -0x1.ae7f3e733b81fp-41};
constexpr Pair kSin17 = {0x1.952c77030ad4ap-49, 0x1.952c77030ad4ap-49};
constexpr Pair kCos4 = {0x1.5555555555555p-5, 0x1.5555555555555p-5};
constexpr Pair kCos6 = {-0x1.6c16c16c16c17p-10, -0x1.6c16c16c16c17p-10};
constexpr Pair kCos8 = {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-16};
constexpr Pair kCos10 = {-0x1.27e4fb7789f5cp-22, -0x1.27e4fb7789f5cp-22};
constexpr Pair kCos12 = {0x1.1eed8eff8d898p-29, 0x1.1eed8eff8d898p-29};
constexpr Pair kCos14 = {-0x1.93974a8c07c9dp-37, -0x1.93974a8c07c9dp-37};
constexpr Pair kCos16 = {0x1.ae7f3e733b81fp-45, 0x1.ae7f3e733b81fp-45};

struct SinesCosines {
  Pair sine;
  Pair cosine;
};

// sin x and cos x in each lane, for x in [0, 2π] (and -0), within a unit
// in the last place of the exact values; a NaN gives NaNs. No call and no
// branch.
//
// x = k·π/2 + y + yl with k the nearest whole number to x·2/π and
// |y| <= π/4 (a little more when x·2/π rounds across a half).
// x - k·P1 is exact (k·P1 is exact and within a factor of two of x for
// k >= 1). So is y, the difference of that and k·P2, while |y| < 2^-13, as
// both terms are multiples of 2^-66 there; otherwise its rounding error is
// recovered exactly, since then the first term is the larger. yl holds
// that error less k·P3. y + yl is then within 1e-36 of x - k·π/2 where
// |y| < 2^-13 (k times the error of P1 + P2 + P3, and the rounding of
// k·P3) and within 2^-104·|y| elsewhere: even the zeros of cos x near π/2
// and 3π/2 and of sin x near π and 2π, where |y| is as small as 6.1e-17,
// keep their relative accuracy.
inline SinesCosines SinCos(Pair x) {
  const Pair shifted = x * kTwoByPi + kRoundToWhole;
  const Pair k = shifted - kRoundToWhole;
  const PairBits quadrant = BitsOf(shifted) & Both(std::uint64_t{3});
  const Pair head = x - k * kPiBy2Part1;
  const Pair middle = k * kPiBy2Part2;
  const Pair y = head - middle;
  const Pair yl = ((head - y) - middle) - k * kPiBy2Part3;

  // Both polynomials in z = y² by Estrin's scheme, and their upper halves
  // multiplied in apart from the lower ones, for short chains of dependent
  // operations. sin(y + yl) = sin y + yl·cos y and cos(y + yl) =
  // cos y - yl·sin y to far below a unit in the last place. 1 - z/2 is
  // computed with its rounding error carried into the sum.
  const Pair z = y * y;
  const Pair z2 = z * z;
  const Pair z4 = z2 * z2;
  const Pair yz = y * z;
  const Pair sinLow = (kSin3 + z * kSin5) + z2 * (kSin7 + z * kSin9);
  const Pair sinHigh = (kSin11 + z * kSin13) + z2 * (kSin15 + z * kSin17);
  const Pair cosLow = (kCos4 + z * kCos6) + z2 * (kCos8 + z * kCos10);
  const Pair cosHigh = (kCos12 + z * kCos14) + z2 * kCos16;
  const Pair halfZ = 0.5 * z;
  const Pair oneMinusHalfZ = 1.0 - halfZ;
  const Pair sinRest = (yz * sinLow + yl * oneMinusHalfZ) + (yz * z4) * sinHigh;
  const Pair cosRest =
      (((1.0 - oneMinusHalfZ) - halfZ) - y * yl) + (z2 * cosLow + (z2 * z4) * cosHigh);
  // For x = -0 the rest of the sine comes out +0, which would make +0 of
  // the sum; sin(±0) is the zero itself, so there the rest takes the sign
  // of x.
  const PairBits signOfZero = BitsOf(x) & Lanes(x == 0.0);
  const Pair sinY = y + FromBits(BitsOf(sinRest) | signOfZero);
  const Pair cosY = oneMinusHalfZ + cosRest;

  // sin x and cos x are ±sin y or ±cos y by quadrant: odd quadrants
  // exchange the two; the sine is negated in quadrants 2 and 3, the cosine
  // in 1 and 2.
  const PairBits exchange = Both(std::uint64_t{0}) - (quadrant & 1);
  const PairBits sineNegated = (quadrant & 2) << 62;
  const PairBits cosineNegated = ((quadrant + 1) & 2) << 62;
  return {FromBits(BitsOf(Choose(exchange, cosY, sinY)) ^ sineNegated),
          FromBits(BitsOf(Choose(exchange, sinY, cosY)) ^ cosineNegated)};
}

// The start and the end angle reduced and, where needed, exchanged, as the
// arc is defined: both reduced by fmod(·, 2π); exchanged if the start is
// not negative and the end is; 2π added to a negative one.
inline Pair ArcAngles(double startAngle, double endAngle) {
  if (startAngle >= 0.0 && startAngle < 2.0 * VOR2PI && endAngle >= 0.0 &&
      endAngle < 2.0 * VOR2PI) {
    // The usual case, both in the first two turns above 0: fmod takes one
    // turn off an angle in the second, exactly (the two differ by at most
    // a factor of two), and nothing is exchanged or added. Which turn an
    // angle is in is random for random arcs, so the turn is taken off by a
    // mask rather than a branch.
    const Pair angles = {startAngle, endAngle};
    return angles - FromBits(Lanes(angles >= VOR2PI) & BitsOf(Both(VOR2PI)));
  }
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
  return Pair{s, e};
}

}  // namespace

HRESULT ComputeArcBoundingBox(const double& startAngle, const double& endAngle,
                              const double& xRadius, const double& yRadius, VORMathPoint2D& corner1,
                              VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                              VORMathPoint2D& corner4) {
  // The tolerance first: it is a call into the host, and nothing computed
  // yet has to be kept across it.
  const double epsilon = VORDibTolerances(1.0).GetTolerance(DibToleranceAngle);

  const Pair angles = ArcAngles(startAngle, endAngle);
  const double s = angles[0];
  const double e = angles[1];
  const Pair radii = {xRadius, yRadius};
  // Lane 0 holds the x sides, lane 1 the y sides. A full turn keeps the
  // full box; the end points are not needed for it.
  Pair smallSides = -radii;
  Pair largeSides = radii;
  if (!(std::fabs(s - e) < epsilon)) {
    const SinesCosines ends = SinCos(angles);
    const Pair startPoint = Pair{ends.cosine[0], ends.sine[0]} * radii;
    const Pair endPoint = Pair{ends.cosine[1], ends.sine[1]} * radii;
    // On a tie the start point's coordinate is taken.
    const Pair smaller = endPoint < startPoint ? endPoint : startPoint;
    const Pair larger = endPoint > startPoint ? endPoint : startPoint;
    // If e > s the arc does not pass angle 0: the box is that of the end
    // points, pushed out to the full box's side for each quadrant angle
    // strictly between s and e. Otherwise (or if an angle is NaN) the arc
    // passes angle 0: the full box, pulled in to the end points' for each
    // quadrant angle strictly between e and s. Either way a side is the
    // full box's exactly when "strictly between the two" and "the arc
    // passes 0" differ. Nothing is strictly between a NaN and anything,
    // nor is angle 0 between any two angles of [0, 2π], so xmax is the full
    // box's exactly when the arc passes 0. The two cases and the quadrant
    // angles are random for random arcs, so the sides are selected without
    // branches.
    const PairBits acrossZero = Both(0 - static_cast<std::uint64_t>(!(e > s)));
    const Pair low = Both(s < e ? s : e);
    const Pair high = Both(s < e ? e : s);
    auto fullSides = [&](Pair quadrantAngles) {
      return acrossZero ^ (Lanes(low < quadrantAngles) & Lanes(quadrantAngles < high));
    };
    smallSides = Choose(fullSides(Pair{VORPI, VOR3PIBY2}), smallSides, smaller);
    largeSides = Choose(fullSides(Pair{0.0, VORPIBY2}), largeSides, larger);
  }

  const double xmin = smallSides[0];
  const double ymin = smallSides[1];
  const double xmax = largeSides[0];
  const double ymax = largeSides[1];
  corner1.SetCoord(xmin, ymin);
  corner2.SetCoord(xmax, ymin);
  corner3.SetCoord(xmin, ymax);
  corner4.SetCoord(xmax, ymax);
  return S_OK;
}
