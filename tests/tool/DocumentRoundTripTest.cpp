// Loading a document and saving it gives the same document again; every
// save loads; views and aggregation chains of any depth load, save and
// inspect.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ToolRunner.h"

namespace {

// The two checks differ in strictness on purpose. The first save is compared with the sample as
// parsed JSON, where member order and white space do not count, since the sample need not be laid
// out as the tool would lay it out. The second save is compared with the first as text, because
// the tool wrote both.
TEST(DocumentRoundTripTest, LoadSaveLoadGivesTheSameDocument) {
  for (const char* name : {"sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"}) {
    SCOPED_TRACE(name);
    ToolRunner tool;
    std::string sample = ToolRunner::Sample(name);
    tool.Write("sample.json", sample);
    // A script that holds only a comment runs no command, so the run comes down to a load followed
    // by a save.
    tool.Write("empty.txt", "# nothing to do\n");

    ToolResult first = tool.Run("run sample.json empty.txt -o first.json");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ToolResult second = tool.Run("run first.json empty.txt -o second.json");
    ASSERT_EQ(second.exitCode, 0) << second.err;

    // The saved document holds what the sample holds, view included ...
    nlohmann::json original = nlohmann::json::parse(sample);
    nlohmann::json saved = nlohmann::json::parse(tool.Read("first.json"));
    // Saving writes out parameters left at their defaults, as a later test shows, so this equality
    // needs samples that already state theirs. A sample without a rectangle's corner radius would
    // come back with one more member.
    EXPECT_EQ(saved, original) << saved.dump(2);
    // ... and saving it again changes not one byte.
    EXPECT_EQ(tool.Read("second.json"), tool.Read("first.json"));
  }
}

TEST(DocumentRoundTripTest, TheGridIsKeptAndWrittenBeforeTheSymbols) {
  ToolRunner tool;
  nlohmann::json doc = nlohmann::json::parse(ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // The nested braces make an object with one member, not an array, because the inner pair begins
  // with a string. 2.5 has an exact binary form, so it can be searched for as text below.
  doc["grid"] = {{"spacing", 2.5}};
  tool.Write("doc.json", doc.dump());
  tool.Write("empty.txt", "");
  ToolResult saved = tool.Run("run doc.json empty.txt -o out.json");
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  const std::string text = tool.Read("out.json");
  EXPECT_EQ(nlohmann::json::parse(text), doc);
  // A missing grid fails here too: find then gives npos, the largest value of its type, which is
  // not less than any position. The searched text also fixes the layout, with the whole grid on
  // one line.
  EXPECT_LT(text.find("\"grid\": {\"spacing\": 2.5}"), text.find("\"symbols\""));
  // Without one, none is written.
  EXPECT_EQ(tool.Run("run out.json empty.txt -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), text);
  tool.Write("plain.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  ASSERT_EQ(tool.Run("run plain.json empty.txt -o plain-out.json").exitCode, 0);
  // The bare word is searched for, without quotes, so this holds only while no id, name or text of
  // the sample contains "grid".
  EXPECT_EQ(tool.Read("plain-out.json").find("grid"), std::string::npos);
}

TEST(DocumentRoundTripTest, SavingWritesTheCatalogsOrderAndTheParametersDefaults) {
  ToolRunner tool;
  // Members and attributes in an order of their own, no corner radius.
  tool.Write("doc.json", R"({"symbols": [{"features": [
      {"attributes": {"fill": true, "width": 2, "position": [1, 2]}, "type": "DifRectangle", "id": "r"}],
      "name": "s"}], "version": 1, "format": "pelmorph-document"})");
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run doc.json empty.txt -o out.json").exitCode, 0);
  // The whole file is compared, so this fixes indentation, line breaks and the final newline
  // besides the order. The attributes come in as fill, width, position and go out as position,
  // width, fill. An attribute the input leaves out, such as the height, is not added, whereas the
  // missing corner radius is written as 0.
  EXPECT_EQ(tool.Read("out.json"),
            "{\n  \"format\": \"pelmorph-document\",\n  \"version\": 1,\n  \"symbols\": [\n"
            "    {\n      \"name\": \"s\",\n      \"features\": [\n"
            "        {\n          \"id\": \"r\",\n          \"type\": \"DifRectangle\",\n"
            "          \"attributes\": {\"position\": [1, 2], \"width\": 2, \"fill\": true},\n"
            "          \"parameters\": {\"cornerRadius\": 0}\n        }\n      ]\n    }\n  ]\n}\n");
}

TEST(DocumentRoundTripTest, AListThatFitsOnItsLineStaysOnItAndALongerOneTakesALineAnItem) {
  // Six references of two-letter ids fit a line of 120 after the
  // attribute's name (the attributes then take a line each); seven do not.
  std::string features, six, seven;
  // The lengths sit close to the limit. One reference takes 13 characters, so six with their
  // separators take 6 × 13 + 5 × 2 = 88. With 12 of indent, 15 for the name and opening bracket
  // and 1 for the closing one, the line has 116. A seventh adds 15 and gives 131. Put on one line
  // with "attributes" around them, the six would take 130, which is why the attributes break
  // first.
  for (int i = 1; i <= 7; ++i) {
    const std::string p = "p" + std::to_string(i), q = "q" + std::to_string(i);
    features += ",\n{\"id\": \"" + q + "\", \"type\": \"DifPoint\"}";
    seven += std::string(i > 1 ? ", " : "") + "{\"ref\": \"" + q + "\"}";
    // The seventh pass adds only a q, which leaves six p ids for the first list and seven q ids
    // for the second. The lists share no id, so each point has one parent.
    if (i > 6) continue;
    features += ",\n{\"id\": \"" + p + "\", \"type\": \"DifPoint\"}";
    six += std::string(i > 1 ? ", " : "") + "{\"ref\": \"" + p + "\"}";
  }
  ToolRunner tool;
  tool.Write("doc.json",
             "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": "
             "[{\"name\": \"s\", \"features\": [\n"
             "{\"id\": \"six\", \"type\": \"DifRepresentation\", \"attributes\": "
             "{\"geometries\": [" +
                 six +
                 "]}},\n{\"id\": \"seven\", \"type\": \"DifRepresentation\", "
                 "\"attributes\": {\"geometries\": [" +
                 seven + "]}}" + features + "]}]}");
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run doc.json empty.txt -o out.json").exitCode, 0);
  const std::string saved = tool.Read("out.json");
  // The newline right after the bracket, with no comma, holds because geometries is the only
  // attribute given.
  EXPECT_NE(saved.find("          \"attributes\": {\n            \"geometries\": [" + six + "]\n"),
            std::string::npos)
      << saved;
  // The expected broken form is built from the same ids: the bracket ends its line, each item is
  // indented two further than the attribute's name, and all but the last carry a comma.
  std::string broken = "          \"attributes\": {\n            \"geometries\": [\n";
  for (int i = 1; i <= 7; ++i)
    broken += "              {\"ref\": \"q" + std::to_string(i) + "\"}" + (i < 7 ? ",\n" : "\n");
  broken += "            ]\n          }\n";
  EXPECT_NE(saved.find(broken), std::string::npos) << saved;
}

TEST(DocumentRoundTripTest, ValuesThatAreNotFiniteAreRefusedAtSaveAndNothingIsWritten) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // The numbers in both scripts are finite, so they parse, and only the width derived from them
  // overflows. For the pipe it is 1.7e308 - (-1.7e308) = 3.4e308, while a double ends near
  // 1.8e308. The refusal therefore has to come at save, from the values the shapes hold by then.
  struct Row {
    const char* script;
    const char* says;  // after "pelmorph: error: OUT: "
  } rows[] = {
      // A radius sets the size through the shape data: 2 × 1e308 overflows.
      {"radius wheel 1e308\n",
       "not saved: the attribute \"width\" of feature \"wheel\" is not finite (inf), which a "
       "document cannot hold"},
      {"shape-data pipe -1.7e308 0 1.7e308 0\n",
       "not saved: the attribute \"width\" of feature \"pipe\" is not finite (inf), which a "
       "document cannot hold"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    tool.Write("script.txt", row.script);
    // The target is filled before the run with text that is no document, so finding it again
    // proves that the refused save neither emptied nor replaced the file.
    tool.Write("out.json", "KEPT");
    ToolResult toFile = tool.Run("run sample.json script.txt -o out.json");
    EXPECT_EQ(toFile.exitCode, 2);
    EXPECT_EQ(toFile.err, std::string("pelmorph: error: out.json: ") + row.says + "\n");
    EXPECT_EQ(tool.Read("out.json"), "KEPT");
    // The untouched target alone would not show whether a partly written file was left beside it,
    // so the directory is checked as well.
    EXPECT_EQ(tool.CountEntries(".out.json."), 0);
    // Standard output cannot be taken back: nothing of the document is
    // written (the run's report goes to standard error).
    ToolResult toOutput = tool.Run("run sample.json script.txt -o -");
    EXPECT_EQ(toOutput.exitCode, 2);
    EXPECT_EQ(toOutput.out, "");
  }
}

TEST(DocumentRoundTripTest, AFeatureListedTwiceByItsOneParentLoadsAndSaves) {
  ToolRunner tool;
  tool.Write("doc.json", R"({"format": "pelmorph-document", "version": 1, "symbols": [{"name": "s",
    "features": [
      {"id": "rep", "type": "DifRepresentation",
       "attributes": {"geometries": [{"ref": "r"}, {"ref": "r"}]}},
      {"id": "r", "type": "DifRectangle"}]}]})");
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run doc.json empty.txt -o once.json").exitCode, 0);
  ASSERT_EQ(tool.Run("run once.json empty.txt -o twice.json").exitCode, 0);
  // Equal saves are not enough here: if the first load dropped the repeated reference, both files
  // would still agree. The count of references is therefore checked on its own below.
  EXPECT_EQ(tool.Read("twice.json"), tool.Read("once.json"));
  // Listed twice, saved twice.
  nlohmann::json geometries = tool.Saved("once.json", "rep", "geometries");
  EXPECT_EQ(geometries, nlohmann::json::parse(R"([{"ref": "r"}, {"ref": "r"}])"));
}

// Ids, texts and names are whole strings: any Unicode, control characters
// and the characters JSON and its pointers escape, kept byte for byte
// through load, edit and save. (U+0000, which the feature modeler cannot
// hold, is refused with a message: BadDocumentTest.)
TEST(DocumentRoundTripTest, IdsAndTextsOfAnyUnicodeAreKeptWhole) {
  using nlohmann::json;
  // Several ids guard against a particular loss. "a" and "a " differ by a trailing blank only, so
  // trimming would merge them; "~0/1" looks like an escaped JSON pointer; the last is long enough
  // to show a fixed-size buffer. The byte order mark is a literal of its own because a hex escape
  // takes in all hex digits that follow, and "bom" begins with one.
  const std::vector<std::string> ids = {"é-中文-🙂",
                                        "tab\there",
                                        "new\nline",
                                        "ctl\x01\x1f\x7f",
                                        "line\u2028sep",
                                        "quote\"back\\slash",
                                        "~0/1",
                                        "\xEF\xBB\xBF"
                                        "bom",
                                        "a",
                                        "a ",
                                        std::string(10000, 'x')};
  json geometries = json::array();
  json features = json::array();
  // Each id is used twice, as a feature's id and as a reference to it, so the load succeeds only
  // if both are read to the same string.
  for (const std::string& id : ids) {
    geometries.push_back({{"ref", id}});
    features.push_back({{"id", id}, {"type", "DifRectangle"}, {"attributes", {{"width", 4}}}});
  }
  features.push_back(
      {{"id", "rep"}, {"type", "DifRepresentation"}, {"attributes", {{"geometries", geometries}}}});
  features.push_back({{"id", "label \U0001F642"},
                      {"type", "DifText"},
                      {"attributes", {{"text", "V-101 \u00e9\t\u2028 \x01"}}}});
  // The length is given because a string built from a plain literal would end at the zero byte and
  // hold just "sym".
  json symbolIn = {{"name", std::string("sym\0bol", 7)}, {"features", features}};
  // The array is asked for by name, since with braces alone the library decides from their
  // contents whether they mean an array or an object.
  json shown = json::array({{{"feature", {{"ref", "rep"}}}}});
  json document = {{"format", "pelmorph-document"},
                   {"version", 1},
                   {"symbols", json::array({symbolIn})},
                   {"view", {{"top", {{"name", "nœud 🙂"}, {"shows", shown}}}}}};
  ToolRunner tool;
  tool.Write("doc.json", document.dump());
  // Four of them edited by a script, which quotes what has blanks.
  tool.Write("script.txt",
             "width \"é-中文-🙂\" 7\nwidth \"quote\\\"back\\\\slash\" 8\n"
             "width 'tab\there' 9\nwidth \"a \" 10\n");
  ToolResult run = tool.Run("run doc.json script.txt -o out.json");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  json saved = json::parse(tool.Read("out.json"));
  const json& symbol = saved["symbols"][0];
  EXPECT_EQ(symbol["name"], std::string("sym\0bol", 7));
  std::vector<std::string> savedIds;
  for (const json& feature : symbol["features"]) savedIds.push_back(feature["id"]);
  std::vector<std::string> expectedIds = ids;
  expectedIds.push_back("rep");
  expectedIds.push_back("label \U0001F642");
  EXPECT_EQ(savedIds, expectedIds);
  EXPECT_EQ(tool.Saved("out.json", "rep", "geometries"), geometries);
  EXPECT_EQ(tool.Saved("out.json", "label \U0001F642", "text"), "V-101 \u00e9\t\u2028 \x01");
  EXPECT_EQ(saved["view"]["top"]["name"], "nœud 🙂");
  // The last row was not edited and must keep its 4. If "a " were looked up without its blank, the
  // 10 would land on "a" instead.
  const std::pair<const char*, int> widths[] = {
      {"é-中文-🙂", 7}, {"quote\"back\\slash", 8}, {"tab\there", 9}, {"a ", 10}, {"a", 4}};
  for (const auto& [id, width] : widths)
    EXPECT_EQ(tool.Saved("out.json", id, "width"), width) << id;
  // Saving what was saved changes nothing.
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run out.json empty.txt -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), tool.Read("out.json"));

  // A script's id is whole too: cut at a U+0000 it would name "a".
  tool.Write("nul.txt", std::string("width \"a\0x\" 99\n", 15));
  // The length of 15 counts the zero byte, so the script reaches the tool whole. The document does
  // hold an "a", so a shortened id would find a feature and the run would succeed with a wrong
  // edit.
  ToolResult refused = tool.Run("run out.json nul.txt -o nul.json");
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_EQ(refused.err,
            "pelmorph: error: nul.txt:1: no feature has the id \"a\\u0000x\" (nothing was run or "
            "saved)\n");
  EXPECT_FALSE(tool.Exists("nul.json"));
}

// A document of `depth` nested view nodes, the symbol shown at the
// deepest, each node 1 to the right of its parent.
std::string DeepView(int depth) {
  // The top node has no placement, so the moves add up to depth - 1, not depth. With a depth of 3,
  // n1 and n2 each move by 1 and the symbol stands at x = 2.
  std::string view = "{\"name\": \"n0\"";
  for (int i = 1; i < depth; ++i)
    view += ", \"children\": [{\"name\": \"n" + std::to_string(i) +
            "\", \"placement\": [1, 0, 0, 1, 1, 0]";
  view += ", \"shows\": [{\"feature\": {\"ref\": \"set\"}}]}";
  // The line above has closed the deepest node. Each pass closes one list of children and the
  // parent that holds it, so there are depth - 1 passes, matching the loop that opened them.
  for (int i = 1; i < depth; ++i) view += "]}";
  return R"({"format": "pelmorph-document", "version": 1, "symbols": [{"name": "s", "features": [
    {"id": "set", "type": "DifCompBaseRepresentation", "attributes": {"compRepresentation": {"ref": "rep"}}},
    {"id": "rep", "type": "DifRepresentation", "attributes": {"geometries": [{"ref": "r"}]}},
    {"id": "r", "type": "DifRectangle", "attributes": {"position": [1, 2], "width": 4, "height": 2}}]}],
    "view": {"top": )" +
         view + "}}";
}

// A chain of `depth` groups in a container shown in the view, a rectangle
// at the end.
std::string DeepChain(int depth) {
  // The container refers to g0 whatever the depth, so the depth must be at least 1 for the
  // reference to have a target.
  std::string features =
      R"({"id": "c", "type": "DifSymbolContainer", "attributes": {"components": [{"ref": "g0"}]}})";
  // Each group refers to the next and the last one to the leaf: with a depth of 3, g0 holds g1, g1
  // holds g2 and g2 holds the leaf.
  for (int i = 0; i < depth; ++i)
    features += ",\n{\"id\": \"g" + std::to_string(i) +
                "\", \"type\": \"DifGroup\", \"attributes\": {\"members\": [{\"ref\": \"" +
                (i + 1 < depth ? "g" + std::to_string(i + 1) : std::string("leaf")) + "\"}]}}";
  features +=
      ",\n{\"id\": \"leaf\", \"type\": \"DifRectangle\", \"attributes\": {\"position\": [3, 4]}}";
  return R"({"format": "pelmorph-document", "version": 1, "symbols": [{"name": "s", "features": [)" +
         features +
         R"(]}], "view": {"top": {"name": "top", "shows": [{"feature": {"ref": "c"},
         "placement": [1, 0, 0, 1, 10, 0]}]}}})";
}

TEST(DocumentRoundTripTest, ViewsAndAggregationChainsOfAnyDepthLoadSaveAndInspect) {
  // Deeper than the 4,096 levels the host once served, and deep enough
  // that a recursion would run out of stack.
  const int depth = 100000;
  // The expected matrices hold placements only. The view moves by 1 at each of 99,999 nodes, and
  // the chain by the 10 given where its container is shown. The shapes' own positions, (1, 2) and
  // (3, 4), do not appear in them.
  struct Row {
    const char* label;
    std::string document;
    const char* shape;
    nlohmann::json matrixInView;
  } rows[] = {
      {"view", DeepView(depth), "r", nlohmann::json::array({1, 0, 0, 1, depth - 1, 0})},
      {"aggregation chain", DeepChain(depth), "leaf", nlohmann::json::array({1, 0, 0, 1, 10, 0})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ToolRunner tool;
    tool.Write("deep.json", row.document);
    tool.Write("query.txt", std::string("matrix-in-view ") + row.shape + "\n");
    ToolResult first = tool.Run("run deep.json query.txt -o first.json --json");
    ASSERT_EQ(first.exitCode, 0) << first.err.substr(0, 500);
    // The script has one query, so the output is a single JSON value that parses whole. The
    // library compares numbers by value, so an integer here equals the same number printed as a
    // floating one.
    EXPECT_EQ(nlohmann::json::parse(first.out)["values"]["matrix"], row.matrixInView);
    ToolResult second = tool.Run("run first.json query.txt -o second.json --json");
    ASSERT_EQ(second.exitCode, 0) << second.err.substr(0, 500);
    EXPECT_EQ(tool.Read("second.json"), tool.Read("first.json"));
    // Each level takes more than one byte, so a file no longer than the depth would have lost
    // levels, which two equal saves would not reveal.
    EXPECT_GT(tool.Read("first.json").size(), static_cast<std::size_t>(depth));
    nlohmann::json shape = ToolRunner::Item(tool.Inspect("first.json"), row.shape);
    EXPECT_EQ(shape["matrixInView"], row.matrixInView);
    ToolResult rendered = tool.Run("render first.json -o picture.svg --view");
    EXPECT_EQ(rendered.exitCode, 0) << rendered.err.substr(0, 500);
  }
}

}  // namespace
