// The JSON reader in process: what each kind of syntax error says and
// where, numbers read correctly rounded, values and places across the
// chunks a file is read in, and the duplicate keys and JSON pointers of
// recorded values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "DocumentError.h"
#include "JsonReader.h"
#include "VORTestTemporaryDirectory.h"

namespace {

// Takes every event; only the parser's own errors stop it.
class AcceptingHandler : public JsonHandler {
 public:
  void Null() override {}
  void Boolean(bool) override {}
  void Number(double) override {}
  void String(std::string_view) override {}
  void StartObject() override {}
  void Key(std::string_view) override {}
  void EndObject() override {}
  void StartArray() override {}
  void EndArray() override {}
};

// Writes every event down, one line each.
class RecordingHandler : public JsonHandler {
 public:
  std::vector<std::string> events;
  std::vector<double> numbers;
  void Null() override { events.push_back("null"); }
  void Boolean(bool value) override { events.push_back(value ? "true" : "false"); }
  void Number(double value) override {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    events.push_back(text);
    numbers.push_back(value);
  }
  void String(std::string_view value) override { events.push_back("\"" + std::string(value)); }
  void StartObject() override { events.push_back("{"); }
  void Key(std::string_view name) override { events.push_back("key " + std::string(name)); }
  void EndObject() override { events.push_back("}"); }
  void StartArray() override { events.push_back("["); }
  void EndArray() override { events.push_back("]"); }
};

// What reading `text` says: "" when it reads whole, else the message.
std::string Refusal(const std::string& text, RecordingHandler* handler = nullptr) {
  RecordingHandler own;
  try {
    std::unique_ptr<JsonSource> source = JsonSource::Text(text, "t.json");
    JsonReader::Read(*source, handler ? *handler : own);
    return "";
  } catch (const DocumentError& error) {
    return error.what();
  }
}

constexpr std::size_t kChunk = 1 << 16;  // what the reader reads at a time

// "LINE:COLUMN" of offset `at` of `text`, counted plainly.
std::string PlaceOf(const std::string& text, std::size_t at) {
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return std::to_string(line) + ":" + std::to_string(at - lineStart + 1);
}

}  // namespace

// An array of blanks, with newlines at chosen offsets round the chunks'
// edges, and a character the parser refuses at a chosen offset: the error
// names the line and column of that character, wherever the chunks end.
TEST(JsonReaderTest, ErrorPlacesAreCountedAcrossChunkEdges) {
  const std::size_t edge = kChunk, second = 2 * kChunk;
  const struct {
    const char* label;
    std::vector<std::size_t> newlines;
    std::size_t error;
  } rows[] = {
      {"in the first chunk, after a newline at its first byte", {0, 7}, 20},
      {"on the first chunk's last byte, newlines before it", {100, 5000, edge - 2}, edge - 1},
      {"on the first chunk's last byte, a newline right before", {edge - 2}, edge - 1},
      {"on the second chunk's first byte", {100, edge - 1}, edge},
      {"after a newline on the second chunk's first byte", {edge}, edge + 5},
      {"after a newline on the first chunk's last byte", {edge - 1}, edge + 5},
      {"in the third chunk, the last newline on the second's first byte", {50, edge}, second + 9},
      {"in the third chunk, newlines round both edges",
       {edge - 1, edge, edge + 1, second - 1, second},
       second + 3},
      {"on the second chunk's last byte", {10, edge + 10}, second - 1},
  };
  VORTestTemporaryDirectory dir("pelmorph-json-reader");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    // Blanks, the newlines, the refused character, then more blanks (so
    // that the reader reads past it), without a newline behind it: a
    // chunk read over the one before would count other lines.
    std::string text(row.error + kChunk + 100, ' ');
    text[0] = '[';
    for (std::size_t at : row.newlines) text[at] = '\n';
    if (text[0] != '\n') text[0] = '[';
    text[row.error] = '@';
    const std::string path = dir.Path() + "/doc.json";
    std::ofstream(path, std::ios::binary) << text;
    std::unique_ptr<JsonSource> source = JsonSource::File(path);
    AcceptingHandler handler;
    try {
      JsonReader::Read(*source, handler);
      ADD_FAILURE() << "no error";
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.File(), path);
      EXPECT_EQ(error.Place(), PlaceOf(text, row.error)) << error.what();
    }
  }
}

// Every kind of syntax error names its place and what was found there,
// and what was expected.
TEST(JsonReaderTest, EachSyntaxErrorSaysWhatWasFoundAndExpected) {
  const std::string value = "syntax error while parsing value - ";
  const struct {
    const char* label;
    std::string text;
    std::string message;  // after "t.json:"
  } rows[] = {
      {"no value", "",
       "1:1: " + value + "unexpected end of input; expected '[', '{', or a literal"},
      {"a value missing", "[1,]",
       "1:4: " + value + "unexpected ']'; expected '[', '{', or a literal"},
      {"a member without its colon", "{\"a\" 1}",
       "1:6: syntax error while parsing object separator - unexpected number literal; expected "
       "':'"},
      {"members without a comma", "{\"a\": 1 \"b\": 2}",
       "1:9: syntax error while parsing object - unexpected string literal; expected '}'"},
      {"elements without a comma", "[1 true]",
       "1:4: syntax error while parsing array - unexpected 'true'; expected ']'"},
      {"a key that is no string", "{1: 2}",
       "1:2: syntax error while parsing object key - unexpected number literal; expected string "
       "literal"},
      {"a literal cut short", "[tru]", "1:5: " + value + "invalid literal"},
      {"a character no value starts with", "{\"a\": @}",
       "1:7: " + value + "invalid literal; expected '[', '{', or a literal"},
      {"a minus without digits", "[-x]",
       "1:3: " + value + "invalid number; expected digit after '-'"},
      {"a point without digits", "[1.]",
       "1:4: " + value + "invalid number; expected digit after '.'"},
      {"an exponent without digits", "[1e]",
       "1:4: " + value + "invalid number; expected '+', '-', or digit after exponent"},
      {"an exponent sign without digits", "[1e+]",
       "1:5: " + value + "invalid number; expected digit after exponent sign"},
      {"a number too large", "[1, 1234e306]",
       "1:5: the number '1234e306' is not finite as a double"},
      {"a number too large by its exponent", "[-1e400]",
       "1:2: the number '-1e400' is not finite as a double"},
      {"a number too large by its digits", "[" + std::string(400, '9') + "]",
       "1:2: the number '" + std::string(400, '9') + "' is not finite as a double"},
      {"a backslash that escapes nothing", "[\"a\\qb\"]",
       "1:5: " + value + "invalid string: forbidden character after backslash"},
      {"a newline in a text", "[\"a\nb\"]",
       "1:4: " + value +
           "invalid string: control character U+000A (LF) must be escaped to \\u000A or \\n"},
      {"a U+0000 byte in a text", std::string("[\"a\0b\"]", 7),
       "1:4: " + value +
           "invalid string: control character U+0000 (NUL) must be escaped to \\u0000"},
      {"a tab in a key", "{\"a\tb\": 1}",
       "1:4: syntax error while parsing object key - invalid string: control character U+0009 "
       "(HT) must be escaped to \\u0009 or \\t; expected string literal"},
      {"an escape of too few digits in a key", "{\"k\\u00\": 1}",
       "1:4: syntax error while parsing object key - invalid string: '\\u' must be followed by 4 "
       "hex digits; expected string literal"},
      {"a high surrogate alone", "[\"\\uD800x\"]",
       "1:3: " + value +
           "invalid string: surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
      {"a low surrogate alone", "[\"ok\\u00e9\\uDC00\"]",
       "1:17: " + value + "invalid string: surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF"},
      {"a low surrogate alone in a key", "{\"\\uDFFF\": 1}",
       "1:9: syntax error while parsing object key - invalid string: surrogate U+DC00..U+DFFF "
       "must follow U+D800..U+DBFF; expected string literal"},
      {"ill-formed UTF-8", "[\"\xC3\"]", "1:3: " + value + "invalid string: ill-formed UTF-8 byte"},
      {"an encoded surrogate", "[\"\xED\xA0\x80\"]",
       "1:3: " + value + "invalid string: ill-formed UTF-8 byte"},
      {"a text not closed", "[\"abc", "1:6: " + value + "invalid string: missing closing quote"},
      {"a second value", "[1]\n 2",
       "2:2: " + value + "unexpected number literal; expected end of input"},
      {"a U+0000 byte after the value", std::string("[1] \0 ", 6),
       "1:5: " + value + "unexpected character U+0000; expected end of input"},
      {"a byte-order mark cut short", "\xEF\xBB[]",
       "1:3: " + value + "invalid BOM; must be 0xEF 0xBB 0xBF if given"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Refusal(row.text), "t.json:" + DocumentError::Shown(row.message));
  }
}

// Numbers are the nearest doubles to what is written, at the edges of the
// range too; "-0" is the integer 0, "-0.0" minus zero.
TEST(JsonReaderTest, NumbersAreReadCorrectlyRounded) {
  const double least = std::numeric_limits<double>::denorm_min();
  const struct {
    const char* text;
    double value;
  } rows[] = {
      {"0.1", 0.1},
      {"-0", 0.0},
      {"-0.0", -0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"4.9e-324", least},
      {"2.4703282292062328e-324", least},  // just above half the least double
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"9007199254740993", 9007199254740992.0},  // a tie, to even
      {"18446744073709551616", 18446744073709551616.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.30000000000000004", 0.30000000000000004},
      {"1E+2", 100.0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    RecordingHandler handler;
    ASSERT_EQ(Refusal(std::string("[") + row.text + "]", &handler), "");
    ASSERT_EQ(handler.numbers.size(), 1u);
    EXPECT_EQ(std::memcmp(&handler.numbers[0], &row.value, sizeof(double)), 0) << handler.events[1];
  }
  for (const char* tooLarge : {"1.7976931348623159e308", "99e307", "1.8e308", "-2e308"})
    EXPECT_NE(Refusal(std::string("[") + tooLarge + "]").find("is not finite as a double"),
              std::string::npos)
        << tooLarge;
}

// A file read in chunks: a value that a chunk's edge cuts (a number, a
// literal, a text with escapes and characters of several bytes) reads
// whole, at every cut.
TEST(JsonReaderTest, ValuesCutByAChunksEdgeReadWhole) {
  const struct {
    const char* token;
    const char* event;
  } rows[] = {
      {"-1.25e+2", "-125"},
      {"false", "false"},
      {"\"a\\u00e9\\uD83D\\uDE42\\n\"", "\"a\u00e9\U0001F642\n"},
      {"\"\xC3\xA9\xF0\x9F\x99\x82\"", "\"\u00e9\U0001F642"},
      {"\"a\\u0000b\"", nullptr},  // a U+0000 kept in the text
  };
  VORTestTemporaryDirectory dir("pelmorph-json-chunks");
  const std::string path = dir.Path() + "/values.json";
  for (const auto& row : rows) {
    const std::string token = row.token;
    const std::string event = row.event ? row.event : std::string("\"a\0b", 4);
    for (std::size_t cut = 1; cut < token.size(); ++cut) {
      SCOPED_TRACE(token + " cut after " + std::to_string(cut));
      std::ofstream(path, std::ios::binary)
          << "[" << std::string(kChunk - 1 - cut, ' ') << token << ", {\"k\": " << token << "}]";
      std::unique_ptr<JsonSource> source = JsonSource::File(path);
      RecordingHandler handler;
      JsonReader::Read(*source, handler);
      EXPECT_EQ(handler.events,
                (std::vector<std::string>{"[", event, "{", "key k", event, "}", "]"}));
    }
  }
}

namespace {

// Records `keys` as the members of one object inside `path` (array
// indices and object keys, outermost first), then gives `again`: the
// pointer Key reports, or "" when it takes the key.
std::string KeyGivenAgain(const std::vector<std::string>& path,
                          const std::vector<std::string>& keys, const std::string& again) {
  JsonTape tape;
  std::string pointer;
  tape.StartObject();
  EXPECT_TRUE(tape.Key("outer", &pointer));
  for (const std::string& step : path) {
    if (step[0] == '#') {
      tape.StartArray();
      for (int i = 0; i < std::stoi(step.substr(1)); ++i) tape.Number(i);
    } else {
      tape.StartObject();
      EXPECT_TRUE(tape.Key("before", &pointer));
      tape.Null();
      EXPECT_TRUE(tape.Key(step, &pointer));
    }
  }
  tape.StartObject();
  for (const std::string& key : keys) {
    EXPECT_TRUE(tape.Key(key, &pointer)) << key;
    tape.Number(1);
  }
  pointer.clear();
  return tape.Key(again, &pointer) ? std::string() : pointer;
}

std::vector<std::string> Keys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("k" + std::to_string(i));
  return keys;
}

}  // namespace

// A key given twice is found whatever the size of its object (small ones
// are compared key by key, large ones through a set), and the pointer
// names it under its place in arrays and objects.
TEST(JsonReaderTest, AKeyGivenTwiceIsFoundInObjectsOfEverySize) {
  for (int count : {1, 2, 31, 32, 33, 64, 200}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> keys = Keys(count);
    for (const std::string& again : {keys.front(), keys[keys.size() / 2], keys.back()})
      EXPECT_EQ(KeyGivenAgain({}, keys, again), "/outer/" + again) << again;
    EXPECT_EQ(KeyGivenAgain({}, keys, "new"), "") << "a key not given yet is taken";
    EXPECT_EQ(KeyGivenAgain({}, keys, "k"), "") << "a prefix of a key is another key";
  }
}

TEST(JsonReaderTest, PointersNameTheIndicesAndKeysOnTheWay) {
  const struct {
    std::vector<std::string> path;  // "#n": an array whose element n is the object
    const char* pointer;
  } rows[] = {
      {{}, "/outer/k1"},
      {{"#0"}, "/outer/0/k1"},
      {{"#1"}, "/outer/1/k1"},
      {{"#3"}, "/outer/3/k1"},
      {{"#2", "a/b~c"}, "/outer/2/a~1b~0c/k1"},
      {{"inner", "#1", "#0"}, "/outer/inner/1/0/k1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pointer);
    for (int count : {3, 40}) EXPECT_EQ(KeyGivenAgain(row.path, Keys(count), "k1"), row.pointer);
  }
}
