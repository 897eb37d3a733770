// 2D mathematics: points, vectors, affine transformations and the angle
// constants. Plain value types without virtual functions.
//
// NaN and infinity pass through the arithmetic as IEEE arithmetic gives
// them; nothing here checks or clamps. Normalize of a zero vector leaves
// it unchanged (there is no direction to keep).
#pragma once

#include <cmath>

#include "VORHostExport.h"

constexpr double VORPI = 3.14159265358979323846;
constexpr double VOR2PI = 2.0 * VORPI;
constexpr double VORPIBY2 = VORPI / 2.0;
constexpr double VOR3PIBY2 = 3.0 * VORPI / 2.0;
constexpr double VORDegreeToRadian = VORPI / 180.0;
constexpr double VORRadianToDegree = 180.0 / VORPI;

class VORMathVector2D {
 public:
  constexpr VORMathVector2D() : x(0.0), y(0.0) {}
  constexpr VORMathVector2D(double vx, double vy) : x(vx), y(vy) {}

  double GetX() const { return x; }
  double GetY() const { return y; }
  void SetCoord(double vx, double vy) {
    x = vx;
    y = vy;
  }
  void SetCoord(const double* xy) {
    x = xy[0];
    y = xy[1];
  }
  void GetCoord(double& vx, double& vy) const {
    vx = x;
    vy = y;
  }
  double Norm() const { return std::hypot(x, y); }
  /// Scales the vector to length 1; a zero vector stays zero.
  void Normalize() {
    double n = Norm();
    if (n > 0.0) {
      x /= n;
      y /= n;
    }
  }
  VORMathVector2D operator+(const VORMathVector2D& o) const { return {x + o.x, y + o.y}; }
  VORMathVector2D operator-(const VORMathVector2D& o) const { return {x - o.x, y - o.y}; }
  VORMathVector2D operator*(double s) const { return {x * s, y * s}; }

  double x;
  double y;
};

class VORMathPoint2D {
 public:
  constexpr VORMathPoint2D() : x(0.0), y(0.0) {}
  constexpr VORMathPoint2D(double px, double py) : x(px), y(py) {}

  double GetX() const { return x; }
  double GetY() const { return y; }
  void SetX(double px) { x = px; }
  void SetY(double py) { y = py; }
  void SetCoord(double px, double py) {
    x = px;
    y = py;
  }
  void SetCoord(const double* xy) {
    x = xy[0];
    y = xy[1];
  }
  void GetCoord(double& px, double& py) const {
    px = x;
    py = y;
  }
  VORMathPoint2D operator+(const VORMathVector2D& v) const { return {x + v.x, y + v.y}; }
  VORMathPoint2D operator+(const VORMathPoint2D& p) const { return {x + p.x, y + p.y}; }
  VORMathVector2D operator-(const VORMathPoint2D& p) const { return {x - p.x, y - p.y}; }
  bool operator==(const VORMathPoint2D& p) const { return x == p.x && y == p.y; }

  double x;
  double y;
};

/// A 2D affine transformation, read and written as six coefficients
/// (a, b, c, d, tx, ty): it maps (x, y) to (a·x + b·y + tx, c·x + d·y + ty).
/// Default construction is the identity.
class VORMathTransformation2D {
 public:
  constexpr VORMathTransformation2D() : _c{1.0, 0.0, 0.0, 1.0, 0.0, 0.0} {}
  explicit VORMathTransformation2D(const double coefficients[6]) { SetCoef(coefficients); }

  void GetCoef(double coefficients[6]) const {
    for (int i = 0; i < 6; ++i) coefficients[i] = _c[i];
  }
  void SetCoef(const double coefficients[6]) {
    for (int i = 0; i < 6; ++i) _c[i] = coefficients[i];
  }
  double Coef(int i) const { return _c[i]; }

  /// The translation part.
  VORMathVector2D GetVector() const { return {_c[4], _c[5]}; }
  void SetVector(const VORMathVector2D& v) {
    _c[4] = v.x;
    _c[5] = v.y;
  }

  VORMathPoint2D operator*(const VORMathPoint2D& p) const {
    return {_c[0] * p.x + _c[1] * p.y + _c[4], _c[2] * p.x + _c[3] * p.y + _c[5]};
  }
  /// Vectors are mapped by the linear part only.
  VORMathVector2D operator*(const VORMathVector2D& v) const {
    return {_c[0] * v.x + _c[1] * v.y, _c[2] * v.x + _c[3] * v.y};
  }
  /// Composition: (this * o)(p) = this(o(p)).
  VORMathTransformation2D operator*(const VORMathTransformation2D& o) const {
    VORMathTransformation2D r;
    r._c[0] = _c[0] * o._c[0] + _c[1] * o._c[2];
    r._c[1] = _c[0] * o._c[1] + _c[1] * o._c[3];
    r._c[2] = _c[2] * o._c[0] + _c[3] * o._c[2];
    r._c[3] = _c[2] * o._c[1] + _c[3] * o._c[3];
    r._c[4] = _c[0] * o._c[4] + _c[1] * o._c[5] + _c[4];
    r._c[5] = _c[2] * o._c[4] + _c[3] * o._c[5] + _c[5];
    return r;
  }
  bool operator==(const VORMathTransformation2D& o) const {
    for (int i = 0; i < 6; ++i)
      if (_c[i] != o._c[i]) return false;
    return true;
  }

  static VORMathTransformation2D Translation(double tx, double ty) {
    const double c[6] = {1.0, 0.0, 0.0, 1.0, tx, ty};
    return VORMathTransformation2D(c);
  }
  static VORMathTransformation2D Rotation(double radians) {
    const double c[6] = {
        std::cos(radians), -std::sin(radians), std::sin(radians), std::cos(radians), 0.0, 0.0};
    return VORMathTransformation2D(c);
  }

 private:
  double _c[6];
};
