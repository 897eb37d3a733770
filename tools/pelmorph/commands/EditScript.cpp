// Parsing edit scripts.
#include "EditScript.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

const std::vector<EditScript::Command>& EditScript::Commands() {
  static const std::vector<Command> commands = {
      {"position", Op::Position, 1, 2, "position SHAPE X Y", "moves a shape to (X, Y)"},
      {"width", Op::Width, 1, 1, "width SHAPE W", "sets a shape's width"},
      {"height", Op::Height, 1, 1, "height SHAPE H", "sets a shape's height"},
      {"angle", Op::Angle, 1, 1, "angle SHAPE DEGREES", "turns a shape about its position"},
      {"fill", Op::Fill, 1, 0, "fill SHAPE", "fills a shape"},
      {"unfill", Op::Unfill, 1, 0, "unfill SHAPE", "empties a shape"},
      {"radius", Op::Radius, 1, 1, "radius ARC R", "sets the radius of an arc of a circle"},
      {"x-radius", Op::XRadius, 1, 1, "x-radius ELLIPSE R",
       "sets the x radius of an arc of an ellipse"},
      {"y-radius", Op::YRadius, 1, 1, "y-radius ELLIPSE R",
       "sets the y radius of an arc of an ellipse"},
      {"start-angle", Op::StartAngle, 1, 1, "start-angle ARC RADIANS", "sets where an arc starts"},
      {"end-angle", Op::EndAngle, 1, 1, "end-angle ARC RADIANS", "sets where an arc ends"},
      {"corner-radius", Op::CornerRadius, 1, 1, "corner-radius RECTANGLE R",
       "rounds a rectangle's corners"},
      {"shape-data", Op::ShapeData, 1, -1, "shape-data SHAPE V1 V2 ...",
       "sizes an arc from its radius (radii) or a polyline or line from x1 y1 x2 y2 ..."},
      {"add-geometry", Op::AddGeometry, 2, 0, "add-geometry REPRESENTATION SHAPE",
       "adds a shape to a representation"},
      {"add-text", Op::AddText, 2, 0, "add-text REPRESENTATION TEXT",
       "adds a text to a representation"},
      {"add-picture", Op::AddPicture, 2, 0, "add-picture REPRESENTATION PICTURE",
       "adds a picture to a representation"},
      {"set-main", Op::SetMain, 2, 0, "set-main SET REPRESENTATION",
       "makes a representation the set's main one"},
      {"add-complementary", Op::AddComplementary, 2, 0, "add-complementary SET REPRESENTATION",
       "adds a complementary representation to a set"},
      {"set-current", Op::SetCurrent, 2, 0, "set-current SET REPRESENTATION",
       "makes a representation the set's current one"},
      {"clear-current", Op::ClearCurrent, 1, 0, "clear-current SET",
       "leaves the set without a current representation"},
      {"clone-representations", Op::CloneRepresentations, 2, 0,
       "clone-representations SOURCE-SET TARGET-SET",
       "gives the target set clones of the source set's representations"},
      {"box", Op::Box, 1, 0, "box SHAPE", "the corners of a shape's box"},
      {"box-list", Op::BoxList, -1, 0, "box-list SHAPE SHAPE ...",
       "the corners of the box around shapes"},
      {"box-representation", Op::BoxRepresentation, 1, 0, "box-representation REPRESENTATION",
       "the box of a representation's geometries and pictures"},
      {"matrix-in-view", Op::MatrixInView, 1, 0, "matrix-in-view SHAPE",
       "the placement of a shape's owner in the view"},
      {"undo", Op::Undo, 0, 0, "undo", "takes back the last command's changes"},
      {"redo", Op::Redo, 0, 0, "redo", "makes an undone command's changes again"},
  };
  return commands;
}

const EditScript::Command& EditScript::CommandOf(Op op) {
  for (const Command& command : Commands())
    if (command.op == op) return command;
  return Commands().front();
}

namespace {

struct Token {
  std::string text;
  bool quoted;
};

// The words of a line; a '#' outside quotes ends it. `command` receives the
// line as written up to the comment, trimmed.
std::vector<Token> Words(std::string_view line, int number, std::string* command) {
  std::vector<Token> words;
  std::size_t end = 0;  // of the last word, in `line`
  std::size_t i = 0;
  const std::size_t n = line.size();
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  std::size_t start = std::string_view::npos;
  while (i < n) {
    char c = line[i];
    if (blank(c)) {
      ++i;
      continue;
    }
    if (c == '#') break;
    if (start == std::string_view::npos) start = i;
    Token word{std::string(), false};
    while (i < n && !blank(line[i])) {
      char d = line[i];
      if (d == '#') break;
      if (d == '"' || d == '\'') {
        word.quoted = true;
        std::size_t open = i++;
        bool closed = false;
        while (i < n) {
          char e = line[i++];
          if (e == d) {
            closed = true;
            break;
          }
          if (d == '"' && e == '\\' && i < n && (line[i] == '"' || line[i] == '\\')) e = line[i++];
          word.text += e;
        }
        if (!closed)
          throw ScriptError("", number,
                            std::string("the quote opened at column ") + std::to_string(open + 1) +
                                " is not closed");
        continue;
      }
      word.text += d;
      ++i;
    }
    end = i;
    words.push_back(std::move(word));
    if (i < n && line[i] == '#') break;
  }
  if (start != std::string_view::npos) *command = std::string(line.substr(start, end - start));
  return words;
}

}  // namespace

std::optional<EditScript::Line> EditScript::ParseLine(std::string_view text, int number) {
  std::string written;
  std::vector<Token> tokens = Words(text, number, &written);
  if (tokens.empty()) return std::nullopt;
  auto fail = [&](const std::string& problem) { return ScriptError("", number, problem); };

  const Command* command = nullptr;
  if (!tokens[0].quoted)
    for (const Command& candidate : Commands())
      if (tokens[0].text == candidate.name) command = &candidate;
  if (!command) throw fail("unknown command \"" + tokens[0].text + "\"");

  Line line;
  line.number = number;
  line.op = command->op;
  line.text = written;
  std::size_t next = 1;
  std::size_t given = tokens.size() - 1;
  std::string usage = std::string(" (usage: ") + command->usage + ")";
  if (command->ids < 0) {
    if (given < 1) throw fail("\"" + tokens[0].text + "\" needs at least one feature id" + usage);
    for (; next < tokens.size(); ++next) line.ids.push_back(tokens[next].text);
    return line;
  }
  std::size_t wanted = static_cast<std::size_t>(command->ids) +
                       static_cast<std::size_t>(command->numbers < 0 ? 1 : command->numbers);
  if (command->numbers < 0 ? given < wanted : given != wanted)
    throw fail("\"" + tokens[0].text + "\" takes " + (command->numbers < 0 ? "at least " : "") +
               std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s") + ", found " +
               std::to_string(given) + usage);
  for (int i = 0; i < command->ids; ++i) {
    if (tokens[next].text.empty())
      throw fail("argument " + std::to_string(next) + " of \"" + tokens[0].text +
                 "\" is an empty feature id" + usage);
    line.ids.push_back(tokens[next++].text);
  }
  for (; next < tokens.size(); ++next) {
    const std::string& token = tokens[next].text;
    char* end = nullptr;
    errno = 0;
    double value = std::strtod(token.c_str(), &end);
    if (tokens[next].quoted || end == token.c_str() || *end != '\0')
      throw fail("argument " + std::to_string(next) + " of \"" + tokens[0].text +
                 "\" is not a number: \"" + token + "\"" + usage);
    if (!std::isfinite(value) || (errno == ERANGE && std::fabs(value) > 1.0))
      throw fail("argument " + std::to_string(next) + " of \"" + tokens[0].text +
                 "\" is not a finite number: \"" + token + "\"");
    line.numbers.push_back(value);
  }
  return line;
}

std::vector<EditScript::Line> EditScript::Parse(const std::string& text, const std::string& file) {
  std::vector<Line> lines;
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a byte-order mark
  int number = 0;
  while (!rest.empty()) {
    std::size_t newline = rest.find('\n');
    std::string_view raw = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    ++number;
    try {
      std::optional<Line> line = ParseLine(raw, number);
      if (line) lines.push_back(std::move(*line));
    } catch (const ScriptError& error) {
      throw ScriptError(file, error.Line(), error.Problem());
    }
  }
  return lines;
}
