// The loader under hostile input: nesting a million deep, U+0000 in ids and
// names, keys given twice, numbers out of range, ill-formed UTF-8 and every
// cut of a document. Each is refused with the file, the place (a line and
// column for what the JSON reader refuses, a JSON pointer for what the
// document holds) and the problem, and leaves no feature behind.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "DocumentError.h"
#include "DocumentLoader.h"
#include "PelmorphTestSupport.h"
#include "VORFeatureCatalog.h"
#include "VORViewNode.h"

namespace {

// What loading `text` as "doc.json" says: "" when it loads, else the
// message. Nothing of a refused document stays alive.
std::string Refusal(const std::string& text) {
  const long liveBefore = VORLiveComponentCount();
  const int shownBefore = VORViewNode::CountShownFeatures();
  std::string message;
  try {
    DocumentLoader::LoadText(text, "doc.json");
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.File(), "doc.json");
    message = error.what();
  }
  EXPECT_EQ(VORLiveComponentCount(), liveBefore);
  EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore);
  return message;
}

// A document of one symbol whose features are `features` (JSON text); the
// features begin on line 5.
std::string Document(const std::string& features) {
  return "{\n  \"format\": \"pelmorph-document\",\n  \"version\": 1,\n"
         "  \"symbols\": [{\"name\": \"s\", \"features\": [\n" +
         features + "\n  ]}]\n}\n";
}

// A document of one empty symbol with `members` (JSON text) after it.
std::string WithMembers(const std::string& members) {
  return "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
         "\"features\": [{\"id\": \"p\", \"type\": \"DifPoint\"}]}], " +
         members + "}";
}

std::string Repeated(const std::string& text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// The catalog's type names, as an unknown type's message lists them.
std::string CatalogTypes() {
  std::string names;
  for (const VORFeatureType* type : VORFeatureCatalog::All())
    names += (names.empty() ? "" : ", ") + type->Name();
  return names;
}

struct Row {
  const char* label;
  std::string text;
  std::string message;  // "" when it loads
};

void Check(const Row* begin, const Row* end) {
  for (const Row* row = begin; row != end; ++row) {
    SCOPED_TRACE(row->label);
    const std::string refusal = Refusal(row->text);
    // Compared whole, shown cut: a pointer a thousand steps long is long.
    EXPECT_TRUE(refusal == row->message) << "refused with: " << refusal.substr(0, 400)
                                         << "\nexpected:     " << row->message.substr(0, 400);
  }
}

const std::string kRect = "{\"id\": \"r\", \"type\": \"DifRectangle\", \"attributes\": {";
const int kDeep = 1000000;

}  // namespace

// Nesting costs no stack: however deep, a value is read, then refused for
// what it is or where it stands.
TEST(DocumentLoaderTest, NestingAMillionDeepIsRefusedByItsPlace) {
  const std::string open = Repeated("[", kDeep), close = Repeated("]", kDeep);
  const Row rows[] = {
      {"a document that is arrays", open + close,
       "doc.json: at /: expected a document object, found an array"},
      {"an attribute that is arrays", Document(kRect + "\"width\": " + open + close + "}}"),
       "doc.json: at /symbols/0/features/0/attributes/width: expected a number, found an array"},
      {"arrays in a member a feature lacks",
       Document("{\"id\": \"r\", \"type\": \"DifPoint\", \"extra\": " + open + close + "}"),
       "doc.json: at /symbols/0/features/0/extra: unknown member \"extra\" (members: id, type, "
       "attributes, parameters, vertices)"},
      {"arrays opened and never closed", Document(kRect + "\"width\": " + open),
       "doc.json:6:4: syntax error while parsing array - unexpected '}'; expected ']'"},
      {"objects opened and never closed",
       Document(kRect + "\"width\": " + Repeated("{\"a\": ", kDeep)),
       "doc.json:6:3: syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
       "literal"},
      {"a key given twice, a thousand objects down",
       Document(kRect + "\"width\": " + Repeated("{\"a\": ", 1000) + "{\"k\": 1, \"k\": 2}" +
                Repeated("}", 1000) + "}}"),
       "doc.json: at /symbols/0/features/0/attributes/width" + Repeated("/a", 1000) +
           "/k: the key \"k\" is given twice in one object"},
  };
  Check(std::begin(rows), std::end(rows));
}

// Ids, names and keys are taken whole: one holding U+0000 is no shorter
// name of something else.
TEST(DocumentLoaderTest, UPlus0000IsNeverCutAway) {
  const Row rows[] = {
      {"a type name holding U+0000", Document("{\"id\": \"p\", \"type\": \"DifPoint\\u0000x\"}"),
       "doc.json: at /symbols/0/features/0/type: unknown feature type \"DifPoint\\u0000x\": did "
       "you mean \"DifPoint\"? (types: " +
           CatalogTypes() + ")"},
      {"an id that is U+0000 alone", Document("{\"id\": \"\\u0000\", \"type\": \"DifPoint\"}"),
       "doc.json: at /symbols/0/features/0/id: a feature id cannot hold the character U+0000"},
      {"a member of the document holding U+0000",
       "{\"format\\u0000\": \"pelmorph-document\", \"version\": 1, \"symbols\": []}",
       "doc.json: at /format\\u0000: unknown member \"format\\u0000\": did you mean \"format\"? "
       "(members: format, version, symbols, view)"},
      {"the format name and a U+0000",
       "{\"format\": \"pelmorph-document\\u0000\", \"version\": 1, \"symbols\": []}",
       "doc.json: at /format: expected \"pelmorph-document\", found "
       "\"pelmorph-document\\u0000\""},
      {"a shown feature's id holding U+0000",
       WithMembers("\"view\": {\"top\": {\"name\": \"t\", \"shows\": [{\"feature\": {\"ref\": "
                   "\"p\\u0000\"}}]}}"),
       "doc.json: at /view/top/shows/0/feature/ref: a feature id cannot hold the character "
       "U+0000"},
      {"keys that differ after U+0000",
       Document("{\"id\": \"p\", \"type\": \"DifPoint\", \"a\\u0000x\": 1, \"a\\u0000y\": 2}"),
       "doc.json: at /symbols/0/features/0/a\\u0000x: unknown member \"a\\u0000x\" (members: id, "
       "type, attributes, parameters, vertices)"},
      {"a key holding U+0000 given twice",
       Document("{\"id\": \"a\\u0000x\", \"id\": \"a\\u0000x\", \"type\": \"DifPoint\"}"),
       "doc.json: at /symbols/0/features/0/id: the key \"id\" is given twice in one object"},
      {"a U+0000 byte in an id",
       Document(std::string("{\"id\": \"a\0b\", \"type\": \"DifPoint\"}", 34)),
       "doc.json:5:10: syntax error while parsing value - invalid string: control character "
       "U+0000 (NUL) must be escaped to \\u0000"},
      {"a U+0000 byte after a feature",
       Document(std::string("{\"id\": \"a\", \"type\": \"DifPoint\"}\0", 32)),
       "doc.json:5:32: syntax error while parsing array - unexpected character U+0000; expected "
       "']'"},
  };
  Check(std::begin(rows), std::end(rows));
}

// A key given twice is refused in every kind of object, wherever the
// reader meets it: written the same, or escaped otherwise; among the first
// keys or among many.
TEST(DocumentLoaderTest, AKeyGivenTwiceIsRefusedInEveryObject) {
  std::string many;
  for (int i = 0; i < 40; ++i)
    many += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  const Row rows[] = {
      {"the document's format",
       "{\"format\": \"pelmorph-document\", \"format\": \"pelmorph-document\", \"version\": 1, "
       "\"symbols\": []}",
       "doc.json: at /format: the key \"format\" is given twice in one object"},
      {"a symbol's name",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
       "\"name\": \"t\", \"features\": []}]}",
       "doc.json: at /symbols/0/name: the key \"name\" is given twice in one object"},
      {"a feature's id", Document("{\"id\": \"a\", \"type\": \"DifPoint\", \"id\": \"b\"}"),
       "doc.json: at /symbols/0/features/0/id: the key \"id\" is given twice in one object"},
      {"an attribute, escaped the second time",
       Document(kRect + "\"width\": 1, \"w\\u0069dth\": 2}}"),
       "doc.json: at /symbols/0/features/0/attributes/width: the key \"width\" is given twice in "
       "one object"},
      {"the 41st key of an object", Document(kRect + many + "\"k3\": 0}}"),
       "doc.json: at /symbols/0/features/0/attributes/k3: the key \"k3\" is given twice in one "
       "object"},
      {"a key a pointer escapes", Document(kRect + "\"a/b~c\": 1, \"a/b~c\": 2}}"),
       "doc.json: at /symbols/0/features/0/attributes/a~1b~0c: the key \"a/b~c\" is given twice "
       "in one object"},
      {"a knowledge parameter",
       Document(kRect + "}, \"parameters\": {\"cornerRadius\": 1, \"cornerRadius\": 2}}"),
       "doc.json: at /symbols/0/features/0/parameters/cornerRadius: the key \"cornerRadius\" is "
       "given twice in one object"},
      {"the grid's spacing",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"grid\": {\"spacing\": 1, "
       "\"spacing\": 2}, \"symbols\": [{\"name\": \"s\", \"features\": []}]}",
       "doc.json: at /grid/spacing: the key \"spacing\" is given twice in one object"},
      {"the view's top node",
       WithMembers("\"view\": {\"top\": {\"name\": \"t\"}, \"top\": {\"name\": \"u\"}}"),
       "doc.json: at /view/top: the key \"top\" is given twice in one object"},
      {"a view node's name", WithMembers("\"view\": {\"top\": {\"name\": \"t\", \"name\": \"u\"}}"),
       "doc.json: at /view/top/name: the key \"name\" is given twice in one object"},
      {"a navigation's location",
       WithMembers("\"view\": {\"top\": {\"name\": \"t\", \"children\": [{\"name\": \"a\", "
                   "\"navigation\": {\"location\": [1, 2], \"location\": [3, 4]}}]}}"),
       "doc.json: at /view/top/children/0/navigation/location: the key \"location\" is given "
       "twice in one object"},
  };
  Check(std::begin(rows), std::end(rows));
}

// A number is a finite double: one beyond the range is refused where it is
// written, whatever it stands for; one below the least double is zero.
TEST(DocumentLoaderTest, NumbersOutOfRangeAreRefusedWhereWritten) {
  const Row rows[] = {
      {"a version", "{\"format\": \"pelmorph-document\", \"version\": 1e400, \"symbols\": []}",
       "doc.json:1:44: the number '1e400' is not finite as a double"},
      {"a width below the least", Document(kRect + "\"width\": -1.8e308}}"),
       "doc.json:5:61: the number '-1.8e308' is not finite as a double"},
      {"an exponent of twenty digits", Document(kRect + "\"width\": 1e99999999999999999999}}"),
       "doc.json:5:61: the number '1e99999999999999999999' is not finite as a double"},
      {"the largest double and one past it",
       Document(kRect + "\"width\": 1.7976931348623157e308, \"height\": 1.7976931348623159e308}}"),
       "doc.json:5:95: the number '1.7976931348623159e308' is not finite as a double"},
      {"a placement's last number",
       WithMembers("\"view\": {\"top\": {\"name\": \"t\", \"children\": [{\"name\": \"a\", "
                   "\"placement\": [1, 0, 0, 1, 0, 2e308]}]}}"),
       "doc.json:1:208: the number '2e308' is not finite as a double"},
      {"a vertex",
       Document("{\"id\": \"l\", \"type\": \"DifLine\", \"vertices\": [[0, 0], [1, 1e309]]}"),
       "doc.json:5:57: the number '1e309' is not finite as a double"},
      {"a knowledge parameter", Document(kRect + "}, \"parameters\": {\"cornerRadius\": 1e400}}"),
       "doc.json:5:86: the number '1e400' is not finite as a double"},
      {"the view's scale", WithMembers("\"view\": {\"scale\": -1e999, \"top\": {\"name\": \"t\"}}"),
       "doc.json:1:140: the number '-1e999' is not finite as a double"},
      {"a number below the least double", Document(kRect + "\"width\": 1e-99999999999999999999}}"),
       ""},
      {"a leading zero", Document(kRect + "\"width\": 01}}"),
       "doc.json:5:62: syntax error while parsing object - unexpected number literal; expected "
       "'}'"},
      {"a plus sign", Document(kRect + "\"width\": +1}}"),
       "doc.json:5:61: syntax error while parsing value - invalid literal; expected '[', '{', or "
       "a literal"},
      {"NaN", Document(kRect + "\"width\": NaN}}"),
       "doc.json:5:61: syntax error while parsing value - invalid literal; expected '[', '{', or "
       "a literal"},
      {"Infinity", Document(kRect + "\"width\": -Infinity}}"),
       "doc.json:5:62: syntax error while parsing value - invalid number; expected digit after "
       "'-'"},
      {"a hexadecimal number", Document(kRect + "\"width\": 0x10}}"),
       "doc.json:5:62: syntax error while parsing object - invalid literal; expected '}'"},
  };
  Check(std::begin(rows), std::end(rows));
}

// Texts are well-formed UTF-8: a byte that starts no character, a
// character cut short, written too long, a surrogate or past U+10FFFF is
// refused at its first byte; so are a lone surrogate escape and a second
// byte-order mark.
TEST(DocumentLoaderTest, IllFormedUtf8IsRefusedAtItsFirstByte) {
  auto id = [](const char* bytes) {
    return Document(std::string("{\"id\": \"a") + bytes + "\", \"type\": \"DifPoint\"}");
  };
  const std::string bad =
      "syntax error while parsing value - invalid string: ill-formed UTF-8 byte";
  const Row rows[] = {
      {"a continuation byte alone", id("\x80"), "doc.json:5:10: " + bad},
      {"a two-byte form of '/'", id("\xC0\xAF"), "doc.json:5:10: " + bad},
      {"a three-byte form of '/'", id("\xE0\x80\xAF"), "doc.json:5:10: " + bad},
      {"a byte no character starts with", id("\xF5\x80\x80\x80"), "doc.json:5:10: " + bad},
      {"a character cut by the quote", id("\xF0\x9F\x99"), "doc.json:5:10: " + bad},
      {"an encoded surrogate", id("\xED\xA0\x80"), "doc.json:5:10: " + bad},
      {"a character past U+10FFFF", id("\xF4\x90\x80\x80"), "doc.json:5:10: " + bad},
      {"Latin-1", Document("{\"id\": \"caf\xE9\", \"type\": \"DifPoint\"}"),
       "doc.json:5:12: " + bad},
      {"in a key", Document(kRect + "\"wid\xFFth\": 1}}"),
       "doc.json:5:56: syntax error while parsing object key - invalid string: ill-formed UTF-8 "
       "byte; expected string literal"},
      {"in a text",
       Document("{\"id\": \"t\", \"type\": \"DifText\", \"attributes\": {\"text\": "
                "\"V\xE2\x82\"}}"),
       "doc.json:5:57: " + bad},
      {"a character cut by the end of the file",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"\xE2\x82",
       "doc.json:1:69: " + bad},
      {"outside a text", Document("{\"id\": \"a\", \"type\": \"DifPoint\"}\xFF"),
       "doc.json:5:32: syntax error while parsing array - invalid literal; expected ']'"},
      {"well-formed characters of two and four bytes", id("\xC3\xA9\xF0\x9F\x99\x82"), ""},
      {"a low surrogate escape alone", id("\\udc00"),
       "doc.json:5:16: syntax error while parsing value - invalid string: surrogate "
       "U+DC00..U+DFFF must follow U+D800..U+DBFF"},
      {"a high surrogate escape alone", id("\\ud800"),
       "doc.json:5:10: syntax error while parsing value - invalid string: surrogate "
       "U+D800..U+DBFF must be followed by U+DC00..U+DFFF"},
      {"a byte-order mark", "\xEF\xBB\xBF" + id(""), ""},
      {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + id(""),
       "doc.json:1:4: syntax error while parsing value - invalid literal; expected '[', '{', or a "
       "literal"},
  };
  Check(std::begin(rows), std::end(rows));
}

// A document cut anywhere (a file written half, a pipe closed early) is
// refused, never taken for the part that came: the error is a syntax error
// at the cut, or inside the token it cut.
TEST(DocumentLoaderTest, EveryCutOfADocumentIsRefusedAtTheCut) {
  for (const char* name : {"sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(PELMORPH_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    const std::string whole = read.str();
    ASSERT_FALSE(whole.empty());
    ASSERT_EQ(Refusal(whole), "");
    // The last byte is a newline after the document: cut before it, the
    // document is whole.
    ASSERT_EQ(whole.back(), '\n');
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
      SCOPED_TRACE(cut);
      const std::string part = whole.substr(0, cut);
      std::size_t line = 1, lineStart = 0, tokenStart = 0;
      bool inText = false;
      for (std::size_t i = 0; i < cut; ++i) {
        if (part[i] == '\n') {
          ++line;
          lineStart = i + 1;
        }
        // Where the token the cut falls in began (a text, a number, a literal).
        if (part[i] == '"' && (i == 0 || part[i - 1] != '\\' || !inText)) {
          inText = !inText;
          if (inText) tokenStart = i;
        } else if (!inText && std::strchr(" \n\t,:[]{}", part[i])) {
          tokenStart = i + 1;
        }
      }
      const std::string message = Refusal(part);
      const std::string atCut =
          "doc.json:" + std::to_string(line) + ":" + std::to_string(cut - lineStart + 1) + ": ";
      const std::string inToken = "doc.json:" + std::to_string(line) + ":" +
                                  std::to_string(tokenStart - lineStart + 1) + ": ";
      EXPECT_TRUE(message.rfind(atCut + "syntax error while parsing ", 0) == 0 ||
                  message.rfind(inToken + "syntax error while parsing ", 0) == 0)
          << message << " (cut at " << atCut << ")";
    }
  }
}
