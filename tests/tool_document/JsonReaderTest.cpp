// The JSON reader in process: places of syntax errors counted across the
// chunks a file is read in, and the duplicate keys and JSON pointers of
// recorded values.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "DocumentError.h"
#include "JsonReader.h"
#include "VORTestTemporaryDirectory.h"

namespace {

// Takes every event; only the parser's own errors stop it.
class AcceptingHandler : public JsonHandler {
 public:
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
};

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
      for (int i = 0; i < std::stoi(step.substr(1)); ++i) tape.Number(i, true);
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
    tape.Number(1, true);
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
