// ModuleRefusals: the rules by which the module refuses a value, said in
// plain words for the tool's messages (the module itself returns a code
// and, for some, reports a failed check).
#pragma once

#include <cstddef>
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
  /// Why the module refused `count` values of shape data for a shape of
  /// `type` (its check that the list is whole failed).
  static std::string ShapeData(const std::string& type, std::size_t count) {
    const std::string given =
        std::to_string(count) + (count == 1 ? " value was given" : " values were given");
    const std::string drawn = FeatureKinds::DrawnAs(type);
    if (drawn == "DifArcCircle")
      return "the shape data of an arc of a circle is its radius; " + given;
    if (drawn == "DifArcEllipse")
      return "the shape data of an arc of an ellipse is its x and y radii; " + given;
    return "the shape data of a " + std::string(drawn == "DifLine" ? "line" : "polyline") +
           " is its vertices, an x and a y for each of two or more; " + given;
  }
  /// Why a representation refused to list `item` (a shape, text or
  /// picture) that `holder` aggregates already: a feature lies in one
  /// place.
  static std::string ListedElsewhere(VORISpecObject* item, VORISpecObject* holder) {
    return std::string(item->GetFeatureId()) + " lies in " + holder->GetFeatureId() +
           " already: a feature lies in one place (move-to moves it, duplicate copies it)";
  }
};
