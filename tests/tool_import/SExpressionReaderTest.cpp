// The s-expression reader: tokens with their places, escapes, tokens that
// straddle the chunks a file is read in, and every fault with its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "DocumentError.h"
#include "JsonReader.h"
#include "SExpressionReader.h"
#include "VORTestTemporaryDirectory.h"

namespace {

using Token = SExpressionReader::Token;

// Each token as "KIND:TEXT@LINE:COLUMN".
std::vector<std::string> Tokens(SExpressionReader& reader) {
  std::vector<std::string> tokens;
  // The letter is looked up by the number of the token's kind, so the order here must follow
  // Token's own: open, close, atom, string. End has no letter, and the loop stops before it could
  // be looked up.
  const char* kinds = "()AS";
  while (reader.Next() != Token::End)
    tokens.push_back(std::string(1, kinds[static_cast<int>(reader.Kind())]) + ":" +
                     std::string(reader.Text()) + "@" + reader.Place());
  return tokens;
}

std::vector<std::string> Tokens(const std::string& text) {
  // "t" stands in for a file name. It shows up in the messages of faults but not in Place(), which
  // gives line and column alone.
  SExpressionReader reader(text, "t");
  return Tokens(reader);
}

TEST(SExpressionReaderTest, TokensCarryTheirTextAndPlace) {
  // Lines and columns count from 1, and a string's place is that of its opening quote: on the
  // second line, after two blanks, "(symbol " fills columns 3 to 10, so "R" is at 2:11.
  EXPECT_EQ(
      Tokens("(kicad_symbol_lib (version 20211014)\n  (symbol \"R\" -1.27e0))"),
      (std::vector<std::string>{"(:(@1:1", "A:kicad_symbol_lib@1:2", "(:(@1:19", "A:version@1:20",
                                "A:20211014@1:28", "):)@1:36", "(:(@2:3", "A:symbol@2:4",
                                "S:R@2:11", "A:-1.27e0@2:15", "):)@2:22", "):)@2:23"}));
}

TEST(SExpressionReaderTest, StringsResolveTheirEscapes) {
  struct Row {
    const char* label;
    const char* text;
    std::string content;
  };
  // Octal escapes take at most three digits: \101 is 65, "A"; \061 is 49, "1", and the 9 after it
  // is plain text. An \x with no hex digit behind it falls back to the letter x.
  const Row rows[] = {
      {"plain", R"("a b")", "a b"},
      {"quote and backslash", R"("say \"hi\" \\ bye")", "say \"hi\" \\ bye"},
      {"letters", R"("\n\t\r\a\b\f\v")", "\n\t\r\a\b\f\v"},
      {"hex", R"("\x41\x4a!")", "AJ!"},
      {"hex without digits", R"("\xq")", "xq"},
      {"octal, up to three digits", R"("\101\0619")", "A19"},
      {"another character stands for itself", R"("\{\}")", "{}"},
      {"empty", R"("")", ""},
      {"a line inside", "\"two\nlines\"", "two\nlines"},
      {"parentheses inside", "\"(not a list)\"", "(not a list)"},
      {"UTF-8 of two, three and four bytes", "\"\u00b5 \u2126 \U0001F50C\"",
       "\u00b5 \u2126 \U0001F50C"},
      {"an escaped UTF-8 sequence", R"("\xc2\xb5")", "\u00b5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SExpressionReader reader(row.text, "t");
    ASSERT_EQ(reader.Next(), Token::String);
    EXPECT_EQ(reader.Text(), row.content);
    EXPECT_EQ(reader.Next(), Token::End);
  }
  // A string's lines count: the token after it is on the right line.
  SExpressionReader reader("(\"a\nb\\\n\" x)", "t");
  // The three calls pass "(", the string and x. The string holds a bare line end and one after a
  // backslash, and both count, so its closing quote is at 3:1 and x at 3:3.
  reader.Next();
  reader.Next();
  reader.Next();
  EXPECT_EQ(reader.Place(), "3:3");
}

TEST(SExpressionReaderTest, NumbersAreAtomsThatReadAsFiniteDoubles) {
  struct Row {
    const char* atom;
    bool number;
    double value;
  };
  // An atom counts as a number when the whole of it reads as a finite double: "1.2.3" has text
  // left over, 1e999 overflows, and inf and nan are refused although common C parsers accept them.
  const Row rows[] = {{"1.27", true, 1.27},
                      {"-0.254", true, -0.254},
                      {"+3", true, 3},
                      {"1e-3", true, 0.001},
                      {"20211014", true, 20211014},
                      {"1.2.3", false, 0},
                      {"inf", false, 0},
                      {"nan", false, 0},
                      {"1e999", false, 0},
                      {"hide", false, 0},
                      {"-", false, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.atom);
    SExpressionReader reader(row.atom, "t");
    ASSERT_EQ(reader.Next(), Token::Atom);
    // -7 is no row's value, so finding it afterwards shows that a refused Number() leaves the
    // caller's variable untouched.
    double value = -7;
    EXPECT_EQ(reader.Number(&value), row.number);
    EXPECT_EQ(value, row.number ? row.value : -7);
  }
  SExpressionReader string("\"1.5\"", "t");
  // The content 1.5 would read as a number; the quotes decide, since they make the token a string
  // and not an atom.
  string.Next();
  double value = 0;
  EXPECT_FALSE(string.Number(&value)) << "a string is no number";
}

TEST(SExpressionReaderTest, FaultsNameTheFileLineAndColumn) {
  struct Row {
    const char* label;
    const char* text;
    const char* message;
  };
  // The end-of-file message carries two places, where the text ended and where the innermost open
  // list began: "(a (b (c" has 8 characters, so 1:9 and 1:7. In the UTF-8 messages the place is
  // the token's start, and the byte is counted from 1 inside its content, without the quote: in
  // "caf\xE9" it is byte 4.
  const Row rows[] = {
      {"a list left open", "(a\n (b c)\n",
       "t:3:1: the file ends inside the list opened at 1:1 (expected ')')"},
      {"the innermost list left open", "(a (b (c",
       "t:1:9: the file ends inside the list opened at 1:7 (expected ')')"},
      {"a ')' too many", "(a))", "t:1:4: this ')' closes no list"},
      {"a string left open", "(a \"bc",
       "t:1:4: the string that starts here is not closed (expected '\"')"},
      {"a string in Latin-1", "(a \"caf\xE9\")",
       "t:1:4: the string that starts here is not UTF-8 (the byte 0xE9 at its byte 4); KiCad "
       "writes its libraries in UTF-8"},
      {"an escape that makes no character", "(a\n \"ok\\xff\")",
       "t:2:2: the string that starts here is not UTF-8 (the byte 0xFF at its byte 3); KiCad "
       "writes its libraries in UTF-8"},
      {"an atom holding a surrogate", "(a b\xED\xA0\x80)",
       "t:1:4: the atom that starts here is not UTF-8 (the byte 0xED at its byte 2); KiCad "
       "writes its libraries in UTF-8"},
      {"a sequence cut short", "(a \"\xC3\")",
       "t:1:4: the string that starts here is not UTF-8 (the byte 0xC3 at its byte 1); KiCad "
       "writes its libraries in UTF-8"},
      {"an overlong slash", "(a \"\xC0\xAF\")",
       "t:1:4: the string that starts here is not UTF-8 (the byte 0xC0 at its byte 1); KiCad "
       "writes its libraries in UTF-8"},
      {"a code point above U+10FFFF", "(a \"\xF4\x90\x80\x80\")",
       "t:1:4: the string that starts here is not UTF-8 (the byte 0xF4 at its byte 1); KiCad "
       "writes its libraries in UTF-8"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    SExpressionReader reader(row.text, "t");
    try {
      // The fault may come at any token, so the text is read to its end. Only the exception can
      // leave the loop early.
      while (reader.Next() != Token::End) {
      }
      ADD_FAILURE() << "no fault";
    } catch (const DocumentError& error) {
      EXPECT_STREQ(error.what(), row.message);
    }
  }
}

TEST(SExpressionReaderTest, SkipListLeavesTheListItIsInWhateverItHolds) {
  SExpressionReader reader("(a (b (c \"(\") d) e)", "t");
  reader.Next();  // (
  reader.Next();  // a
  reader.Next();  // ( of b
  // The "(" of b is already read, so the skip runs to the ")" that matches it. The "(" inside the
  // quoted string must not be counted, or the skip would run on past e.
  reader.SkipList();
  ASSERT_EQ(reader.Next(), Token::Atom);
  EXPECT_EQ(reader.Text(), "e");
  reader.SkipList();  // from inside a's list: past its ")"
  EXPECT_EQ(reader.Next(), Token::End);
}

TEST(SExpressionReaderTest, DeepNestingReadsWithoutRecursion) {
  // A million lists deep: the reader keeps a count, not a stack.
  const std::size_t depth = 1000000;
  std::string text(depth, '(');
  text += "x";
  // A million "(", the x and a million ")" make 2 * depth + 1 tokens, and the depth peaks at the
  // last "(".
  text += std::string(depth, ')');
  SExpressionReader reader(text, "deep");
  std::size_t tokens = 0, deepest = 0;
  while (reader.Next() != Token::End) {
    ++tokens;
    deepest = std::max(deepest, reader.Depth());
  }
  EXPECT_EQ(tokens, 2 * depth + 1);
  EXPECT_EQ(deepest, depth);
}

TEST(SExpressionReaderTest, TokensThatStraddleChunksOfAFileReadWhole) {
  // The file is read in chunks of 64 KiB: put an atom, a string with an
  // escape and a plain string across the first two boundaries, and check
  // every token and place against the same text read from memory.
  VORTestTemporaryDirectory folder("sexpr");
  const std::string path = folder.Path() + "/chunks.kicad_sym";
  std::string text = "(lib\n";
  while (text.size() + 16 <= 65536 - 3) text += "(xy 1.27 -2.54)\n";
  // Padding with blanks starts the atom 3 bytes before the first boundary, so "str" ends one chunk
  // and "addling_atom" opens the next.
  text.resize(65536 - 3, ' ');
  text += "straddling_atom ";
  // The opening quote and "a string " are 10 bytes, so the second boundary falls right before the
  // first backslash of the escapes.
  text.resize(2 * 65536 - 10, ' ');
  text += "\"a string \\\"quoted\\\" across\" ";
  // Here the quote and "plai" end the third chunk. The resizes must only ever lengthen the text; a
  // longer filler would be cut instead.
  text.resize(3 * 65536 - 5, ' ');
  text += "\"plain string across the third\" 12.5)\n";
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is opened below. Binary mode keeps a line end one byte, which the boundary sums rely on.
  std::ofstream(path, std::ios::binary) << text;

  std::unique_ptr<JsonSource> source = JsonSource::File(path);
  SExpressionReader fromFile(*source);
  SExpressionReader fromMemory(text, path);
  std::vector<std::string> read = Tokens(fromFile);
  EXPECT_EQ(read, Tokens(fromMemory));
  // rfind with position 0 tests for a prefix, so the checks need not spell out the token's place.
  auto has = [&](const std::string& prefix) {
    return std::any_of(read.begin(), read.end(),
                       [&](const std::string& token) { return token.rfind(prefix, 0) == 0; });
  };
  // Two readers that agree could still share a mistake or a badly built text, so the three
  // straddling tokens are also looked for by their content.
  EXPECT_TRUE(has("A:straddling_atom@"));
  EXPECT_TRUE(has("S:a string \"quoted\" across@"));
  EXPECT_TRUE(has("S:plain string across the third@"));
}

}  // namespace
