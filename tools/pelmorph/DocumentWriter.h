// DocumentWriter: writes a symbol document back from the feature modeler.
//
// Every attribute that holds a value and every knowledge parameter that
// has one is read back through the feature's attribute access, in the
// order the feature catalog declares them, so that loading, saving and
// loading again gives the same document.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "SymbolDocument.h"

class DocumentWriter {
 public:
  /// The document as JSON, as it stands in the feature modeler now.
  static nlohmann::json ToJson(SymbolDocument& document);
  /// Writes the document to `path` atomically: a temporary file beside it,
  /// flushed to disk, then renamed over `path`. Throws DocumentError when
  /// any step fails; `path` is then as it was and the temporary is gone.
  static void Save(SymbolDocument& document, const std::string& path);
};
