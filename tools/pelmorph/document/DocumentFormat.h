// DocumentFormat: the fixed names of the symbol document format
// (docs/DOCUMENT_FORMAT.md).
#pragma once

#include <string>

struct DocumentFormat {
  static constexpr const char* kFormatName = "pelmorph-document";
  static constexpr int kVersion = 1;
  /// Polylines and lines are drawn from vertices.
  static bool HasVertices(const std::string& type) {
    return type == "DifPolyline" || type == "DifLine";
  }
};
