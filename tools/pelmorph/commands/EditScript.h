// EditScript: the commands of `pelmorph run`, one per line, naming
// features by id, and their parser.
//
// A line is a command name, then its feature ids, then its numbers,
// separated by blanks. An id that holds blanks, '#' or quotes is written in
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

class EditScript {
 public:
  enum class Op {
    Position,
    Width,
    Height,
    Angle,
    Fill,
    Unfill,
    Radius,
    XRadius,
    YRadius,
    StartAngle,
    EndAngle,
    CornerRadius,
    ShapeData,
    AddGeometry,
    AddText,
    AddPicture,
    SetMain,
    AddComplementary,
    SetCurrent,
    ClearCurrent,
    CloneRepresentations,
    Box,
    BoxList,
    BoxRepresentation,
    MatrixInView,
    Undo,
    Redo
  };

  struct Line {
    int number = 0;    ///< 1-based line of the script
    std::string text;  ///< the command as written, without its comment, trimmed
    Op op = Op::Undo;
    std::vector<std::string> ids;
    std::vector<double> numbers;
  };

  struct Command {
    const char* name;
    Op op;
    int ids;      ///< feature ids first; -1: one or more
    int numbers;  ///< then numbers; -1: one or more
    const char* usage;
    const char* summary;  ///< what it does, for the help text
  };

  /// The commands, in the order `run --help` lists them.
  static const std::vector<Command>& Commands();
  static const Command& CommandOf(Op op);

  /// The command on line `number` of a script, or nothing for a blank or
  /// comment line. Throws ScriptError (the line's number and the problem,
  /// without a file name) when it does not parse.
  static std::optional<Line> ParseLine(std::string_view text, int number);
  /// The lines of `text`. Throws ScriptError naming `file`, the line and
  /// the problem at the first line that does not parse.
  static std::vector<Line> Parse(const std::string& text, const std::string& file);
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
