// Streaming JSON text through RapidJSON's events, with the places of its
// errors.
#include "JsonReader.h"

#include <fcntl.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <system_error>

#include "DocumentError.h"
#include "OutputFile.h"

namespace {

constexpr std::size_t kChunkSize = 1 << 16;
constexpr std::size_t kHeadSize = 512;

}  // namespace

std::string JsonPointerToken(const std::string& key) {
  if (key.find_first_of("~/") == std::string::npos) return key;
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

// --- the source ---------------------------------------------------------------

JsonSource::JsonSource(std::string name, int fd, bool ownsFd, std::size_t size)
    : _name(std::move(name)), _fd(fd), _ownsFd(ownsFd), _size(size) {}

JsonSource::~JsonSource() {
  if (_ownsFd && _fd >= 0) close(_fd);
}

std::unique_ptr<JsonSource> JsonSource::File(const std::string& path) {
  if (path.empty()) throw DocumentError("\"\"", "", "an empty path names no document");
  if (path == "-") {
    if (OutputFile::StandardStreamClosed(0))
      throw DocumentError("standard input", "", "cannot be read: it is closed");
    return std::unique_ptr<JsonSource>(new JsonSource("standard input", 0, false, 0));
  }
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) throw DocumentError(path, "", "no such file");
    throw DocumentError(path, "", std::string("cannot be read: ") + std::strerror(errno));
  }
  struct stat status;
  if (fstat(fd, &status) != 0) {
    int error = errno;
    close(fd);
    throw DocumentError(path, "", std::string("cannot be read: ") + std::strerror(error));
  }
  if (S_ISDIR(status.st_mode)) {
    close(fd);
    throw DocumentError(path, "", "is a directory, not a file");
  }
  std::size_t size = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
  return std::unique_ptr<JsonSource>(new JsonSource(path, fd, true, size));
}

std::unique_ptr<JsonSource> JsonSource::Text(std::string text, std::string name) {
  std::unique_ptr<JsonSource> source(new JsonSource(std::move(name), -1, false, text.size()));
  source->_text = std::move(text);
  return source;
}

bool JsonSource::Next() {
  if (_headPending) {
    _headPending = false;
    return true;
  }
  if (_ended) return false;
  // What the finished chunk says of the lines after it.
  Chunk& old = _current;
  std::size_t start = old.start + old.size;
  std::size_t linesBefore =
      old.linesBefore + static_cast<std::size_t>(std::count(old.data, old.data + old.size, '\n'));
  std::size_t lineStart = old.lineStart;
  for (std::size_t i = old.size; i > 0; --i)
    if (old.data[i - 1] == '\n') {
      lineStart = old.start + i;
      break;
    }

  const char* data = nullptr;
  std::size_t size = 0;
  if (_fd < 0) {
    // A text is one chunk, handed out once.
    if (start == 0 && !_text.empty()) {
      data = _text.data();
      size = _text.size();
    }
  } else {
    std::swap(_previous.bytes, _current.bytes);
    _current.bytes.resize(kChunkSize);
    for (;;) {
      ssize_t n = read(_fd, _current.bytes.data(), kChunkSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) _error = errno;
      if (n > 0) size = static_cast<std::size_t>(n);
      break;
    }
    data = _current.bytes.data();
    if (size == 0) std::swap(_previous.bytes, _current.bytes);  // keep the last chunk
  }
  if (size == 0) {
    _ended = true;
    return false;
  }
  _previous.data = _current.data;
  _previous.size = _current.size;
  _previous.start = _current.start;
  _previous.linesBefore = _current.linesBefore;
  _previous.lineStart = _current.lineStart;
  _current.data = data;
  _current.size = size;
  _current.start = start;
  _current.linesBefore = linesBefore;
  _current.lineStart = lineStart;
  if (_progress) _progress(start + size);
  return true;
}

void JsonSource::LineAndColumn(std::size_t offset, std::size_t* line, std::size_t* column) const {
  const Chunk& chunk = offset >= _current.start || !_previous.data ? _current : _previous;
  std::size_t lines = chunk.linesBefore;
  std::size_t lineStart = chunk.lineStart;
  std::size_t end = std::min(offset > chunk.start ? offset - chunk.start : 0, chunk.size);
  for (std::size_t i = 0; i < end; ++i)
    if (chunk.data[i] == '\n') {
      ++lines;
      lineStart = chunk.start + i + 1;
    }
  *line = lines + 1;
  *column = offset >= lineStart ? offset - lineStart + 1 : 1;
}

int JsonSource::ByteAt(std::size_t offset) {
  while (!_ended && offset >= _current.start + _current.size && Next()) {
  }
  if (offset >= _current.start && offset < _current.start + _current.size)
    return static_cast<unsigned char>(_current.data[offset - _current.start]);
  if (_previous.data && offset >= _previous.start && offset < _previous.start + _previous.size)
    return static_cast<unsigned char>(_previous.data[offset - _previous.start]);
  return -1;
}

std::string_view JsonSource::Head() {
  if (!_headRead) {
    _headRead = true;
    _headPending = Next();
    // A pipe hands out what was written so far: read on into the same
    // chunk until the head is long enough to tell a format by.
    while (_headPending && _fd >= 0 && _current.size < kHeadSize) {
      ssize_t n = read(_fd, _current.bytes.data() + _current.size, kChunkSize - _current.size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) _error = errno;
      if (n <= 0) break;
      _current.size += static_cast<std::size_t>(n);
      if (_progress) _progress(_current.start + _current.size);
    }
  }
  return _headPending ? std::string_view(_current.data, _current.size) : std::string_view();
}

bool JsonSource::NextChunk(std::string_view* chunk) {
  const bool more = Next();
  if (_error)
    throw DocumentError(_name, "", std::string("cannot be read: ") + std::strerror(_error));
  *chunk = more ? std::string_view(_current.data, _current.size) : std::string_view();
  return more;
}

std::string JsonSource::ReadAll() {
  std::string text;
  if (_fd < 0) return _text;
  while (Next()) text.append(_current.data, _current.size);
  if (_error)
    throw DocumentError(_name, "", std::string("cannot be read: ") + std::strerror(_error));
  return text;
}

// --- the parser -------------------------------------------------------------

// The source as RapidJSON reads it: one byte at a time, the chunks read as
// it goes, '\0' past the end. A U+0000 byte in the text reads as an end
// too: the reader then stops short of the end, and Read says why.
class JsonSourceStream {
 public:
  using Ch = char;

  explicit JsonSourceStream(JsonSource& source) : _source(source) { Load(); }

  Ch Peek() const { return *_at; }
  Ch Take() {
    const Ch c = *_at;
    if (++_at == _end) Load();
    return c;
  }
  std::size_t Tell() const { return _start + static_cast<std::size_t>(_at - _begin); }
  /// Whether the whole input was read.
  bool AtEnd() const { return _begin == &kEnd; }

  // RapidJSON's writing side, used only by readers that parse in place.
  Ch* PutBegin() {
    RAPIDJSON_ASSERT(false);
    return nullptr;
  }
  void Put(Ch) { RAPIDJSON_ASSERT(false); }
  void Flush() { RAPIDJSON_ASSERT(false); }
  std::size_t PutEnd(Ch*) {
    RAPIDJSON_ASSERT(false);
    return 0;
  }

 private:
  void Load() {
    if (_source.Next()) {
      _begin = _at = _source._current.data;
      _end = _begin + _source._current.size;
      _start = _source._current.start;
    } else if (!AtEnd()) {
      _start = Tell();
      _begin = _at = &kEnd;
      _end = &kEnd + 1;
    } else {
      _at = &kEnd;
    }
  }

  static constexpr char kEnd = '\0';
  JsonSource& _source;
  const char* _begin = nullptr;
  const char* _at = nullptr;
  const char* _end = nullptr;
  std::size_t _start = 0;  // input offset of _begin
};

namespace {

// The reader's stack (the texts it decodes, the containers open) comes
// from operator new, so that memory running out is a std::bad_alloc here
// as everywhere in the tool.
class ReaderStackAllocator {
 public:
  void* Malloc(std::size_t size) { return size ? ::operator new(size) : nullptr; }
  void* Realloc(void* block, std::size_t oldSize, std::size_t newSize) {
    if (newSize == 0) {
      ::operator delete(block);
      return nullptr;
    }
    void* grown = ::operator new(newSize);
    if (block) {
      std::memcpy(grown, block, std::min(oldSize, newSize));
      ::operator delete(block);
    }
    return grown;
  }
  static void Free(void* block) { ::operator delete(block); }
};

}  // namespace

// RapidJSON 1.1.0 tests the stack for room as `stackTop_ + size >
// stackEnd_`, which adds to a null pointer (undefined) before the stack is
// first made: the room is compared as a difference instead, as RapidJSON
// does since. These are the two kinds of value its reader keeps there.
RAPIDJSON_NAMESPACE_BEGIN
namespace internal {
template <>
template <>
inline void Stack<ReaderStackAllocator>::Reserve<char>(std::size_t count) {
  if (static_cast<std::ptrdiff_t>(count) > stackEnd_ - stackTop_) Expand<char>(count);
}
template <>
template <>
inline void Stack<ReaderStackAllocator>::Reserve<SizeType>(std::size_t count) {
  if (static_cast<std::ptrdiff_t>(sizeof(SizeType) * count) > stackEnd_ - stackTop_)
    Expand<SizeType>(count);
}
}  // namespace internal
RAPIDJSON_NAMESPACE_END

namespace {

// Whether a number out of a double's range (JSON's grammar) is too large
// rather than too small: the decimal exponent of its first significant
// digit, which is at least 308 or at most -324 then, is positive.
bool Overflows(const char* text, std::size_t length) {
  std::size_t i = text[0] == '-' ? 1 : 0;
  long lead = -1;
  if (text[i] != '0') {
    while (i < length && text[i] >= '0' && text[i] <= '9') ++i, ++lead;
  } else {
    ++i;
    if (i < length && text[i] == '.')
      for (++i; i < length && text[i] == '0'; ++i) --lead;
  }
  while (i < length && text[i] != 'e' && text[i] != 'E') ++i;
  long exponent = 0;
  bool negative = false;
  if (i < length) {
    ++i;
    negative = i < length && text[i] == '-';
    if (i < length && (text[i] == '-' || text[i] == '+')) ++i;
    for (; i < length && exponent < 100000; ++i) exponent = exponent * 10 + (text[i] - '0');
  }
  return lead + (negative ? -exponent : exponent) > 0;
}

// Whether decoded UTF-8 holds a surrogate code point (ED A0..BF): the
// reader checks the bytes of the text, so only a "\uDC00".."\uDFFF"
// escape that follows no high surrogate gives one.
bool HoldsSurrogate(const char* text, std::size_t length) {
  for (std::size_t i = 0; i + 1 < length; ++i)
    if (static_cast<unsigned char>(text[i]) == 0xED &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA0)
      return true;
  return false;
}

// RapidJSON's events, passed on to the handler. A number that is not
// finite as a double, or a lone low surrogate, stops the reading; Read
// then reports it. Which containers are open is followed so that a
// message can say whether a faulty text was a key.
class EventAdapter {
 public:
  explicit EventAdapter(JsonHandler& handler) : _handler(handler) {}

  enum class Stop : unsigned char { None, NotFinite, Surrogate };
  Stop stop = Stop::None;
  /// Whether the next text is a member's key.
  bool KeyNext() const { return _keyNext; }

  bool Null() {
    _handler.Null();
    return Scalar();
  }
  bool Bool(bool value) {
    _handler.Boolean(value);
    return Scalar();
  }
  // Numbers come as written (RapidJSON's own conversion goes wrong near
  // the largest double), converted here, correctly rounded.
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    double value = 0;
    const std::from_chars_result converted = std::from_chars(text, text + length, value);
    if (converted.ec == std::errc::result_out_of_range) {
      if (Overflows(text, length)) {
        stop = Stop::NotFinite;
        return false;
      }
      value = text[0] == '-' ? -0.0 : 0.0;  // below the least double: zero, as in C
    }
    // "-0" is the integer 0; only "-0.0" and the like are minus zero.
    if (value == 0 && std::find_if(text, text + length, [](char c) {
                        return c == '.' || c == 'e' || c == 'E';
                      }) == text + length)
      value = 0;
    _handler.Number(value);
    return Scalar();
  }
  // Asked for numbers as written only.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (HoldsSurrogate(text, length)) {
      stop = Stop::Surrogate;
      return false;
    }
    _handler.String(std::string_view(text, length));
    return Scalar();
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (HoldsSurrogate(text, length)) {
      stop = Stop::Surrogate;
      return false;
    }
    _handler.Key(std::string_view(text, length));
    _keyNext = false;
    return true;
  }
  bool StartObject() {
    _handler.StartObject();
    _inObject.push_back(true);
    _keyNext = true;
    return true;
  }
  bool EndObject(rapidjson::SizeType) {
    _handler.EndObject();
    return Closed();
  }
  bool StartArray() {
    _handler.StartArray();
    _inObject.push_back(false);
    _keyNext = false;
    return true;
  }
  bool EndArray(rapidjson::SizeType) {
    _handler.EndArray();
    return Closed();
  }

 private:
  bool Scalar() {
    _keyNext = !_inObject.empty() && _inObject.back();
    return true;
  }
  bool Closed() {
    _inObject.pop_back();
    return Scalar();
  }

  JsonHandler& _handler;
  std::vector<bool> _inObject;  // the open containers, innermost last
  bool _keyNext = false;
};

// --- what a syntax error says -------------------------------------------------

// The messages say what was found where, and what was expected there:
// "syntax error while parsing CONTEXT - unexpected TOKEN; expected WHAT",
// or the fault of a token that is not one ("invalid string: ...").
class SyntaxFault {
 public:
  SyntaxFault(JsonSource& source, std::size_t offset) : _source(source), _offset(offset) {}

  std::size_t Offset() const { return _offset; }
  int Byte(std::size_t at) const { return _source.ByteAt(at); }
  int ByteBefore() const { return _offset > 0 ? _source.ByteAt(_offset - 1) : -1; }

  /// The token at the fault, as a message names it; empty when no token
  /// starts there.
  std::string Token() const {
    const int c = Byte(_offset);
    switch (c) {
      case -1:
        return "end of input";
      case 0:
        return "character U+0000";
      case '[':
      case ']':
      case '{':
      case '}':
      case ':':
      case ',':
        return std::string("'") + static_cast<char>(c) + "'";
      case '"':
        return "string literal";
      case 't':
        return Spells("true") ? "'true'" : "";
      case 'f':
        return Spells("false") ? "'false'" : "";
      case 'n':
        return Spells("null") ? "'null'" : "";
      default:
        return c == '-' || (c >= '0' && c <= '9') ? "number literal" : "";
    }
  }

  std::string Unexpected(const char* context, const char* expected) const {
    const std::string token = Token();
    if (token.empty()) return Invalid(context, "invalid literal", expected);
    return std::string("syntax error while parsing ") + context + " - unexpected " + token +
           "; expected " + expected;
  }
  static std::string Invalid(const char* context, const std::string& problem,
                             const char* expected = nullptr) {
    return std::string("syntax error while parsing ") + context + " - " + problem +
           (expected ? std::string("; expected ") + expected : std::string());
  }

  /// The number that starts at the fault, as written.
  std::string NumberText() const {
    std::string text;
    for (std::size_t at = _offset;; ++at) {
      const int c = Byte(at);
      if (!(c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E' || (c >= '0' && c <= '9')))
        break;
      text += static_cast<char>(c);
    }
    return text;
  }

 private:
  bool Spells(const char* literal) const {
    for (std::size_t i = 0; literal[i]; ++i)
      if (Byte(_offset + i) != literal[i]) return false;
    return true;
  }

  JsonSource& _source;
  std::size_t _offset;
};

// "control character U+000A (LF) must be escaped to \u000A or \n".
std::string ControlCharacter(int c) {
  static const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                         "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                         "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                         "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  static const char kDigits[] = "0123456789ABCDEF";
  const std::string code = std::string("00") + kDigits[c >> 4] + kDigits[c & 15];
  std::string text = "invalid string: control character U+" + code + " (" + kNames[c] +
                     ") must be escaped to \\u" + code;
  const char* shortForm = c == '\b'   ? "\\b"
                          : c == '\t' ? "\\t"
                          : c == '\n' ? "\\n"
                          : c == '\f' ? "\\f"
                          : c == '\r' ? "\\r"
                                      : nullptr;
  if (shortForm) text += std::string(" or ") + shortForm;
  return text;
}

// Where the text that ends before `end` began: its opening quote, found
// back through the chunks at hand (an escaped quote is preceded by an odd
// number of backslashes). `end` when it is not at hand.
std::size_t TextStart(JsonSource& source, std::size_t end) {
  for (std::size_t at = end; at-- > 0;) {
    const int c = source.ByteAt(at);
    if (c < 0) break;
    if (c != '"') continue;
    std::size_t backslashes = 0;
    while (at > backslashes && source.ByteAt(at - backslashes - 1) == '\\') ++backslashes;
    if (backslashes % 2 == 0) return at;
  }
  return end;
}

// The first "\uDC00".."\uDFFF" escape from `start` on that follows no high
// surrogate: the fault is placed on the character after it.
std::size_t LoneSurrogate(JsonSource& source, std::size_t start, std::size_t end) {
  auto hex4 = [&](std::size_t at) {
    unsigned value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const int c = source.ByteAt(at + i);
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return -1;
      value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<int>(value);
  };
  bool highBefore = false;
  for (std::size_t at = start + 1; at < end; ++at) {
    if (source.ByteAt(at) != '\\') {
      highBefore = false;
      continue;
    }
    ++at;
    if (source.ByteAt(at) != 'u') {
      highBefore = false;
      continue;
    }
    const int code = hex4(at + 1);
    if (code >= 0xDC00 && code <= 0xDFFF && !highBefore) return at + 5;
    highBefore = code >= 0xD800 && code <= 0xDBFF;
    at += 4;
  }
  return end;
}

}  // namespace

void JsonReader::Read(JsonSource& source, JsonHandler& handler) {
  JsonSourceStream stream(source);
  EventAdapter events(handler);
  rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
  std::size_t faultAt = 0;
  // A UTF-8 byte-order mark may start the text.
  bool badMark = false;
  if (static_cast<unsigned char>(stream.Peek()) == 0xEF) {
    stream.Take();
    badMark = static_cast<unsigned char>(stream.Peek()) != 0xBB ||
              (stream.Take(), static_cast<unsigned char>(stream.Peek()) != 0xBF);
    if (badMark)
      faultAt = stream.Tell();
    else
      stream.Take();
  }
  if (!badMark) {
    ReaderStackAllocator allocator;
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ReaderStackAllocator> reader(
        &allocator);
    rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag |
                     rapidjson::kParseValidateEncodingFlag>(stream, events);
    code = result.Code();
    faultAt = result.Offset();
    // A U+0000 byte reads as the end: past it, a document that seemed
    // whole has more.
    if (!result.IsError() && !stream.AtEnd()) {
      code = rapidjson::kParseErrorDocumentRootNotSingular;
      faultAt = stream.Tell();
    }
  }
  if (source.Error())
    throw DocumentError(source.Name(), "",
                        std::string("cannot be read: ") + std::strerror(source.Error()));
  if (!badMark && code == rapidjson::kParseErrorNone) return;

  // Where the fault is: where the reader stopped, but for a backslash
  // before a character that escapes nothing (that character) and a lone
  // low surrogate (the character after its escape).
  const bool notFinite = events.stop == EventAdapter::Stop::NotFinite;
  if (code == rapidjson::kParseErrorStringEscapeInvalid && source.ByteAt(faultAt) == '\\')
    ++faultAt;
  if (code == rapidjson::kParseErrorTermination && !notFinite)
    faultAt = LoneSurrogate(source, TextStart(source, faultAt - 1), faultAt);
  // Placed before anything reads ahead of the fault.
  std::size_t line = 1, column = 1;
  source.LineAndColumn(faultAt, &line, &column);

  SyntaxFault fault(source, faultAt);
  const char* context = events.KeyNext() ? "object key" : "value";
  const char* expected = events.KeyNext() ? "string literal" : nullptr;
  std::string problem;
  switch (code) {
    case rapidjson::kParseErrorNone:  // a byte-order mark cut short
      problem = SyntaxFault::Invalid("value", "invalid BOM; must be 0xEF 0xBB 0xBF if given");
      break;
    case rapidjson::kParseErrorDocumentEmpty:
    case rapidjson::kParseErrorValueInvalid: {
      const int before = fault.ByteBefore();
      if (before >= 'a' && before <= 'z')
        problem = SyntaxFault::Invalid("value", "invalid literal");
      else if (before == '-')
        problem = SyntaxFault::Invalid("value", "invalid number; expected digit after '-'");
      else
        problem = fault.Unexpected("value", "'[', '{', or a literal");
      break;
    }
    case rapidjson::kParseErrorDocumentRootNotSingular:
      problem = fault.Unexpected("value", "end of input");
      break;
    case rapidjson::kParseErrorObjectMissName:
      problem = fault.Unexpected("object key", "string literal");
      break;
    case rapidjson::kParseErrorObjectMissColon:
      problem = fault.Unexpected("object separator", "':'");
      break;
    case rapidjson::kParseErrorObjectMissCommaOrCurlyBracket:
      problem = fault.Unexpected("object", "'}'");
      break;
    case rapidjson::kParseErrorArrayMissCommaOrSquareBracket:
      problem = fault.Unexpected("array", "']'");
      break;
    case rapidjson::kParseErrorStringMissQuotationMark:
      // The end of the input, or a U+0000 byte within the text.
      problem = SyntaxFault::Invalid(context,
                                     fault.Byte(faultAt) == 0
                                         ? ControlCharacter(0)
                                         : std::string("invalid string: missing closing quote"),
                                     expected);
      break;
    case rapidjson::kParseErrorStringEscapeInvalid: {
      const int c = fault.ByteBefore() == '\\' ? -1 : fault.Byte(faultAt);
      problem = SyntaxFault::Invalid(
          context,
          c >= 0 && c < 0x20 ? ControlCharacter(c)
                             : std::string("invalid string: forbidden character after backslash"),
          expected);
      break;
    }
    case rapidjson::kParseErrorStringUnicodeEscapeInvalidHex:
      problem = SyntaxFault::Invalid(
          context, "invalid string: '\\u' must be followed by 4 hex digits", expected);
      break;
    case rapidjson::kParseErrorStringUnicodeSurrogateInvalid:
      problem = SyntaxFault::Invalid(
          context, "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF",
          expected);
      break;
    case rapidjson::kParseErrorStringInvalidEncoding:
      problem = SyntaxFault::Invalid(context, "invalid string: ill-formed UTF-8 byte", expected);
      break;
    case rapidjson::kParseErrorNumberMissFraction:
      problem = SyntaxFault::Invalid("value", "invalid number; expected digit after '.'");
      break;
    case rapidjson::kParseErrorNumberMissExponent: {
      const int before = fault.ByteBefore();
      problem = SyntaxFault::Invalid(
          "value", before == '+' || before == '-'
                       ? "invalid number; expected digit after exponent sign"
                       : "invalid number; expected '+', '-', or digit after exponent");
      break;
    }
    case rapidjson::kParseErrorNumberTooBig:
      problem = "the number '" + fault.NumberText() + "' is not finite as a double";
      break;
    case rapidjson::kParseErrorTermination:
      problem =
          notFinite
              ? "the number '" + fault.NumberText() + "' is not finite as a double"
              : SyntaxFault::Invalid(
                    context, "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF",
                    expected);
      break;
    default:
      problem = SyntaxFault::Invalid("value", rapidjson::GetParseError_En(code));
      break;
  }
  throw DocumentError(source.Name(), std::to_string(line) + ":" + std::to_string(column), problem);
}

// --- recorded values ----------------------------------------------------------

JsonTape::JsonTape() = default;
JsonTape::~JsonTape() = default;

void JsonTape::Clear() {
  _tokens.clear();
  _text.clear();
  _open.clear();
  _started = false;
  _bigObjectKeys.clear();
}

void JsonTape::Push(Kind kind) {
  _started = true;
  if (!_open.empty()) ++_tokens[_open.back()].count;
  Token token;
  token.kind = kind;
  token.flag = false;
  token.end = static_cast<std::uint32_t>(_tokens.size()) + 1;
  token.count = 0;
  token.number = 0;
  _tokens.push_back(token);
}

void JsonTape::Null() { Push(Kind::Null); }

void JsonTape::Boolean(bool value) {
  Push(Kind::Boolean);
  _tokens.back().flag = value;
}

void JsonTape::Number(double value) {
  Push(Kind::Number);
  _tokens.back().number = value;
}

void JsonTape::String(std::string_view value) {
  Push(Kind::String);
  Token& token = _tokens.back();
  token.textOffset = static_cast<std::uint32_t>(_text.size());
  token.count = static_cast<std::uint32_t>(value.size());
  _text.append(value.data(), value.size());
  _text += '\0';
}

void JsonTape::StartArray() {
  Push(Kind::Array);
  _open.push_back(static_cast<std::uint32_t>(_tokens.size()) - 1);
}

void JsonTape::StartObject() {
  Push(Kind::Object);
  _open.push_back(static_cast<std::uint32_t>(_tokens.size()) - 1);
}

bool JsonTape::Key(std::string_view name, std::string* relativePointer) {
  const std::uint32_t object = _open.back();
  bool given = false;
  if (_tokens[object].count < 32) {
    // The keys given so far in this object: a key token before each value.
    for (std::uint32_t at = object + 1; at < _tokens.size() && !given; at = _tokens[at + 1].end) {
      const Token& key = _tokens[at];
      given = key.count == name.size() &&
              std::memcmp(_text.data() + key.textOffset, name.data(), name.size()) == 0;
    }
  } else {
    // Too many to compare one by one: a set of them, made once.
    auto made = _bigObjectKeys.try_emplace(object);
    std::unordered_set<std::string>& keys = made.first->second;
    if (made.second)
      for (std::uint32_t at = object + 1; at < _tokens.size(); at = _tokens[at + 1].end)
        keys.insert(_text.substr(_tokens[at].textOffset, _tokens[at].count));
    given = !keys.emplace(name).second;
  }
  if (given) {
    *relativePointer = PointerOfOpen() + "/" + JsonPointerToken(std::string(name));
    return false;
  }
  // A key is a token of its own, not counted as a member: the value is.
  Token token{};
  token.kind = Kind::Key;
  token.end = static_cast<std::uint32_t>(_tokens.size()) + 1;
  token.textOffset = static_cast<std::uint32_t>(_text.size());
  token.count = static_cast<std::uint32_t>(name.size());
  _tokens.push_back(token);
  _text.append(name.data(), name.size());
  _text += '\0';
  return true;
}

void JsonTape::End() {
  if (!_bigObjectKeys.empty()) _bigObjectKeys.erase(_open.back());
  _tokens[_open.back()].end = static_cast<std::uint32_t>(_tokens.size());
  _open.pop_back();
}

std::string JsonTape::PointerOfOpen() const {
  std::string pointer;
  for (std::size_t i = 1; i < _open.size(); ++i) {
    const Token& parent = _tokens[_open[i - 1]];
    if (parent.kind == Kind::Array) {
      pointer += "/" + std::to_string(parent.count - 1);
    } else {
      const Token& key = _tokens[_open[i] - 1];
      pointer += "/" + JsonPointerToken(_text.substr(key.textOffset, key.count));
    }
  }
  return pointer;
}

bool JsonTape::Value::find(std::string_view key, Value* out) const {
  for (std::uint32_t at = _at + 1; at < At().end; at = _tape->_tokens[at + 1].end) {
    const Token& token = _tape->_tokens[at];
    if (token.count == key.size() &&
        std::memcmp(_tape->_text.data() + token.textOffset, key.data(), key.size()) == 0) {
      *out = Value(_tape, at + 1);
      return true;
    }
  }
  return false;
}

const char* JsonTape::Value::KindName() const {
  switch (kind()) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return "a boolean";
    case Kind::Number:
      return "a number";
    case Kind::String:
      return "a string";
    case Kind::Array:
      return "an array";
    case Kind::Object:
      return "an object";
    case Kind::Key:
      break;
  }
  return "a value of another kind";
}
