// JsonText: JSON texts and numbers appended to a string, for output that
// is written as it goes (a saved document, an inspection) rather than
// built as a value first.
#pragma once

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

/// `text` as a JSON string. Texts come from documents the reader accepted
/// or are ids the host made, so they are valid UTF-8; only quotes,
/// backslashes and control characters need escaping, which the JSON
/// library does.
inline void AppendJsonString(std::string& out, const std::string& text) {
  for (char c : text)
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) {
      out += nlohmann::json(text).dump();
      return;
    }
  out += '"';
  out += text;
  out += '"';
}

/// The shortest text that reads back as `value`, which must be finite
/// ("-0.0" for minus zero: "-0" would read back as the integer 0).
inline void AppendJsonNumber(std::string& out, double value) {
  if (value == 0 && std::signbit(value)) {
    out += "-0.0";
    return;
  }
  char buffer[32];
  std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}
