// Points, vectors and transformations of the 2D mathematics.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VORMath.h"

namespace {
// Needed because the cosine of a quarter turn comes out near 1e-17 in doubles, not exactly 0.
constexpr double kEps = 1e-12;

// The first four coefficients are the linear part row by row and the last two the translation: x'
// = c0·x + c1·y + c4 and y' = c2·x + c3·y + c5.
void ExpectCoefs(const VORMathTransformation2D& t, const double (&expected)[6]) {
  double c[6];
  t.GetCoef(c);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(c[i], expected[i], kEps) << "coefficient " << i;
}
}  // namespace

TEST(VORMath, DefaultTransformationIsIdentity) {
  VORMathTransformation2D t;
  ExpectCoefs(t, {1, 0, 0, 1, 0, 0});
  VORMathPoint2D p = t * VORMathPoint2D(3.5, -2.0);
  EXPECT_EQ(p.x, 3.5);
  EXPECT_EQ(p.y, -2.0);
}

TEST(VORMath, ProductAppliesTheRightFactorFirst) {
  // (T · R)(p) = T(R(p)): rotate by 90° about the origin, then move.
  const VORMathTransformation2D t = VORMathTransformation2D::Translation(10.0, 20.0);
  // For the point (1, 2), rotating first gives (-2, 1) and then (8, 21). Moving first gives (11,
  // 22) and then (-22, 11), so a swapped product cannot pass.
  const VORMathTransformation2D r = VORMathTransformation2D::Rotation(VORPIBY2);
  struct Row {
    const char* label;
    VORMathTransformation2D m;
    VORMathPoint2D in;
    VORMathPoint2D out;
  } rows[] = {
      {"translation after rotation", t * r, {1.0, 2.0}, {8.0, 21.0}},
      {"rotation after translation", r * t, {1.0, 2.0}, {-22.0, 11.0}},
      {"rotation alone", r, {1.0, 0.0}, {0.0, 1.0}},
      {"two half turns",
       VORMathTransformation2D::Rotation(VORPI) * VORMathTransformation2D::Rotation(VORPI),
       {3.0, -4.0},
       {3.0, -4.0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORMathPoint2D p = row.m * row.in;
    EXPECT_NEAR(p.x, row.out.x, kEps);
    EXPECT_NEAR(p.y, row.out.y, kEps);
  }
  // The product's coefficients: linear part of R, translation of T.
  ExpectCoefs(t * r, {0, -1, 1, 0, 10, 20});
}

TEST(VORMath, VectorsIgnoreTheTranslation) {
  const VORMathTransformation2D m =
      VORMathTransformation2D::Translation(5.0, 6.0) * VORMathTransformation2D::Rotation(VORPI);
  // The half turn takes (1, 2) to (-1, -2). The vector stops there, while the point below is also
  // moved by (5, 6) to (4, 4).
  VORMathVector2D v = m * VORMathVector2D(1.0, 2.0);
  EXPECT_NEAR(v.x, -1.0, kEps);
  EXPECT_NEAR(v.y, -2.0, kEps);
  VORMathPoint2D p = m * VORMathPoint2D(1.0, 2.0);
  EXPECT_NEAR(p.x, 4.0, kEps);
  EXPECT_NEAR(p.y, 4.0, kEps);
}

TEST(VORMath, VectorSetAndGetOfTheTranslation) {
  VORMathTransformation2D m = VORMathTransformation2D::Rotation(0.3);
  // A pure rotation has a zero translation, so the sum is exactly the added vector and can be
  // compared without a tolerance.
  m.SetVector(m.GetVector() + VORMathVector2D(-1.5, 2.5));
  EXPECT_EQ(m.GetVector().x, -1.5);
  EXPECT_EQ(m.GetVector().y, 2.5);
  EXPECT_NEAR(m.Coef(0), std::cos(0.3), kEps);
}

TEST(VORMath, Normalize) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    const char* label;
    VORMathVector2D in;
    double x, y;  // expected; NaN means NaN
  } rows[] = {
      {"3-4-5", {3.0, 4.0}, 0.6, 0.8},
      {"negative axis", {0.0, -7.0}, 0.0, -1.0},
      {"already unit", {1.0, 0.0}, 1.0, 0.0},
      {"tiny", {1e-200, 1e-200}, std::sqrt(0.5), std::sqrt(0.5)},
      {"zero stays zero", {0.0, 0.0}, 0.0, 0.0},
      {"NaN passes", {nan, 1.0}, nan, 1.0},
      {"infinite length gives NaN", {inf, 1.0}, nan, 0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORMathVector2D v = row.in;
    // Squaring 1e-200 underflows to 0, so a length taken as the plain root of the squares would
    // treat the tiny vector as zero. For the infinite one, inf/inf is NaN and 1/inf is 0. A NaN
    // component leaves the other as it was, not divided by a NaN length.
    v.Normalize();
    // A NaN expectation needs its own check, because EXPECT_NEAR fails whenever either side is
    // NaN.
    if (std::isnan(row.x))
      EXPECT_TRUE(std::isnan(v.x));
    else
      EXPECT_NEAR(v.x, row.x, kEps);
    if (std::isnan(row.y))
      EXPECT_TRUE(std::isnan(v.y));
    else
      EXPECT_NEAR(v.y, row.y, kEps);
  }
}

TEST(VORMath, NaNPassesThroughTransformations) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Only the x translation is NaN, so y must still come out exactly.
  const double c[6] = {1.0, 0.0, 0.0, 1.0, nan, 0.0};
  VORMathTransformation2D m(c);
  VORMathPoint2D p = m * VORMathPoint2D(1.0, 1.0);
  EXPECT_TRUE(std::isnan(p.x));
  EXPECT_EQ(p.y, 1.0);
  // Vectors do not see the translation.
  VORMathVector2D v = m * VORMathVector2D(1.0, 1.0);
  EXPECT_EQ(v.x, 1.0);
  VORMathTransformation2D composed = VORMathTransformation2D::Rotation(VORPIBY2) * m;
  // The quarter turn carries the x translation over into y, and the NaN goes with it.
  EXPECT_TRUE(std::isnan(composed.Coef(5)));
  EXPECT_FALSE(composed == composed);  // NaN compares unequal, even to itself
}
