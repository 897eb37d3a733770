// `pelmorph render`: pictures that a real SVG renderer draws, checked pixel
// by pixel where the shapes must be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

#include "PngImage.h"
#include "ToolRunner.h"

namespace {

using Image = PngImage;

bool Near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance = 40) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > tolerance) return false;
  return true;
}

// Whether a pixel near (x, y) (within `radius` pixels) has `colour`.
bool NearColour(const Image& image, double x, double y, const std::array<int, 3>& colour,
                int radius = 2) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (Near(image.At(x + dx, y + dy), colour)) return true;
  return false;
}

const std::array<int, 3> kFill{158, 202, 225};  // #9ecae1
const std::array<int, 3> kStroke{8, 81, 156};   // #08519c
const std::array<int, 3> kWhite{255, 255, 255};

// The pixel mapping of panel `id`: origin pixel and pixels per unit.
struct PanelMap {
  double x = 0, y = 0, scale = 0;
  double PixelX(double modelX) const { return x + scale * modelX; }
  double PixelY(double modelY) const { return y - scale * modelY; }  // y up
};

PanelMap MapOf(const std::string& svg, const std::string& id) {
  std::regex panel("id=\"panel-" + id +
                   "\" data-origin=\"([-0-9.e]+) ([-0-9.e]+)\" data-scale=\"([-0-9.e]+)\"");
  std::smatch match;
  PanelMap map;
  if (!std::regex_search(svg, match, panel)) {
    ADD_FAILURE() << "no panel " << id;
    return map;
  }
  map.x = std::stod(match[1]);
  map.y = std::stod(match[2]);
  map.scale = std::stod(match[3]);
  return map;
}

class RenderTest : public ::testing::Test {
 protected:
  // Renders `document` with `options` to SVG and PNG; the SVG text.
  std::string Render(const std::string& options, Image* image = nullptr) {
    ToolResult result = tool.Run("render doc.json -o picture.svg " + options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    int status = tool.Shell("rsvg-convert picture.svg -o picture.png 2>rsvg.err");
    EXPECT_EQ(status, 0) << tool.Read("rsvg.err");
    EXPECT_EQ(tool.Read("rsvg.err"), "");
    if (image) *image = ReadPng(tool.Path("picture.png"));
    return tool.Read("picture.svg");
  }
  ToolRunner tool;
};

// Ids and texts may hold any Unicode; the picture stays well-formed XML,
// and what XML can carry (tabs, newlines) reads back exactly.
TEST_F(RenderTest, IdsAndTextsWithControlCharactersGiveAWellFormedPicture) {
  tool.Write("doc.json", R"({"format": "pelmorph-document", "version": 1, "symbols": [
    {"name": "s\u0001", "features": [
      {"id": "rep\tone", "type": "DifRepresentation",
       "attributes": {"geometries": [{"ref": "a\u0001b"}, {"ref": "new\nline"}],
                      "text": [{"ref": "t"}]}},
      {"id": "a\u0001b", "type": "DifRectangle", "attributes": {"width": 4, "height": 2}},
      {"id": "new\nline", "type": "DifPoint", "attributes": {"position": [3, 3]}},
      {"id": "t", "type": "DifText", "attributes": {"text": "V\u0002\uFFFF-\r101"}}]}]})");
  for (const char* options : {"", "--boxes"}) {
    SCOPED_TRACE(options);
    std::string svg = Render(options);  // rsvg-convert reads it without a complaint
    EXPECT_NE(svg.find("id=\"panel-rep&#9;one\""), std::string::npos);
    EXPECT_NE(svg.find("data-feature=\"new&#10;line\""), std::string::npos);
    for (char control = 1; control < 0x20; ++control) {
      if (control == '\n') continue;  // between the lines
      EXPECT_EQ(svg.find(control), std::string::npos) << int(control);
    }
    EXPECT_EQ(svg.find("\xEF\xBF\xBF"), std::string::npos) << "U+FFFF is no XML character";
  }
}

TEST_F(RenderTest, ShapesAreWhereTheModulePlacesThemWithYUp) {
  // A filled block at the origin, a half circle above it (0 to π), and an
  // empty rectangle below.
  tool.Write("doc.json", R"({"format": "pelmorph-document", "version": 1, "symbols": [
    {"name": "s", "features": [
      {"id": "set", "type": "DifCompBaseRepresentation",
       "attributes": {"compRepresentation": {"ref": "rep"}}},
      {"id": "rep", "type": "DifRepresentation",
       "attributes": {"geometries": [{"ref": "block"}, {"ref": "dome"}, {"ref": "box"}],
                      "text": [{"ref": "note"}]}},
      {"id": "block", "type": "DifRectangle",
       "attributes": {"position": [0, 0], "width": 20, "height": 10, "angle": 0, "fill": true}},
      {"id": "dome", "type": "DifArcCircle",
       "attributes": {"position": [0, 20], "width": 10, "height": 10, "angle": 0, "fill": false,
                      "startAngle": 0, "endAngle": 3.141592653589793},
       "parameters": {"radius": 0.5}},
      {"id": "box", "type": "DifRectangle",
       "attributes": {"position": [0, -20], "width": 10, "height": 6, "angle": 0, "fill": false}},
      {"id": "note", "type": "DifText", "attributes": {"text": "NOTE", "position": [12, -30]}}]}]})");
  Image image;
  std::string svg = Render("", &image);
  PanelMap map = MapOf(svg, "rep");
  ASSERT_GT(map.scale, 0);
  // The filled block is filled (away from the origin's cross at its
  // centre); the empty box's centre is not.
  EXPECT_TRUE(Near(image.At(map.PixelX(5), map.PixelY(2)), kFill));
  EXPECT_TRUE(Near(image.At(map.PixelX(-5), map.PixelY(-2)), kFill));
  EXPECT_TRUE(Near(image.At(map.PixelX(0), map.PixelY(-20)), kWhite));
  EXPECT_TRUE(Near(image.At(map.PixelX(12), map.PixelY(0)), kWhite));       // right of the block
  EXPECT_TRUE(NearColour(image, map.PixelX(0), map.PixelY(-23), kStroke));  // its lower side
  // The arc from 0 to π is the upper half circle: stroke at its top, none
  // at its bottom, nothing inside.
  EXPECT_TRUE(NearColour(image, map.PixelX(0), map.PixelY(25), kStroke));
  EXPECT_FALSE(NearColour(image, map.PixelX(0), map.PixelY(15), kStroke, 1));
  EXPECT_TRUE(Near(image.At(map.PixelX(0), map.PixelY(20)), kWhite));
  // y points up: the dome's top is above (a smaller row than) the block.
  EXPECT_LT(map.PixelY(25), map.PixelY(0));
  // The text stands at its position.
  EXPECT_NE(svg.find(">NOTE</text>"), std::string::npos);
  EXPECT_EQ(svg.find("not drawn"), std::string::npos) << svg;
}

TEST_F(RenderTest, EveryFeatureOfTheSampleIsDrawnAndBoxesThatDoNotExistAreSaidMissing) {
  tool.Write("doc.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  std::string svg = Render("--boxes");
  for (const char* id : {"body", "pipe", "stem", "port", "wheel", "dial", "outline", "label"})
    EXPECT_NE(svg.find(std::string("data-feature=\"") + id + "\""), std::string::npos) << id;
  EXPECT_NE(svg.find(">V-101</text>"), std::string::npos);
  // The rounded rectangle, centred on its position, as the module sizes it.
  EXPECT_NE(svg.find("<g data-feature=\"body\" transform=\"matrix(1 0 0 1 0 0)\" fill=\"none\" "
                     "stroke=\"#08519c\"><rect x=\"-20\" y=\"-12\" width=\"40\" height=\"24\" "
                     "rx=\"4\" ry=\"4\"/></g>"),
            std::string::npos);
  EXPECT_NE(svg.find("class=\"shape-box\" data-feature=\"body\""), std::string::npos);
  EXPECT_NE(svg.find("class=\"representation-box\" data-feature=\"valve.main\""),
            std::string::npos);
  EXPECT_EQ(svg.find("class=\"shape-box\" data-feature=\"port\""), std::string::npos);  // none
  EXPECT_NE(svg.find("valve.main's box leaves out port (no box)"), std::string::npos);

  // A representation whose only geometry is a point has no box: said so,
  // and nothing is drawn at the origin in its place.
  tool.Write("doc.json", R"({"format": "pelmorph-document", "version": 1, "symbols": [
    {"name": "s", "features": [
      {"id": "set", "type": "DifCompBaseRepresentation", "attributes": {"compRepresentation": {"ref": "rep"}}},
      {"id": "rep", "type": "DifRepresentation", "attributes": {"geometries": [{"ref": "p"}]}},
      {"id": "empty", "type": "DifRepresentation"},
      {"id": "dot", "type": "DifRepresentation", "attributes": {"geometries": [{"ref": "q"}]}},
      {"id": "p", "type": "DifPoint", "attributes": {"position": [5, 5]}},
      {"id": "q", "type": "DifPoint", "attributes": {"position": [0, 0]}}]}]})");
  svg = Render("--boxes");
  EXPECT_NE(svg.find("rep: no box (nothing in it has a box)"), std::string::npos) << svg;
  EXPECT_NE(svg.find("empty: no box (no geometries and no pictures)"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("representation-box"), std::string::npos);
  EXPECT_NE(svg.find("<circle data-feature=\"p\" cx=\"5\" cy=\"5\""), std::string::npos) << svg;
  // A panel whose every feature stands at one point (its origin too) is
  // drawn at the scale of an empty one, not magnified without bound.
  EXPECT_EQ(MapOf(svg, "dot").scale, MapOf(svg, "empty").scale);
}

TEST_F(RenderTest, ContainersGroupsPicturesAndTheViewAreDrawn) {
  tool.Write("doc.json", ToolRunner::Sample("grouped-symbol.pelmorph.json"));
  std::string svg = Render("");
  // The container's panel holds its group's members, its point and its
  // representation, with the picture as a framed box naming its source.
  std::size_t panel = svg.find("id=\"panel-panel\"");
  ASSERT_NE(panel, std::string::npos);
  std::string container = svg.substr(panel, svg.find("</g>\n  </g>", panel) - panel);
  for (const char* id : {"knob", "slot", "anchor", "frame", "logo"})
    EXPECT_NE(container.find(std::string("data-feature=\"") + id + "\""), std::string::npos) << id;
  EXPECT_NE(container.find(">logo.png</text>"), std::string::npos);
  EXPECT_EQ(svg.find("id=\"panel-cluster\""), std::string::npos);  // held by the container

  // The view: the container turned a quarter and moved to (40, 40).
  Image image;
  svg = Render("--view", &image);
  ASSERT_NE(svg.find("id=\"panel-view\""), std::string::npos);
  EXPECT_NE(svg.find("<g data-feature=\"knob\" transform=\"matrix(0 1 -1 0 40 34)\""),
            std::string::npos)
      << svg;
  // The knob, a filled circle at (-6, 0) in the container, lies at
  // (40, 34) in the view.
  PanelMap map = MapOf(svg, "view");
  EXPECT_TRUE(Near(image.At(map.PixelX(40), map.PixelY(34)), kFill));
}

// Strokes are 1.5 of the picture's pixels at the size it is drawn at: 8-unit
// squares along two sides of a drawing 1,200 units wide and high, drawn
// into PNGs of a larger side of 2,000 and 4,000 pixels, each show their
// empty inside within a thin outline.
TEST_F(RenderTest, StrokesAreOfThePicturesPixelsAtEverySizeItIsDrawnAt) {
  std::string features, refs;
  for (int i = 0; i <= 120; ++i)
    for (const auto& [x, y] : i ? std::vector<std::pair<int, int>>{{i * 10, 0}, {0, i * 10}}
                                : std::vector<std::pair<int, int>>{{0, 0}}) {
      const std::string id = "q" + std::to_string(x) + "_" + std::to_string(y);
      features += "{\"id\": \"" + id +
                  "\", \"type\": \"DifRectangle\", \"attributes\": " + "{\"position\": [" +
                  std::to_string(x) + ", " + std::to_string(y) +
                  "], \"width\": 8, \"height\": 8}},\n";
      refs += std::string(refs.empty() ? "" : ", ") + "{\"ref\": \"" + id + "\"}";
    }
  tool.Write("doc.json",
             "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": "
             "\"wide\", \"features\": [" +
                 features + "{\"id\": \"rep\", \"type\": \"DifRepresentation\", " +
                 "\"attributes\": {\"geometries\": [" + refs + "]}}]}]}");
  const std::string svg = Render("");
  const PanelMap map = MapOf(svg, "rep");
  std::smatch size;
  ASSERT_TRUE(std::regex_search(svg, size, std::regex("<svg [^>]*width=\"([0-9.]+)\"")));
  const double ownWidth = std::stod(size[1]);
  // At the picture's own size, strokes are 1.5 pixels in model units.
  std::smatch stroke;
  ASSERT_TRUE(std::regex_search(svg, stroke, std::regex("\\)\" stroke-width=\"([0-9.e]+)\"")));
  EXPECT_NEAR(std::stod(stroke[1]) * map.scale, 1.5, 1e-6);
  for (int side : {2000, 4000}) {
    SCOPED_TRACE(side);
    ToolResult result = tool.Run("render doc.json -o wide.png --size " + std::to_string(side));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Image image = ReadPng(tool.Path("wide.png"));
    ASSERT_EQ(std::max(image.width, image.height), static_cast<unsigned>(side));
    const double zoom = image.width / ownWidth;
    const double half = zoom * 4 * map.scale;  // half a side, in the PNG's pixels
    ASSERT_GT(half, 4);
    for (int k : {30, 60, 90, 120}) {
      SCOPED_TRACE(k);
      const double cx = zoom * map.PixelX(k * 10), cy = zoom * map.PixelY(0);
      EXPECT_TRUE(Near(image.At(cx, cy), kWhite)) << "the square is empty inside";
      bool drawn = false;  // the side's stroke, however it falls on the pixels
      for (int dx = -2; dx <= 2; ++dx) drawn = drawn || image.At(cx - half + dx, cy)[0] < 128;
      EXPECT_TRUE(drawn) << "its left side is drawn";
      EXPECT_TRUE(Near(image.At(cx - half + 3, cy), kWhite)) << "its stroke is thin";
      EXPECT_TRUE(Near(image.At(cx + half - 3, cy), kWhite)) << "its stroke is thin";
    }
  }
}

TEST_F(RenderTest, OneScaleForAllPanelsOnRequest) {
  tool.Write("doc.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  std::string own = Render("");
  EXPECT_NE(MapOf(own, "valve.main").scale, MapOf(own, "valve.simple").scale);
  std::string same = Render("--same-scale");
  EXPECT_EQ(MapOf(same, "valve.main").scale, MapOf(same, "valve.simple").scale);
}

}  // namespace
