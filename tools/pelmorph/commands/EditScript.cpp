// Parsing edit scripts.
#include "EditScript.h"

#include "Utf8Text.h"

namespace {

using Token = CommandCall::Token;

// The words of a line; a '#' outside quotes ends it. `command` receives the
// line as written up to the comment, trimmed.
std::vector<Token> Words(std::string_view line, int number, std::string* command) {
  std::vector<Token> words;
  std::size_t end = 0;  // of the last word, in `line`
  std::size_t i = 0;
  const std::size_t n = line.size();
  // CR counts as a blank, which is how the CR of a CR LF ending disappears: Parse splits on '\n'
  // alone and leaves it on the line.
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
    // Bare and quoted pieces that touch join into one word, so a"b c"d gives the single token ab
    // cd, marked quoted as a whole. An empty pair of quotes still yields a token, with empty text.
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
    // A '#' glued to a word ends it too: for box#note the word is box, and `end` stops before the
    // '#'.
    end = i;
    words.push_back(std::move(word));
    if (i < n && line[i] == '#') break;
  }
  if (start != std::string_view::npos) *command = std::string(line.substr(start, end - start));
  return words;
}

}  // namespace

std::optional<CommandCall> EditScript::ParseLine(std::string_view text, int number) {
  // Ids and texts go into the document, which is JSON: a line's bytes are
  // UTF-8, or the line is refused before anything is made of it.
  const std::size_t invalid = InvalidUtf8At(text);
  if (invalid != std::string_view::npos)
    throw ScriptError("", number,
                      "byte " + std::to_string(invalid + 1) +
                          " of the line is not UTF-8: a script is written in UTF-8");
  std::string written;
  std::vector<Token> tokens = Words(text, number, &written);
  if (tokens.empty()) return std::nullopt;
  auto fail = [&](const std::string& problem) { return ScriptError("", number, problem); };
  const std::string& name = tokens[0].text;
  // Quoting any part of the name makes the command unknown, even when the spelling is right.
  if (tokens[0].quoted || !CommandTable::Known(name))
    throw fail(CommandTable::UnknownCommand(name));
  // Index of the first token handed to FromWords: 1 after a plain name, 2 when a variant follows
  // it.
  std::size_t first = 1;
  const CommandRow* row = nullptr;
  if (CommandTable::HasVariants(name)) {
    if (tokens.size() < 2 || tokens[1].quoted)
      throw fail("\"" + name + "\" needs what to " + name + ": " + CommandTable::Variants(name));
    row = CommandTable::Find(name, tokens[1].text);
    if (!row) throw fail(CommandTable::UnknownVariant(name, tokens[1].text));
    first = 2;
  } else {
    // Known has already accepted the name; the dereference of `row` below relies on this lookup
    // finding it.
    row = CommandTable::Find(name);
  }
  try {
    CommandCall call = CommandCall::FromWords(
        *row,
        std::vector<Token>(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end()));
    // `written` keeps the quotes and escapes that the tokens have lost.
    call.SetLine(number, written);
    return call;
  } catch (const CommandError& error) {
    throw fail(error.what());
  }
}

std::vector<CommandCall> EditScript::Parse(const std::string& text, const std::string& file) {
  std::vector<CommandCall> lines;
  std::string_view rest(text);
  // Removed once, before splitting, because ParseLine would take the mark as part of the first
  // word.
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a byte-order mark
  int number = 0;
  while (!rest.empty()) {
    std::size_t newline = rest.find('\n');
    std::string_view raw = rest.substr(0, newline);
    rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
    // Blank and comment lines count too, so numbers match the script's own lines.
    ++number;
    try {
      std::optional<CommandCall> line = ParseLine(raw, number);
      if (line) lines.push_back(std::move(*line));
    } catch (const ScriptError& error) {
      // Rebuilt from Problem(), not what(), which already holds the line number and would repeat
      // it.
      throw ScriptError(file, error.Line(), error.Problem());
    }
  }
  return lines;
}
