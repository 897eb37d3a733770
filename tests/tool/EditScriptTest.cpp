// `pelmorph run`: scripts of edits and queries, their result codes and
// reasons, the module's reports, undo and redo, JSON lines, and scripts
// that do not parse.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

class EditScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
    tool.Write("out.json", "ORIGINAL");
  }
  ToolResult RunScript(const std::string& script, const std::string& options = "-o out.json") {
    tool.Write("script.txt", script);
    return tool.Run("run sample.json script.txt " + options);
  }
  nlohmann::json Saved(const std::string& id, const std::string& name) {
    return tool.Saved("out.json", id, name);
  }

  ToolRunner tool;
};

TEST_F(EditScriptTest, UndoAndRedoRestoreTheEditsAndTheSavedDocumentShowsThem) {
  ToolResult result = RunScript(
      "width body 50\n"
      "position body 5 6\n"
      "angle body 15\n"
      "undo   # the angle\n"
      "undo   # the position\n"
      "redo   # the position again\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "[1] width body 50\n    S_OK\n"
            "[2] position body 5 6\n    S_OK\n"
            "[3] angle body 15\n    S_OK\n"
            "[4] undo\n    S_OK\n    steps: 2 to undo, 1 to redo\n"
            "[5] undo\n    S_OK\n    steps: 1 to undo, 2 to redo\n"
            "[6] redo\n    S_OK\n    steps: 2 to undo, 1 to redo\n");
  EXPECT_EQ(Saved("body", "width"), 50);
  EXPECT_EQ(Saved("body", "position"), nlohmann::json::array({5, 6}));
  EXPECT_EQ(Saved("body", "angle"), 0);

  // What the module reads from the saved document agrees.
  nlohmann::json body = ToolRunner::Item(tool.Inspect("out.json"), "body");
  EXPECT_EQ(body["width"], 50);
  EXPECT_EQ(body["position"], nlohmann::json::array({5, 6}));
  EXPECT_EQ(body["angle"], 0);
}

TEST_F(EditScriptTest, ResultsThatAreNotPlainSuccessSayWhy) {
  struct Row {
    const char* line;
    const char* result;  // the line after the command
    int exitCode;
  } rows[] = {
      {"width body 5", "    S_FALSE: refused: a width of 5 is below twice the corner radius 4", 0},
      {"height body -1", "    S_FALSE: refused: a height of -1 is below twice the corner radius 4",
       0},
      {"corner-radius body 13",
       "    E_UNEXPECTED: refused: a corner radius of 13 is more than half the smaller side (width "
       "40, height 24)",
       1},
      {"corner-radius body -1", "    E_UNEXPECTED: refused: a corner radius cannot be negative", 1},
      {"fill outline", "    S_FALSE: nothing to do: the shape is filled already", 0},
      {"unfill body", "    S_FALSE: nothing to do: the shape is not filled", 0},
      {"width port 3", "    E_FAIL: refused: a point has no width", 1},
      {"fill port", "    E_FAIL: refused: a point cannot be filled", 1},
      {"shape-data pipe 1", "    E_UNEXPECTED: failed: the module's report says where", 1},
      {"undo", "    S_FALSE: nothing to undo", 0},
      {"width valve.main 5", "    not run: valve.main, a DifRepresentation; width needs a 2D shape",
       1},
      {"radius dial 2", "    not run: dial, a DifArcEllipse; radius needs an arc of a circle", 1},
      {"add-geometry valve.main label",
       "    not run: label, a DifText; add-geometry adds a 2D shape", 1},
      {"set-main valve body", "    not run: body, a DifRectangle; set-main needs a representation",
       1},
      {"box port", "    not run: a point has no box", 1},
      {"box-list port body",
       "    (returns no result code): no box: the first shape, port, is a point, which has none",
       0},
      {"matrix-in-view port",
       "    not run: a point is placed in the view by its symbol container, and port lies in "
       "valve.main, a DifRepresentation",
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    ToolResult result = RunScript(std::string(row.line) + "\n", "");
    EXPECT_EQ(result.exitCode, row.exitCode) << result.out << result.err;
    std::string expected = "[1] " + std::string(row.line) + "\n";
    ASSERT_EQ(result.out.rfind(expected, 0), 0u) << result.out;
    // Reports, if any, come right under the command, then the result.
    std::string rest = result.out.substr(expected.size());
    while (rest.rfind("    >> ASSERTION FAILED", 0) == 0) rest = rest.substr(rest.find('\n') + 1);
    EXPECT_EQ(rest.substr(0, rest.find('\n')), row.result) << result.out;
  }
}

TEST_F(EditScriptTest, AModuleReportIsShownOnceUnderItsCommand) {
  ToolResult result = RunScript("width port 3\nwidth body 44\n");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  const std::string report = "    >> ASSERTION FAILED : DifPoint doesn't have width [File: ";
  ASSERT_EQ(result.out.rfind("[1] width port 3\n" + report, 0), 0u) << result.out;
  EXPECT_EQ(result.out.find(report, result.out.find(report) + 1), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("].<<\n    E_FAIL: refused: a point has no width\n[2] width body 44\n"
                            "    S_OK\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "");
  // Later lines still ran and the document was saved with them.
  EXPECT_EQ(Saved("body", "width"), 44);
}

TEST_F(EditScriptTest, QueriesPrintTheValuesTheModuleGives) {
  ToolResult result =
      RunScript("box body\nbox-representation valve.simple\nmatrix-in-view body\n", "");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "[1] box body\n    S_OK\n"
            "    corner 1: (-20, -12)\n    corner 2: (20, -12)\n"
            "    corner 3: (-20, 12)\n    corner 4: (20, 12)\n"
            "[2] box-representation valve.simple\n    (returns no result code)\n"
            "    limits: x -20 .. 20, y -12 .. 12\n"
            "    with origin: x -20 .. 20, y -12 .. 12\n"
            "[3] matrix-in-view body\n    S_OK\n"
            "    matrix: [1, 0, 0, 1, 110, 45]\n");
}

TEST_F(EditScriptTest, JsonLinesGiveEachCommandAsData) {
  ToolResult result = RunScript("width body 5 # too narrow\nbox body\nwidth valve 1\n", "--json");
  ASSERT_EQ(result.exitCode, 1) << result.out << result.err;
  std::vector<nlohmann::json> lines;
  std::istringstream in(result.out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0]["line"], 1);
  EXPECT_EQ(lines[0]["command"], "width body 5");
  EXPECT_EQ(lines[0]["result"], "S_FALSE");
  EXPECT_EQ(lines[0]["code"], 1);
  EXPECT_EQ(lines[0]["reason"], "refused: a width of 5 is below twice the corner radius 4");
  EXPECT_EQ(lines[1]["values"]["corner 4"], nlohmann::json::array({20, 12}));
  EXPECT_EQ(lines[1]["reports"], nlohmann::json::array());
  EXPECT_EQ(lines[2]["result"], "not run");
  EXPECT_FALSE(lines[2].contains("code"));

  // Undo and redo give the steps left each way.
  result = RunScript("width body 50\nangle body 3\nheight body 20\nundo\n", "--json");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  std::istringstream steps(result.out);
  std::string line;
  for (int i = 0; i < 4; ++i) std::getline(steps, line);
  EXPECT_EQ(nlohmann::json::parse(line)["values"]["steps"],
            nlohmann::json::parse(R"({"undo": 2, "redo": 1})"));
}

TEST_F(EditScriptTest, IdsMayBeQuotedAndScriptsMayCarryAByteOrderMark) {
  nlohmann::json document =
      nlohmann::json::parse(ToolRunner::Sample("sample-symbol.pelmorph.json"));
  for (nlohmann::json& feature : document["symbols"][0]["features"]) {
    if (feature["id"] == "body") feature["id"] = "the body #1";
    if (feature["id"] == "outline") feature["id"] = "it's";
    if (!feature.contains("attributes") || !feature["attributes"].contains("geometries")) continue;
    for (nlohmann::json& reference : feature["attributes"]["geometries"]) {
      if (reference["ref"] == "body") reference["ref"] = "the body #1";
      if (reference["ref"] == "outline") reference["ref"] = "it's";
    }
  }
  tool.Write("sample.json", document.dump(2));
  ToolResult result = RunScript(
      "\xEF\xBB\xBFwidth \"the body #1\" 44   # a comment\r\n"
      "height 'the body #1' 20\r\n"
      "unfill \"it's\"\r\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(
      result.out.rfind("[1] width \"the body #1\" 44\n    S_OK\n[2] height 'the body #1' 20\n", 0),
      0u)
      << result.out;
  EXPECT_EQ(Saved("the body #1", "width"), 44);
  EXPECT_EQ(Saved("the body #1", "height"), 20);
  EXPECT_EQ(Saved("it's", "fill"), false);
}

TEST_F(EditScriptTest, ClonedRepresentationsAreSavedWithTheSymbol) {
  // A second, empty representation set to clone onto.
  nlohmann::json document =
      nlohmann::json::parse(ToolRunner::Sample("sample-symbol.pelmorph.json"));
  document["symbols"][0]["features"].push_back(
      {{"id", "spare"}, {"type", "DifCompBaseRepresentation"}});
  tool.Write("sample.json", document.dump(2));

  ToolResult result = RunScript("clone-representations valve spare\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out.rfind("[1] clone-representations valve spare\n    S_OK\n    main: ", 0), 0u)
      << result.out;

  // The clones are in the saved document, which loads again, and the
  // spare set now lists clones, not the originals.
  nlohmann::json inspection = tool.Inspect("out.json");
  EXPECT_EQ(inspection["representations"].size(), 4u);
  EXPECT_EQ(inspection["shapes"].size(), 14u);
  nlohmann::json spare = ToolRunner::Item(inspection, "spare", "representationSets");
  ASSERT_TRUE(spare["main"].is_string()) << spare.dump();
  EXPECT_NE(spare["main"], "valve.main");
  ASSERT_EQ(spare["complementary"].size(), 1u);
  EXPECT_NE(spare["complementary"][0], "valve.simple");
  EXPECT_TRUE(spare["current"].is_null());
  // Saving what was loaded back changes nothing.
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run out.json empty.txt -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), tool.Read("out.json"));
}

// Every angle a script gives is in degrees unless it says its unit; the
// document keeps the arcs' in radians, as the catalog does.
TEST_F(EditScriptTest, AnglesAreDegreesUnlessWrittenWithTheirUnit) {
  ToolResult result = RunScript(
      "start-angle wheel 90\n"
      "end-angle wheel 1rad\n"
      "start-angle dial -45deg\n"
      "angle body 0.5rad\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  const double pi = 3.141592653589793;
  EXPECT_DOUBLE_EQ(Saved("wheel", "startAngle").get<double>(), pi / 2);
  EXPECT_EQ(Saved("wheel", "endAngle"), 1);
  EXPECT_DOUBLE_EQ(Saved("dial", "startAngle").get<double>(), -pi / 4);
  EXPECT_DOUBLE_EQ(Saved("body", "angle").get<double>(), 0.5 * 180 / pi);
  nlohmann::json inspection = tool.Inspect("out.json");
  EXPECT_EQ(ToolRunner::Item(inspection, "wheel")["startAngle"], 90);
  EXPECT_DOUBLE_EQ(ToolRunner::Item(inspection, "wheel")["endAngle"].get<double>(), 180 / pi);
  EXPECT_EQ(ToolRunner::Item(inspection, "dial")["startAngle"], -45);
  // The table says the unit.
  ToolResult table = tool.Run("inspect out.json");
  EXPECT_NE(table.out.find("startAngle      90\xC2\xB0\n"), std::string::npos) << table.out;
}

// A script may name the shapes it makes; an unknown id behind the first
// command that makes features is found out when its line runs.
TEST_F(EditScriptTest, AScriptDrawsWithTheShapesItMakes) {
  ToolResult result = RunScript(
      "add rectangle valve.simple 0 30 20 10 --id lid --filled\n"
      "width lid 24\n"
      "add polyline valve.simple -10 0 0 10 10 0\n"
      "turn lid polyline-1 90\n"
      "width nobody 3\n"
      "delete outline\n");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("[1] add rectangle valve.simple 0 30 20 10 --id lid --filled\n"
                            "    S_OK\n    id: lid\n[2] width lid 24\n    S_OK\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("[5] width nobody 3\n    not run: no feature has the id \"nobody\"\n"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(tool.Run("validate out.json").exitCode, 0);
  nlohmann::json inspection = tool.Inspect("out.json");
  nlohmann::json lid = ToolRunner::Item(inspection, "lid");
  EXPECT_EQ(lid["width"], 24);
  EXPECT_EQ(lid["angle"], 90);
  nlohmann::json simple = ToolRunner::Item(inspection, "valve.simple", "representations");
  EXPECT_EQ(simple["geometries"], nlohmann::json::array({"lid", "polyline-1"}));
  EXPECT_EQ(nlohmann::json::parse(tool.Read("out.json")).dump().find("outline"), std::string::npos);
}

TEST_F(EditScriptTest, AScriptThatDoesNotParseNamesItsLineAndRunsNothing) {
  struct Row {
    const char* label;
    const char* script;
    const char* message;
  } rows[] = {
      {"unknown command", "width body 50\n\nstretch body 2\n",
       "script.txt:3: unknown command \"stretch\" (nothing was run or saved)"},
      {"missing argument", "# a comment\nposition body 5\n",
       "script.txt:2: \"position\" takes 3 arguments, found 2 (usage: position SHAPE X Y)"},
      {"not a number", "width body wide\n",
       "script.txt:1: argument 2 of \"width\" is not a number: \"wide\" (usage: width SHAPE "
       "WIDTH)"},
      {"not finite", "width body 1e999\n",
       "script.txt:1: argument 2 of \"width\" is not a finite number: \"1e999\""},
      {"quote not closed", "width \"body 50\n",
       "script.txt:1: the quote opened at column 7 is not closed"},
      {"unknown feature", "width body 50\nwidth nobody 50\n",
       "script.txt:2: no feature has the id \"nobody\" (nothing was run or saved)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ToolResult result = RunScript(row.script);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(std::string("pelmorph: error: ") + row.message, 0), 0u)
        << result.err;
    EXPECT_EQ(tool.Read("out.json"), "ORIGINAL");
  }
}

}  // namespace

namespace {

TEST_F(EditScriptTest, ATextsContentAndPlaceAreOneStepThatUndoTakesBack) {
  ToolResult result = RunScript(
      "text label \"V-102 # b\" 4 -30\n"
      "text label Second 5 -29\n"
      "undo\n"
      "text body X 0 0\n"
      "text label \"\" 0 0\n");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_NE(
      result.out.find("[4] text body X 0 0\n    not run: body, a DifRectangle; text needs a text"),
      std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("[5] text label \"\" 0 0\n    not run: a text needs content"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(Saved("label", "text"), "V-102 # b");
  EXPECT_EQ(Saved("label", "position"), nlohmann::json::array({4, -30}));
}

}  // namespace
