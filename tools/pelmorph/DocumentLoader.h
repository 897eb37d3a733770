// DocumentLoader: reads a symbol document and builds it in the feature
// modeler.
//
// Everything is checked before the first feature is made: the JSON syntax,
// the document's layout, every feature type and attribute against the
// host's feature catalog (kind and size), the identifiers (present,
// unique), every reference (it names a feature of the document, and the
// aggregation it sets up has no cycle and gives no feature two parents),
// every number (finite) and the view.
#pragma once

#include <memory>
#include <string>

#include "SymbolDocument.h"

class DocumentLoader {
 public:
  /// The document in `text`, read from `file` (the name used in messages),
  /// in a new container. Throws DocumentError (file, place, problem) on
  /// the first fault; nothing of the document then survives.
  static std::unique_ptr<SymbolDocument> LoadText(const std::string& text, const std::string& file);
  /// Reads `path` and loads it; a file that cannot be read is a
  /// DocumentError too.
  static std::unique_ptr<SymbolDocument> LoadFile(const std::string& path);
};
