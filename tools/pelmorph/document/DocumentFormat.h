// DocumentFormat: the fixed names of the symbol document format
// (docs/DOCUMENT_FORMAT.md).
#pragma once

#include <string>

#include "FeatureKinds.h"

struct DocumentFormat {
  static constexpr const char* kFormatName = "pelmorph-document";
  static constexpr int kVersion = 1;
  /// Polylines and lines, and the types derived from them (a pin), are
  /// drawn from vertices.
  static bool HasVertices(const std::string& type) { return FeatureKinds::HasVertices(type); }
};
