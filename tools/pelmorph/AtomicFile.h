// AtomicFile: replaces a file's content all at once.
#pragma once

#include <string>

class AtomicFile {
 public:
  /// Writes `text` to a temporary file beside `path`, flushes it to disk
  /// and renames it over `path`. Throws DocumentError (naming `path`) when
  /// a step fails; `path` is then as it was and the temporary is removed.
  static void Write(const std::string& path, const std::string& text);
};
