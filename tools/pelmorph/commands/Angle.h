// Angle: an angle as a value that knows its unit, so that degrees (what
// people type and read, and a shape's rotation in the catalog) and radians
// (the catalog's arc angles) are never mixed up by a bare double.
//
// A value keeps the number it was made from: Degrees(30).InDegrees() is
// exactly 30, and so are radians made from radians.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "VORMath.h"

class Angle {
 public:
  constexpr Angle() = default;
  static constexpr Angle Degrees(double degrees) { return Angle(degrees, false); }
  static constexpr Angle Radians(double radians) { return Angle(radians, true); }

  /// For an angle made from radians, the degrees that people read: the
  /// number of twelve significant digits nearest to them when that number
  /// of degrees gives back the same radians (an angle typed as 30 degrees
  /// and stored in radians reads as 30, not 29.999999999999996), else the
  /// degrees at full precision.
  double InDegrees() const { return _radians ? PlainDegrees(_value) : _value; }
  constexpr double InRadians() const { return _radians ? _value : _value * VORDegreeToRadian; }
  /// Whether the value is a finite number.
  bool IsFinite() const;

  /// An angle as people write it: a number of degrees ("90", "-22.5"), or
  /// a number with its unit ("90deg", "90°", "1.5rad"). Nothing for any
  /// other text, and for a number that is not finite.
  static std::optional<Angle> Parse(std::string_view text);
  /// "90°", the degrees in the tool's plain form.
  std::string Text() const;
  /// The angle as a script writes it, reading back as the same value in
  /// the same unit: "90", "1.2rad".
  std::string Written() const;

 private:
  constexpr Angle(double value, bool radians) : _value(value), _radians(radians) {}
  static double PlainDegrees(double radians);
  double _value = 0.0;
  bool _radians = false;
};
