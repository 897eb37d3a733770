// The command line: the default command, help, usage errors, the module
// file, colour, and the JSON inspection.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

TEST(CommandLineTest, WithoutADocumentItInspectsTheEmbeddedSample) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  ToolResult bare = tool.Run("");
  ToolResult inspected = tool.Run("inspect sample.json");
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  ASSERT_EQ(inspected.exitCode, 0) << inspected.err;
  // The same report but for the first line, which names the document.
  EXPECT_EQ(bare.out.substr(0, bare.out.find('\n')),
            "Document <embedded sample sample-symbol.pelmorph.json>");
  EXPECT_EQ(bare.out.substr(bare.out.find('\n')), inspected.out.substr(inspected.out.find('\n')));
  for (const char* text : {"Shapes", "body  DifRectangle", "wheel  DifArcCircle",
                           "dial  DifArcEllipse", "Representation sets", "valve.simple"})
    EXPECT_NE(bare.out.find(text), std::string::npos) << text;
  // Not a terminal: no colour. The module's reports are in the report.
  EXPECT_EQ(bare.out.find('\033'), std::string::npos);
  EXPECT_NE(bare.out.find("    >> ASSERTION FAILED : DifPoint doesn't have width"),
            std::string::npos);
  EXPECT_EQ(bare.err, "");
}

TEST(CommandLineTest, TheJsonInspectionHoldsWhatTheModuleAnswers) {
  ToolRunner tool;
  SKIP_UNLESS_MODULE_COMPLETE(tool);
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  nlohmann::json inspection = tool.Inspect("sample.json");
  nlohmann::json body = ToolRunner::Shape(inspection, "body");
  EXPECT_EQ(body["position"], nlohmann::json::array({0, 0}));
  EXPECT_EQ(body["width"], 40);
  EXPECT_EQ(body["cornerRadius"], 4);
  EXPECT_EQ(body["filled"], false);
  EXPECT_EQ(body["owner"], "valve");
  EXPECT_EQ(body["matrix"], nlohmann::json::array({1, 0, 0, 1, 0, 0}));
  // The set is shown 20 to the right in a node at (100, 50) that is a
  // navigation instance located at (10, 5).
  EXPECT_EQ(body["matrixInView"], nlohmann::json::array({1, 0, 0, 1, 110, 45}));
  EXPECT_EQ(body["box"], nlohmann::json::parse("[[-20,-12],[20,-12],[-20,12],[20,12]]"));
  EXPECT_FALSE(body.contains("unavailable")) << body.dump();
  EXPECT_EQ(ToolRunner::Shape(inspection, "pipe")["position"], nlohmann::json::array({0, -20}));
  nlohmann::json wheel = ToolRunner::Shape(inspection, "wheel");
  EXPECT_EQ(wheel["radius"], 6);
  // A point refuses a width: the code, and the module's report with it.
  nlohmann::json port = ToolRunner::Shape(inspection, "port");
  EXPECT_EQ(port["width"], nlohmann::json({{"result", "E_FAIL"}}));
  ASSERT_TRUE(port["reports"].is_array()) << port.dump();
  EXPECT_EQ(port["reports"][0].get<std::string>().rfind(
                ">> ASSERTION FAILED : DifPoint doesn't have width [File: ", 0),
            0u);

  ASSERT_EQ(inspection["representationSets"].size(), 1u);
  nlohmann::json set = inspection["representationSets"][0];
  EXPECT_EQ(set["main"], "valve.main");
  EXPECT_EQ(set["complementary"], nlohmann::json::array({"valve.simple"}));
  EXPECT_EQ(set["current"], "valve.main");
  for (nlohmann::json representation : inspection["representations"]) {
    if (representation["id"] != "valve.simple") continue;
    EXPECT_EQ(representation["box"],
              nlohmann::json::parse(R"({"xMin":-20,"xMax":20,"yMin":-12,"yMax":12})"));
  }
}

TEST(CommandLineTest, ShapesAreFoundInTheDocumentsView) {
  ToolRunner tool;
  for (const std::string& absent : tool.MissingModuleInterfaces("grouped-symbol.pelmorph.json"))
    if (absent == "VORIDif2DShapeAccess on knob") GTEST_SKIP() << absent << " is missing";
  tool.Write("grouped.json", ToolRunner::Sample("grouped-symbol.pelmorph.json"));
  nlohmann::json inspection = tool.Inspect("grouped.json");
  // The knob's owner is its group, which lies in the container shown at
  // the view's top turned a quarter and moved to (40, 40).
  nlohmann::json knob = ToolRunner::Shape(inspection, "knob");
  EXPECT_EQ(knob["owner"], "cluster");
  EXPECT_EQ(knob["matrixInView"], nlohmann::json::array({0, -1, 1, 0, 40, 40}));
  EXPECT_EQ(ToolRunner::Shape(inspection, "anchor")["owner"], "panel");
}

TEST(CommandLineTest, ColourOnlyOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  ToolRunner tool;
  struct Row {
    const char* label;
    std::string command;
    bool coloured;
  } rows[] = {
      {"terminal", "script -qec '" + std::string(PELMORPH_TOOL_PATH) + "' /dev/null", true},
      {"terminal with NO_COLOR",
       "NO_COLOR=1 script -qec '" + std::string(PELMORPH_TOOL_PATH) + "' /dev/null", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    std::string command = "cd '" + tool.Dir() + "' && " + row.command + " >out.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string out = tool.Read("out.txt");
    EXPECT_NE(out.find("Shapes"), std::string::npos) << out;
    EXPECT_EQ(out.find("\033[1mShapes") != std::string::npos, row.coloured) << out;
  }
}

TEST(CommandLineTest, HelpAndUsageErrors) {
  ToolRunner tool;
  ToolResult help = tool.Run("--help");
  EXPECT_EQ(help.exitCode, 0);
  for (const char* text : {"inspect", "render", "run", "--module", "Exit codes"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  ToolResult runHelp = tool.Run("run --help");
  EXPECT_EQ(runHelp.exitCode, 0);
  for (const char* text : {"clone-representations SOURCE-SET TARGET-SET", "undo", "-o,--output"})
    EXPECT_NE(runHelp.out.find(text), std::string::npos) << text;
  for (const char* command : {"inspect --help", "render --help"})
    EXPECT_EQ(tool.Run(command).exitCode, 0) << command;

  for (const char* bad : {"frobnicate", "inspect", "render sample.json", "inspect a.json b.json"}) {
    SCOPED_TRACE(bad);
    ToolResult result = tool.Run(bad);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err, "");
  }
}

TEST(CommandLineTest, AModuleThatCannotBeLoadedIsNamed) {
  ToolRunner tool;
  tool.Write("not-a-module.so", "text");
  struct Row {
    const char* label;
    std::string arguments;
    std::string environment;
    std::string path;
  } rows[] = {
      {"--module", "--module /nonexistent/libVORPelmorph.so", "", "/nonexistent/libVORPelmorph.so"},
      {"environment", "", "PELMORPH_MODULE=/nonexistent/libX.so", "/nonexistent/libX.so"},
      {"not a shared library", "--module not-a-module.so", "", "./not-a-module.so"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ToolResult result = tool.Run(row.arguments, row.environment);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.rfind("pelmorph: error: cannot load the module " + row.path + ": ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
