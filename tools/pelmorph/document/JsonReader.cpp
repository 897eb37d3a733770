// Streaming JSON text through the parser's events, with the places of its
// errors.
#include "JsonReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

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
    _position = _current.size;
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
  _position = 0;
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

// The parser's view of a source: one character at a time, the chunks read
// as it goes. Copies share the source's position.
class JsonSourceIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  explicit JsonSourceIterator(JsonSource* source) : _source(source) {}
  reference operator*() const { return _source->_current.data[_source->_position]; }
  JsonSourceIterator& operator++() {
    if (++_source->_position >= _source->_current.size) _source->Next();
    return *this;
  }
  // Only ever compared with the end (a null source).
  bool operator==(const JsonSourceIterator& other) const { return AtEnd() == other.AtEnd(); }
  bool operator!=(const JsonSourceIterator& other) const { return !(*this == other); }

 private:
  bool AtEnd() const { return !_source || _source->_ended; }
  JsonSource* _source;
};

bool JsonHandler::parse_error(std::size_t position, const std::string& lastToken,
                              const nlohmann::detail::exception& error) {
  // A number out of range is reported after it was read whole: point at
  // its first character rather than past it.
  const bool wholeToken = dynamic_cast<const nlohmann::detail::out_of_range*>(&error) != nullptr;
  _errorPosition =
      wholeToken && position >= lastToken.size() ? position - lastToken.size() + 1 : position;
  _errorText = error.what();
  return false;
}

namespace {

// The parser's messages read "[json.exception.parse_error.101] parse error
// at line 3, column 7: syntax error while parsing value - ..."; the place
// is given apart, so only the part after the place is kept.
std::string Describe(const std::string& text) {
  std::string::size_type bracket = text.find("] ");
  std::string rest = bracket == std::string::npos ? text : text.substr(bracket + 2);
  std::string::size_type colon = rest.find(": ");
  if (rest.compare(0, 11, "parse error") == 0 && colon != std::string::npos)
    rest = rest.substr(colon + 2);
  if (rest.compare(0, 15, "number overflow") == 0)
    rest = "the number " + rest.substr(rest.find('\'')) + " is not finite as a double";
  return rest;
}

}  // namespace

void JsonReader::Read(JsonSource& source, JsonHandler& handler) {
  source.Next();
  bool parsed =
      nlohmann::json::sax_parse(JsonSourceIterator(&source), JsonSourceIterator(nullptr), &handler,
                                nlohmann::json::input_format_t::json, true, false);
  if (source.Error())
    throw DocumentError(source.Name(), "",
                        std::string("cannot be read: ") + std::strerror(source.Error()));
  if (parsed) return;
  // The parser stops on the character that made it fail (one past the end
  // of the text when it ended too early).
  std::size_t offset = handler._errorPosition;
  if (offset > 0) --offset;
  std::size_t line = 1, column = 1;
  source.LineAndColumn(offset, &line, &column);
  throw DocumentError(source.Name(), std::to_string(line) + ":" + std::to_string(column),
                      Describe(handler._errorText));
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

void JsonTape::Number(double value, bool integer) {
  Push(Kind::Number);
  _tokens.back().number = value;
  _tokens.back().flag = integer;
}

void JsonTape::String(const std::string& value) {
  Push(Kind::String);
  Token& token = _tokens.back();
  token.textOffset = static_cast<std::uint32_t>(_text.size());
  token.count = static_cast<std::uint32_t>(value.size());
  _text += value;
}

void JsonTape::StartArray() {
  Push(Kind::Array);
  _open.push_back(static_cast<std::uint32_t>(_tokens.size()) - 1);
}

void JsonTape::StartObject() {
  Push(Kind::Object);
  _open.push_back(static_cast<std::uint32_t>(_tokens.size()) - 1);
}

bool JsonTape::Key(const std::string& name, std::string* relativePointer) {
  const std::uint32_t object = _open.back();
  bool given = false;
  if (_tokens[object].count < 32) {
    // The keys given so far in this object: a key token before each value.
    for (std::uint32_t at = object + 1; at < _tokens.size() && !given; at = _tokens[at + 1].end) {
      const Token& key = _tokens[at];
      given = key.count == name.size() && _text.compare(key.textOffset, key.count, name) == 0;
    }
  } else {
    // Too many to compare one by one: a set of them, made once.
    auto made = _bigObjectKeys.try_emplace(object);
    std::unordered_set<std::string>& keys = made.first->second;
    if (made.second)
      for (std::uint32_t at = object + 1; at < _tokens.size(); at = _tokens[at + 1].end)
        keys.insert(_text.substr(_tokens[at].textOffset, _tokens[at].count));
    given = !keys.insert(name).second;
  }
  if (given) {
    *relativePointer = PointerOfOpen() + "/" + JsonPointerToken(name);
    return false;
  }
  // A key is a token of its own, not counted as a member: the value is.
  Token token{};
  token.kind = Kind::Key;
  token.end = static_cast<std::uint32_t>(_tokens.size()) + 1;
  token.textOffset = static_cast<std::uint32_t>(_text.size());
  token.count = static_cast<std::uint32_t>(name.size());
  _tokens.push_back(token);
  _text += name;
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

std::string JsonTape::Value::text() const {
  const Token& token = At();
  return _tape->_text.substr(token.textOffset, token.count);
}

bool JsonTape::Value::find(const char* key, Value* out) const {
  const std::size_t length = std::strlen(key);
  for (std::uint32_t at = _at + 1; at < At().end; at = _tape->_tokens[at + 1].end) {
    const Token& token = _tape->_tokens[at];
    if (token.count == length && _tape->_text.compare(token.textOffset, length, key) == 0) {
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
