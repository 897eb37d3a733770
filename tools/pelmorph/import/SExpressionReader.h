// SExpressionReader: the tokens of an s-expression text (KiCad's files),
// one at a time, each with its line and column.
//
// The text streams in chunk by chunk (from a file, standard input or
// memory) and is never held whole; a token that straddles two chunks is
// gathered on its own. Nothing recurses and the reader keeps no stack of
// the lists it is in, only their count (and the place of the first few,
// to name the one a truncated file leaves open), so time is linear in the
// text and memory independent of its size and depth.
//
// The syntax: "(" and ")"; strings in double quotes, whose backslash
// escapes are resolved (\" \\ \n \t \r \a \b \f \v, \xHH and up to three
// octal digits; any other character after a backslash stands for itself);
// atoms, any run of other characters up to a blank, a parenthesis or a
// quote. Numbers are atoms, read as such when asked for.
//
// Every problem is a DocumentError "FILE:LINE:COLUMN: problem" (columns
// count bytes from 1), thrown by Fail at the current token.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class JsonSource;

class SExpressionReader {
 public:
  enum class Token : unsigned char { Open, Close, Atom, String, End };

  /// Reads `source` from where it stands (its head, when it was peeked at,
  /// included). The source must outlive the reader.
  explicit SExpressionReader(JsonSource& source);
  /// Reads `text`, which must outlive the reader; `name` is what messages
  /// call it.
  SExpressionReader(std::string_view text, std::string name);
  SExpressionReader(const SExpressionReader&) = delete;
  SExpressionReader& operator=(const SExpressionReader&) = delete;

  /// Reads the next token and returns its kind. At the end of the text:
  /// End, or a DocumentError when a list is still open, a ")" closed
  /// none, or a string is not closed.
  Token Next();
  Token Kind() const { return _kind; }
  /// An atom, or a string's content with its escapes resolved; valid until
  /// the next Next().
  std::string_view Text() const { return _text; }
  /// Whether the current token is the atom `word`.
  bool IsAtom(std::string_view word) const { return _kind == Token::Atom && _text == word; }
  /// The current atom as a finite number; false when it is none.
  bool Number(double* value) const;

  /// Lists open around the current token (an Open counts itself).
  std::size_t Depth() const { return _depth; }
  /// Line and column of the current token's first character, from 1.
  std::uint32_t Line() const { return _line; }
  std::uint32_t Column() const { return _column; }
  /// "LINE:COLUMN" of the current token.
  std::string Place() const;
  const std::string& Name() const { return _name; }
  /// What a message calls the current token: "'('", "the atom 'rectangle'",
  /// "the string \"R\"", "the end of the file".
  std::string Described() const;

  /// Throws DocumentError at the current token.
  [[noreturn]] void Fail(const std::string& problem) const;
  /// Throws "expected WHAT, found <the current token>".
  [[noreturn]] void Expected(const std::string& what) const;

  /// Skips the rest of the list the current token lies in, up to and
  /// including its ")" (after an Open, the whole list it opens).
  void SkipList();

  /// Bytes read so far.
  std::size_t Offset() const { return _chunkStart + static_cast<std::size_t>(_at - _chunk); }

 private:
  bool Refill();
  void ReadString();
  void ReadAtom();
  void CountLine(const char* newline) {
    ++_currentLine;
    _lineStart = _chunkStart + static_cast<std::size_t>(newline + 1 - _chunk);
  }

  JsonSource* _source = nullptr;
  std::string _name;
  const char* _chunk = nullptr;  // the current chunk
  const char* _at = nullptr;     // the next byte to read in it
  const char* _end = nullptr;
  std::size_t _chunkStart = 0;  // offset of the chunk's first byte
  std::size_t _lineStart = 0;   // offset of the current line's first byte
  std::uint32_t _currentLine = 1;
  bool _ended = false;

  Token _kind = Token::End;
  std::string_view _text;
  std::string _gathered;  // a token that straddles chunks or holds escapes
  std::uint32_t _line = 1, _column = 1;
  std::size_t _depth = 0;
  bool _closeLowers = false;  // the current token is a ")": the depth drops after it
  // Where the outermost lists opened, for the message of a text that ends
  // inside them.
  static constexpr std::size_t kKeptOpenings = 8;
  std::uint32_t _openLine[kKeptOpenings] = {}, _openColumn[kKeptOpenings] = {};
};
