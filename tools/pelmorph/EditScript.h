// EditScript: a script of edits and queries for `pelmorph run`, one per
// line, naming features by id.
//
// Parse reads the whole script before anything runs, so that a line that
// does not parse stops the run before the document is touched or saved.
// Blank lines and text after '#' are ignored. The commands and their
// arguments are listed by Commands() (and in `pelmorph run --help`).
#pragma once

#include <string>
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
    int number = 0;    ///< 1-based line of the script file
    std::string text;  ///< the line without its comment, trimmed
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
  };

  /// The commands, in the order `run --help` lists them.
  static const std::vector<Command>& Commands();

  /// The lines of `text`. Throws ScriptError naming `file`, the line and
  /// the problem at the first line that does not parse.
  static std::vector<Line> Parse(const std::string& text, const std::string& file);
};

/// A script line that does not parse.
class ScriptError : public std::exception {
 public:
  ScriptError(std::string message) : _message(std::move(message)) {}
  const char* what() const noexcept override { return _message.c_str(); }

 private:
  std::string _message;
};
