// SvgGeometry: the plane geometry an SVG drawing needs: affine maps,
// arcs of ellipses (from SVG's endpoint form, and as an affine map turns
// them), and curves drawn as polylines within a tolerance.
//
// Everything is double precision and exact where the geometry allows:
// an affine image of an ellipse is an ellipse, found in closed form; only
// curves (and arcs, where a caller asks for it) are approximated, and then
// with a guaranteed bound on the distance to the true curve.
#pragma once

#include <vector>

#include "SvgDrawing.h"

/// The affine map (x, y) ↦ (a x + c y + e, b x + d y + f), as SVG's
/// matrix(a b c d e f).
struct SvgMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  SvgPoint Apply(const SvgPoint& p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  /// The linear part applied to a vector.
  SvgPoint ApplyLinear(const SvgPoint& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  /// `*this` after `first`: (this * first)(p) = this(first(p)).
  SvgMatrix operator*(const SvgMatrix& first) const {
    return {a * first.a + c * first.b,     b * first.a + d * first.b,
            a * first.c + c * first.d,     b * first.c + d * first.d,
            a * first.e + c * first.f + e, b * first.e + d * first.f + f};
  }
  double Determinant() const { return a * d - b * c; }
  bool IsFinite() const;

  static SvgMatrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static SvgMatrix Scale(double x, double y) { return {x, 0, 0, y, 0, 0}; }
  /// By `degrees`, counter-clockwise in a y-up frame (clockwise on a y-down
  /// screen, as SVG's rotate()).
  static SvgMatrix Rotate(double degrees);
};

/// The two singular values of the linear part of `m` (largest first).
void SingularValues(const SvgMatrix& m, double* largest, double* smallest);

/// An arc of an ellipse: the points centre + R(angle) (rx cos t, ry sin t)
/// for t from `start` to `start + sweep` (radians; a negative sweep runs
/// the other way). `angle` in radians.
struct SvgEllipseArc {
  SvgPoint centre;
  double rx = 0, ry = 0, angle = 0;
  double start = 0, sweep = 0;

  SvgPoint At(double t) const;
};

/// SVG's arc command: from `from` to `to` on an ellipse of radii rx, ry
/// turned by `rotationDegrees`, with its large-arc and sweep flags.
/// Radii too small to reach `to` are scaled up as SVG requires; negative
/// radii count as their size. False when the command draws a straight
/// line (a zero radius, or a chord so short against the radii that no
/// number tells its ends' angles apart) or nothing (`to` equals `from`).
bool ArcFromEndpoints(const SvgPoint& from, const SvgPoint& to, double rx, double ry,
                      double rotationDegrees, bool largeArc, bool sweep, SvgEllipseArc* arc);

/// The image of `arc` under `m`, an ellipse arc again (an affine map turns
/// an ellipse into an ellipse: the radii are the singular values of the
/// map composed with the ellipse's own). The result's angle is reduced to
/// [0, π/2) by exchanging the radii, and to 0 when it is a circle, so that
/// axis-aligned ellipses have no turn. False when `m` flattens it.
bool TransformArc(const SvgEllipseArc& arc, const SvgMatrix& m, SvgEllipseArc* image);

/// The extremes of a curve: parameters in (0, 1), in order, where the x
/// or the y of the curve's derivative is zero.
std::vector<double> CubicExtremes(const SvgPoint p[4]);
std::vector<double> QuadraticExtremes(const SvgPoint p[3]);

/// Appends to `out` the points of a polyline that stays within
/// `tolerance` of the curve, from just after p[0] to p[3] (p[2]),
/// passing through every extreme of the curve, so that the polyline's box
/// is the curve's box. Returns false, appending nothing, when that takes
/// more than `maxSegments` segments.
bool FlattenCubic(const SvgPoint p[4], double tolerance, std::size_t maxSegments,
                  std::vector<SvgPoint>* out);
bool FlattenQuadratic(const SvgPoint p[3], double tolerance, std::size_t maxSegments,
                      std::vector<SvgPoint>* out);
/// The same for an arc, through its points of extreme x and y.
bool FlattenArc(const SvgEllipseArc& arc, double tolerance, std::size_t maxSegments,
                std::vector<SvgPoint>* out);
