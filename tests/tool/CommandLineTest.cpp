// The command line: the default command, help, usage errors, the module
// file, colour, validation, standard input, and the development stage.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

TEST(CommandLineTest, WithoutADocumentItInspectsTheEmbeddedSampleWithoutAReport) {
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
  for (const char* text :
       {"Shapes", "body  DifRectangle", "wheel  DifArcCircle", "Texts", "label  DifText",
        "Representation sets", "valve.simple", "View: top \"sheet\", 2 nodes, scale 2"})
    EXPECT_NE(bare.out.find(text), std::string::npos) << text;
  // The tool asks a shape only what its type has: the sample makes the
  // module report nothing. Not a terminal: no colour.
  EXPECT_EQ(bare.out.find("ASSERTION"), std::string::npos) << bare.out;
  EXPECT_EQ(bare.out.find('\033'), std::string::npos);
  EXPECT_EQ(bare.err, "");
}

TEST(CommandLineTest, TheJsonInspectionHoldsWhatTheModuleAnswers) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  nlohmann::json inspection = tool.Inspect("sample.json");
  nlohmann::json body = ToolRunner::Item(inspection, "body");
  EXPECT_EQ(body["position"], nlohmann::json::array({0, 0}));
  EXPECT_EQ(body["width"], 40);
  EXPECT_EQ(body["cornerRadius"], 4);
  EXPECT_EQ(body["filled"], false);
  EXPECT_EQ(body["owner"], "valve");
  EXPECT_EQ(body["matrix"], nlohmann::json::array({1, 0, 0, 1, 0, 0}));
  // The set is shown 20 to the right in a node at (100, 50) that is a
  // navigation instance located at (10, 5); the view's scale is 2.
  EXPECT_EQ(body["matrixInView"], nlohmann::json::array({1, 0, 0, 1, 110, 45}));
  EXPECT_EQ(body["viewScale"], 2);
  EXPECT_EQ(body["box"], nlohmann::json::parse("[[-20,-12],[20,-12],[-20,12],[20,12]]"));
  // The radius is a length; the parameter the document stores it by, a
  // fraction of the height, goes by a name of its own. Angles in degrees.
  nlohmann::json wheel = ToolRunner::Item(inspection, "wheel");
  EXPECT_EQ(wheel["radius"], 6);
  EXPECT_EQ(wheel["radiusParameter"], 0.5);
  EXPECT_EQ(wheel["startAngle"], 0);
  EXPECT_EQ(wheel["endAngle"], 180);
  nlohmann::json dial = ToolRunner::Item(inspection, "dial");
  EXPECT_EQ(dial["xRadius"], 8);
  EXPECT_EQ(dial["xRadiusParameter"], 0.5);
  EXPECT_EQ(dial["startAngle"], -90);
  EXPECT_EQ(dial["angle"], 30);
  EXPECT_EQ(ToolRunner::Item(inspection, "pipe")["vertices"],
            nlohmann::json::parse("[[-15,-4],[-5,4],[5,-4],[15,4]]"));
  // A point has no width, angle, fill or box; its owner is a symbol
  // container only, and this one lies in a representation.
  nlohmann::json port = ToolRunner::Item(inspection, "port");
  for (const char* absent :
       {"width", "height", "angle", "filled", "box", "matrixInView", "reports"})
    EXPECT_FALSE(port.contains(absent)) << absent;
  EXPECT_TRUE(port["owner"].is_null());
  EXPECT_NE(port["noOwner"].get<std::string>().find("symbol container"), std::string::npos);
  EXPECT_EQ(port["position"], nlohmann::json::array({-20, 0}));

  EXPECT_EQ(ToolRunner::Item(inspection, "label", "texts")["text"], "V-101");
  nlohmann::json main = ToolRunner::Item(inspection, "valve.main", "representations");
  EXPECT_EQ(main["texts"], nlohmann::json::array({"label"}));
  EXPECT_EQ(main["boxLeavesOut"], nlohmann::json::array({"port"}));
  EXPECT_EQ(main["box"]["yMax"], 36);
  nlohmann::json set = ToolRunner::Item(inspection, "valve", "representationSets");
  EXPECT_EQ(set["main"], "valve.main");
  EXPECT_EQ(set["complementary"], nlohmann::json::array({"valve.simple"}));
  EXPECT_EQ(set["current"], "valve.main");
  EXPECT_EQ(inspection["view"]["scale"], 2);
  EXPECT_EQ(inspection["view"]["nodes"], 2);
}

TEST(CommandLineTest, TheJsonInspectionKeepsEveryDigit) {
  ToolRunner tool;
  // Values that six or ten significant digits would change.
  const std::string doc =
      R"({"format": "pelmorph-document", "version": 1, "symbols": [{"name": "s", "features": [
        {"id": "g", "type": "DifGroup", "attributes": {"members": [{"ref": "r"}]}},
        {"id": "r", "type": "DifRectangle", "attributes": {"position": [0.1, 1e-300],
          "width": 0.30000000000000004, "height": 123456789.12345679, "angle": -0.0001234567890123,
          "fill": false}}]}]})";
  tool.Write("doc.json", doc);
  nlohmann::json r = ToolRunner::Item(tool.Inspect("doc.json"), "r");
  EXPECT_EQ(r["width"].get<double>(), 0.30000000000000004);
  EXPECT_EQ(r["height"].get<double>(), 123456789.12345679);
  EXPECT_EQ(r["angle"].get<double>(), -0.0001234567890123);
  EXPECT_EQ(r["position"][1].get<double>(), 1e-300);
}

TEST(CommandLineTest, GroupsContainersAndPicturesAreListed) {
  ToolRunner tool;
  tool.Write("grouped.json", ToolRunner::Sample("grouped-symbol.pelmorph.json"));
  nlohmann::json inspection = tool.Inspect("grouped.json");
  // The knob's owner is its group, which lies in the container shown at
  // the view's top turned a quarter and moved to (40, 40).
  nlohmann::json knob = ToolRunner::Item(inspection, "knob");
  EXPECT_EQ(knob["owner"], "cluster");
  EXPECT_EQ(knob["matrixInView"], nlohmann::json::array({0, -1, 1, 0, 40, 40}));
  EXPECT_EQ(knob["viewScale"], 1);  // a view without a scale
  EXPECT_EQ(ToolRunner::Item(inspection, "anchor")["owner"], "panel");
  EXPECT_EQ(ToolRunner::Item(inspection, "cluster", "groups")["members"],
            nlohmann::json::array({"knob", "slot"}));
  nlohmann::json panel = ToolRunner::Item(inspection, "panel", "symbolContainers");
  EXPECT_EQ(panel["components"], nlohmann::json::array({"cluster", "anchor"}));
  EXPECT_EQ(panel["representations"], "panel.set");
  nlohmann::json logo = ToolRunner::Item(inspection, "logo", "pictures");
  EXPECT_EQ(logo["source"], "logo.png");
  EXPECT_EQ(logo["width"], 6);
  // The picture has no box: the representation's box is its frame's.
  nlohmann::json face = ToolRunner::Item(inspection, "panel.face", "representations");
  EXPECT_EQ(face["boxLeavesOut"], nlohmann::json::array({"logo"}));
  // An empty set, and a representation without geometries: no box is
  // made up.
  EXPECT_TRUE(ToolRunner::Item(inspection, "spare.set", "representationSets")["main"].is_null());
  for (const nlohmann::json& item : inspection["shapes"]) EXPECT_FALSE(item.contains("reports"));
}

TEST(CommandLineTest, ColourOnlyOnATerminal) {
  // script(1) (util-linux, in every Debian) gives the tool a terminal; its
  // record of the session goes to a file in the test's own folder.
  ToolRunner tool;
  struct Row {
    const char* label;
    std::string command;
    bool coloured;
  } rows[] = {
      {"terminal", "script -qec '" + std::string(PELMORPH_TOOL_PATH) + "' session.txt", true},
      {"terminal with NO_COLOR",
       "NO_COLOR=1 script -qec '" + std::string(PELMORPH_TOOL_PATH) + "' session.txt", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ASSERT_EQ(tool.Shell(row.command + " >out.txt 2>&1"), 0);
    std::string out = tool.Read("out.txt");
    EXPECT_NE(out.find("Shapes"), std::string::npos) << out;
    EXPECT_EQ(out.find("\033[1mShapes") != std::string::npos, row.coloured) << out;
  }
}

TEST(CommandLineTest, EachCommandsHelpDescribesItself) {
  ToolRunner tool;
  struct Row {
    const char* command;
    std::vector<const char*> has;
  } rows[] = {
      {"--help", {"inspect", "render", "run", "validate", "--module", "Exit codes", "'-'"}},
      {"inspect --help", {"Report every feature", "--json", "-o,--output", "--force"}},
      {"render --help",
       {"Draw a document as SVG (or PNG)", "--view", "--same-scale", "--boxes", "--size"}},
      {"validate --help", {"Check a document", "0 the document is valid"}},
      {"run --help",
       {"clone-representations SOURCE-SET TARGET-SET", "undo", "-o,--output", "--json", "quotes"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    ToolResult help = tool.Run(row.command);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : row.has) EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  // A command's help does not speak of another's matters.
  EXPECT_EQ(tool.Run("inspect --help").out.find("script"), std::string::npos);
  ToolResult registry =
      ToolResult{std::system(("'" + std::string(PELMORPH_REGISTRY_PATH) + "' --help >'" +
                              tool.Path("registry.txt") + "' 2>&1")
                                 .c_str()),
                 0, tool.Read("registry.txt"), ""};
  EXPECT_EQ(registry.exitCode, 0) << registry.out;
  EXPECT_NE(registry.out.find("Usage: pelmorph-registry"), std::string::npos) << registry.out;
}

TEST(CommandLineTest, UsageErrorsAndUnusableInputsAreNamed) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  ASSERT_EQ(tool.Shell("mkdir folder"), 0);
  struct Row {
    const char* arguments;
    const char* says;  // after "pelmorph: error: "
  } rows[] = {
      {"frobnicate", "The following argument was not expected: frobnicate"},
      {"inspect", "DOC is required"},
      {"render sample.json", "--output is required"},
      {"inspect a.json b.json", "The following argument was not expected: b.json"},
      {"inspect ''", "\"\": an empty path names no document"},
      {"inspect folder", "folder: is a directory, not a file"},
      {"validate folder", "folder: is a directory, not a file"},
      {"run - - ", "the document and the script cannot both come from standard input"},
      {"render sample.json -o folder", "folder: is a directory, not a file"},
      {"edit", "edit needs DOC, or --new OUT for a new symbol"},
      {"edit --new sample.json",
       "sample.json is there already: edit it with `pelmorph edit "
       "sample.json`, or name a new file"},
      {"edit sample.json --new new.json",
       "edit --new OUT starts from an empty symbol saved to "
       "OUT: give no DOC and no -o"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    ToolResult result = tool.Run(row.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.rfind(std::string("pelmorph: error: ") + row.says, 0), 0u) << result.err;
    EXPECT_EQ(result.out, "");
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

TEST(CommandLineTest, ValidateChecksOnlyAndReadsStandardInput) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("bad.json", R"({"format": "pelmorph-document", "version": 2, "symbols": []})");
  ToolResult valid = tool.Run("validate sample.json");
  EXPECT_EQ(valid.exitCode, 0) << valid.err;
  EXPECT_EQ(valid.out,
            "sample.json: a valid document: 11 features in 1 symbol, a view of 2 nodes\n");
  ToolResult piped = tool.Run("validate - <sample.json");
  EXPECT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out.rfind("standard input: a valid document", 0), 0u) << piped.out;
  ToolResult invalid = tool.Run("validate - <bad.json");
  EXPECT_EQ(invalid.exitCode, 2);
  EXPECT_EQ(invalid.out, "");
  EXPECT_EQ(invalid.err,
            "pelmorph: error: standard input: at /version: this tool reads version 1 documents, "
            "found 2\n");
  // Every command reads "-" as standard input.
  ToolResult inspected = tool.Run("inspect --json - <sample.json");
  EXPECT_EQ(inspected.exitCode, 0) << inspected.err;
  EXPECT_EQ(nlohmann::json::parse(inspected.out)["document"], "standard input");
}

TEST(CommandLineTest, TheDevelopmentStageStopsAtTheFirstReport) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("script.txt", "width body 44\nwidth port 3\nwidth body 45\n");
  ToolResult result = tool.Run("run sample.json script.txt -o out.json", "VOR_DEVELOPMENT_STAGE=1");
  // The module prints its report on standard output, once; the runtime's
  // abend log then stops the tool: nothing is saved and no temporary is
  // left.
  EXPECT_EQ(result.signal, SIGABRT) << result.out << result.err;
  EXPECT_FALSE(tool.Exists("out.json"));
  EXPECT_EQ(tool.CountEntries(".out.json."), 0);
  const std::string report = ">> ASSERTION FAILED : DifPoint doesn't have width [File: ";
  EXPECT_EQ(result.out.rfind("[1] width body 44\n    S_OK\n[2] width port 3\n" + report, 0), 0u)
      << result.out;
  EXPECT_EQ(result.out.find(report, result.out.find(report) + 1), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find(report), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("[3] width body 45"), std::string::npos) << result.out;
}

}  // namespace
