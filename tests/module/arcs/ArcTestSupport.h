// Helpers of the arc tests: arc features in a container of their own,
// their knowledge parameters, and the reports the module's checks make.
#pragma once

#include <string>
#include <vector>

#include "VORBaseUnknown_var.h"
#include "VORFeatureContainer.h"
#include "VORLogs.h"

/// A container with one feature of type `type`; the container holds the
/// feature, `feature` one more reference.
struct ArcFeature {
  explicit ArcFeature(const char* type);
  VORIContainer_var container;
  VORBaseUnknown_var feature;

  /// The knowledge parameter `name`, read or set directly.
  double Parameter(const char* name) const;
  void SetParameter(const char* name, double value) const;
  /// Width and height through the feature's shape access (checked).
  double Width() const;
  double Height() const;
  void SetSize(double width, double height) const;
  /// Modification events recorded for the feature so far.
  int Events() const;
};

/// The report of a pointer check ("ON POINTER " / "NULL handler") or a
/// boolean check ("BOOL IS FALSE" / empty) in source file `file` of the
/// module, with its line number replaced by '#'.
std::string PointerReport(const char* file);
std::string FalseReport(const char* file);

/// The captured error-log messages with each line number replaced by '#'
/// (after checking that it is a right-aligned field of 4 digits or more).
std::vector<std::string> ReportsOf(const VORLogCapture& capture);
