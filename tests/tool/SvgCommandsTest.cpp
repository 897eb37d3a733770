// SVG through the tool: import, export and its pictures, render to PNG,
// and the files and names the tool refuses.
#include <gtest/gtest.h>

#include <cmath>

#include "PngImage.h"
#include "ToolRunner.h"

namespace {

// Every kind of element import draws, turned and filled as drawings are.
const char* const kDrawing = R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30"
     fill="none" stroke="currentColor" stroke-width="1.5" stroke-linecap="round">
  <title>valve</title>
  <rect x="4" y="4" width="12" height="8" rx="2" transform="rotate(30 10 8)"/>
  <circle cx="30" cy="8" r="4" fill="currentColor" stroke="none"/>
  <ellipse cx="30" cy="20" rx="6" ry="3"/>
  <g transform="translate(2 2)" stroke-linejoin="bevel">
    <polygon points="2 20 8 26 2 26"/>
    <path d="M10 20h4a3 3 0 0 1 3 3c0 2 2 3 4 3q2 0 3 -2"/>
  </g>
  <line x1="0" y1="29" x2="40" y2="29" stroke-width="0.5" stroke-linecap="square"/>
  <text x="20" y="15">V</text>
</svg>
)svg";

// The features of a saved document by id, without their ids' order.
std::map<std::string, nlohmann::json> Features(const std::string& text) {
  // Keyed by id across all symbols of the document, so two saves compare by feature wherever each
  // stands in its file. If an id came twice, the later feature would replace the earlier.
  std::map<std::string, nlohmann::json> features;
  const nlohmann::json document = nlohmann::json::parse(text);
  for (const nlohmann::json& symbol : document["symbols"])
    for (const nlohmann::json& feature : symbol["features"])
      features[feature["id"].get<std::string>()] = feature;
  return features;
}

// Whether two values of a document agree, numbers to within `tolerance`.
bool Agree(const nlohmann::json& a, const nlohmann::json& b, double tolerance, std::string* where,
           const std::string& at = "") {
  // Both sides are read as double, so a whole number and the same value written with a fraction
  // agree. A pair too far apart returns nothing here and drops out of the chain to the report at
  // the end.
  if (a.is_number() && b.is_number()) {
    if (std::fabs(a.get<double>() - b.get<double>()) <= tolerance) return true;
  } else if (a.is_array() && b.is_array() && a.size() == b.size()) {
    // A failure deeper down has already written the path and the two values to `where`, so each
    // level just returns false and does not overwrite them with its own larger values.
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!Agree(a[i], b[i], tolerance, where, at + "/" + std::to_string(i))) return false;
    return true;
  } else if (a.is_object() && b.is_object() && a.size() == b.size()) {
    // Equal sizes and every key of `a` found in `b` together mean the same set of keys. The
    // contains test must come first: `b` is const, and its operator[] may not be given a key that
    // is absent.
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !Agree(*it, b[it.key()], tolerance, where, at + "/" + it.key()))
        return false;
    // Without this return an object whose numbers differ within the tolerance would go on to be
    // reported as a mismatch.
    return true;
  } else if (a == b) {
    // Strings, booleans and null are compared exactly here. Arrays or objects of different sizes
    // also arrive here, compare unequal and are reported whole.
    return true;
  }
  *where = at + ": " + a.dump() + " against " + b.dump();
  return false;
}

// A round trip: the drawing is imported to first.json, exported to again.svg and imported again to
// second.json. The two documents are compared, not the two drawings, since export may write the
// same shapes in other words.
TEST(SvgCommands, AnExportedDrawingImportsAsTheSameFeatures) {
  ToolRunner tool;
  tool.Write("valve.svg", kDrawing);
  // The nine shapes come from seven elements, because the path is split by kind: its h4 is the
  // second line, its a the second circle arc, and its c and q together the second polyline beside
  // the polygon.
  ToolResult imported = tool.Run("import valve.svg -o first.json");
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  // What was made and approximated is said.
  EXPECT_NE(imported.err.find("valve.svg: symbol valve, 9 shapes (2 arcs of circles, 1 arc of an "
                              "ellipse, 2 lines, 2 polylines, 1 rectangle, 1 text)"),
            std::string::npos)
      << imported.err;
  EXPECT_NE(imported.err.find("curves (C, S, Q, T, and arcs in filled outlines) drawn as "
                              "polylines within 0.004"),
            std::string::npos)
      << imported.err;
  ToolResult exported = tool.Run("export first.json -o again.svg");
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  // The searches below are for exact text, so they also fix the order of attributes and the way
  // numbers are written.
  const std::string svg = tool.Read("again.svg");
  // A plain drawing in its own units: the view box it came with, what
  // most shapes share on the root, nothing of the tool's panels.
  EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\" "
                     "viewBox=\"0 0 40 30\" stroke=\"currentColor\" stroke-width=\"1.5\" "
                     "stroke-linecap=\"round\" stroke-linejoin=\"bevel\" fill=\"none\">"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<circle cx=\"30\" cy=\"8\" r=\"4\" stroke=\"none\" fill=\"currentColor\"/>"),
            std::string::npos)
      << svg;
  // The polygon and the three pieces of the path have the group's bevel, against three stroked
  // shapes outside it with SVG's default miter. Bevel therefore stands on the root, and the
  // ellipse has to name miter itself to keep its look.
  EXPECT_NE(svg.find("<ellipse cx=\"30\" cy=\"20\" rx=\"6\" ry=\"3\" stroke-linejoin=\"miter\"/>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find("<line x1=\"0\" y1=\"29\" x2=\"40\" y2=\"29\" stroke-width=\"0.5\" "
                     "stroke-linecap=\"square\" stroke-linejoin=\"miter\"/>"),
            std::string::npos)
      << svg;
  // The text inherits a stroke and no fill in the source, yet is expected back filled and without
  // a stroke.
  EXPECT_NE(svg.find("<text x=\"20\" y=\"15\" stroke=\"none\" fill=\"currentColor\">V</text>"),
            std::string::npos)
      << svg;
  EXPECT_EQ(svg.find("panel"), std::string::npos);

  ToolResult again = tool.Run("import again.svg -o second.json");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  const auto first = Features(tool.Read("first.json"));
  const auto second = Features(tool.Read("second.json"));
  // Equal counts, with each id of the first looked up in the second, show that neither document
  // has a feature the other lacks.
  ASSERT_EQ(first.size(), second.size());
  for (const auto& [id, feature] : first) {
    SCOPED_TRACE(id);
    // This has to stop the test on a missing id, because at() below would throw.
    ASSERT_EQ(second.count(id), 1u);
    std::string where;
    // Coordinates went through decimal text and back, so they are compared within an absolute 1e-9
    // rather than exactly.
    EXPECT_TRUE(Agree(feature, second.at(id), 1e-9, &where)) << where;
  }
}

// All commands here share one scratch folder, so the checks that nothing was written use names
// that no earlier command has produced.
TEST(SvgCommands, PicturesAreDrawnAsTheirNameSaysOrRefused) {
  ToolRunner tool;
  tool.Write("valve.svg", kDrawing);
  ASSERT_EQ(tool.Run("import valve.svg -o valve.json").exitCode, 0);
  ToolResult png = tool.Run("export valve.json -o valve.png --size 200");
  ASSERT_EQ(png.exitCode, 0) << png.err;
  PngImage picture = ReadPng(tool.Path("valve.png"));
  ASSERT_EQ(picture.width, 200u);  // the larger side
  // The 40 by 30 view box is scaled by 200 / 40 = 5, which makes the smaller side 30 * 5 = 150.
  ASSERT_EQ(picture.height, 150u);
  // The filled circle at (30, 8) is ink; the middle of the ellipse at
  // (30, 20) and a corner away from every shape are not.
  const double scale = 5;
  // Drawing units times 5 give pixels: the circle's centre is pixel (150, 40), with 20 pixels of
  // ink around it. The stroke checked last spans x from 35.25 to 36.75, or pixels 176.25 to
  // 183.75, so pixel 180 lies well inside it.
  EXPECT_EQ(picture.Alpha(unsigned(30 * scale), unsigned(8 * scale)), 255);
  EXPECT_EQ(picture.Alpha(unsigned(30 * scale), unsigned(20 * scale)), 0);
  EXPECT_EQ(picture.Alpha(unsigned(38 * scale), unsigned(2 * scale)), 0);
  // The ellipse's stroke, 1.5 wide, at its right end.
  EXPECT_GT(picture.Alpha(unsigned(36 * scale), unsigned(20 * scale)), 200);

  ToolResult rendered = tool.Run("render valve.json -o panels.png --size 300");
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  PngImage panels = ReadPng(tool.Path("panels.png"));
  // Only the larger side is held to the size asked for; the other follows from the layout of the
  // panels.
  EXPECT_EQ(std::max(panels.width, panels.height), 300u);
  // A PNG file begins with one byte that is not text, followed by these three letters.
  EXPECT_EQ(tool.Read("panels.png").substr(1, 3), "PNG");
  // The ending is in capitals to show that the format is chosen without regard to case.
  ASSERT_EQ(tool.Run("render valve.json -o PANELS.SVG").exitCode, 0);
  EXPECT_EQ(tool.Read("PANELS.SVG").rfind("<?xml", 0), 0u);

  // No SVG under another format's name, and nothing written.
  for (const char* command : {"render valve.json -o picture.gif", "render valve.json -o p.json",
                              "export valve.json -o picture.gif"}) {
    SCOPED_TRACE(command);
    ToolResult refused = tool.Run(command);
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("its name says no"), std::string::npos) << refused.err;
    EXPECT_FALSE(tool.Exists("picture.gif"));
    EXPECT_FALSE(tool.Exists("p.json"));
  }
  EXPECT_NE(tool.Run("render valve.json -o x.png --size 0").exitCode, 0);
  // A size for an output that has none is a mistake, said.
  for (const char* command :
       {"export valve.json -o v.svg --size 50", "export valve.json -o v.kicad_sym --size 50",
        "render valve.json -o v.svg --size 50"}) {
    SCOPED_TRACE(command);
    ToolResult refused = tool.Run(command);
    EXPECT_EQ(refused.exitCode, 2);
    // The message is matched only up to the name of the format, which differs between the SVG and
    // the KiCad outputs.
    EXPECT_NE(refused.err.find("--size draws a PNG picture, and this output is a"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(tool.Exists("v.svg"));
    EXPECT_FALSE(tool.Exists("v.kicad_sym"));
  }
}

TEST(SvgCommands, BadDrawingsAreRefusedWithTheirPlaceAndNothingWritten) {
  ToolRunner tool;
  // The target exists beforehand and is not even a document, so a refused import that touched it
  // would show.
  tool.Write("old.json", "OLD");
  struct Case {
    const char* label;
    std::string text;
    std::string options;
    std::string message;
  };
  // Places are line:column, counted from 1. In the first case 3:3 is the name inside the closing
  // svg tag. In the last, the opening svg tag takes 40 characters, so the path starts at column
  // 41. The entities are refused for being declared, not for their size: &b; would expand to only
  // 70 characters.
  const Case cases[] = {
      {"XML that is not well formed",
       "<svg xmlns=\"http://www.w3.org/2000/svg\">\n  <path d=\"M0 0H1\">\n</svg>", "",
       "drawing.svg:3:3: the XML is not well formed: Start-end tags mismatch"},
      {"a billion laughs",
       "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;\">]>\n"
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&b;</text></svg>",
       "", "drawing.svg:1:1: the document type declares entities, which are not expanded"},
      {"a reference to elsewhere",
       "<svg xmlns=\"http://www.w3.org/2000/svg\">\n<use href=\"http://example.invalid/a.svg#x\"/>"
       "</svg>",
       "",
       "drawing.svg:2:1: <use> (a reference to other elements) cannot be imported "
       "(--skip-unknown leaves such parts out)"},
      {"a tolerance too fine for a curve",
       "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0C0 90 90 90 90 0\" "
       "stroke=\"black\"/></svg>",
       "--tolerance 1e-12",
       "drawing.svg:1:41: the path has a curve that takes more than 65536 segments within the "
       "tolerance: give a larger --tolerance"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    tool.Write("drawing.svg", c.text);
    ToolResult refused = tool.Run("import drawing.svg -o old.json " + c.options);
    EXPECT_EQ(refused.exitCode, 2);
    // The place must follow the error prefix directly, so a message without its line and column
    // fails.
    EXPECT_NE(refused.err.find("pelmorph: error: " + c.message), std::string::npos) << refused.err;
    EXPECT_EQ(tool.Read("old.json"), "OLD");
  }
  // Left out on request, and said.
  tool.Write("drawing.svg",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><use href=\"#a\"/><use href=\"#b\"/>"
             "<path d=\"M0 0H1\" stroke=\"black\"/></svg>");
  // The same kind of element as in the refused case now only earns a notice. Both uses are
  // gathered into one line with a count, placed at the first, and the path after them is still
  // imported.
  ToolResult skipped = tool.Run("import drawing.svg -o new.json --skip-unknown");
  ASSERT_EQ(skipped.exitCode, 0) << skipped.err;
  EXPECT_NE(skipped.err.find(
                "drawing.svg:1:41: left out <use> (a reference to other elements), 2 times, the "
                "first here"),
            std::string::npos)
      << skipped.err;
  // A drawing with no title or id is named after its file, unless that
  // name is not UTF-8, which a document cannot hold.
  tool.Write("caf\xE9.svg",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0H1\" "
             "stroke=\"black\"/></svg>");
  // Run hands its arguments to a shell, where the ? matches the single byte E9 of the file name,
  // so the command itself stays plain ASCII.
  ToolResult latin = tool.Run("import caf?.svg -o latin.json");
  ASSERT_EQ(latin.exitCode, 0) << latin.err;
  // The fallback name is "drawing"; validate then confirms that the saved document can be read.
  EXPECT_NE(latin.err.find("symbol drawing, 1 shape"), std::string::npos) << latin.err;
  ToolResult valid = tool.Run("validate latin.json");
  EXPECT_EQ(valid.exitCode, 0) << valid.err;
}

TEST(SvgCommands, ExportDrawsTheSymbolItIsToldOrTheOnlyOne) {
  ToolRunner tool;
  tool.Write("valve.svg", kDrawing);
  ASSERT_EQ(tool.Run("import valve.svg -o valve.json").exitCode, 0);
  // The sample has one representation set; its current representation
  // is drawn, in a view box around what the module bounds.
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  ToolResult sample = tool.Run("export sample.json -o sample.svg");
  ASSERT_EQ(sample.exitCode, 0) << sample.err;
  // Leaving out the port is a notice, not an error: the exit code is 0 and the rest is drawn.
  EXPECT_NE(sample.err.find("port is left out: a point has no picture"), std::string::npos)
      << sample.err;
  EXPECT_NE(tool.Read("sample.svg").find("<rect "), std::string::npos);
  // The option also takes the id of a single representation, which is drawn instead of the current
  // one.
  ToolResult other = tool.Run("export sample.json -o simple.svg --symbol valve.simple");
  ASSERT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(tool.Read("simple.svg").find("fill=\"currentColor\""), std::string::npos);
  ToolResult unknown = tool.Run("export sample.json -o x.svg --symbol nowhere");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("holds no feature \"nowhere\" to export"), std::string::npos);
  // Both ids exist in the sample, so it is their number that is refused.
  ToolResult two = tool.Run("export sample.json -o x.svg --symbol valve --symbol body");
  EXPECT_EQ(two.exitCode, 2);
  EXPECT_NE(two.err.find("an SVG drawing holds one symbol"), std::string::npos);
  // Both refused commands name x.svg, so this one check after them covers the two.
  EXPECT_FALSE(tool.Exists("x.svg"));
}

}  // namespace
