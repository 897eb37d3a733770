// The named checks of one client run.
#include "PelmorphClientReport.h"

#include <pelmorph/math/VORMath.h>

#include <cmath>
#include <cstdio>

namespace {

// The module's results are sums and products of a few reals and of
// sin/cos: equal to the expected value up to a few ulps of the magnitudes
// used here.
constexpr double kTolerance = 1e-9;

std::string Real(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  return buffer;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

}  // namespace

void PelmorphClientReport::Check(const std::string& name, bool passed, const std::string& detail) {
  ++_checks;
  if (!passed) _failures.push_back(detail.empty() ? name : name + ": " + detail);
}

void PelmorphClientReport::CheckCode(const std::string& name, long actual, long expected) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "result 0x%lX, expected 0x%lX",
                static_cast<unsigned long>(actual) & 0xFFFFFFFFul,
                static_cast<unsigned long>(expected) & 0xFFFFFFFFul);
  Check(name, actual == expected, buffer);
}

void PelmorphClientReport::CheckNear(const std::string& name, double actual, double expected) {
  Check(name, Near(actual, expected), Real(actual) + ", expected " + Real(expected));
}

void PelmorphClientReport::CheckPoint(const std::string& name, const VORMathPoint2D& actual,
                                      double x, double y) {
  Check(name, Near(actual.x, x) && Near(actual.y, y),
        "(" + Real(actual.x) + ", " + Real(actual.y) + "), expected (" + Real(x) + ", " + Real(y) +
            ")");
}

void PelmorphClientReport::CheckCorner(const std::string& name, const double* corner, double x,
                                       double y) {
  CheckPoint(name, VORMathPoint2D(corner[0], corner[1]), x, y);
}

std::string PelmorphClientReport::Text() const {
  std::string text;
  for (const std::string& failure : _failures) text += "FAILED " + failure + "\n";
  return text;
}
