// DocumentError: why a symbol document cannot be read, loaded or saved.
//
// Each error names the file, the place in it (a line and column for JSON
// syntax, a JSON pointer for content) and the problem, in one line: the
// control characters of what a document holds (an id, a key) are shown
// escaped as in JSON ("\n", "\u001b"), so that a message stays one line
// and cannot drive the terminal.
#pragma once

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

class DocumentError : public std::runtime_error {
 public:
  DocumentError(const std::string& file, const std::string& place, const std::string& problem)
      : std::runtime_error(Format(file, place, problem)),
        _file(file),
        _place(place),
        _problem(problem) {}

  const std::string& File() const { return _file; }
  /// "LINE:COLUMN", a JSON pointer ("/symbols/0/features/2/type") or empty.
  const std::string& Place() const { return _place; }
  const std::string& Problem() const { return _problem; }

  /// The error as one line of JSON, for a caller that reads the tool's
  /// output: {"error": {"file", "pointer", "line", "column", "message"}}:
  /// the file (null when none), the JSON pointer of the place (or null),
  /// its line and column when it is a place in text ("12:5", or a line
  /// "12" alone), and the problem. Text that is not UTF-8 (a byte of an id)
  /// is replaced, never thrown on.
  std::string Json() const {
    using json = nlohmann::ordered_json;
    json error;
    error["file"] = _file.empty() ? json() : json(_file);
    const bool pointer = !_place.empty() && _place[0] == '/';
    error["pointer"] = pointer ? json(_place) : json();
    if (!_place.empty() && !pointer) {
      char* end = nullptr;
      const long line = std::strtol(_place.c_str(), &end, 10);
      if (line > 0) error["line"] = line;
      if (line > 0 && *end == ':') {
        const long column = std::strtol(end + 1, nullptr, 10);
        if (column > 0) error["column"] = column;
      }
    }
    error["message"] = _problem;
    return json{{"error", error}}.dump(-1, ' ', false, json::error_handler_t::replace);
  }

  /// `text` with its control characters escaped as in JSON, for a message.
  static std::string Shown(const std::string& text) {
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
      const unsigned char byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte != 0x7f) {
        shown += c;
      } else if (c == '\n') {
        shown += "\\n";
      } else if (c == '\t') {
        shown += "\\t";
      } else if (c == '\r') {
        shown += "\\r";
      } else {
        static const char* kDigits = "0123456789abcdef";
        shown += "\\u00";
        shown += kDigits[byte >> 4];
        shown += kDigits[byte & 15];
      }
    }
    return shown;
  }

 private:
  static std::string Format(const std::string& file, const std::string& place,
                            const std::string& problem) {
    if (file.empty() && place.empty()) return Shown(problem);
    if (place.empty()) return Shown(file) + ": " + Shown(problem);
    if (place[0] == '/') return Shown(file) + ": at " + Shown(place) + ": " + Shown(problem);
    return Shown(file) + ":" + Shown(place) + ": " + Shown(problem);
  }

  std::string _file;
  std::string _place;
  std::string _problem;
};
