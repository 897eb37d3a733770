// Angles as people write them, and as the tool writes them back.
#include "Angle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "FeatureKinds.h"
#include "JsonText.h"

bool Angle::IsFinite() const { return std::isfinite(_value); }

double Angle::PlainDegrees(double radians) {
  const double degrees = radians * VORRadianToDegree;
  if (!std::isfinite(degrees)) return degrees;
  char text[32];
  std::snprintf(text, sizeof text, "%.12g", degrees);
  const double plain = std::strtod(text, nullptr);
  // The twelve digits are kept only if the multiplication InRadians uses gives back exactly the
  // stored radians. 1.2 rad fails this, as 68.7549354157 degrees gives a slightly different
  // number, so it keeps full precision.
  return plain * VORDegreeToRadian == radians ? plain : degrees;
}

std::optional<Angle> Angle::Parse(std::string_view text) {
  const std::string copy(text);
  // strtod skips leading blanks by itself, so " 30" has to be refused here.
  if (copy.empty() || std::isspace(static_cast<unsigned char>(copy[0]))) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(value)) return std::nullopt;
  const std::string_view unit(end);
  if (unit.empty() || unit == "deg" || unit == "\xC2\xB0") return Degrees(value);
  if (unit == "rad") return Radians(value);
  return std::nullopt;
}

std::string Angle::Text() const { return PlainNumber(InDegrees()) + "\xC2\xB0"; }

std::string Angle::Written() const {
  std::string text;
  // Writes the stored number in its own unit, so no conversion can round it.
  AppendJsonNumber(text, _value);
  return _radians ? text + "rad" : text;
}
