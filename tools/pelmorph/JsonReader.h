// JsonReader: reads JSON text into a value, with precise syntax errors.
//
// The reader is nlohmann's parser driven through its event interface, so
// that a syntax error, a number that does not fit a double and a key given
// twice in one object are all caught with their place.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

class JsonReader {
 public:
  /// The value of `text`. Throws DocumentError naming `file` and the line
  /// and column of a syntax error or of a number out of range, or the JSON
  /// pointer of an object that has a key twice.
  static nlohmann::json Read(const std::string& text, const std::string& file);
};
