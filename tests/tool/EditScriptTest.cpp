// `pelmorph run`: scripts of edits and queries, their result codes and
// reasons, the module's reports, undo and redo, JSON lines, and scripts
// that do not parse.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

// Each test gets a new fixture, and with it a ToolRunner whose directory starts with the sample
// and a placeholder output. A test hands its edits to RunScript, which runs the tool on the
// sample, and then checks the exit code, the printed text and, through Saved or an inspection, the
// document written. Saved reads out.json, so it is of use only after a run that was given that
// file as its output.
class EditScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
    // The placeholder is not JSON, so a test that expects a save cannot pass on it by chance, and
    // one that expects none can look for it unchanged.
    tool.Write("out.json", "ORIGINAL");
  }
  // Each call overwrites script.txt and starts from sample.json again, so edits do not carry over
  // from one call to the next. The options replace the default instead of adding to it: passing ""
  // or "--json" also drops the output file, and out.json then keeps what an earlier call left in
  // it.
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
  // Three edits are followed by two steps back and one forward. The undos take back the angle and
  // then the position, leaving 1 to undo and 2 to redo, and the redo brings the position back. The
  // echoed commands show that comments and the blanks before them are dropped.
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
  // The angle was undone and not redone, so it has the sample's value again.
  EXPECT_EQ(Saved("body", "angle"), 0);

  // What the module reads from the saved document agrees.
  nlohmann::json body = ToolRunner::Item(tool.Inspect("out.json"), "body");
  EXPECT_EQ(body["width"], 50);
  EXPECT_EQ(body["position"], nlohmann::json::array({5, 6}));
  EXPECT_EQ(body["angle"], 0);
}

TEST_F(EditScriptTest, ResultsThatAreNotPlainSuccessSayWhy) {
  // Each row runs on a fresh copy of the sample, so their order does not matter. The limits follow
  // from the body's size of 40 by 24 and its corner radius of 4: a width of 5 is below 2 × 4 = 8,
  // and a radius of 13 is above 24 / 2 = 12.
  struct Row {
    const char* line;
    const char* result;  // the line after the command
    // The result code alone does not decide this. S_FALSE goes with 1 where a value was refused
    // and with 0 where there was nothing to do. A command that was not run counts as a refusal,
    // while a query that finds no box does not.
    int exitCode;
  } rows[] = {
      // A value the module refuses by its rule, with S_FALSE, is a refusal.
      {"width body 5", "    S_FALSE: refused: a width of 5 is below twice the corner radius 4", 1},
      {"height body -1", "    S_FALSE: refused: a height of -1 is below twice the corner radius 4",
       1},
      {"corner-radius body 13",
       "    E_UNEXPECTED: refused: a corner radius of 13 is more than half the smaller side (width "
       "40, height 24)",
       1},
      {"corner-radius body -1", "    E_UNEXPECTED: refused: a corner radius cannot be negative", 1},
      {"fill outline", "    S_FALSE: nothing to do: the shape is filled already", 0},
      {"unfill body", "    S_FALSE: nothing to do: the shape is not filled", 0},
      {"width port 3", "    E_FAIL: refused: a point has no width", 1},
      {"fill port", "    E_FAIL: refused: a point cannot be filled", 1},
      {"shape-data pipe 1",
       "    E_UNEXPECTED: refused: the shape data of a polyline is its vertices, an x and a y for "
       "each of two or more; 1 value was given",
       1},
      {"shape-data dial 8",
       "    E_UNEXPECTED: refused: the shape data of an arc of an ellipse is its x and y radii; 1 "
       "value was given",
       1},
      {"add-geometry valve.simple body",
       "    E_UNEXPECTED: refused: body lies in valve.main already: a feature lies in one place "
       "(move-to moves it, duplicate copies it)",
       1},
      {"add-text valve.simple label",
       "    E_UNEXPECTED: refused: label lies in valve.main already: a feature lies in one place "
       "(move-to moves it, duplicate copies it)",
       1},
      {"undo", "    S_FALSE: nothing to undo", 0},
      {"width valve.main 5", "    not run: valve.main, a DifRepresentation; width needs a 2D shape",
       1},
      // A value the shape has not: what it has.
      {"radius dial 2",
       "    not run: dial, a DifArcEllipse, has no radius: an arc of an ellipse has a position, "
       "width, height, angle, fill, x and y radii (x-radius, y-radius), and start and end angles",
       1},
      {"radius stem 2",
       "    not run: stem, a DifLine, has no radius: a line has a position, width, height, angle, "
       "fill and its vertices (shape-data)",
       1},
      {"corner-radius pipe 1",
       "    not run: pipe, a DifPolyline, has no corner radius: a polyline has a position, width, "
       "height, angle, fill and its vertices (shape-data)",
       1},
      {"start-angle port 10",
       "    not run: port, a DifPoint, has no start angle: a point has a position only", 1},
      {"x-radius valve.main 2",
       "    not run: valve.main, a DifRepresentation; x-radius needs an arc of an ellipse", 1},
      {"add-geometry valve.main label",
       "    not run: label, a DifText; add-geometry adds a 2D shape", 1},
      {"set-main valve body", "    not run: body, a DifRectangle; set-main needs a representation",
       1},
      {"box port", "    not run: a point has no box", 1},
      {"box-representation valve.main",
       "    (returns no result code): the box leaves out what has none: port", 0},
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
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. It is an assertion because the next step cuts that prefix off.
    ASSERT_EQ(result.out.rfind(expected, 0), 0u) << result.out;
    // The plain reason comes right under the command.
    std::string rest = result.out.substr(expected.size());
    // Only the first line after the command is compared. Others may follow, such as the note that
    // counts the module's reports.
    EXPECT_EQ(rest.substr(0, rest.find('\n')), row.result) << result.out;
  }
}

TEST_F(EditScriptTest, TheModulesReportsAreShownWithVerboseOnlyAfterThePlainReason) {
  // The text stops before the file name, since what comes after it depends on where the module was
  // built.
  const std::string report = "    >> ASSERTION FAILED : DifPoint doesn't have width [File: ";
  ToolResult result = RunScript("width port 3\nwidth body 44\n");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_EQ(result.out,
            "[1] width port 3\n    E_FAIL: refused: a point has no width\n"
            "    (1 report of the module's checks: --verbose shows it)\n"
            "[2] width body 44\n    S_OK\n");
  // The module's report must not reach standard error by itself: without the option, the note in
  // the output is the only sign of it.
  EXPECT_EQ(result.err, "");
  // Later lines still ran and the document was saved with them.
  EXPECT_EQ(Saved("body", "width"), 44);

  // With --verbose the report comes once, under the result it concerns.
  result = RunScript("width port 3\nwidth body 44\n", "--verbose");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  ASSERT_EQ(
      result.out.rfind("[1] width port 3\n    E_FAIL: refused: a point has no width\n" + report, 0),
      0u)
      << result.out;
  // The second search starts one past the first match, so finding nothing means the report is
  // there once. The assertion above guarantees the first match; without one, the search would
  // start again from the beginning.
  EXPECT_EQ(result.out.find(report, result.out.find(report) + 1), std::string::npos) << result.out;
  // The end of the report is followed at once by the second command, which shows that it was
  // printed under its own line and not gathered at the end.
  EXPECT_NE(result.out.find("].<<\n[2] width body 44\n    S_OK\n"), std::string::npos)
      << result.out;
  EXPECT_EQ(result.err, "");

  // In JSON the reports are data of their line, with or without it.
  result = RunScript("width port 3\n", "--json");
  nlohmann::json line = nlohmann::json::parse(result.out);
  ASSERT_EQ(line["reports"].size(), 1u) << result.out;
  // The first four characters are the indentation of the printed form, which the JSON string does
  // not have.
  EXPECT_EQ(line["reports"][0].get<std::string>().rfind(report.substr(4), 0), 0u) << result.out;
  EXPECT_EQ(line["reason"], "refused: a point has no width");
}

// A polyline or line is drawn from its vertices and boxed by its width
// and height: setting either scales the vertices along it, about the
// shape's position, so that what is drawn is what the box says.
TEST_F(EditScriptTest, TheWidthOrHeightOfAPolylineOrLineScalesItsVertices) {
  // The pipe starts 30 wide and 8 high, with vertices at x = -15, -5, 5, 15 and y = -4 or 4.
  // Setting 60 doubles each x, and setting 2 divides each y by 4, so (-15, -4) becomes (-30, -1).
  // The stem's vertices span no width, and asking for 0 is still accepted because nothing has to
  // be scaled.
  ToolResult result = RunScript(
      "width pipe 60\n"
      "height pipe 2\n"
      "height stem 24\n"
      "width stem 0\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  nlohmann::json inspection = tool.Inspect("out.json");
  nlohmann::json pipe = ToolRunner::Item(inspection, "pipe");
  EXPECT_EQ(pipe["vertices"], nlohmann::json::parse("[[-30, -1], [-10, 1], [10, -1], [30, 1]]"));
  // Vertices are relative to the shape's position, while the box includes it: y values from -1 to
  // 1 about a position of y = -20 give a box from -21 to -19.
  EXPECT_EQ(pipe["box"], nlohmann::json::parse("[[-30, -21], [30, -21], [-30, -19], [30, -19]]"));
  nlohmann::json stem = ToolRunner::Item(inspection, "stem");
  EXPECT_EQ(stem["vertices"], nlohmann::json::parse("[[0, -12], [0, 12]]"));
  EXPECT_EQ(stem["height"], 24);

  // What cannot be scaled is not set, and says why.
  struct Row {
    const char* line;
    const char* result;
  } rows[] = {
      {"width stem 20",
       "    not run: the vertices of stem span no width, so none scales to 20 (shape-data gives a "
       "line new vertices)"},
      {"height pipe -8",
       "    not run: a height of -8 is negative, and the height of a polyline is the span of its "
       "vertices"},
  };
  // The baseline is the sample as the tool itself saves it, from a script without commands. The
  // sample's own text would not do, as its layout may differ from a saved one.
  ASSERT_EQ(RunScript("# nothing\n").exitCode, 0);
  const std::string untouched = tool.Read("out.json");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    result = RunScript(std::string(row.line) + "\n");
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(result.out, "[1] " + std::string(row.line) + "\n" + row.result + "\n");
    // The comparison covers the whole document, so a refused size must leave not only the vertices
    // but also the stored width and height as they were.
    EXPECT_EQ(tool.Read("out.json"), untouched);
  }

  // Undone, the vertices are as they were with the size.
  result = RunScript("width pipe 60\nundo\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  pipe = ToolRunner::Item(tool.Inspect("out.json"), "pipe");
  // One undo has to restore the vertices and the width together. Had the command recorded two
  // steps, one of the two would still show the scaled value.
  EXPECT_EQ(pipe["vertices"], nlohmann::json::parse("[[-15, -4], [-5, 4], [5, -4], [15, 4]]"));
  EXPECT_EQ(pipe["width"], 30);
}

TEST_F(EditScriptTest, QueriesPrintTheValuesTheModuleGives) {
  ToolResult result =
      RunScript("box body\nbox-representation valve.simple\nmatrix-in-view body\n", "");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  // The body is 40 by 24 about the origin, hence corners at 20 and 12 either way, the lower y
  // first and x changing fastest. The limits with the origin are the same here because the box
  // already contains it. The matrix has no turn or scale, only the move of (110, 45) that the view
  // gives.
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
  // Each line is a complete JSON value but the output as a whole is not, so it is split before
  // parsing.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u) << result.out;
  EXPECT_EQ(lines[0]["line"], 1);
  EXPECT_EQ(lines[0]["command"], "width body 5");
  EXPECT_EQ(lines[0]["result"], "S_FALSE");
  // This is the numeric value of S_FALSE, which as a COM result counts as a success. A reader of
  // the output must go by "refused" and not by the sign of the code.
  EXPECT_EQ(lines[0]["code"], 1);
  EXPECT_EQ(lines[0]["reason"], "refused: a width of 5 is below twice the corner radius 4");
  EXPECT_EQ(lines[0]["refused"], true);
  EXPECT_EQ(lines[1]["values"]["corner 4"], nlohmann::json::array({20, 12}));
  // A command without reports still has the member, as an empty list, so that a reader need not
  // test for it.
  EXPECT_EQ(lines[1]["reports"], nlohmann::json::array());
  EXPECT_EQ(lines[1]["refused"], false);
  EXPECT_EQ(lines[2]["result"], "not run");
  // The command was stopped before the module was called, so there is no code to give. The member
  // is left out and not set to 0, which would read as S_OK.
  EXPECT_FALSE(lines[2].contains("code"));
  EXPECT_EQ(lines[2]["refused"], true);

  // A refusal alone makes the run's exit code 1; nothing to do is no
  // refusal.
  result = RunScript("width body 5\n", "--json");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_EQ(nlohmann::json::parse(result.out)["refused"], true);
  result = RunScript("unfill body\n", "--json");
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(nlohmann::json::parse(result.out)["refused"], false);

  // Undo and redo give the steps left each way.
  result = RunScript("width body 50\nangle body 3\nheight body 20\nundo\n", "--json");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  std::istringstream steps(result.out);
  std::string line;
  // After four reads the string holds the fourth line, which is the undo. Three edits less the one
  // taken back leave 2 to undo and 1 to redo.
  for (int i = 0; i < 4; ++i) std::getline(steps, line);
  EXPECT_EQ(nlohmann::json::parse(line)["values"]["steps"],
            nlohmann::json::parse(R"({"undo": 2, "redo": 1})"));
}

TEST_F(EditScriptTest, IdsMayBeQuotedAndScriptsMayCarryAByteOrderMark) {
  nlohmann::json document =
      nlohmann::json::parse(ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // The ids are changed where they are defined and where they are referred to, since a change in
  // only one place would leave references without a target. The new ones need quoting: "the body
  // #1" has blanks and a mark that would otherwise begin a comment, and "it's" contains one of the
  // two quote characters.
  for (nlohmann::json& feature : document["symbols"][0]["features"]) {
    if (feature["id"] == "body") feature["id"] = "the body #1";
    if (feature["id"] == "outline") feature["id"] = "it's";
    // The order of the two tests matters. Indexing a JSON object that is not const adds a missing
    // member as null, so looking inside "attributes" first would alter features that have none.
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
  // The echo keeps the quotes as they were typed, but the byte order mark, the comment and the
  // carriage return are gone. A mark taken as part of the first word would have made it an unknown
  // command.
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
  // The check stops at "main: " because the id that follows is made up by the tool for the clone.
  EXPECT_EQ(result.out.rfind("[1] clone-representations valve spare\n    S_OK\n    main: ", 0), 0u)
      << result.out;

  // The clones are in the saved document, which loads again, and the
  // spare set now lists clones, not the originals.
  nlohmann::json inspection = tool.Inspect("out.json");
  // The two representations of the valve and their two clones make four. The shapes are counted
  // too, so a clone that merely shared the originals' shapes would be noticed.
  EXPECT_EQ(inspection["representations"].size(), 4u);
  EXPECT_EQ(inspection["shapes"].size(), 14u);
  nlohmann::json spare = ToolRunner::Item(inspection, "spare", "representationSets");
  // This has to be asserted first: a null would also differ from "valve.main", and the next check
  // would pass without any clone.
  ASSERT_TRUE(spare["main"].is_string()) << spare.dump();
  EXPECT_NE(spare["main"], "valve.main");
  ASSERT_EQ(spare["complementary"].size(), 1u);
  EXPECT_NE(spare["complementary"][0], "valve.simple");
  // The main and complementary representations are cloned, but none is made current in the set
  // that receives them.
  EXPECT_TRUE(spare["current"].is_null());
  // Saving what was loaded back changes nothing.
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run out.json empty.txt -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), tool.Read("out.json"));
}

// Every angle a script gives is in degrees unless it says its unit; the
// document keeps the arcs' in radians, as the catalog does.
TEST_F(EditScriptTest, AnglesAreDegreesUnlessWrittenWithTheirUnit) {
  // The units show up in what is saved. The wheel's 90 is kept as π / 2 and the dial's -45 as -π /
  // 4, while 1rad is stored as it stands. The body's own angle is kept in degrees, so its 0.5rad
  // becomes 0.5 × 180 / π, about 28.65.
  ToolResult result = RunScript(
      "start-angle wheel 90\n"
      "end-angle wheel 1rad\n"
      "start-angle dial -45deg\n"
      "angle body 0.5rad\n");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  const double pi = 3.141592653589793;
  // Converted angles are compared with a tolerance of a few units in the last place. The plain 1
  // on the next line went through no conversion and must match exactly.
  EXPECT_DOUBLE_EQ(Saved("wheel", "startAngle").get<double>(), pi / 2);
  EXPECT_EQ(Saved("wheel", "endAngle"), 1);
  EXPECT_DOUBLE_EQ(Saved("dial", "startAngle").get<double>(), -pi / 4);
  EXPECT_DOUBLE_EQ(Saved("body", "angle").get<double>(), 0.5 * 180 / pi);
  nlohmann::json inspection = tool.Inspect("out.json");
  // The exact comparison is deliberate: 90 became π / 2 in the document, and the inspection must
  // give back 90 and not a neighbour such as 90.00000000000001.
  EXPECT_EQ(ToolRunner::Item(inspection, "wheel")["startAngle"], 90);
  EXPECT_DOUBLE_EQ(ToolRunner::Item(inspection, "wheel")["endAngle"].get<double>(), 180 / pi);
  EXPECT_EQ(ToolRunner::Item(inspection, "dial")["startAngle"], -45);
  // The table says the unit.
  ToolResult table = tool.Run("inspect out.json");
  // The two bytes are the degree sign in UTF-8.
  EXPECT_NE(table.out.find("startAngle        90\xC2\xB0\n"), std::string::npos) << table.out;
}

// A script may name the shapes it makes; an unknown id behind the first
// command that makes features is found out when its line runs.
TEST_F(EditScriptTest, AScriptDrawsWithTheShapesItMakes) {
  // The rectangle is given its id by the script, while the polyline gets one from the tool, and
  // the script relies on knowing that it will be "polyline-1". The line with "nobody" stops only
  // itself: the delete after it still runs.
  ToolResult result = RunScript(
      "add rectangle valve.simple 0 30 20 10 --id lid --filled\n"
      "width lid 24\n"
      "add polyline valve.simple -10 0 0 10 10 0\n"
      "turn lid polyline-1 90\n"
      "width nobody 3\n"
      "delete outline\n");
  // The unknown id gives 1 and not the 2 of a script that cannot be run at all, because it came to
  // light during the run, after edits had been made.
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
  // With the outline deleted, the two new shapes remain in the order in which they were added.
  EXPECT_EQ(simple["geometries"], nlohmann::json::array({"lid", "polyline-1"}));
  // The text of the whole document is searched, so a leftover reference to the deleted shape would
  // be found as well as the shape itself.
  EXPECT_EQ(nlohmann::json::parse(tool.Read("out.json")).dump().find("outline"), std::string::npos);
}

TEST_F(EditScriptTest, AScriptThatDoesNotParseNamesItsLineAndRunsNothing) {
  // Columns and bytes are counted from 1 within their line. In the text row, the byte after "caf"
  // is the 19th; in the id row, the bad one is the 8th. For a sequence cut short, the place named
  // is its first byte, 17, and as that one stands in a comment, comments are checked too. Several
  // scripts begin with a valid edit, which must not run either.
  struct Row {
    const char* label;
    const char* script;
    // Only the start of the message is given, so the list of commands can grow without a change
    // here.
    const char* message;
  } rows[] = {
      {"unknown command", "width body 50\n\nstretch body 2\n",
       "script.txt:3: unknown command \"stretch\" (commands: position, width, height, "},
      {"a command misspelt", "width body 50\nmirorr body x\n",
       "script.txt:2: unknown command \"mirorr\": did you mean \"mirror\"? (commands: "},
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
      // Ids and texts end in the document, which is JSON.
      {"a text that is not UTF-8", "width body 50\nadd text main \"caf\xE9\" 0 0\n",
       "script.txt:2: byte 19 of the line is not UTF-8: a script is written in UTF-8"},
      {"an id that is not UTF-8",
       "width b\xFF"
       "dy 50\n",
       "script.txt:1: byte 8 of the line is not UTF-8: a script is written in UTF-8"},
      {"a sequence cut short", "width body 50 # \xE2\x82\n",
       "script.txt:1: byte 17 of the line is not UTF-8: a script is written in UTF-8"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ToolResult result = RunScript(row.script);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind(std::string("pelmorph: error: ") + row.message, 0), 0u)
        << result.err;
    // The placeholder from SetUp is still there after each row, as none of these runs may write
    // the file.
    EXPECT_EQ(tool.Read("out.json"), "ORIGINAL");
  }
}

}  // namespace

namespace {

TEST_F(EditScriptTest, ATextsContentAndPlaceAreOneStepThatUndoTakesBack) {
  // The second text command changes both the content and the place, and a single undo must bring
  // back both. The last two are refused and leave no trace, so the label ends with the values of
  // the first. Its content holds a mark that would begin a comment outside quotes.
  ToolResult result = RunScript(
      "text label \"V-102 # b\" 4 -30\n"
      "text label Second 5 -29\n"
      "undo\n"
      "text body X 0 0\n"
      "text label \"\" 0 0\n");
  // The exit code comes from the two commands that were not run. The edits that succeeded are
  // saved all the same, which the checks at the end rely on.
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
