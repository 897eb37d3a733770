// Parsing edit scripts.
#include "EditScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

// Turns the text of a script into typed lines, checked against a single table of commands. Parse
// finds the first word of a line in the table, then splits the remaining words into ids and
// numbers by the counts in that row. The first line that does not fit throws, so a caller gets
// either all lines or none. Whether an id names a feature is not checked here;
// ScriptRunner::UnknownIds does that against a document.
const std::vector<EditScript::Command>& EditScript::Commands() {
  // ScriptRunner indexes ids and numbers by these counts without checking again, so a count
  // lowered here makes it read past the end. A row whose ids count is -1 takes every argument as
  // an id, and its numbers count is not used.
  static const std::vector<Command> commands = {
      {"position", Op::Position, 1, 2, "position ID X Y"},
      {"width", Op::Width, 1, 1, "width ID W"},
      {"height", Op::Height, 1, 1, "height ID H"},
      {"angle", Op::Angle, 1, 1, "angle ID DEGREES"},
      {"fill", Op::Fill, 1, 0, "fill ID"},
      {"unfill", Op::Unfill, 1, 0, "unfill ID"},
      {"radius", Op::Radius, 1, 1, "radius ARC R"},
      {"x-radius", Op::XRadius, 1, 1, "x-radius ELLIPSE R"},
      {"y-radius", Op::YRadius, 1, 1, "y-radius ELLIPSE R"},
      {"start-angle", Op::StartAngle, 1, 1, "start-angle ARC RADIANS"},
      {"end-angle", Op::EndAngle, 1, 1, "end-angle ARC RADIANS"},
      {"corner-radius", Op::CornerRadius, 1, 1, "corner-radius RECTANGLE R"},
      {"shape-data", Op::ShapeData, 1, -1,
       "shape-data ID V1 V2 ...  (x1 y1 x2 y2 ... for a polyline or line)"},
      {"add-geometry", Op::AddGeometry, 2, 0, "add-geometry REPRESENTATION SHAPE"},
      {"add-text", Op::AddText, 2, 0, "add-text REPRESENTATION TEXT"},
      {"add-picture", Op::AddPicture, 2, 0, "add-picture REPRESENTATION PICTURE"},
      {"set-main", Op::SetMain, 2, 0, "set-main SET REPRESENTATION"},
      {"add-complementary", Op::AddComplementary, 2, 0, "add-complementary SET REPRESENTATION"},
      {"set-current", Op::SetCurrent, 2, 0, "set-current SET REPRESENTATION"},
      {"clear-current", Op::ClearCurrent, 1, 0, "clear-current SET"},
      {"clone-representations", Op::CloneRepresentations, 2, 0,
       "clone-representations SOURCE-SET TARGET-SET"},
      {"box", Op::Box, 1, 0, "box SHAPE"},
      {"box-list", Op::BoxList, -1, 0, "box-list SHAPE SHAPE ..."},
      {"box-representation", Op::BoxRepresentation, 1, 0, "box-representation REPRESENTATION"},
      {"matrix-in-view", Op::MatrixInView, 1, 0, "matrix-in-view SHAPE"},
      {"undo", Op::Undo, 0, 0, "undo"},
      {"redo", Op::Redo, 0, 0, "redo"},
  };
  return commands;
}

std::vector<EditScript::Line> EditScript::Parse(const std::string& text, const std::string& file) {
  std::vector<Line> lines;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counted before blank lines are skipped, so messages match the line numbers of the script
    // file.
    ++number;
    auto fail = [&](const std::string& problem) -> ScriptError {
      return ScriptError(file + ":" + std::to_string(number) + ": " + problem);
    };
    std::string::size_type hash = raw.find('#');
    // Cuts at the first '#', even in the middle of a word, so an id cannot contain one.
    if (hash != std::string::npos) raw.erase(hash);
    std::istringstream words(raw);
    std::vector<std::string> tokens;
    for (std::string word; words >> word;) tokens.push_back(word);
    if (tokens.empty()) continue;

    const Command* command = nullptr;
    for (const Command& candidate : Commands())
      if (tokens[0] == candidate.name) command = &candidate;
    if (!command) throw fail("unknown command \"" + tokens[0] + "\"");

    Line line;
    line.number = number;
    line.op = command->op;
    for (const std::string& token : tokens) line.text += (line.text.empty() ? "" : " ") + token;
    // Index of the first argument not yet consumed; word 0 is the command itself.
    std::size_t next = 1;
    std::size_t given = tokens.size() - 1;
    std::string usage = std::string(" (usage: ") + command->usage + ")";
    if (command->ids < 0) {
      if (given < 1) throw fail("\"" + tokens[0] + "\" needs at least one feature id" + usage);
      for (; next < tokens.size(); ++next) line.ids.push_back(tokens[next]);
    } else {
      // "position" wants exactly 1 + 2 = 3 arguments. "shape-data" has -1 for numbers, which
      // counts as 1 here, so it wants at least 1 + 1 = 2.
      std::size_t wanted = static_cast<std::size_t>(command->ids) +
                           static_cast<std::size_t>(command->numbers < 0 ? 1 : command->numbers);
      if (command->numbers < 0 ? given < wanted : given != wanted)
        throw fail("\"" + tokens[0] + "\" takes " + (command->numbers < 0 ? "at least " : "") +
                   std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s") + ", found " +
                   std::to_string(given) + usage);
      for (int i = 0; i < command->ids; ++i) line.ids.push_back(tokens[next++]);
      for (; next < tokens.size(); ++next) {
        const std::string& token = tokens[next];
        char* end = nullptr;
        errno = 0;
        double value = std::strtod(token.c_str(), &end);
        // The whole word must be consumed: "5mm" stops at the first m and is refused.
        if (end == token.c_str() || *end != '\0')
          throw fail("argument " + std::to_string(next) + " of \"" + tokens[0] +
                     "\" is not a number: \"" + token + "\"" + usage);
        // strtod accepts "inf" and "nan", hence the finite test. It may also set ERANGE on
        // underflow, so the size test lets 1e-400 through as a value at or near zero while 1e400
        // is refused.
        if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1.0))
          throw fail("argument " + std::to_string(next) + " of \"" + tokens[0] +
                     "\" is not a finite number: \"" + token + "\"");
        line.numbers.push_back(value);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}
