// `pelmorph run`: scripts of edits and queries, their result codes, the
// module's reports, undo and redo, and scripts that do not parse.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

class EditScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
    tool.Write("out.json", "ORIGINAL");
  }
  ToolResult RunScript(const std::string& script, const std::string& output = "out.json") {
    tool.Write("script.txt", script);
    return tool.Run("run sample.json script.txt" + (output.empty() ? "" : " -o " + output));
  }
  // The saved attribute `name` of feature `id`.
  nlohmann::json Saved(const std::string& id, const std::string& name) {
    nlohmann::json document = nlohmann::json::parse(tool.Read("out.json"));
    for (const nlohmann::json& symbol : document["symbols"])
      for (nlohmann::json feature : symbol["features"])
        if (feature["id"] == id) return feature["attributes"][name];
    ADD_FAILURE() << "no feature " << id;
    return nullptr;
  }

  ToolRunner tool;
};

TEST_F(EditScriptTest, UndoAndRedoRestoreTheEditsAndTheSavedDocumentShowsThem) {
  SKIP_UNLESS_MODULE_ANSWERS(tool, "VORIDif2DShapeAccess on body");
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
  nlohmann::json body = ToolRunner::Shape(tool.Inspect("out.json"), "body");
  EXPECT_EQ(body["width"], 50);
  EXPECT_EQ(body["position"], nlohmann::json::array({5, 6}));
  EXPECT_EQ(body["angle"], 0);
}

TEST_F(EditScriptTest, UndoWithNothingToUndoIsSFalse) {
  ToolResult result = RunScript("undo\nredo\n", "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "[1] undo\n    S_FALSE\n    steps: 0 to undo, 0 to redo\n"
            "[2] redo\n    S_FALSE\n    steps: 0 to undo, 0 to redo\n");
}

TEST_F(EditScriptTest, ARefusedOperationShowsItsReportAndExitsWithOne) {
  SKIP_UNLESS_MODULE_ANSWERS(tool, "VORIDif2DShapeAccess on outline",
                             "VORIDif2DShapeAccess on port", "VORIDif2DShapeAccess on body");
  ToolResult result = RunScript("fill outline\nwidth port 3\nwidth body 44\n");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  // The point refuses a width: its report comes between the line and the code.
  EXPECT_NE(
      result.out.find("[1] fill outline\n    S_FALSE\n[2] width port 3\n>> ASSERTION FAILED : "
                      "DifPoint doesn't have width [File: "),
      std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("].<<\n    E_FAIL\n[3] width body 44\n    S_OK\n"), std::string::npos)
      << result.out;
  // Later lines still ran and the document was saved with them.
  EXPECT_EQ(Saved("body", "width"), 44);
}

TEST_F(EditScriptTest, QueriesPrintTheValuesTheModuleGives) {
  SKIP_UNLESS_MODULE_ANSWERS(tool, "VORIDif2DShapeAccess on body",
                             "VORIDifBoundingBoxAccess on body",
                             "VORIDifRepresentationAccess on valve.simple");
  ToolResult result = RunScript("box body\nbox-representation valve.simple\n", "");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out,
            "[1] box body\n    S_OK\n"
            "    corner 1: (-20, -12)\n    corner 2: (20, -12)\n"
            "    corner 3: (-20, 12)\n    corner 4: (20, 12)\n"
            "[2] box-representation valve.simple\n    (returns no result code)\n"
            "    limits: x -20 .. 20, y -12 .. 12\n"
            "    with origin: x -20 .. 20, y -12 .. 12\n");
}

TEST_F(EditScriptTest, ClonedRepresentationsAreSavedWithTheSymbol) {
  SKIP_UNLESS_MODULE_COMPLETE(tool);
  // A second, empty representation set to clone onto.
  nlohmann::json document =
      nlohmann::json::parse(ToolRunner::Sample("sample-symbol.pelmorph.json"));
  document["symbols"][0]["features"].push_back(
      {{"id", "spare"}, {"type", "DifCompBaseRepresentation"}});
  tool.Write("sample.json", document.dump(2));

  ToolResult result = RunScript("clone-representations valve spare\n");
  if (result.out.find("unavailable: the module exports no") != std::string::npos)
    GTEST_SKIP() << result.out;
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(result.out.rfind("[1] clone-representations valve spare\n    S_OK\n    main: ", 0), 0u)
      << result.out;

  // The clones are in the saved document, which loads again, and the
  // spare set now lists clones, not the originals.
  nlohmann::json inspection = tool.Inspect("out.json");
  EXPECT_EQ(inspection["representations"].size(), 4u);
  EXPECT_EQ(inspection["shapes"].size(), 14u);
  for (nlohmann::json set : inspection["representationSets"]) {
    if (set["id"] != "spare") continue;
    ASSERT_TRUE(set["main"].is_string()) << set.dump();
    EXPECT_NE(set["main"], "valve.main");
    ASSERT_EQ(set["complementary"].size(), 1u);
    EXPECT_NE(set["complementary"][0], "valve.simple");
    EXPECT_TRUE(set["current"].is_null());
  }
  // Saving what was loaded back changes nothing.
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run out.json empty.txt -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), tool.Read("out.json"));
}

struct BadScript {
  const char* label;
  const char* script;
  const char* message;
};

TEST_F(EditScriptTest, AScriptThatDoesNotParseNamesItsLineAndRunsNothing) {
  const BadScript rows[] = {
      {"unknown command", "width body 50\n\nstretch body 2\n",
       "script.txt:3: unknown command \"stretch\""},
      {"missing argument", "# a comment\nposition body 5\n",
       "script.txt:2: \"position\" takes 3 arguments, found 2 (usage: position ID X Y)"},
      {"not a number", "width body wide\n",
       "script.txt:1: argument 2 of \"width\" is not a number: \"wide\" (usage: width ID W)"},
      {"not finite", "width body 1e999\n",
       "script.txt:1: argument 2 of \"width\" is not a finite number: \"1e999\""},
      {"unknown feature", "width body 50\nwidth nobody 50\n",
       "script.txt:2: no feature has the id \"nobody\""},
  };
  for (const BadScript& row : rows) {
    SCOPED_TRACE(row.label);
    ToolResult result = RunScript(row.script);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(std::string("pelmorph: error: ") + row.message), std::string::npos)
        << result.err;
    EXPECT_EQ(tool.Read("out.json"), "ORIGINAL");
  }
}

}  // namespace
