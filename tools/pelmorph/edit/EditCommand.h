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
  /// start). With `json` what it prints on standard output is one JSON
  /// object a line: {"editing", "output", "address"} when it starts,
  /// {"stopped": true, "output", "unsaved": [the changes not saved]} when
  /// it ends, or {"error": {...}} when it cannot start.
  static int Run(std::unique_ptr<SymbolDocument> document, const std::string& output, bool force,
                 int port, bool open, bool json = false);
};
