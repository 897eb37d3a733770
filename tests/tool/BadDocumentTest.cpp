// Bad documents: each kind gives one message naming the file, the place
// and the problem, exit code 2, and leaves the save target untouched.
#include <gtest/gtest.h>

#include <string>

#include "ToolRunner.h"

namespace {

// A document of one symbol whose features are `features` (JSON text).
std::string Document(const std::string& features) {
  return "{\n  \"format\": \"pelmorph-document\",\n  \"version\": 1,\n"
         "  \"symbols\": [{\"name\": \"s\", \"features\": [\n" +
         features + "\n  ]}]\n}\n";
}

// One row of the table: a document with a fault and the error line it must give. Rows with a fault
// inside a feature mostly build their text with Document; rows about the root, the view or the
// grid spell out the whole file.
struct BadDocument {
  // Goes into SCOPED_TRACE, so a failed check says which row it came from.
  const char* label;
  std::string text;
  // Places come in two forms. Syntax errors and the number that is not finite give line:column,
  // counted from 1; the other rows give a JSON path, whose indexes count from 0, so
  // /symbols/0/features/1 is the second feature. The root is the bare "/". At the end of a
  // truncated text the column is one past the last character: 44 characters give 1:45.
  std::string message;  // the whole line the tool prints, without "pelmorph: error: "
  /// The line goes on after `message` with what may change as types are
  /// declared: the list of every type.
  bool listFollows = false;
};

// Feeds each row to two commands, one that would save and one that only reads, and expects the
// same error from both. The checks are EXPECT, not ASSERT, so one wrong message does not keep the
// later rows from running.
TEST(BadDocumentTest, EachFaultIsNamedWithItsPlaceAndNothingIsWritten) {
  // Left open inside "attributes": a row ends it with "}}" to close the attributes and the
  // feature, or with "}, \"parameters\": {...}}" to go on to the parameters. It is 51 characters
  // long, and "width": with its space adds 9, which puts the value 1e999 at column 61. A change to
  // the id, the type or the spacing here moves that column.
  const std::string rect = "{\"id\": \"r\", \"type\": \"DifRectangle\", \"attributes\": {";
  // Some rows also fix which place is blamed. A cycle is reported at the reference that closes it:
  // a -> b -> a at feature 1, a -> b -> c -> a at feature 2. A second parent or a repeated id is
  // reported at the later one, with the earlier place in brackets. A document with two faults
  // gives one message: the row with empty symbols also lacks a version, yet only the symbols are
  // named. A suggestion is expected for near misses such as "widht", and none for "colour".
  const BadDocument rows[] = {
      {"malformed JSON",
       "{\n  \"format\": \"pelmorph-document\",\n  \"version\": 1,\n  \"symbols\": [,]\n}\n",
       "doc.json:4:15: syntax error while parsing value - unexpected ','; expected '[', '{', or a "
       "literal"},
      {"truncated JSON", "{\"format\": \"pelmorph-document\", \"symbols\": [",
       "doc.json:1:45: syntax error while parsing value - unexpected end of input; expected '[', "
       "'{', or a literal"},
      {"unknown feature type", Document("{\"id\": \"h\", \"type\": \"DifHexagon\"}"),
       "doc.json: at /symbols/0/features/0/type: unknown feature type \"DifHexagon\" (types: "
       "DifRectangle, DifPolyline, DifLine, DifPoint, DifArcCircle, DifArcEllipse, ",
       true},
      {"a feature type cut short",
       Document("{\"id\": \"h\", \"type\": \"DifRect\", \"attributes\": {\"width\": 4}}"),
       "doc.json: at /symbols/0/features/0/type: unknown feature type \"DifRect\": did you mean "
       "\"DifRectangle\"? (types: DifRectangle, DifPolyline, ",
       true},
      {"a feature type in other case", Document("{\"id\": \"h\", \"type\": \"difpoint\"}"),
       "doc.json: at /symbols/0/features/0/type: unknown feature type \"difpoint\": did you mean "
       "\"DifPoint\"? (types: ",
       true},
      {"unknown attribute", Document(rect + "\"colour\": 3}}"),
       "doc.json: at /symbols/0/features/0/attributes/colour: feature type DifRectangle has no "
       "attribute \"colour\" (its attributes: position, width, height, angle, fill)"},
      {"an attribute misspelt", Document(rect + "\"widht\": 3}}"),
       "doc.json: at /symbols/0/features/0/attributes/widht: feature type DifRectangle has no "
       "attribute \"widht\": did you mean \"width\"? (its attributes: position, width, height, "
       "angle, fill)"},
      {"attribute of the wrong kind", Document(rect + "\"width\": \"wide\"}}"),
       "doc.json: at /symbols/0/features/0/attributes/width: expected a number, found a string"},
      {"boolean given as a number", Document(rect + "\"fill\": 1}}"),
       "doc.json: at /symbols/0/features/0/attributes/fill: expected true or false, found a "
       "number"},
      {"attribute of the wrong size", Document(rect + "\"position\": [1, 2, 3]}}"),
       "doc.json: at /symbols/0/features/0/attributes/position: the attribute \"position\" holds 2 "
       "numbers, found 3"},
      {"dangling reference",
       Document("{\"id\": \"m\", \"type\": \"DifRepresentation\", \"attributes\": {\"geometries\": "
                "[{\"ref\": \"nowhere\"}]}}"),
       "doc.json: at /symbols/0/features/0/attributes/geometries/0: dangling reference: no feature "
       "has the id \"nowhere\""},
      {"cyclic reference",
       Document("{\"id\": \"a\", \"type\": \"DifRepresentation\", \"attributes\": {\"geometries\": "
                "[{\"ref\": \"b\"}]}},\n{\"id\": \"b\", \"type\": \"DifRepresentation\", "
                "\"attributes\": {\"geometries\": [{\"ref\": \"a\"}]}}"),
       "doc.json: at /symbols/0/features/1/attributes/geometries/0: cyclic reference: the "
       "aggregation a -> b -> a comes back to its start"},
      {"number that is not finite", Document(rect + "\"width\": 1e999}}"),
       "doc.json:5:61: the number '1e999' is not finite as a double"},
      {"duplicate id",
       Document("{\"id\": \"r\", \"type\": \"DifPoint\"},\n{\"id\": \"r\", \"type\": \"DifLine\"}"),
       "doc.json: at /symbols/0/features/1/id: duplicate feature id \"r\" (first given at "
       "/symbols/0/features/0/id)"},
      {"key given twice", Document(rect + "\"width\": 1, \"width\": 2}}"),
       "doc.json: at /symbols/0/features/0/attributes/width: the key \"width\" is given twice in "
       "one object"},
      {"parameter the type lacks", Document(rect + "}, \"parameters\": {\"radius\": 1}}"),
       "doc.json: at /symbols/0/features/0/parameters/radius: feature type DifRectangle has no "
       "knowledge parameter \"radius\" (its parameters: cornerRadius)"},
      {"parameters of a type that has none",
       Document("{\"id\": \"p\", \"type\": \"DifPoint\", \"parameters\": {\"radius\": 1}}"),
       "doc.json: at /symbols/0/features/0/parameters/radius: feature type DifPoint has no "
       "knowledge parameter \"radius\": it has none"},
      {"attributes before the type",
       Document(
           "{\"attributes\": {\"width\": \"wide\"}, \"type\": \"DifRectangle\", \"id\": \"r\"}"),
       "doc.json: at /symbols/0/features/0/attributes/width: expected a number, found a string"},
      {"two parents",
       Document("{\"id\": \"a\", \"type\": \"DifGroup\", \"attributes\": {\"members\": [{\"ref\": "
                "\"r\"}]}},\n{\"id\": \"b\", \"type\": \"DifGroup\", \"attributes\": {\"members\": "
                "[{\"ref\": \"r\"}]}},\n{\"id\": \"r\", \"type\": \"DifPoint\"}"),
       "doc.json: at /symbols/0/features/1/attributes/members/0: feature \"r\" is already "
       "aggregated by \"a\" (at /symbols/0/features/0/attributes/members/0)"},
      {"cycle of three",
       Document("{\"id\": \"a\", \"type\": \"DifGroup\", \"attributes\": {\"members\": [{\"ref\": "
                "\"b\"}]}},\n{\"id\": \"b\", \"type\": \"DifGroup\", \"attributes\": {\"members\": "
                "[{\"ref\": \"c\"}]}},\n{\"id\": \"c\", \"type\": \"DifGroup\", \"attributes\": "
                "{\"members\": [{\"ref\": \"a\"}]}}"),
       "doc.json: at /symbols/0/features/2/attributes/members/0: cyclic reference: the "
       "aggregation a -> b -> c -> a comes back to its start"},
      {"a key given twice in a list's second element",
       Document(
           "{\"id\": \"m\", \"type\": \"DifRepresentation\", \"attributes\": {\"geometries\": "
           "[{\"ref\": \"p\"}, {\"ref\": \"p\", \"ref\": \"q\"}]}},\n{\"id\": \"p\", \"type\": "
           "\"DifPoint\"}"),
       "doc.json: at /symbols/0/features/0/attributes/geometries/1/ref: the key \"ref\" is given "
       "twice in one object"},
      {"a member given twice",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"version\": 1, \"symbols\": []}",
       "doc.json: at /version: the key \"version\" is given twice in one object"},
      {"a missing member", "{\"format\": \"pelmorph-document\", \"symbols\": []}",
       "doc.json: at /symbols: a document holds at least one symbol"},
      {"no version",
       "{\"format\": \"pelmorph-document\", \"symbols\": [{\"name\": \"s\", \"features\": []}]}",
       "doc.json: at /: the member \"version\" is missing"},
      {"a view that shows a feature twice",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
       "\"features\": [{\"id\": \"p\", \"type\": \"DifPoint\"}]}], \"view\": {\"top\": {\"name\": "
       "\"t\", \"children\": [{\"name\": \"a\", \"shows\": [{\"feature\": {\"ref\": \"p\"}}, "
       "{\"feature\": {\"ref\": \"p\"}}]}]}}}",
       "doc.json: at /view/top/children/0/shows/1/feature/ref: feature \"p\" is shown in the view "
       "twice"},
      {"a view that shows what is not there",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"view\": {\"top\": {\"name\": \"t\", "
       "\"children\": [{\"name\": \"a\"}, {\"name\": \"b\", \"shows\": [{\"feature\": {\"ref\": "
       "\"q\"}}]}]}}, \"symbols\": [{\"name\": \"s\", \"features\": []}]}",
       "doc.json: at /view/top/children/1/shows/0/feature/ref: dangling reference: no feature "
       "has the id \"q\""},
      {"a placement of seven numbers",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
       "\"features\": []}], \"view\": {\"top\": {\"name\": \"t\", \"children\": [{\"name\": \"a\", "
       "\"placement\": [1, 0, 0, 1, 0, 0, 7]}]}}}",
       "doc.json: at /view/top/children/0/placement: a placement has 6 numbers (a, b, c, d, tx, "
       "ty), found 7"},
      {"a placement of five numbers",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
       "\"features\": []}], \"view\": {\"top\": {\"name\": \"t\", \"children\": [{\"name\": \"a\", "
       "\"placement\": [1, 0, 0, 1, 0]}]}}}",
       "doc.json: at /view/top/children/0/placement: a placement has 6 numbers (a, b, c, d, tx, "
       "ty), found 5"},
      {"a top node with a placement",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
       "\"features\": []}], \"view\": {\"top\": {\"name\": \"t\", \"placement\": [1, 0, 0, 1, 0, "
       "0]}}}",
       "doc.json: at /view/top/placement: unknown member \"placement\" (members: name, "
       "navigation, shows, children)"},
      {"a member misspelt",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbol\": [{\"name\": \"s\", "
       "\"features\": []}]}",
       "doc.json: at /symbol: unknown member \"symbol\": did you mean \"symbols\"? (members: "
       "format, version, symbols, view)"},
      {"a feature member misspelt",
       Document("{\"id\": \"p\", \"type\": \"DifPoint\", \"atributes\": {}}"),
       "doc.json: at /symbols/0/features/0/atributes: unknown member \"atributes\": did you mean "
       "\"attributes\"? (members: id, type, attributes, parameters, vertices)"},
      // The feature modeler keeps ids, names and texts as C strings: a
      // U+0000 would cut them, so that two ids could become one.
      {"an id holding U+0000", Document("{\"id\": \"a\\u0000x\", \"type\": \"DifPoint\"}"),
       "doc.json: at /symbols/0/features/0/id: a feature id cannot hold the character U+0000"},
      {"two ids that differ after U+0000",
       Document("{\"id\": \"a\\u0000x\", \"type\": \"DifPoint\"},\n"
                "{\"id\": \"a\\u0000y\", \"type\": \"DifPoint\"}"),
       "doc.json: at /symbols/0/features/0/id: a feature id cannot hold the character U+0000"},
      {"a reference holding U+0000",
       Document("{\"id\": \"a\", \"type\": \"DifPoint\"},\n{\"id\": \"m\", \"type\": "
                "\"DifRepresentation\", \"attributes\": {\"geometries\": [{\"ref\": "
                "\"a\\u0000x\"}]}}"),
       "doc.json: at /symbols/0/features/1/attributes/geometries/0/ref: a feature id cannot hold "
       "the character U+0000"},
      {"an attribute name holding U+0000", Document(rect + "\"width\\u0000x\": 3}}"),
       "doc.json: at /symbols/0/features/0/attributes/width\\u0000x: feature type DifRectangle "
       "has no attribute \"width\\u0000x\" (its attributes: position, width, height, angle, "
       "fill)"},
      {"a parameter name holding U+0000",
       Document(rect + "}, \"parameters\": {\"cornerRadius\\u0000\": 1}}"),
       "doc.json: at /symbols/0/features/0/parameters/cornerRadius\\u0000: feature type "
       "DifRectangle has no knowledge parameter \"cornerRadius\\u0000\": did you mean "
       "\"cornerRadius\"? (its parameters: cornerRadius)"},
      {"a text holding U+0000",
       Document("{\"id\": \"t\", \"type\": \"DifText\", \"attributes\": {\"text\": "
                "\"V\\u0000101\"}}"),
       "doc.json: at /symbols/0/features/0/attributes/text: the attribute \"text\" cannot hold "
       "the character U+0000"},
      {"a view node name holding U+0000",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"s\", "
       "\"features\": []}], \"view\": {\"top\": {\"name\": \"t\\u0000op\"}}}",
       "doc.json: at /view/top/name: a view node name cannot hold the character U+0000"},
      // Messages are one line: what a document holds is shown escaped.
      {"an unknown type with a newline",
       Document("{\"id\": \"h\", \"type\": \"Dif\\nHexagon\\u001b[2J\"}"),
       "doc.json: at /symbols/0/features/0/type: unknown feature type \"Dif\\nHexagon\\u001b[2J\" "
       "(types: ",
       true},
      {"a grid of no spacing",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"grid\": {\"spacing\": 0}, "
       "\"symbols\": [{\"name\": \"s\", \"features\": []}]}",
       "doc.json: at /grid/spacing: a grid's spacing is above zero, found 0"},
      {"a grid without its spacing",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"grid\": {}, \"symbols\": "
       "[{\"name\": \"s\", \"features\": []}]}",
       "doc.json: at /grid: the member \"spacing\" is missing"},
      {"a grid with a member it does not have",
       "{\"format\": \"pelmorph-document\", \"version\": 1, \"grid\": {\"spacing\": 2, "
       "\"snap\": true}, \"symbols\": [{\"name\": \"s\", \"features\": []}]}",
       "doc.json: at /grid/snap: unknown member \"snap\" (members: spacing)"},
  };
  // The rows do not depend on each other: each one has its own runner and writes its three files
  // anew, so they can be reordered or added to freely.
  for (const BadDocument& row : rows) {
    SCOPED_TRACE(row.label);
    ToolRunner tool;
    tool.Write("doc.json", row.text);
    // With nothing in this second input, the error can only be about doc.json.
    tool.Write("empty.txt", "");
    // The save target exists beforehand with known content, so a tool that opened or emptied it
    // before reading the document through would be found out below.
    tool.Write("out.json", "ORIGINAL");
    ToolResult result = tool.Run("run doc.json empty.txt -o out.json");
    EXPECT_EQ(result.exitCode, 2);
    // rfind with position 0 can match only at the very start, which makes it a prefix test. The
    // row gives the line up to some point in the list of types, so declaring a new type further on
    // does not break it.
    if (row.listFollows) {
      EXPECT_EQ(result.err.rfind("pelmorph: error: " + row.message, 0), 0u) << result.err;
      // The first newline must also be the last character, which rules out a second line. This
      // matters for the type name holding a newline: it has to appear as the two characters \n.
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line, the list closed";
      // The list ends with its closing bracket, so it was not cut off.
      EXPECT_EQ(result.err.substr(result.err.size() - 2), ")\n");
    } else {
      // Equality, not a search: an extra warning or a second error on the error stream fails the
      // row.
      EXPECT_EQ(result.err, "pelmorph: error: " + row.message + "\n");
    }
    // The error belongs on the error stream alone; nothing may reach a program that reads the
    // output.
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(tool.Read("out.json"), "ORIGINAL");

    // Comparing with the first command's text, not with row.message, also covers the full list of
    // types in the rows that give only its beginning.
    ToolResult inspected = tool.Run("inspect doc.json");
    EXPECT_EQ(inspected.exitCode, 2);
    EXPECT_EQ(inspected.err, result.err);
  }
}

// No file is written first, so the name is all there is to report: the message has no line, column
// or path inside a document. The exit code is the same 2 as for a faulty document.
TEST(BadDocumentTest, MissingFileIsNamed) {
  ToolRunner tool;
  ToolResult result = tool.Run("inspect absent.json");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "pelmorph: error: absent.json: no such file\n");
}

// Checks a good document of this size first, then the same opening with a fault at its end, read
// by name and from standard input.
TEST(BadDocumentTest, PlacesAreCountedAcrossTheWholeStream) {
  ToolRunner tool;
  // A syntax error far past the first chunks the reader takes, on line
  // 100,005; a byte-order mark at the start is accepted.
  std::string text =
      "\xEF\xBB\xBF{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": "
      "[{\"name\": \"s\", \"features\": [\n";
  for (int i = 0; i < 100000; ++i)
    text += "{\"id\": \"p" + std::to_string(i) + "\", \"type\": \"DifPoint\"},\n";
  // Each line of the loop ends in a comma, so one more feature without a comma is needed to close
  // the list. `good` is a copy, and `text` stays open for the faulty ending.
  std::string good = text + "{\"id\": \"last\", \"type\": \"DifPoint\"}]}]}\n";
  tool.Write("good.json", good);
  // Passing here shows that the byte-order mark and the 100,000 features are accepted, which
  // leaves the ending added below as the cause of the failure.
  EXPECT_EQ(tool.Run("validate good.json").exitCode, 0);
  text += "\n\n\n   {\"id\": , }]}]}\n";
  tool.Write("bad.json", text);
  for (const char* command : {"validate bad.json", "validate - <bad.json"}) {
    SCOPED_TRACE(command);
    ToolResult result = tool.Run(command);
    EXPECT_EQ(result.exitCode, 2);
    // The search begins at the colon before the line number, so the name given to the input, by
    // path or for standard input, is left unchecked.
    EXPECT_NE(result.err.find(":100005:11: syntax error while parsing value - unexpected ','"),
              std::string::npos)
        << result.err;
  }
}

}  // namespace
