// The command line: the default command, help, usage errors, the module
// file, colour, validation, standard input, and the development stage.
#include <gtest/gtest.h>

#include <algorithm>

#include "ToolRunner.h"

namespace {

// Runs the built tool as a process and compares its exit code, standard output and standard error
// with the expected text or JSON. Each test makes its own ToolRunner, puts samples or small
// handwritten documents in place through it, and starts the tool with Run, which hands back a
// ToolResult. The tests share no state, but inside a test the order counts, because files saved by
// one run are read by later ones. Several tests walk a local table of rows, where SCOPED_TRACE
// names the row in a failure. ASSERT stands where later lines need the result, since it ends the
// whole test; EXPECT lets it go on.
TEST(CommandLineTest, WithoutACommandItPrintsAShortUsage) {
  ToolRunner tool;
  ToolResult bare = tool.Run("");
  EXPECT_EQ(bare.exitCode, 0) << bare.err;
  EXPECT_EQ(bare.err, "");
  // Every command, one line each, and the way to the sample.
  for (const char* line :
       {"\n  pelmorph inspect [DOC]  ", "\n  pelmorph render DOC -o OUT  ",
        "\n  pelmorph run DOC SCRIPT  ", "\n  pelmorph sample  ", "'pelmorph inspect' inspects it"})
    EXPECT_NE(bare.out.find(line), std::string::npos) << line << "\n" << bare.out;
  EXPECT_LT(std::count(bare.out.begin(), bare.out.end(), '\n'), 20) << bare.out;
  // Short: what --help says of every option is not there.
  EXPECT_EQ(bare.out.find("--same-scale"), std::string::npos) << bare.out;
}

TEST(CommandLineTest, TheSampleIsOneWordAway) {
  ToolRunner tool;
  ToolResult written = tool.Run("sample");
  EXPECT_EQ(written.exitCode, 0) << written.err;
  EXPECT_EQ(written.out, ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // With -o the sample goes to a file, which must match standard output byte for byte; the
  // validation below then reads that saved file, so this run has to come first.
  EXPECT_EQ(tool.Run("sample -o valve.json").exitCode, 0);
  EXPECT_EQ(tool.Read("valve.json"), written.out);
  ToolResult valid = tool.Run("validate valve.json");
  EXPECT_EQ(valid.exitCode, 0) << valid.err;
}

TEST(CommandLineTest, InspectWithoutADocumentInspectsTheEmbeddedSampleWithoutAReport) {
  ToolRunner tool;
  // The embedded sample is also saved as an ordinary file, so that the same document can be
  // inspected both ways and the two reports compared.
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  ToolResult bare = tool.Run("inspect");
  ToolResult inspected = tool.Run("inspect sample.json");
  // Both runs must have succeeded before the reports are cut at their first newline: substr throws
  // when find returns npos, which would hide the tool's own error message.
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  ASSERT_EQ(inspected.exitCode, 0) << inspected.err;
  // The same report but for the first line, which names the document.
  EXPECT_EQ(bare.out.substr(0, bare.out.find('\n')),
            "Document <embedded sample sample-symbol.pelmorph.json>");
  EXPECT_EQ(bare.out.substr(bare.out.find('\n')), inspected.out.substr(inspected.out.find('\n')));
  // The spaces and newlines in these strings are part of the check, so a change of column width or
  // indent fails here. The bytes C2 B0 are the degree sign in UTF-8.
  for (const char* text :
       {"Shapes", "body  DifRectangle", "wheel  DifArcCircle", "Texts", "label  DifText",
        "Representation sets", "valve.simple", "View: top \"sheet\", 2 nodes, scale 2",
        // The length and the fraction it is stored by, apart, each with its value.
        "\n    xRadius           8\n", "\n    xRadiusParameter  0.5\n",
        "\n    startAngle        -90\xC2\xB0\n"})
    EXPECT_NE(bare.out.find(text), std::string::npos) << text;
  // The tool asks a shape only what its type has: the sample makes the
  // module report nothing. Not a terminal: no colour.
  EXPECT_EQ(bare.out.find("ASSERTION"), std::string::npos) << bare.out;
  // Every ANSI colour sequence begins with the escape character, octal 033, so its absence rules
  // out all of them at once.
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
  // The feature's own matrix is the identity, so whatever matrixInView shows below comes from the
  // places the body is shown through and not from the body itself.
  EXPECT_EQ(body["matrix"], nlohmann::json::array({1, 0, 0, 1, 0, 0}));
  // The set is shown 20 to the right in a node at (100, 50) that is a
  // navigation instance located at (10, 5); the view's scale is 2.
  EXPECT_EQ(body["matrixInView"], nlohmann::json::array({1, 0, 0, 1, 110, 45}));
  EXPECT_EQ(body["viewScale"], 2);
  // The four corners go left to right along the lower y and then along the higher y. A width of 40
  // centred on x = 0 gives -20 to 20, and the y values -12 and 12 make a height of 24.
  EXPECT_EQ(body["box"], nlohmann::json::parse("[[-20,-12],[20,-12],[-20,12],[20,12]]"));
  // The radius is a length; the parameter the document stores it by, a
  // fraction of the height, goes by a name of its own. Angles in degrees.
  nlohmann::json wheel = ToolRunner::Item(inspection, "wheel");
  // Radius and parameter must agree through the height: 6 = 0.5 x 12. Reporting the stored 0.5 as
  // the radius would fail here.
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
  // What a point lacks must be missing as a key, not present as null. The missing "reports" also
  // shows that asking about the point made the module complain of nothing.
  for (const char* absent :
       {"width", "height", "angle", "filled", "box", "matrixInView", "reports"})
    EXPECT_FALSE(port.contains(absent)) << absent;
  // The owner, unlike the members above, stays in the object as null, and noOwner beside it says
  // why there is none.
  EXPECT_TRUE(port["owner"].is_null());
  EXPECT_NE(port["noOwner"].get<std::string>().find("symbol container"), std::string::npos);
  EXPECT_EQ(port["position"], nlohmann::json::array({-20, 0}));

  EXPECT_EQ(ToolRunner::Item(inspection, "label", "texts")["text"], "V-101");
  nlohmann::json main = ToolRunner::Item(inspection, "valve.main", "representations");
  EXPECT_EQ(main["texts"], nlohmann::json::array({"label"}));
  // The representation still gets a box; the port is named as left out of it because a point has
  // no box to add.
  EXPECT_EQ(main["boxLeavesOut"], nlohmann::json::array({"port"}));
  EXPECT_EQ(main["box"]["yMax"], 36);
  nlohmann::json set = ToolRunner::Item(inspection, "valve", "representationSets");
  EXPECT_EQ(set["main"], "valve.main");
  EXPECT_EQ(set["complementary"], nlohmann::json::array({"valve.simple"}));
  EXPECT_EQ(set["current"], "valve.main");
  EXPECT_EQ(inspection["view"]["scale"], 2);
  EXPECT_EQ(inspection["view"]["nodes"], 2);
}

// Comparing doubles with EXPECT_EQ is meant to be exact: a double written with enough digits (17
// always suffice) reads back as the same value. At ten digits 0.30000000000000004 would come back
// as 0.3 and 123456789.12345679 as 123456789.1, and fixed notation with few decimals would turn
// 1e-300 into 0.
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
  // The first four numbers are the quarter turn and the last two the move to (40, 40). The knob
  // lies in the container by way of its group, so this also checks that the place is found through
  // both levels.
  EXPECT_EQ(knob["matrixInView"], nlohmann::json::array({0, -1, 1, 0, 40, 40}));
  EXPECT_EQ(knob["viewScale"], 1);  // a view without a scale
  EXPECT_EQ(ToolRunner::Item(inspection, "anchor")["owner"], "panel");
  EXPECT_EQ(ToolRunner::Item(inspection, "cluster", "groups")["members"],
            nlohmann::json::array({"knob", "slot"}));
  nlohmann::json panel = ToolRunner::Item(inspection, "panel", "symbolContainers");
  // Only the direct components are listed: knob and slot belong to cluster and do not appear here
  // again.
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
  // The two rows differ only in NO_COLOR, which script passes on to the tool it starts, so a
  // difference in the output can come from nothing else.
  struct Row {
    const char* label;
    std::string command;
    bool coloured;
  } rows[] = {
      {"terminal", "script -qec \"'" + std::string(PELMORPH_TOOL_PATH) + "' inspect\" session.txt",
       true},
      {"terminal with NO_COLOR",
       "NO_COLOR=1 script -qec \"'" + std::string(PELMORPH_TOOL_PATH) + "' inspect\" session.txt",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The redirection catches what script prints, while the tool itself still writes to the
    // terminal script made for it. Option -e makes script return the tool's exit code, so a
    // failing tool is noticed here, and -q keeps script's own messages out of the output.
    ASSERT_EQ(tool.Shell(row.command + " >out.txt 2>&1"), 0);
    std::string out = tool.Read("out.txt");
    EXPECT_NE(out.find("Shapes"), std::string::npos) << out;
    // The plain word is checked first, so that the row without colour cannot pass on empty output.
    // The sequence ESC[1m switches to bold, and it must come straight before the heading.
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
       {"Draw a document as a picture (SVG or PNG)", "--view", "--same-scale", "--boxes",
        "--size"}},
      {"validate --help", {"Check a document", "0 the document is valid"}},
      {"run --help",
       {"clone-representations SOURCE-SET TARGET-SET", "undo", "-o,--output", "--json", "quotes"}},
  };
  // Only fragments are looked for, so the help may be reworded around them; removing or renaming
  // one of these options or phrases fails the row.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    ToolResult help = tool.Run(row.command);
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : row.has) EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
  // A command's help does not speak of another's matters.
  EXPECT_EQ(tool.Run("inspect --help").out.find("script"), std::string::npos);
  // The registry is a program of its own, so it is started directly and its output is caught in a
  // file. The values in a braced list are evaluated from left to right, which is why the program
  // has finished before Read opens that file. The first value is the raw status of std::system, on
  // Linux not the plain exit code (an exit of 1 gives 256), so only a comparison with 0 makes
  // sense.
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
  // The rows that give a directory where a file is expected need a real one, so it is made before
  // the table runs.
  ASSERT_EQ(tool.Shell("mkdir folder"), 0);
  // The expected texts are beginnings only. Some stop in the middle of the list of commands, so a
  // command added at the end of that list does not break these rows, while a reordering does.
  struct Row {
    const char* arguments;
    const char* says;  // after "pelmorph: error: "
  } rows[] = {
      {"frobnicate", "unknown command \"frobnicate\" (commands: inspect, render, validate, run, "},
      {"inspct sample.json",
       "unknown command \"inspct\": did you mean \"inspect\"? (commands: inspect, render, "},
      {"sample.json",
       "unknown command \"sample.json\" (commands: inspect, render, validate, run, "},
      {"--modul x inspect sample.json",
       "pelmorph has no option \"--modul\": did you mean \"--module\"?"},
      {"render sample.json -o x.svg --boxs",
       "render has no option \"--boxs\": did you mean \"--boxes\"? (options: --help, --output, "
       "--boxes, --view, --same-scale, --size, --force, --json, --verbose, --version, --module)"},
      {"run sample.json --jsn s.txt", "run has no option \"--jsn\": did you mean \"--json\"?"},
      {"validate", "DOC is required"},
      {"render sample.json", "--output is required"},
      {"inspect a.json b.json", "inspect takes no more arguments: \"b.json\" is left over"},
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
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The message must therefore be the first thing on standard error, with no warning or
    // usage text before it.
    EXPECT_EQ(result.err.rfind(std::string("pelmorph: error: ") + row.says, 0), 0u) << result.err;
    // Nothing may reach standard output on a usage error, so a pipe reading the tool never takes a
    // message for a result.
    EXPECT_EQ(result.out, "");
  }
}

// Every command says what it did, or why it failed, as JSON on request:
// one object on standard output (standard error when that carries what
// the command writes), the exit code as without it.
TEST(CommandLineTest, EveryCommandAnswersInJsonFailuresIncluded) {
  // One folder serves all the rows, and they run in order: the export of tick.json reads what the
  // import row before it saved. Moving or removing that import breaks the export row.
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("drawing.svg",
             "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><title>tick</title>"
             "<line x1=\"1\" y1=\"1\" x2=\"9\" y2=\"9\"/></svg>");
  tool.Write("script.txt", "width body 30\n");
  tool.Write("bad script.txt", "width body 30\nwdth body 3\n");
  tool.Write("bad.json", "{\"format\": \"pelmorph-document\",\n \"version\": 1, \"symbols\": [,]}");
  // Rows that give three values leave onStandardError false. It is true where the drawing or the
  // document itself is sent to standard output, as with "-o -" or an import without -o.
  struct Row {
    const char* arguments;
    int exitCode;
    const char* member;  // of the answer's object on the stream it goes to
    bool onStandardError = false;
  } rows[] = {
      {"validate sample.json --json", 0, "valid"},
      {"render sample.json -o s.svg --json", 0, "panels"},
      {"render sample.json -o - --json", 0, "panels", true},
      {"sample -o valve.json --json", 0, "output"},
      {"import drawing.svg -o tick.json --json", 0, "notes"},
      {"import drawing.svg --json", 0, "notes", true},
      {"export tick.json -o tick.png --json", 0, "notes"},
      {"gallery drawing.svg -o catalogue --json", 0, "made"},
      {"validate bad.json --json", 2, "error"},
      {"render sample.json -o s.txt --json", 2, "error"},
      {"render bad.json -o - --json", 2, "error", true},
      {"run sample.json 'bad script.txt' --json", 2, "error"},
      {"import absent.svg -o a.json --json", 2, "error"},
      {"export sample.json -o s.doc --json", 2, "error"},
      {"inspct sample.json --json", 2, "error"},
      {"render sample.json --json", 2, "error"},
      {"render sample.json -o s.svg --boxs --json", 2, "error"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    ToolResult result = tool.Run(row.arguments);
    EXPECT_EQ(result.exitCode, row.exitCode) << result.out << result.err;
    const std::string& stream = row.onStandardError ? result.err : result.out;
    // The last argument, false, turns exceptions off: text that is not JSON gives a discarded
    // value, which is no object, and the ASSERT then prints the stream. Text before or after the
    // object fails as well, which is how "one object" is checked.
    nlohmann::json answer = nlohmann::json::parse(stream, nullptr, false);
    ASSERT_TRUE(answer.is_object()) << stream;
    EXPECT_TRUE(answer.contains(row.member)) << stream;
    // When the answer goes to standard output, standard error must stay empty, so the failure is
    // not told a second time as text.
    if (!row.onStandardError) {
      EXPECT_EQ(result.err, "");
    }
    // The three keys must be there even when they do not apply, as null if need be, so a reader
    // can rely on the shape. The message may not be empty.
    if (answer.contains("error")) {
      for (const char* key : {"file", "pointer", "message"})
        EXPECT_TRUE(answer["error"].contains(key)) << key << ": " << stream;
      EXPECT_FALSE(answer["error"]["message"].get<std::string>().empty());
    }
  }

  // A failure names its place as the text message does.
  ToolResult result = tool.Run("validate bad.json --json");
  // Values are compared, not text, so spacing and the order of keys do not matter. The place can
  // be counted in bad.json: in its second line the opening bracket is character 27, and the stray
  // comma after it is character 28.
  EXPECT_EQ(nlohmann::json::parse(result.out),
            nlohmann::json::parse(R"({"error": {"file": "bad.json", "pointer": null, "line": 2,
                "column": 28, "message": "syntax error while parsing value - unexpected ','; )"
                                  R"(expected '[', '{', or a literal"}})"));
  tool.Write("doc.json",
             "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": "
             "[{\"name\": \"s\", \"features\": [{\"id\": \"r\", \"type\": "
             "\"DifRect\"}]}]}");
  result = tool.Run("inspect doc.json --json");
  nlohmann::json error = nlohmann::json::parse(result.out)["error"];
  EXPECT_EQ(error["file"], "doc.json");
  EXPECT_EQ(error["pointer"], "/symbols/0/features/0/type");
  // Only the beginning is compared, up to the suggestion; what the message says after it is left
  // open.
  EXPECT_EQ(error["message"].get<std::string>().rfind(
                "unknown feature type \"DifRect\": did you mean \"DifRectangle\"?", 0),
            0u)
      << error;
  result = tool.Run("run sample.json 'bad script.txt' --json");
  error = nlohmann::json::parse(result.out)["error"];
  EXPECT_EQ(error["file"], "bad script.txt");
  EXPECT_EQ(error["line"], 2);
  EXPECT_TRUE(error["pointer"].is_null());
}

// The module can be named by the option, before or after the command, or by the environment
// variable. An absolute path is reported as given, while a bare file name appears with "./" in
// front.
TEST(CommandLineTest, AModuleThatCannotBeLoadedIsNamed) {
  ToolRunner tool;
  tool.Write("not-a-module.so", "text");
  struct Row {
    const char* label;
    std::string arguments;
    std::string environment;
    std::string path;
  } rows[] = {
      {"--module", "--module /nonexistent/libVORPelmorph.so inspect", "",
       "/nonexistent/libVORPelmorph.so"},
      {"environment", "inspect", "PELMORPH_MODULE=/nonexistent/libX.so", "/nonexistent/libX.so"},
      {"not a shared library", "--module not-a-module.so inspect", "", "./not-a-module.so"},
      {"after the command", "inspect --module not-a-module.so", "", "./not-a-module.so"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ToolResult result = tool.Run(row.arguments, row.environment);
    EXPECT_EQ(result.exitCode, 2);
    // The comparison ends at the colon after the path, because the reason that follows is worded
    // by the system's loader and can differ between machines.
    EXPECT_EQ(result.err.rfind("pelmorph: error: cannot load the module " + row.path + ": ", 0), 0u)
        << result.err;
    EXPECT_EQ(result.out, "");
  }
}

TEST(CommandLineTest, ValidateChecksOnlyAndReadsStandardInput) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // The document is complete apart from its version, so the version is the only thing validate can
  // object to.
  tool.Write("bad.json", R"({"format": "pelmorph-document", "version": 2, "symbols": []})");
  ToolResult valid = tool.Run("validate sample.json");
  EXPECT_EQ(valid.exitCode, 0) << valid.err;
  EXPECT_EQ(valid.out,
            "sample.json: a valid document: 11 features in 1 symbol, a view of 2 nodes\n");
  // The shell opens the file for the redirection and the tool never learns its name, so its
  // messages say "standard input" instead.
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

// validate checks the values as the module does when they are set, each
// fault named with its feature and place; what loads but draws otherwise
// than it says is a warning.
TEST(CommandLineTest, ValidateNamesTheValuesTheModuleWouldRefuse) {
  ToolRunner tool;
  // Each feature from r_body on carries one fault, and its index in the list is the number in the
  // expected pointer: s.main is 0, r_body 1 and loose 9. Inserting or moving a feature shifts the
  // expected places below. The representation lists every other feature but loose, so that only
  // loose is reported as drawn by nothing.
  tool.Write("faults.json", R"({"format": "pelmorph-document", "version": 1, "symbols": [
    {"name": "s", "features": [
      {"id": "s.main", "type": "DifRepresentation", "attributes": {"geometries": [
        {"ref": "r_body"}, {"ref": "bar"}, {"ref": "tick"}, {"ref": "wheel"}, {"ref": "zig"},
        {"ref": "dial"}, {"ref": "off"}, {"ref": "square"}]}},
      {"id": "r_body", "type": "DifRectangle", "attributes": {"width": 4, "height": 10},
       "parameters": {"cornerRadius": 50}},
      {"id": "bar", "type": "DifRectangle", "attributes": {"width": -5, "height": 2}},
      {"id": "tick", "type": "DifLine", "attributes": {"width": 0, "height": 0},
       "vertices": [[0, 0]]},
      {"id": "wheel", "type": "DifArcCircle", "attributes": {"width": 12, "height": 12},
       "parameters": {"radius": 2}},
      {"id": "zig", "type": "DifPolyline", "attributes": {"width": 20, "height": 8},
       "vertices": [[-15, -4], [15, 4]]},
      {"id": "dial", "type": "DifArcEllipse", "attributes": {"width": 8, "height": 4},
       "parameters": {"xRadius": 0.5, "yRadius": -1}},
      {"id": "off", "type": "DifLine", "attributes": {"width": 4, "height": 0},
       "vertices": [[0, 0], [4, 0]]},
      {"id": "square", "type": "DifRectangle", "attributes": {"width": 10, "height": 4},
       "parameters": {"cornerRadius": -1}},
      {"id": "loose", "type": "DifPoint"}
    ]}]})");
  ToolResult result = tool.Run("validate faults.json");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  const std::string at = "faults.json: at /symbols/0/features/";
  // The whole text is compared, so the order counts too: findings follow the features, with errors
  // and warnings mixed. The figures come from the document: half of width 4 is 2, below 50; radius
  // 2 x 12 = 24 where 0.5 x 12 = 6 is the limit; zig runs from -15 to 15, so 30 wide, and from -4
  // to 4, so 8 high; off runs from 0 to 4, so its centre is 2. The last line counts the errors
  // alone.
  EXPECT_EQ(result.err,
            "pelmorph: error: " + at +
                "1/parameters/cornerRadius: r_body: cornerRadius 50 is more than half the width 4\n"
                "pelmorph: error: " +
                at +
                "2/attributes/width: bar: width -5 is negative\n"
                "pelmorph: error: " +
                at +
                "3/vertices: tick: a line is drawn through two vertices or more, and it has one\n"
                "pelmorph: error: " +
                at +
                "4/parameters/radius: wheel: the radius parameter 2 (a fraction of the height) is "
                "more than 0.5: it makes a radius of 24 on a height of 12, and the arc leaves its "
                "box\n"
                "pelmorph: warning: " +
                at +
                "5/vertices: zig: its vertices span 30 x 8, its width and height say 20 x 8: its "
                "box is not its drawing (a width or height set scales the vertices)\n"
                "pelmorph: error: " +
                at +
                "6/parameters/yRadius: dial: the yRadius parameter -1 (a fraction of the height) "
                "is negative\n"
                "pelmorph: warning: " +
                at +
                "7/vertices: off: its vertices are centred on (2, 0) of its frame, not on its "
                "position: its box is not its drawing (a width or height set scales the "
                "vertices)\n"
                "pelmorph: error: " +
                at +
                "8/parameters/cornerRadius: square: cornerRadius -1 is negative\n"
                "pelmorph: warning: " +
                at +
                "9: loose: no representation, group or symbol container lists it: nothing draws "
                "it\n"
                "pelmorph: faults.json is not valid: 6 errors\n");

  // The module is asked where it keeps the rule: its report comes with
  // the finding, in JSON and with --verbose.
  result = tool.Run("validate faults.json --json");
  EXPECT_EQ(result.exitCode, 2);
  nlohmann::json answer = nlohmann::json::parse(result.out);
  EXPECT_EQ(answer["valid"], false);
  // The errors are r_body, bar, tick, wheel, dial and square; the warnings are zig, off and loose.
  // Together they make the nine faulty features.
  EXPECT_EQ(answer["errors"].size(), 6u);
  EXPECT_EQ(answer["warnings"].size(), 3u);
  // Besides the full lists, "error" holds the first error, so a reader that knows only the shape
  // of the other commands' failures still finds its place here.
  EXPECT_EQ(answer["error"]["pointer"], "/symbols/0/features/1/parameters/cornerRadius");
  EXPECT_EQ(answer["errors"][0]["feature"], "r_body");
  // An ASSERT, because the next check takes the first report as a string; on an empty list there
  // would be none to read.
  ASSERT_EQ(answer["errors"][0]["reports"].size(), 1u) << answer;
  EXPECT_NE(answer["errors"][0]["reports"][0].get<std::string>().find("VOREDifRectangle.cpp"),
            std::string::npos);
  EXPECT_NE(tool.Run("validate faults.json --verbose").err.find("    >> ASSERTION FAILED"),
            std::string::npos);

  // Warnings alone leave the document valid.
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // The script takes stem out of its representation but does not delete the feature. The count
  // therefore stays at 11, and stem becomes the one feature that nothing draws.
  tool.Write("script.txt", "remove stem valve.main\n");
  ASSERT_EQ(tool.Run("run sample.json script.txt -o loose.json").exitCode, 0);
  result = tool.Run("validate loose.json");
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(
      result.out,
      "loose.json: a valid document: 11 features in 1 symbol, a view of 2 nodes; 1 warning\n");
  // The verdict goes to standard output and the warning to standard error, and the exit code stays
  // 0, so a script that looks only at the code accepts the document.
  EXPECT_EQ(result.err,
            "pelmorph: warning: loose.json: at /symbols/0/features/5: stem: no "
            "representation, group or symbol container lists it: nothing draws it\n");
}

TEST(CommandLineTest, TheDevelopmentStageStopsAtTheFirstReport) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  // The line at fault stands between two good ones: the first shows that the run had begun and
  // printed its result, and the third must never be reached. Asking a point for a width is what
  // makes the module report.
  tool.Write("script.txt", "width body 44\nwidth port 3\nwidth body 45\n");
  ToolResult result = tool.Run("run sample.json script.txt -o out.json", "VOR_DEVELOPMENT_STAGE=1");
  // The module prints its report on standard output, once; the runtime's
  // abend log then stops the tool: nothing is saved and no temporary is
  // left.
  EXPECT_EQ(result.signal, SIGABRT) << result.out << result.err;
  EXPECT_FALSE(tool.Exists("out.json"));
  // Counting entries by the beginning of the temporary's name finds one whatever follows it, so an
  // abort in the middle of a save would show here.
  EXPECT_EQ(tool.CountEntries(".out.json."), 0);
  const std::string report = ">> ASSERTION FAILED : DifPoint doesn't have width [File: ";
  // The output begins with the numbered echo of each script line and its result. The second line
  // has no result, because the report comes in its place.
  EXPECT_EQ(result.out.rfind("[1] width body 44\n    S_OK\n[2] width port 3\n" + report, 0), 0u)
      << result.out;
  // The second search starts one character after the first match, so it finds only a further copy
  // of the report. The check above has shown that there is a first one.
  EXPECT_EQ(result.out.find(report, result.out.find(report) + 1), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find(report), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("[3] width body 45"), std::string::npos) << result.out;
}

}  // namespace
