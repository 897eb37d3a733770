// JsonReader: streams JSON text through RapidJSON's iterative event (SAX)
// reader, from a file, standard input or memory, in chunks: the text is
// never held whole, and the reader keeps its own stack (no recursion), so
// a document of any size or depth is read in one pass with memory
// independent of both.
//
// A syntax error, or a number that does not fit a double, is reported with
// its line and column, counted chunk by chunk. The handler reports content
// errors itself (DocumentError); JsonTape gives it small values whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

/// The bytes of one input, read in chunks.
class JsonSource {
 public:
  /// `path` ("-": standard input). Throws DocumentError naming it when it
  /// cannot be opened, or is a directory.
  static std::unique_ptr<JsonSource> File(const std::string& path);
  /// A text in memory; `name` is what messages call it.
  static std::unique_ptr<JsonSource> Text(std::string text, std::string name);
  ~JsonSource();
  JsonSource(const JsonSource&) = delete;
  JsonSource& operator=(const JsonSource&) = delete;

  const std::string& Name() const { return _name; }
  /// The size in bytes when known (a regular file, a text), else 0.
  std::size_t Size() const { return _size; }
  /// Called with the bytes read so far after every chunk.
  void OnProgress(std::function<void(std::size_t)> progress) { _progress = std::move(progress); }

  /// Reads the whole input as text (for scripts).
  std::string ReadAll();

  /// The first bytes of the input (at least 512 of them unless it is
  /// shorter), read ahead and not taken: whoever reads the input next
  /// starts with them. So a format is known by its content, also on
  /// standard input. Call before reading; empty for an empty input.
  std::string_view Head();
  /// The next chunk of the input, for readers of other formats: false at
  /// its end. Throws DocumentError naming the source when it cannot be
  /// read.
  bool NextChunk(std::string_view* chunk);

 private:
  friend class JsonReader;
  friend class JsonSourceStream;
  JsonSource(std::string name, int fd, bool ownsFd, std::size_t size);

  /// The next chunk; false at the end or after a read error (Error()).
  bool Next();
  int Error() const { return _error; }

  std::string _name;
  int _fd;
  bool _ownsFd;
  std::size_t _size;
  std::function<void(std::size_t)> _progress;
  int _error = 0;
  bool _ended = false;
  bool _headRead = false;     // Head() was called
  bool _headPending = false;  // the current chunk is the head, not yet taken
  std::string _text;          // a text source's bytes, as its one chunk

  // The current chunk and the one before it (an error may point one
  // character back), with what is known of the lines before each.
  struct Chunk {
    std::vector<char> bytes;
    const char* data = nullptr;
    std::size_t size = 0;
    std::size_t start = 0;        // offset of its first byte in the input
    std::size_t linesBefore = 0;  // newlines before it
    std::size_t lineStart = 0;    // offset of the line its first byte is on
  };
  Chunk _current, _previous;

 public:
  /// Line and column (1-based) of input offset `offset`, when it lies in
  /// the current or the previous chunk.
  void LineAndColumn(std::size_t offset, std::size_t* line, std::size_t* column) const;
  /// The byte at input offset `offset`, reading on when it lies ahead of
  /// the current chunk; -1 past the end, or for an offset behind the
  /// previous chunk. For messages about what a reader stopped at.
  int ByteAt(std::size_t offset);
};

/// The events of a JSON text, in order. A handler throws (DocumentError)
/// to stop the reading; texts are valid UTF-8 and may hold U+0000.
class JsonHandler {
 public:
  virtual ~JsonHandler() = default;
  virtual void Null() = 0;
  virtual void Boolean(bool value) = 0;
  /// A number, as the nearest double; always finite.
  virtual void Number(double value) = 0;
  virtual void String(std::string_view value) = 0;
  virtual void StartObject() = 0;
  /// The key of the next member of the innermost object.
  virtual void Key(std::string_view name) = 0;
  virtual void EndObject() = 0;
  virtual void StartArray() = 0;
  virtual void EndArray() = 0;
};

class JsonReader {
 public:
  /// Parses `source` whole, passing its events to `handler`. Throws
  /// DocumentError naming the source and the line and column of a syntax
  /// error or of a number out of range, or the source and its read error.
  /// Exceptions the handler throws pass through.
  static void Read(JsonSource& source, JsonHandler& handler);
};

/// One JSON value (a feature, a placement) recorded from events as a flat
/// tape of tokens, to be read once it is whole. The tape and its text are
/// reused from value to value, so recording allocates nothing once they
/// have grown. Containers know where they end, so reading one skips it at
/// once; nothing recurses.
class JsonTape {
 public:
  enum class Kind : unsigned char { Null, Boolean, Number, String, Array, Object, Key };

  struct Token {
    Kind kind;
    bool flag;            ///< a boolean's value
    std::uint32_t end;    ///< containers: the index after their last token
    std::uint32_t count;  ///< containers: elements or members; texts: length
    union {
      double number;
      std::uint32_t textOffset;
    };
  };

  /// A value on the tape.
  class Value {
   public:
    Value() = default;
    Kind kind() const { return At().kind; }
    bool is_number() const { return kind() == Kind::Number; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_boolean() const { return kind() == Kind::Boolean; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }
    double number() const { return At().number; }
    bool boolean() const { return At().flag; }
    std::string text() const { return std::string(view()); }
    std::string_view view() const {
      return std::string_view(_tape->_text.data() + At().textOffset, At().count);
    }
    /// The text followed by a U+0000 of the tape's (it may hold others).
    const char* c_str() const { return _tape->_text.data() + At().textOffset; }
    /// Elements of an array, members of an object.
    std::size_t size() const { return At().count; }
    /// A member of an object: its key and its value.
    struct Member {
      std::string_view key;
      Value value() const { return Value(tape, at); }
      const JsonTape* tape;
      std::uint32_t at;
    };
    /// Iterates the elements of an array (as Value) or the members of an
    /// object (as Member), in order, without allocating.
    template <class Item>
    class Range {
     public:
      class Iterator {
       public:
        Item operator*() const;
        Iterator& operator++();
        bool operator!=(const Iterator& other) const { return _at != other._at; }
        const JsonTape* _tape;
        std::uint32_t _at;
      };
      Iterator begin() const { return Iterator{_tape, _first}; }
      Iterator end() const { return Iterator{_tape, _end}; }
      const JsonTape* _tape;
      std::uint32_t _first, _end;
    };
    Range<Value> elements() const { return Range<Value>{_tape, _at + 1, At().end}; }
    Range<Member> members() const { return Range<Member>{_tape, _at + 1, At().end}; }
    /// The member `key` of an object; false when it has none.
    bool find(std::string_view key, Value* out) const;
    /// "a number", "an array", ...: what a message says it is.
    const char* KindName() const;

   private:
    friend class JsonTape;
    Value(const JsonTape* tape, std::uint32_t at) : _tape(tape), _at(at) {}
    const JsonTape::Token& At() const { return _tape->_tokens[_at]; }
    const JsonTape* _tape = nullptr;
    std::uint32_t _at = 0;
  };

  JsonTape();
  ~JsonTape();
  void Clear();
  bool Done() const { return _started && _open.empty(); }
  /// The recorded value.
  Value Root() const { return Value(this, 0); }

  void Null();
  void Boolean(bool value);
  void Number(double value);
  void String(std::string_view value);
  void StartArray();
  void StartObject();
  /// False (and `relativePointer` set, from the value's root) when the open
  /// object has the key already.
  bool Key(std::string_view name, std::string* relativePointer);
  void End();

 private:
  friend class Value;
  void Push(Kind kind);
  std::string PointerOfOpen() const;

  std::vector<Token> _tokens;
  std::string _text;                 // the texts and keys, each followed by a U+0000
  std::vector<std::uint32_t> _open;  // the open containers
  bool _started = false;
  // The keys of each big open object (by its token), once it has too many
  // to compare one by one.
  std::unordered_map<std::uint32_t, std::unordered_set<std::string>> _bigObjectKeys;
};

template <>
inline JsonTape::Value JsonTape::Value::Range<JsonTape::Value>::Iterator::operator*() const {
  return Value(_tape, _at);
}
template <>
inline JsonTape::Value::Range<JsonTape::Value>::Iterator&
JsonTape::Value::Range<JsonTape::Value>::Iterator::operator++() {
  _at = _tape->_tokens[_at].end;
  return *this;
}
template <>
inline JsonTape::Value::Member
JsonTape::Value::Range<JsonTape::Value::Member>::Iterator::operator*() const {
  const Token& key = _tape->_tokens[_at];
  return Member{std::string_view(_tape->_text).substr(key.textOffset, key.count), _tape, _at + 1};
}
template <>
inline JsonTape::Value::Range<JsonTape::Value::Member>::Iterator&
JsonTape::Value::Range<JsonTape::Value::Member>::Iterator::operator++() {
  _at = _tape->_tokens[_at + 1].end;
  return *this;
}

/// "~" and "/" escaped for a JSON pointer token.
std::string JsonPointerToken(const std::string& key);
