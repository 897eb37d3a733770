// DocumentError: why a symbol document cannot be read, loaded or saved.
//
// Each error names the file, the place in it (a line and column for JSON
// syntax, a JSON pointer for content) and the problem, in one line.
#pragma once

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

 private:
  static std::string Format(const std::string& file, const std::string& place,
                            const std::string& problem) {
    if (place.empty()) return file + ": " + problem;
    if (place[0] == '/') return file + ": at " + place + ": " + problem;
    return file + ":" + place + ": " + problem;
  }

  std::string _file;
  std::string _place;
  std::string _problem;
};
