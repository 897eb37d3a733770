// DocumentLoader: reads a symbol document and builds it in the feature
// modeler, in one streaming pass.
//
// Each feature is checked as it is read (its layout, its type and every
// attribute against the host's feature catalog, kind and size, every
// number finite) and made at once; the references between features, the
// aggregation they set up (no cycle, no feature with two parents) and the
// view are checked once the whole document is read, before any reference
// is written. Time is linear in the document's size and independent of
// the depth of its view or of its aggregation; nothing recurses.
//
// On the first fault the load stops with a DocumentError (file, place,
// problem) and nothing of the document survives: the features made so far
// go with their container.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "JsonReader.h"
#include "SymbolDocument.h"

class DocumentLoader {
 public:
  /// Loads the document `source` gives, in a new container. Throws
  /// DocumentError naming the source on the first fault, also when the
  /// memory runs out.
  static std::unique_ptr<SymbolDocument> Load(JsonSource& source);
  /// The document in `text`; `file` is the name used in messages.
  static std::unique_ptr<SymbolDocument> LoadText(const std::string& text, const std::string& file);
  /// Reads `path` ("-": standard input) and loads it; a file that cannot
  /// be read is a DocumentError too. `progress`, when given, is told the
  /// bytes read and the input's size (0 when unknown) as reading goes.
  static std::unique_ptr<SymbolDocument> LoadFile(
      const std::string& path,
      const std::function<void(std::size_t, std::size_t)>& progress = nullptr);
};
