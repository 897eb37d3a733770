// ModuleRefusals: the rules by which the module refuses a value, said in
// plain words for the tool's messages (the module itself returns a code
// and, for some, reports a failed check).
#pragma once

#include <string>

#include "FeatureKinds.h"

struct ModuleRefusals {
  /// Why a rectangle refused `dimension` ("width" or "height") of `value`
  /// (S_FALSE): it is below twice the corner radius `cornerRadius` (NaN
  /// when it could not be read).
  static std::string RectangleSize(const char* dimension, double value, double cornerRadius) {
    const std::string what = std::string(dimension) + " of " + PlainNumber(value);
    if (cornerRadius != cornerRadius) return "a " + what + " is too small for its corner radius";
    if (cornerRadius == 0.0 && value < 0) return "a " + what + " is negative";
    return "a " + what + " is below twice the corner radius " + PlainNumber(cornerRadius);
  }
  /// Why a rectangle of `width` and `height` refused the corner radius
  /// `radius`: more than half the smaller side, or negative.
  static std::string CornerRadius(double radius, double width, double height) {
    const double smaller = height < width ? height : width;
    if (!(0.5 * smaller >= radius))
      return "a corner radius of " + PlainNumber(radius) +
             " is more than half the smaller side (width " + PlainNumber(width) + ", height " +
             PlainNumber(height) + ")";
    if (!(radius >= 0)) return "a corner radius cannot be negative";
    return "the module refuses a corner radius of " + PlainNumber(radius);
  }
};
