// `pelmorph import` and `pelmorph export` on KiCad libraries, as a user
// runs them: the format known by content, what is refused and where
// (nothing written then), what is left out or approximated said once,
// and the round trip.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>

#include "EditorProcess.h"
#include "ToolRunner.h"

namespace {

// Runs import, export, run and edit as separate processes on one small library and compares exit
// codes, messages and files. Most tests write the library below into a ToolRunner's folder, import
// it to a JSON document and then examine that document or export it again; comparing whole files
// shows that a round trip loses nothing. The refusal test derives its bad inputs from this text by
// single edits, so the line and column in an expected message count from the text's first line.
// Changing the layout of the library therefore moves those positions.
const char* kLibrary = R"((kicad_symbol_lib (version 20211014) (generator kicad_symbol_editor)
  (symbol "Amp" (in_bom yes) (on_board yes)
    (property "Reference" "U" (id 0) (at 0 6 0) (effects (font (size 1.27 1.27))))
    (property "Value" "Amp" (id 1) (at 0 -6 0) (effects (font (size 1.27 1.27))))
    (symbol "Amp_0_1"
      (polyline (pts (xy -5 5) (xy 5 0) (xy -5 -5) (xy -5 5))
        (stroke (width 0.254) (type default) (color 0 0 0 0)) (fill (type background)))
    )
    (symbol "Amp_1_1"
      (pin input line (at -7.62 2.54 0) (length 2.54) (name "+") (number "3"))
      (pin output line (at 7.62 0 180) (length 2.62) (name "~") (number "1"))
    )
    (symbol "Amp_2_1"
      (pin power_in line (at 0 7.62 270) (length 2.62) (name "V+") (number "8"))
    )
  )
  (symbol "Buf" (extends "Amp")
    (property "Reference" "U" (id 0) (at 0 6 0) (effects (font (size 1.27 1.27))))
  )
)
)";

// One library is brought in by four ways: a file with a neutral name, standard input, a choice of
// one symbol, and a folder. Where the whole library is read, the documents must be the same to the
// byte, so amp.json serves as the measure for the others.
TEST(KicadCommandTest, ALibraryImportsKnownByItsContentFromAFileOrStandardInput) {
  ToolRunner tool;
  tool.Write("amp.txt", kLibrary);  // the name says nothing
  ToolResult result = tool.Run("import amp.txt -o amp.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "");
  // Amp has two units, and Buf, which extends it, has the same two again: 4 representations. The
  // body in Amp_0_1 belongs to both units and makes no representation of its own.
  EXPECT_EQ(result.err,
            "pelmorph import: amp.txt: 2 symbols (1 derived), 4 representations, 29 features\n");
  ToolResult valid = tool.Run("validate amp.json");
  EXPECT_EQ(valid.exitCode, 0) << valid.err;
  // Each unit is a representation; the derived symbol draws its parent's.
  tool.Write("boxes.txt", "box-representation Amp:1:1\nbox-representation Buf:2:1\n");
  ToolResult boxes = tool.Run("run amp.json boxes.txt --json");
  ASSERT_EQ(boxes.exitCode, 0) << boxes.err;
  std::istringstream lines(boxes.out);
  // The limits are xMin, xMax, yMin, yMax. In unit 1 the pins connect at x = -7.62 and 7.62 and
  // the triangle spans y from -5 to 5. In unit 2 the pin reaches up to y = 7.62 and the triangle
  // gives the other three limits.
  const double expected[2][4] = {{-7.62, 7.62, -5, 5}, {-5, 5, -5, 7.62}};
  for (const auto& box : expected) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    nlohmann::json limits = nlohmann::json::parse(line)["values"]["limits"];
    EXPECT_NEAR(limits["xMin"].get<double>(), box[0], 1e-12) << line;
    EXPECT_NEAR(limits["xMax"].get<double>(), box[1], 1e-12) << line;
    EXPECT_NEAR(limits["yMin"].get<double>(), box[2], 1e-12) << line;
    EXPECT_NEAR(limits["yMax"].get<double>(), box[3], 1e-12) << line;
  }

  // With no -o the document goes to standard output, so this also shows that the document does not
  // depend on the name of the file it came from.
  ToolResult piped = tool.Run("import - < amp.txt");
  ASSERT_EQ(piped.exitCode, 0) << piped.err;
  EXPECT_EQ(piped.out, tool.Read("amp.json")) << "standard input and standard output";

  ToolResult chosen = tool.Run("import amp.txt --symbol Buf -o buf.json");
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  // Buf is chosen without Amp and still has its 2 representations: the parent's drawing is taken
  // along although the parent is not counted.
  EXPECT_NE(chosen.err.find("1 symbol (1 derived), 2 representations"), std::string::npos)
      << chosen.err;

  // A folder of one-symbol files, as KiCad 10 lays a library out.
  ASSERT_EQ(tool.Shell("mkdir lib.kicad_symdir && cp amp.txt lib.kicad_symdir/Amp.kicad_sym"), 0);
  // The folder's one file is the whole library, so both symbols must come out just as they did
  // from amp.txt.
  ToolResult folder = tool.Run("import lib.kicad_symdir -o folder.json");
  ASSERT_EQ(folder.exitCode, 0) << folder.err;
  EXPECT_EQ(tool.Read("folder.json"), tool.Read("amp.json"));
}

TEST(KicadCommandTest, AnInputThatCannotBeImportedIsNamedAndNothingIsWritten) {
  ToolRunner tool;
  tool.Write("amp.kicad_sym", kLibrary);
  std::string broken = kLibrary;
  broken.replace(broken.find("(xy 5 0)"), 8, "(xy 5 O)");
  tool.Write("broken.kicad_sym", broken);
  std::string orphan = kLibrary;
  orphan.replace(orphan.find("(extends \"Amp\")"), 15, "(extends \"Opamp\")");
  tool.Write("orphan.kicad_sym", orphan);
  std::string unknown = kLibrary;
  unknown.replace(unknown.find("(in_bom yes)"), 12, "(in_bom yes) (sparkle 3)");
  tool.Write("unknown.kicad_sym", unknown);
  std::string curved = kLibrary;
  curved.replace(curved.find("    (symbol \"Amp_1_1\""), 0,
                 "    (symbol \"Amp_1_2\" (bezier (pts (xy 0 0) (xy 1 2) (xy 3 2) (xy 4 0))))\n");
  tool.Write("curved.kicad_sym", curved);
  tool.Write("doc.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  std::string huge = kLibrary;
  // A radius of 1e308 is still a finite double, but the box would be 2e308 wide, above the largest
  // double of about 1.8e308.
  huge.replace(huge.find("      (polyline"), 0, "      (circle (center 0 0) (radius 1e308))\n");
  tool.Write("huge.kicad_sym", huge);
  // The message is compared as a prefix, so a row may stop before the end of a long message. A row
  // that ends in a newline pins the whole line: after "Nothing" no suggestion may follow, while
  // "amp", which differs in case, and "Bfu", with two letters swapped, each get one.
  struct Row {
    const char* arguments;
    const char* says;  // after "pelmorph: error: "
  } rows[] = {
      {"import broken.kicad_sym -o out.json",
       "broken.kicad_sym:6:38: expected a number (y of xy), found the atom 'O'"},
      {"import orphan.kicad_sym -o out.json",
       "orphan.kicad_sym:17:3: the symbol \"Buf\" extends \"Opamp\", which the library does not "
       "hold"},
      {"import unknown.kicad_sym -o out.json",
       "unknown.kicad_sym:2:30: unknown token \"sparkle\" in symbol (the importer does not know "
       "it; --skip-unknown leaves such tokens out)"},
      {"import curved.kicad_sym -o out.json",
       "curved.kicad_sym:9:23: a bezier curve (of the symbol \"Amp\") has no shape here; "
       "--curves=polyline draws it as a polyline within 0.001 mm"},
      {"import amp.kicad_sym --symbol Nothing -o out.json",
       "amp.kicad_sym: holds no symbol \"Nothing\"\n"},
      {"import amp.kicad_sym --symbol amp -o out.json",
       "amp.kicad_sym: holds no symbol \"amp\": did you mean \"Amp\"?\n"},
      {"import amp.kicad_sym --symbol Bfu -o out.json",
       "amp.kicad_sym: holds no symbol \"Bfu\": did you mean \"Buf\"?\n"},
      {"import doc.json -o out.json",
       "doc.json: not a format pelmorph imports: expected a KiCad symbol library (.kicad_sym, or "
       "a .kicad_symdir folder)"},
      {"import amp.kicad_sym --curves=arcs -o out.json", "--curves: arcs not in {polyline}"},
      {"import huge.kicad_sym -o out.json",
       "huge.kicad_sym:6:7: this circle is too large: its box overflows what a number holds"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    // The target is written anew for each row, so a row that damaged it could not hide behind, or
    // spoil, the next one.
    tool.Write("out.json", "as it was");
    ToolResult result = tool.Run(row.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err.rfind(std::string("pelmorph: error: ") + row.says, 0), 0u) << result.err;
    EXPECT_EQ(tool.Read("out.json"), "as it was");
    EXPECT_EQ(tool.CountEntries(".out.json"), 0) << "no temporary left";
  }

  // Import and export write another format than they read: never over
  // what they read, through a link or as a file of the folder read. A
  // name given twice is imported once.
  ASSERT_EQ(tool.Shell("ln -s amp.kicad_sym link.kicad_sym && mkdir lib.kicad_symdir && cp "
                       "amp.kicad_sym lib.kicad_symdir/Amp.kicad_sym"),
            0);
  // The second member names the file whose bytes must survive. For a link that is the file it
  // leads to: writing to link.kicad_sym would land in amp.kicad_sym.
  const struct {
    const char* arguments;
    const char* file;
  } ontoInput[] = {
      {"import amp.kicad_sym -o amp.kicad_sym", "amp.kicad_sym"},
      {"import amp.kicad_sym -o link.kicad_sym", "amp.kicad_sym"},
      {"import link.kicad_sym -o ./amp.kicad_sym", "amp.kicad_sym"},
      {"import lib.kicad_symdir -o lib.kicad_symdir/Amp.kicad_sym",
       "lib.kicad_symdir/Amp.kicad_sym"},
      {"export doc.json --format kicad -o doc.json", "doc.json"},
      {"export amp.kicad_sym -o link.kicad_sym", "amp.kicad_sym"},
  };
  for (const auto& row : ontoInput) {
    SCOPED_TRACE(row.arguments);
    const std::string before = tool.Read(row.file);
    ToolResult result = tool.Run(row.arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("is what is being read"), std::string::npos) << result.err;
    EXPECT_EQ(tool.Read(row.file), before);
  }
  ToolResult twice = tool.Run(
      "import amp.kicad_sym --symbol Amp --symbol Buf --symbol Amp -o "
      "twice.json");
  ASSERT_EQ(twice.exitCode, 0) << twice.err;
  // The counts are those of the whole library, so the second Amp added nothing.
  EXPECT_EQ(twice.err,
            "pelmorph import: amp.kicad_sym: 2 symbols (1 derived), 4 representations, 29 "
            "features\n");

  ToolResult skipped = tool.Run("import unknown.kicad_sym --skip-unknown -o out.json");
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  // The counts equal those of the library without the extra token, so leaving it out costs nothing
  // around it. The message still gives the place of the first one, for the user to look at.
  EXPECT_EQ(skipped.err,
            "pelmorph import: unknown.kicad_sym:2:30: left out sparkle in symbol (1 time, the "
            "first here)\npelmorph import: unknown.kicad_sym: 2 symbols (1 derived), 4 "
            "representations, 29 features\n");
  ToolResult curves = tool.Run("import curved.kicad_sym --curves=polyline -o out.json");
  ASSERT_EQ(curves.exitCode, 0) << curves.err;
  // The file holds one bezier, in Amp; Buf draws its parent's shapes, so it counts twice.
  EXPECT_NE(curves.err.find("2 bezier curves drawn as polylines within 0.001 mm"),
            std::string::npos)
      << curves.err;
}

// Compares two imports made on the same machine, one after the other, instead of holding the
// import to a fixed time, so the test does not depend on how fast the machine is.
TEST(KicadCommandTest, ALongChainOfDerivedSymbolsIsWalkedOnce) {
  // 20,000 symbols each extending the one before, against as many that
  // draw the same on their own: walking every chain to its root anew
  // would take 2e8 steps, ten times the whole import; walking each once,
  // about as long as the library of the same size.
  constexpr int kSymbols = 20000;
  const std::string drawing = " (symbol \"S0_1_1\" (polyline (pts (xy 0 0) (xy 1 1))))";
  std::string chain = "(kicad_symbol_lib (version 20211014)\n(symbol \"S0\"" + drawing + ")\n";
  // The copy is taken here, while the text holds just the header and S0, so both libraries begin
  // with the same root symbol.
  std::string flat = chain;
  for (int i = 1; i < kSymbols; ++i) {
    const std::string name = "S" + std::to_string(i);
    chain += "(symbol \"" + name + "\" (extends \"S" + std::to_string(i - 1) + "\"))\n";
    std::string own = drawing;
    // The inner symbol has to carry the name of the symbol around it: for S7 the drawing's S0_1_1
    // becomes S7_1_1.
    own.replace(own.find("S0"), 2, name);
    flat += "(symbol \"" + name + "\"" + own + ")\n";
  }
  chain += ")\n";
  flat += ")\n";
  ToolRunner tool;
  tool.Write("chain.kicad_sym", chain);
  tool.Write("flat.kicad_sym", flat);
  // Measures the whole run of the tool, its start included, on a clock that is never set back. The
  // check is an EXPECT because an ASSERT returns without a value, which a lambda that returns a
  // number cannot do.
  auto Timed = [&](const std::string& file, std::string* err) {
    const auto start = std::chrono::steady_clock::now();
    ToolResult result = tool.Run("import " + file + " -o " + file + ".json");
    *err = result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  std::string flatSays, chainSays;
  const double flatSeconds = Timed("flat.kicad_sym", &flatSays);
  const double chainSeconds = Timed("chain.kicad_sym", &chainSays);
  // A derived symbol gets a representation of its own, so 20000 symbols give 20000 of them, with 4
  // features each.
  EXPECT_EQ(chainSays,
            "pelmorph import: chain.kicad_sym: 20000 symbols (19999 derived), 20000 "
            "representations, 80000 features\n");
  // If the flat library takes 1 s, the chain may take 4.5 s, well below the tenfold expected of
  // walking each chain anew. The added half second keeps small delays from failing the test when
  // both runs are short.
  EXPECT_LT(chainSeconds, 4 * flatSeconds + 0.5)
      << "the chain took " << chainSeconds << " s, the flat library " << flatSeconds << " s";
}

// Goes from library to document to library to document and compares the two documents, not the two
// libraries: the exported text has its own layout and generator name.
TEST(KicadCommandTest, ExportWritesALibraryThatImportsToTheSameDocument) {
  ToolRunner tool;
  tool.Write("amp.kicad_sym", kLibrary);
  ASSERT_EQ(tool.Run("import amp.kicad_sym -o amp.json").exitCode, 0);
  ToolResult exported = tool.Run("export amp.json -o again.kicad_sym");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  // Silence on standard error means that nothing was left out or approximated.
  EXPECT_EQ(exported.err, "");
  const std::string library = tool.Read("again.kicad_sym");
  EXPECT_EQ(library.rfind("(kicad_symbol_lib (version 20211014) (generator pelmorph)\n", 0), 0u);
  // The body both units draw is common to them, as in the file read.
  EXPECT_NE(library.find("(symbol \"Amp_0_1\"\n      (polyline"), std::string::npos) << library;
  ASSERT_EQ(tool.Run("import again.kicad_sym -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), tool.Read("amp.json"));

  // A library read is exported as it is; to standard output the format is named.
  ToolResult direct = tool.Run("export amp.kicad_sym -o - --format kicad");
  // Exporting straight from the library must give the same text as going through amp.json.
  ASSERT_EQ(direct.exitCode, 0) << direct.err;
  EXPECT_EQ(direct.out, library);
  tool.Write("out.txt", "as it was");
  // Neither the name out.txt nor an option tells the format, so the command is refused before the
  // target is touched. The next command names the format and gets as far as the missing symbol.
  ToolResult nameless = tool.Run("export amp.json -o out.txt");
  EXPECT_EQ(nameless.exitCode, 2);
  EXPECT_EQ(nameless.err.rfind("pelmorph: error: out.txt: its name says no format (.kicad_sym", 0),
            0u)
      << nameless.err;
  ToolResult missing = tool.Run("export amp.json -o out.txt --format kicad --symbol Nope");
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_EQ(missing.err,
            "pelmorph: error: amp.json: holds no symbol container \"Nope\" with a representation "
            "set\n");
  EXPECT_EQ(tool.Read("out.txt"), "as it was");
}

// Pins edited by a script are written as KiCad reads a pin: from where it
// connects, along the way it points. Mirrored left to right, a pin points
// the other way; turned, it points along the turned axis; copied, the copy
// connects where the copy starts; and each line is one undo step.
TEST(KicadCommandTest, PinsEditedByRunAreExportedAsKicadReadsThem) {
  ToolRunner tool;
  tool.Write("amp.kicad_sym", kLibrary);
  ASSERT_EQ(tool.Run("import amp.kicad_sym -o amp.json").exitCode, 0);
  // The edits run in this order and build on each other: the last line copies pin1 as the first
  // line left it. The mirror keeps the pin in its place, so it connects at its former inner end,
  // -7.62 + 2.54 = -5.08.
  const char* edits[] = {
      "mirror Amp:1:1/pin1 x",  // at (-7.62, 2.54) pointing right, 2.54 long
      "turn Amp:1:1/pin2 90",   // at (7.62, 0) pointing left, 2.62 long
      "pin Amp:2:1/pin1 --number 4 --name VCC --type power_out --style inverted --hidden",
      "add pin Amp:1:1 0 -7.62 2.54 90 --number 5 --name EN --type input --style clock",
      "duplicate Amp:1:1/pin1 --offset 0 -5.08",
  };
  // In the second script an undo follows each edit at once, so one undo has to take back the whole
  // line, however many changes the line made.
  std::string script, undone;
  for (const char* edit : edits) {
    script += std::string(edit) + "\n";
    undone += std::string(edit) + "\nundo\n";
  }
  tool.Write("edit.txt", script);
  ToolResult run = tool.Run("run amp.json edit.txt -o edited.json");
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  ToolResult exported = tool.Run("export edited.json -o edited.kicad_sym --symbol Amp");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  const std::string library = tool.Read("edited.kicad_sym");
  // Builds the text of one pin as the export lays it out, white space included. Joined without
  // gaps below, these pieces also fix the order of the pins and rule out any extra pin in the
  // unit.
  auto pin = [](const char* head, const char* name, const char* number) {
    return std::string("      (pin ") + head + "\n        (name \"" + name +
           "\" (effects (font (size 1.27 1.27))))\n        (number \"" + number +
           "\" (effects (font (size 1.27 1.27))))\n      )\n";
  };
  // Pin 2 runs from (7.62, 0) to (5, 0), so its middle is (6.31, 0). The quarter turn about that
  // point takes the connecting end from 1.31 right of it to 1.31 above it, pointing down: (6.31,
  // 1.31) at 270. The copy of pin 1 starts at 2.54 - 5.08 = -2.54 and keeps the name and number of
  // its source.
  EXPECT_NE(
      library.find("    (symbol \"Amp_1_1\"\n" +
                   pin("input line (at -5.08 2.54 180) (length 2.54)", "+", "3") +
                   pin("output line (at 6.31 1.31 270) (length 2.62)", "~", "1") +
                   pin("input clock (at 0 -7.62 90) (length 2.54)", "EN", "5") +
                   pin("input line (at -5.08 -2.54 180) (length 2.54)", "+", "3") + "    )\n"),
      std::string::npos)
      << library;
  EXPECT_NE(library.find("    (symbol \"Amp_2_1\"\n" +
                         pin("power_out inverted (at 0 7.62 270) (length 2.62) hide", "VCC", "4") +
                         "    )\n"),
            std::string::npos)
      << library;
  // What KiCad would read back is what was edited.
  ASSERT_EQ(tool.Run("import edited.kicad_sym -o again.json").exitCode, 0);
  // A second trip through import and export must give the same bytes, so the edited pins lose
  // nothing when read back.
  ASSERT_EQ(tool.Run("export again.json -o again.kicad_sym").exitCode, 0);
  EXPECT_EQ(tool.Read("again.kicad_sym"), library);

  // Each edit undone gives the document as it was read, to the byte.
  tool.Write("undone.txt", undone);
  tool.Write("nothing.txt", "");
  // The measure is a run with an empty script, not amp.json itself: both files are then written by
  // the same command, and a difference can come only from the edits.
  ASSERT_EQ(tool.Run("run amp.json undone.txt -o undone.json").exitCode, 0);
  ASSERT_EQ(tool.Run("run amp.json nothing.txt -o same.json").exitCode, 0);
  EXPECT_EQ(tool.Read("undone.json"), tool.Read("same.json"));
}

// Looks for attributes in the SVG text instead of comparing a whole picture. Where a default must
// not slip in, the unwanted value is searched for as well and must be absent.
TEST(KicadCommandTest, ASymbolsPictureIsDrawnAsKicadDrawsIt) {
  ToolRunner tool;
  tool.Write("amp.kicad_sym", kLibrary);
  ASSERT_EQ(tool.Run("import amp.kicad_sym --symbol Amp -o amp.json").exitCode, 0);
  ToolResult exported = tool.Run("export amp.json -o amp.svg");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  const std::string svg = tool.Read("amp.svg");
  // The pins, which no style draws, at KiCad's default width (not SVG's
  // 1 mm); the triangle at the width its style gives.
  EXPECT_NE(svg.find("stroke-width=\"0.1524\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("stroke-width=\"1\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke-width=\"0.254\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("stroke-linecap=\"round\" stroke-linejoin=\"round\""), std::string::npos)
      << "KiCad draws round ends and corners: " << svg;
  // A body filled with the background is pale, not the stroke's black.
  EXPECT_NE(svg.find("fill=\"#ffffc2\""), std::string::npos) << svg;
  EXPECT_EQ(svg.find("fill=\"#000000\""), std::string::npos) << svg;

  // Texts at their size, centred on their place unless justified, turned.
  tool.Write("texts.kicad_sym",
             "(kicad_symbol_lib (version 20211014) (symbol \"T\" (symbol \"T_1_1\"\n"
             "  (polyline (pts (xy -5 -5) (xy 5 5)))\n"
             "  (text \"A\" (at 1 2 900) (effects (font (size 1.27 1.27))))\n"
             "  (text \"L\" (at 0 0 0) (effects (font (size 2 2)) (justify left top))))))\n");
  ASSERT_EQ(tool.Run("import texts.kicad_sym -o texts.json").exitCode, 0);
  ASSERT_EQ(tool.Run("export texts.json -o texts.svg").exitCode, 0);
  // The angle 900 is in tenths of a degree, hence the quarter turn; its sign flips because SVG's y
  // axis points down. For "A" the baseline lies 0.35 of the size below the centre: -2 + 0.35 *
  // 1.27 = -1.5555.
  const std::string texts = tool.Read("texts.svg");
  // The view box is -5 -5 10 10 grown by half a stroke: y = 2 is SVG's -2.
  EXPECT_NE(texts.find("<text x=\"1\" y=\"-1.5555\" font-size=\"1.27\" text-anchor=\"middle\" "
                       "transform=\"rotate(-90 1 -2)\""),
            std::string::npos)
      << texts;
  // Justified left and top, the text starts at its place and hangs below it: the baseline is 0.7
  // of the size down, 0.7 * 2 = 1.4.
  EXPECT_NE(texts.find("<text x=\"0\" y=\"1.4\" font-size=\"2\" text-anchor=\"start\""),
            std::string::npos)
      << texts;
}

TEST(KicadCommandTest, WhatKicadCannotHoldExactlyIsApproximatedAndSaid) {
  ToolRunner tool;
  // The grouped sample: a turned rectangle with rounded corners, a point, a
  // picture, and a container whose representations are not named by unit.
  tool.Write("grouped.json", ToolRunner::Sample("grouped-symbol.pelmorph.json"));
  ToolResult exported = tool.Run("export grouped.json -o grouped.kicad_sym");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  // A loss does not fail the export: the exit code is 0, and standard error says what became of
  // each shape concerned, one line for each.
  EXPECT_EQ(exported.err,
            "pelmorph export: panel: frame has rounded corners: written as a closed polyline "
            "within 0.001 mm\npelmorph export: panel: logo is left out: KiCad symbols hold no "
            "pictures\n");
  ToolResult imported = tool.Run("import grouped.kicad_sym -o back.json");
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_NE(imported.err.find("1 symbol (0 derived), 1 representations"), std::string::npos)
      << imported.err;
}

// First come the two refusals, which must leave the library's bytes alone, then a real editor,
// started with a separate output file and asked over HTTP what it has open.
TEST(KicadCommandTest, EditOpensASymbolOfALibraryAndSavesOnlyToADocument) {
  ToolRunner tool;
  tool.Write("amp.kicad_sym", kLibrary);
  ToolResult over = tool.Run("edit amp.kicad_sym --symbol Buf");
  EXPECT_EQ(over.exitCode, 2);
  EXPECT_EQ(over.err,
            "pelmorph: error: edit saves a document: amp.kicad_sym is imported, not written "
            "back; give -o OUT\n");
  EXPECT_EQ(tool.Read("amp.kicad_sym"), kLibrary);
  // Nor saved over the library through -o: a save would write JSON there.
  over = tool.Run("edit amp.kicad_sym --symbol Buf -o amp.kicad_sym");
  EXPECT_EQ(over.exitCode, 2);
  EXPECT_NE(over.err.find("amp.kicad_sym: is what is being read"), std::string::npos) << over.err;
  EXPECT_EQ(tool.Read("amp.kicad_sym"), kLibrary);

  // The editor keeps running beside the test. Its port must be known before a client can be made,
  // and the request carries the token that the editor process reports.
  EditorProcess editor(
      tool, {tool.Path("amp.kicad_sym"), "--symbol", "Buf", "-o", tool.Path("buf.json")});
  ASSERT_GT(editor.Port(), 0) << "no address printed: " << editor.Printed();
  httplib::Client client("127.0.0.1", editor.Port());
  httplib::Result state = client.Get("/api/state", {{"X-Pelmorph-Token", editor.Token()}});
  ASSERT_TRUE(state && state->status == 200);
  EXPECT_NE(state->body.find("Buf:2:1"), std::string::npos) << state->body;
  EXPECT_EQ(state->body.find("Amp:1:1"), std::string::npos) << "only the symbol asked for";
  EXPECT_EQ(editor.Stop(), 0);
  // Opening and stopping alone must not create the output file.
  EXPECT_FALSE(tool.Exists("buf.json")) << "nothing was saved";
  // The editor's import summary goes to standard error under the name of the edit command, with
  // the library's path as it was passed in.
  EXPECT_NE(tool.Read("editor.stderr")
                .find("pelmorph edit: " + tool.Path("amp.kicad_sym") +
                      ": 1 symbol (1 derived), 2 representations"),
            std::string::npos)
      << tool.Read("editor.stderr");
}

}  // namespace
