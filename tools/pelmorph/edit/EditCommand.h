// EditCommand: `pelmorph edit DOC [-o OUT] [--port N] [--open]`.
//
// Serves the document to the browser until Ctrl+C (SIGINT) or SIGTERM,
// then names every change that was not saved; a second one, while the
// editor finishes a long request, ends it at once. Saving writes OUT, or
// DOC itself without -o.
#pragma once

#include <memory>
#include <string>

#include "SymbolDocument.h"

class EditCommand {
 public:
  /// Edits `document`, saving to `output` (replacing it even read-only
  /// with `force`); returns the exit code (0, or 2 when the server cannot
  /// start).
  static int Run(std::unique_ptr<SymbolDocument> document, const std::string& output, bool force,
                 int port, bool open);
};
