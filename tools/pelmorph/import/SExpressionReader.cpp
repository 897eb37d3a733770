// Reading s-expression tokens as the text streams in.
#include "SExpressionReader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "DocumentError.h"
#include "JsonReader.h"
#include "Utf8Text.h"

namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// A quote or a bracket ends an atom without a blank between them: ab"c" reads as the atom ab and
// then the string c.
inline bool EndsAtom(char c) { return IsBlank(c) || c == '(' || c == ')' || c == '"'; }

// Keeps messages short: at most the first 40 bytes, with dots when something was cut.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string shown(text.substr(0, kShown));
  if (text.size() > kShown) shown += "...";
  return shown;
}

}  // namespace

SExpressionReader::SExpressionReader(JsonSource& source) : _source(&source), _name(source.Name()) {
  Refill();
}

// Reads the text in place, without copying it, so the characters behind `text` must outlive the
// reader and the tokens taken from it.
SExpressionReader::SExpressionReader(std::string_view text, std::string name)
    : _name(std::move(name)),
      _chunk(text.data()),
      _at(text.data()),
      _end(text.data() + text.size()) {}

bool SExpressionReader::Refill() {
  if (_ended) return false;
  // Adds the length of the chunk being left, so offsets, and the columns worked out from them, run
  // on over the chunk borders.
  _chunkStart += static_cast<std::size_t>(_end - _chunk);
  std::string_view chunk;
  if (!_source || !_source->NextChunk(&chunk)) {
    _ended = true;
    // An empty range makes each later test of `_at` against `_end` fail, and `_ended` keeps the
    // source from being asked again.
    _chunk = _at = _end;
    return false;
  }
  _chunk = _at = chunk.data();
  _end = chunk.data() + chunk.size();
  return true;
}

// Moves to the next token and keeps its kind, text and starting place. The text may point into the
// current chunk or into `_gathered`, both of which later calls replace, so a caller that needs it
// longer must copy it.
SExpressionReader::Token SExpressionReader::Next() {
  // A ')' lowers the depth only when the token after it is asked for, so while it is the current
  // token the depth still counts the list it closes. For "(a)" the depth is 1 at all three tokens
  // and 0 after them. SkipList relies on this.
  if (_closeLowers) {
    --_depth;
    _closeLowers = false;
  }
  for (;;) {
    while (_at < _end && IsBlank(*_at)) {
      if (*_at == '\n') CountLine(_at);
      ++_at;
    }
    if (_at < _end || !Refill()) break;
  }
  // Taken before the token is read, because a string may run over several lines and messages
  // should point to its start.
  _line = _currentLine;
  _column = static_cast<std::uint32_t>(Offset() - _lineStart + 1);
  if (_at >= _end) {
    _kind = Token::End;
    _text = std::string_view();
    if (_depth > 0) {
      // Names the innermost open list whose start was remembered; below the kept depth, that is
      // the deepest one kept.
      const std::size_t kept = _depth < kKeptOpenings ? _depth : kKeptOpenings;
      Fail("the file ends inside the list opened at " + std::to_string(_openLine[kept - 1]) + ":" +
           std::to_string(_openColumn[kept - 1]) + " (expected ')')");
    }
    return _kind;
  }
  const char c = *_at;
  if (c == '(') {
    ++_at;
    _kind = Token::Open;
    _text = "(";
    // Deeper lists are still counted, but their starts are not stored, so the memory used does not
    // grow with the nesting.
    if (_depth < kKeptOpenings) {
      _openLine[_depth] = _line;
      _openColumn[_depth] = _column;
    }
    ++_depth;
  } else if (c == ')') {
    ++_at;
    _kind = Token::Close;
    _text = ")";
    // Checked before the lowering is noted, so the depth can't fall below zero.
    if (_depth == 0) Fail("this ')' closes no list");
    _closeLowers = true;
  } else {
    if (c == '"')
      ReadString();
    else
      ReadAtom();
    // A document holds UTF-8 only; a byte of another encoding would make
    // it unreadable once saved.
    const std::size_t bad = InvalidUtf8At(_text);
    if (bad != std::string_view::npos) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(_text[bad]));
      Fail(std::string(_kind == Token::String ? "the string" : "the atom") +
           " that starts here is not UTF-8 (the byte " + byte + " at its byte " +
           std::to_string(bad + 1) + "); KiCad writes its libraries in UTF-8");
    }
  }
  return _kind;
}

void SExpressionReader::ReadAtom() {
  _kind = Token::Atom;
  const char* start = _at;
  while (_at < _end && !EndsAtom(*_at)) ++_at;
  // The usual case: the atom ends in this chunk, and a view into it saves the copy.
  if (_at < _end || _ended) {
    _text = std::string_view(start, static_cast<std::size_t>(_at - start));
    return;
  }
  // The chunk ends inside the atom.
  _gathered.assign(start, static_cast<std::size_t>(_at - start));
  // Goes on over as many chunks as the atom spans, so "-2." at the end of one and "54" at the
  // start of the next give "-2.54". The end of the text ends an atom too and is no fault here.
  while (Refill()) {
    start = _at;
    while (_at < _end && !EndsAtom(*_at)) ++_at;
    _gathered.append(start, static_cast<std::size_t>(_at - start));
    if (_at < _end) break;
  }
  _text = _gathered;
}

void SExpressionReader::ReadString() {
  _kind = Token::String;
  ++_at;  // the opening quote
  // Most strings hold no escape and end in the chunk they start in.
  const char* start = _at;
  // Line breaks are allowed in a string and counted as they pass, or the places of all later
  // tokens would be off.
  while (_at < _end && *_at != '"' && *_at != '\\') {
    if (*_at == '\n') CountLine(_at);
    ++_at;
  }
  if (_at < _end && *_at == '"') {
    _text = std::string_view(start, static_cast<std::size_t>(_at - start));
    ++_at;
    return;
  }
  // The view can't serve any more: an escape has to be replaced, or the chunk ran out. What was
  // read so far is copied, and the loop below carries on from `_at`.
  _gathered.assign(start, static_cast<std::size_t>(_at - start));
  // The escape being read: its kind and the value and digits so far.
  enum { None, Backslash, Hex, Octal } escape = None;
  // The state lives outside the loop so that an escape may be split between two chunks.
  unsigned value = 0, digits = 0;
  auto endEscape = [&] {
    _gathered += static_cast<char>(value);
    escape = None;
  };
  for (;;) {
    if (_at >= _end && !Refill()) {
      _kind = Token::End;
      Fail("the string that starts here is not closed (expected '\"')");
    }
    const char c = *_at;
    if (escape == Hex || escape == Octal) {
      const bool hex = escape == Hex;
      const bool digit =
          hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '7';
      // At most two hex or three octal digits belong to an escape: "\x41B" gives 4 * 16 + 1 = 65,
      // an A, and the B follows as an ordinary character.
      if (digit && digits < (hex ? 2u : 3u)) {
        value = value * (hex ? 16u : 8u) +
                static_cast<unsigned>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        ++digits;
        ++_at;
        continue;
      }
      if (hex && digits == 0) {
        _gathered += 'x';  // "\x" without digits stands for an x
        escape = None;
      } else {
        endEscape();
      }
      continue;  // the character is read again outside the escape
    }
    ++_at;
    if (escape == Backslash) {
      static constexpr const char* kLetters = "abfnrtv";
      static constexpr const char* kMeanings = "\a\b\f\n\r\t\v";
      // strchr also finds the terminating zero of its string, so a zero byte has to be kept out of
      // the lookup. A letter's position in the first string is that of its meaning in the second.
      if (const char* letter = c ? std::strchr(kLetters, c) : nullptr) {
        _gathered += kMeanings[letter - kLetters];
        escape = None;
      } else if (c == 'x') {
        escape = Hex;
        value = digits = 0;
      } else if (c >= '0' && c <= '7') {
        escape = Octal;
        // Unlike the x, this character is itself the first digit, so it already counts as one of
        // the three.
        value = static_cast<unsigned>(c - '0');
        digits = 1;
      } else {
        // `_at` has already moved past the character, hence the step back. A character with no
        // special meaning, such as a quote or a backslash, stands for itself.
        if (c == '\n') CountLine(_at - 1);
        _gathered += c;
        escape = None;
      }
      continue;
    }
    if (c == '"') break;
    if (c == '\\') {
      escape = Backslash;
      continue;
    }
    if (c == '\n') CountLine(_at - 1);
    _gathered += c;
  }
  _text = _gathered;
}

// Accepts only an atom that is a finite number from its first to its last character: "1.27mm",
// "inf" and a quoted "12" all give false. `value` is written only on success.
bool SExpressionReader::Number(double* value) const {
  if (_kind != Token::Atom || _text.empty()) return false;
  const char* first = _text.data();
  const char* last = first + _text.size();
  if (*first == '+') ++first;  // from_chars takes no plus sign
  double parsed = 0;
  std::from_chars_result result = std::from_chars(first, last, parsed);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
  *value = parsed;
  return true;
}

std::string SExpressionReader::Place() const {
  return std::to_string(_line) + ":" + std::to_string(_column);
}

std::string SExpressionReader::Described() const {
  switch (_kind) {
    case Token::Open:
      return "'('";
    case Token::Close:
      return "')'";
    case Token::Atom:
      return "the atom '" + Quoted(_text) + "'";
    case Token::String:
      return "the string \"" + Quoted(_text) + "\"";
    case Token::End:
      break;
  }
  return "the end of the file";
}

void SExpressionReader::Fail(const std::string& problem) const {
  throw DocumentError(_name, Place(), problem);
}

void SExpressionReader::Expected(const std::string& what) const {
  Fail("expected " + what + ", found " + Described());
}

// Skips the rest of the list around the current token, or the whole list when the token is its
// '('. It stops with the closing ')' as the current token, so the caller's Next reads what follows
// the list. On a ')' or at the end it does nothing.
void SExpressionReader::SkipList() {
  if (_kind == Token::Close || _kind == Token::End) return;
  // A token at depth d lies in the list closed by the ")" seen at depth d
  // (an Open at depth d opens that list itself).
  const std::size_t depth = _depth;
  // In "(a b (c d))", started at b with depth 1, the first ')' is seen at depth 2 and passed over,
  // and the second, at depth 1, ends the loop. A list left open makes Next throw.
  while (Next() != Token::End)
    if (_kind == Token::Close && _depth == depth) return;
}
