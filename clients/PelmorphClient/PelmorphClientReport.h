// PelmorphClientReport: the named checks of one client run, and the text
// that names those that failed.
#pragma once

#include <string>
#include <vector>

class VORMathPoint2D;

class PelmorphClientReport {
 public:
  /// Records check `name`; a false `passed` adds it, with `detail`, to the
  /// failures.
  void Check(const std::string& name, bool passed, const std::string& detail = std::string());
  /// Checks for a result code.
  void CheckCode(const std::string& name, long actual, long expected);
  /// Checks for a real, equal up to rounding.
  void CheckNear(const std::string& name, double actual, double expected);
  /// Checks for a point, equal up to rounding.
  void CheckPoint(const std::string& name, const VORMathPoint2D& actual, double x, double y);
  /// Checks for a corner given as two doubles, x then y.
  void CheckCorner(const std::string& name, const double* corner, double x, double y);

  int Checks() const { return _checks; }
  int Failures() const { return static_cast<int>(_failures.size()); }
  /// One line per failed check: "FAILED <name>: <detail>".
  std::string Text() const;

 private:
  int _checks = 0;
  std::vector<std::string> _failures;
};
