// EditScript: the commands of `pelmorph run`, one per line, naming
// features by id, and their parser.
//
// A line is a command's words (its name, and for a command with variants
// the variant: "add rectangle"), then its values as its row in the command
// table names them, separated by blanks; options ("--id ID") may stand
// anywhere after the command's words. An id that holds blanks, '#' or quotes is written in
// double quotes ("my body", with \" and \\ inside) or single quotes (taken
// as they are). Outside quotes '#' starts a comment. A script may start
// with a UTF-8 byte-order mark and end its lines with CR LF.
//
// ParseLine reads one line on its own (for a caller that runs commands as
// they come); Parse reads a whole script first, so that a line that does
// not parse stops the run before the document is touched or saved.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CommandCall.h"

class EditScript {
 public:
  /// The command on line `number` of a script, or nothing for a blank or
  /// comment line. Throws ScriptError (the line's number and the problem,
  /// without a file name) when it does not parse.
  static std::optional<CommandCall> ParseLine(std::string_view text, int number);
  /// The lines of `text`. Throws ScriptError naming `file`, the line and
  /// the problem at the first line that does not parse.
  static std::vector<CommandCall> Parse(const std::string& text, const std::string& file);
};

/// A script line that does not parse.
class ScriptError : public std::exception {
 public:
  /// `file` may be empty (a line parsed on its own).
  ScriptError(std::string file, int line, std::string problem)
      : _file(std::move(file)), _line(line), _problem(std::move(problem)) {
    _message = (_file.empty() ? "" : _file + ":") + std::to_string(_line) + ": " + _problem;
  }
  /// "FILE:LINE: problem", or "LINE: problem" without a file.
  const char* what() const noexcept override { return _message.c_str(); }
  const std::string& File() const { return _file; }
  int Line() const { return _line; }
  const std::string& Problem() const { return _problem; }

 private:
  std::string _file;
  int _line;
  std::string _problem;
  std::string _message;
};
