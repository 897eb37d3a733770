// SvgReader: SVG files into drawings of the module's shapes, and the files
// it refuses, with their place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DocumentError.h"
#include "SvgReader.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Everything goes on one line, and with the default root the opening tag is 60 characters long, so
// the body starts at column 61. The places expected in the tests of faults depend on that: a
// change to this text moves them.
std::string Svg(const std::string& body, const std::string& root = "viewBox=\"0 0 24 24\"") {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
}

// The name given here is what the messages of refusals start with.
SvgDrawing Read(const std::string& text, SvgReadOptions options = {}) {
  return SvgReader::Read(text, "drawing.svg", options);
}

// The message Read throws for `text`, or "" when it reads.
std::string Refusal(const std::string& text, SvgReadOptions options = {}) {
  // Only DocumentError is turned into text; any other exception leaves the function and fails the
  // test that called it.
  try {
    Read(text, options);
  } catch (const DocumentError& error) {
    return error.what();
  }
  return "";
}

TEST(SvgReader, TheViewBoxKeepsItsNumbersWithTheYAxisTurnedUp) {
  SvgDrawing drawing = Read(Svg("<line x1=\"2\" y1=\"3\" x2=\"20\" y2=\"21\" stroke=\"black\"/>",
                                "viewBox=\"0 0 24 24\""));
  // The view box is optional, so its presence is asserted before it is dereferenced.
  ASSERT_TRUE(drawing.viewBox);
  EXPECT_EQ(*drawing.viewBox, (std::array<double, 4>{0, 0, 24, 24}));
  ASSERT_EQ(drawing.shapes.size(), 1u);
  const SvgShape& line = drawing.shapes[0];
  EXPECT_EQ(line.kind, SvgShape::Line);
  ASSERT_EQ(line.vertices.size(), 2u);
  // y = 24 - y: the top of the picture is the top of the view box.
  EXPECT_EQ(line.vertices[0].x, 2);
  EXPECT_EQ(line.vertices[0].y, 21);
  EXPECT_EQ(line.vertices[1].y, 3);
  // A view box that does not start at 0 keeps its place.
  drawing = Read(Svg("<line x1=\"0\" y1=\"10\" x2=\"1\" y2=\"20\" stroke=\"black\"/>",
                     "viewBox=\"-5 10 10 20\""));
  // The flip is about the box's own middle: with y from 10 to 30 it is y = 40 - y, which takes 10
  // to 30 and leaves 20 in place.
  EXPECT_EQ(drawing.shapes[0].vertices[0].y, 30);
  EXPECT_EQ(drawing.shapes[0].vertices[1].y, 20);
}

TEST(SvgReader, TheViewportShowsWhatPreserveAspectRatioShows) {
  struct Row {
    const char* root;
    std::array<double, 4> shown;
  };
  // The expected box is the part of the user space that the viewport shows. A 24 by 24 box in 48
  // by 24 fits at scale 1, so 48 units are visible, and centring puts 12 of the 24 spare ones on
  // the left. With slice the scale is 2, which shows 24 by 12 starting at y = 6. Lengths in mm
  // become pixels at 96 to the inch.
  const Row rows[] = {
      {"width=\"48\" height=\"24\" viewBox=\"0 0 24 24\"", {-12, 0, 48, 24}},
      {"width=\"48\" height=\"24\" viewBox=\"0 0 24 24\" preserveAspectRatio=\"xMinYMid\"",
       {0, 0, 48, 24}},
      {"width=\"48\" height=\"24\" viewBox=\"0 0 24 24\" preserveAspectRatio=\"xMidYMid slice\"",
       {0, 6, 24, 12}},
      {"width=\"48\" height=\"24\" viewBox=\"0 0 24 24\" preserveAspectRatio=\"none\"",
       {0, 0, 24, 24}},
      {"width=\"2in\" height=\"2in\" viewBox=\"0 0 10 10\"", {0, 0, 10, 10}},
      {"width=\"30\" height=\"20\"", {0, 0, 30, 20}},
      {"width=\"10mm\" height=\"5mm\"", {0, 0, 10 * 96 / 25.4, 5 * 96 / 25.4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.root);
    SvgDrawing drawing = Read(Svg("", row.root));
    ASSERT_TRUE(drawing.viewBox);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*drawing.viewBox)[i], row.shown[i], 1e-12) << i;
  }
  // A percentage has nothing to be a part of here, and without a viewBox attribute no size can be
  // worked out, so the drawing carries none.
  EXPECT_FALSE(Read(Svg("", "width=\"100%\"")).viewBox);
}

TEST(SvgReader, ShapesBecomeTheModulesShapes) {
  SvgDrawing drawing =
      Read(Svg("<g stroke=\"black\" fill=\"none\">"
               "<rect x=\"2\" y=\"4\" width=\"10\" height=\"6\" rx=\"1\"/>"
               "<circle cx=\"12\" cy=\"12\" r=\"9\"/>"
               "<ellipse cx=\"12\" cy=\"12\" rx=\"4\" ry=\"2\"/>"
               "<polygon points=\"1 1 5 1 5 5\"/>"
               "<path d=\"M3 12a9 9 0 1 0 18 0a9 9 0 1 0 -18 0\"/>"
               "<path d=\"M3 3h4v4\"/>"
               "</g>"));
  ASSERT_EQ(drawing.shapes.size(), 6u);
  const SvgShape& rect = drawing.shapes[0];
  EXPECT_EQ(rect.kind, SvgShape::Rectangle);
  EXPECT_EQ(rect.centre.x, 7);
  // The rectangle's middle is at 4 + 6 / 2 = 7 in the file and at 24 - 7 = 17 with y turned up.
  EXPECT_EQ(rect.centre.y, 17);
  EXPECT_EQ(rect.width, 10);
  EXPECT_EQ(rect.height, 6);
  EXPECT_EQ(rect.angle, 0);
  EXPECT_EQ(rect.cornerRadius, 1);
  // Shape 1 comes from <circle> and shape 4 from a path of two half arcs; both must end up as the
  // same full circle, with exact numbers, from 0 to a whole turn.
  for (int i : {1, 4}) {
    SCOPED_TRACE(i);
    const SvgShape& circle = drawing.shapes[i];
    EXPECT_EQ(circle.kind, SvgShape::ArcCircle);  // two half arcs make one full one
    EXPECT_EQ(circle.centre.x, 12);
    EXPECT_EQ(circle.centre.y, 12);
    EXPECT_EQ(circle.radiusX, 9);
    EXPECT_EQ(circle.startAngle, 0);
    EXPECT_EQ(circle.endAngle, 2 * kPi);
  }
  EXPECT_EQ(drawing.shapes[2].kind, SvgShape::ArcEllipse);
  EXPECT_EQ(drawing.shapes[2].radiusX, 4);
  EXPECT_EQ(drawing.shapes[2].radiusY, 2);
  EXPECT_EQ(drawing.shapes[2].angle, 0);
  const SvgShape& polygon = drawing.shapes[3];
  EXPECT_EQ(polygon.kind, SvgShape::Polyline);
  ASSERT_EQ(polygon.vertices.size(), 4u);  // closed: the last is the first
  EXPECT_EQ(polygon.vertices.back().x, polygon.vertices.front().x);
  EXPECT_EQ(polygon.vertices.back().y, polygon.vertices.front().y);
  EXPECT_EQ(drawing.shapes[5].kind, SvgShape::Polyline);
  // An open path keeps its three points; the first is not repeated at the end as it is for the
  // polygon.
  EXPECT_EQ(drawing.shapes[5].vertices.size(), 3u);
  // Arcs keep their exact form, so nothing in this drawing counts as approximated.
  EXPECT_EQ(drawing.curvesApproximated, 0u);
}

TEST(SvgReader, TransformsTurnScaleAndSkewTheShapes) {
  // A quarter turn: the rectangle's sides are exchanged rather than turned.
  SvgDrawing drawing =
      Read(Svg("<rect transform=\"rotate(90 12 12)\" x=\"2\" y=\"10\" width=\"20\" height=\"4\"/>"
               "<rect transform=\"rotate(30 12 12)\" x=\"2\" y=\"10\" width=\"20\" height=\"4\"/>"
               "<circle transform=\"scale(2 1)\" cx=\"3\" cy=\"12\" r=\"2\"/>"
               "<circle transform=\"skewX(30)\" cx=\"0\" cy=\"0\" r=\"2\"/>"
               "<rect transform=\"skewX(30)\" width=\"4\" height=\"4\"/>"
               "<rect transform=\"scale(2 1)\" width=\"4\" height=\"4\" rx=\"1\"/>"));
  // Enough to index the six shapes below; the exact count is checked further down, where a rounded
  // rectangle split into pieces would show.
  ASSERT_GE(drawing.shapes.size(), 6u);
  EXPECT_EQ(drawing.shapes[0].kind, SvgShape::Rectangle);
  EXPECT_EQ(drawing.shapes[0].angle, 0);
  // The sides 20 and 4 come back as 4 and 20 with an angle of exactly 0, which describes the same
  // rectangle as a quarter turn would.
  EXPECT_NEAR(drawing.shapes[0].width, 4, 1e-12);
  EXPECT_NEAR(drawing.shapes[0].height, 20, 1e-12);
  // rotate(30) turns clockwise on the screen: -30 degrees with y up.
  EXPECT_NEAR(drawing.shapes[1].angle, -30, 1e-12);
  EXPECT_NEAR(drawing.shapes[1].centre.x, 12, 1e-12);
  EXPECT_NEAR(drawing.shapes[1].centre.y, 12, 1e-12);
  const SvgShape& stretched = drawing.shapes[2];
  EXPECT_EQ(stretched.kind, SvgShape::ArcEllipse);
  // scale(2 1) doubles along x alone: the centre goes from 3 to 6 and the radius 2 becomes 4 by 2.
  EXPECT_NEAR(stretched.centre.x, 6, 1e-12);
  EXPECT_NEAR(stretched.radiusX, 4, 1e-12);
  EXPECT_NEAR(stretched.radiusY, 2, 1e-12);
  EXPECT_EQ(stretched.angle, 0);
  // A skewed circle is an ellipse turned away from the axes: its radii are
  // the map's singular values times 2.
  const SvgShape& skewed = drawing.shapes[3];
  EXPECT_EQ(skewed.kind, SvgShape::ArcEllipse);
  const double t = std::tan(kPi / 6);
  // A skew by t has singular values with product 1 and squares that add up to 2 + t * t, so their
  // sum is sqrt(4 + t * t) and their difference t. With t about 0.577 the radii come to about
  // 2.659 and 1.504.
  const double sum = std::sqrt(4 + t * t);
  // The larger and the smaller radius are compared, since which of the two is the x radius depends
  // on how the ellipse's angle is chosen.
  EXPECT_NEAR(std::max(skewed.radiusX, skewed.radiusY), 2 * (sum + t) / 2, 1e-12);
  EXPECT_NEAR(std::min(skewed.radiusX, skewed.radiusY), 2 * (sum - t) / 2, 1e-12);
  EXPECT_GT(skewed.angle, 0);
  EXPECT_LT(skewed.angle, 90);
  // A skewed rectangle is a parallelogram: a closed polyline.
  EXPECT_EQ(drawing.shapes[4].kind, SvgShape::Polyline);
  // Vertex 2 is the corner (4, 4), which the skew moves by 4 * tan(30 degrees) to x of about 6.31.
  EXPECT_NEAR(drawing.shapes[4].vertices[2].x, 4 + 4 * t, 1e-12);
  // Round corners stretched unevenly: a filled outline stays one shape
  // (SVG's default fill is black), a stroked one is arcs of ellipses
  // between lines.
  EXPECT_EQ(drawing.shapes.size(), 6u);
  EXPECT_EQ(drawing.shapes[5].kind, SvgShape::Polyline);
  EXPECT_TRUE(drawing.shapes[5].style.filled);
  drawing =
      Read(Svg("<rect transform=\"scale(2 1)\" width=\"4\" height=\"4\" rx=\"1\" "
               "fill=\"none\" stroke=\"black\"/>"));
  std::size_t lines = 0, arcs = 0;
  for (const SvgShape& shape : drawing.shapes) {
    // A comparison adds 1 when it is true. The stretched outline is 8 by 4 with corners of 2 by 1,
    // so every side keeps some length and there are four lines as well as four arcs.
    lines += shape.kind == SvgShape::Line;
    arcs += shape.kind == SvgShape::ArcEllipse;
  }
  EXPECT_EQ(lines, 4u);
  EXPECT_EQ(arcs, 4u);
}

TEST(SvgReader, StylesAreInheritedAndTheStyleAttributeWins) {
  SvgDrawing drawing = Read(Svg(
      "<g stroke=\"red\" stroke-width=\"3\" stroke-linecap=\"round\" fill=\"none\">"
      "<path d=\"M0 0H4\"/>"
      "<path d=\"M0 0H4\" style=\"stroke-width: 0.5; stroke-linejoin:bevel\" stroke-width=\"9\"/>"
      "<g transform=\"scale(2)\"><path d=\"M0 0H4\"/></g>"
      "<path d=\"M0 0H4V4Z\" fill=\"currentColor\" stroke=\"none\"/>"
      "<path d=\"M0 0H4\" stroke=\"none\"/>"
      "<path d=\"M0 0H4\" display=\"none\"/>"
      "<path d=\"M0 0H4\" style=\"visibility:hidden\"/>"
      "</g>"));
  // Of the seven paths, the last three draw nothing: one has neither fill nor stroke, one is not
  // displayed and one is hidden.
  ASSERT_EQ(drawing.shapes.size(), 4u);
  EXPECT_EQ(drawing.shapes[0].style.strokeWidth, 3);
  EXPECT_EQ(drawing.shapes[0].style.lineCap, "round");
  EXPECT_EQ(drawing.shapes[0].style.lineJoin, "miter");
  EXPECT_FALSE(drawing.shapes[0].style.filled);
  // The style attribute's 0.5 beats the stroke-width attribute's 9 on the same element and the 3
  // of the group.
  EXPECT_EQ(drawing.shapes[1].style.strokeWidth, 0.5);
  EXPECT_EQ(drawing.shapes[1].style.lineJoin, "bevel");
  EXPECT_EQ(drawing.shapes[2].style.strokeWidth, 6);  // a stroke scales with its element
  EXPECT_TRUE(drawing.shapes[3].style.filled);
  // A width of 0 is how a shape without a stroke is told from a stroked one.
  EXPECT_EQ(drawing.shapes[3].style.strokeWidth, 0);
  // The three that draw nothing are left out and said.
  ASSERT_EQ(drawing.leftOut.size(), 3u);
  EXPECT_EQ(drawing.leftOut[0].why, "it draws nothing");
  EXPECT_EQ(drawing.leftOut[1].why, "it is not displayed");
}

TEST(SvgReader, AFilledPathOfSeveralSubpathsKeepsItsHoles) {
  // A pie of three quarters: the arc's subpath and the triangle's, the
  // triangle a hole in the first.
  SvgDrawing drawing =
      Read(Svg("<path d=\"M3 12a9 9 0 1 0 9 -9m0 0v9h-9\" fill=\"black\" stroke=\"black\"/>"));
  // The fill comes first as a shape of its own without a stroke, and the strokes follow it, so
  // they are drawn over its edge.
  ASSERT_GE(drawing.shapes.size(), 2u);
  const SvgShape& fill = drawing.shapes[0];
  EXPECT_EQ(fill.kind, SvgShape::Polyline);
  EXPECT_TRUE(fill.style.filled);
  EXPECT_EQ(fill.style.strokeWidth, 0);
  // The winding number at a point of the hole is 0, inside the pie 1 or -1.
  auto winding = [&](double x, double y) {
    // The vertices are walked as one closed line that holds both subpaths. Edges going up with the
    // point on their left add 1, and edges going down with it on their right take 1 away.
    int w = 0;
    for (std::size_t i = 0; i + 1 < fill.vertices.size(); ++i) {
      const SvgPoint& a = fill.vertices[i];
      const SvgPoint& b = fill.vertices[i + 1];
      const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
      // One end of the edge counts and the other does not, so a vertex exactly at the height y is
      // not counted twice.
      if (a.y <= y && b.y > y && side > 0) ++w;
      if (a.y > y && b.y <= y && side < 0) --w;
    }
    return w;
  };
  // In the file's own coordinates this is (10, 10), inside the triangle (12, 3), (12, 12), (3,
  // 12). The arc's subpath covers the point too, but the triangle runs the other way round, and
  // the two cancel out.
  EXPECT_EQ(winding(10, 14), 0);  // the hole: above left of the centre (y up)
  EXPECT_NE(winding(14, 10), 0);  // the pie
  EXPECT_EQ(winding(30, 30), 0);  // outside
  // The strokes are the exact shapes: the arc and the two lines.
  EXPECT_EQ(drawing.shapes[1].kind, SvgShape::ArcCircle);
  EXPECT_FALSE(drawing.shapes[1].style.filled);
}

TEST(SvgReader, CurvesAreCountedAndFollowTheTolerance) {
  const std::string curve =
      Svg("<path d=\"M0 0C8 24 16 -24 24 0\" fill=\"none\" stroke=\"black\"/>");
  SvgDrawing fine = Read(curve);
  SvgReadOptions coarse;
  coarse.tolerance = 0.5;
  SvgDrawing rough = Read(curve, coarse);
  // The count is of curves, not of the segments they are cut into, so it is 1 at any tolerance.
  EXPECT_EQ(fine.curvesApproximated, 1u);
  ASSERT_EQ(fine.shapes.size(), 1u);
  ASSERT_EQ(rough.shapes.size(), 1u);
  EXPECT_GT(fine.shapes[0].vertices.size(), 4 * rough.shapes[0].vertices.size());
  // No polyline can follow the curve this closely, so the file is refused, and the message has to
  // name the option that helps.
  coarse.tolerance = 1e-300;
  EXPECT_NE(Refusal(curve, coarse).find("give a larger --tolerance"), std::string::npos);
}

TEST(SvgReader, ElementsWithoutMeaningHereAreRefusedByNameAndPlace) {
  // The line breaks in the body put <use> on the third line after two blanks, hence 3:3 in the
  // message.
  const std::string text = Svg("\n<path d=\"M0 0H1\" stroke=\"black\"/>\n  <use href=\"#a\"/>");
  EXPECT_EQ(Refusal(text),
            "drawing.svg:3:3: <use> (a reference to other elements) cannot be imported "
            "(--skip-unknown leaves such parts out)");
  SvgReadOptions skip;
  skip.skipUnknown = true;
  SvgDrawing drawing = Read(text, skip);
  // Skipping leaves out the unknown element alone; the path beside it is still read.
  EXPECT_EQ(drawing.shapes.size(), 1u);
  ASSERT_EQ(drawing.leftOut.size(), 1u);
  EXPECT_EQ(drawing.leftOut[0].element, "use");
  EXPECT_EQ(drawing.leftOut[0].place, "3:3");
  for (const char* body :
       {"<image href=\"a.png\"/>", "<defs><style>path{stroke:red}</style></defs>",
        "<path d=\"M0 0H1\" stroke=\"black\" clip-path=\"url(#c)\"/>",
        "<path d=\"M0 0H1\" stroke=\"black\" style=\"filter: url(#f)\"/>", "<switch/>"}) {
    SCOPED_TRACE(body);
    // Unknown parts are not just elements: a clip-path attribute and a filter in a style are
    // refused too, since ignoring them would change the picture. The same bodies must read when
    // skipping is asked for.
    EXPECT_NE(Refusal(Svg(body)).find("cannot be imported"), std::string::npos);
    EXPECT_EQ(Refusal(Svg(body), skip), "");
  }
  // Other namespaces, definitions, descriptions and paint servers draw
  // nothing and are passed over.
  drawing = Read(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:ink=\"urn:editor\"><ink:view><use/></ink:view>"
      "<defs><clipPath id=\"c\"><rect width=\"1\" height=\"1\"/></clipPath></defs>"
      "<title>Valve</title><desc>d</desc><linearGradient id=\"g\"><stop/></linearGradient>"
      "<svg:rect xmlns:svg=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/></svg>");
  EXPECT_EQ(drawing.name, "Valve");
  // Elements are known by namespace and not by prefix: <svg:rect> counts because its prefix is
  // bound to SVG. The <use> inside the foreign element and the rect inside the clip path are
  // neither drawn nor refused.
  ASSERT_EQ(drawing.shapes.size(), 1u);
  EXPECT_EQ(drawing.shapes[0].kind, SvgShape::Rectangle);
}

TEST(SvgReader, FaultyFilesAreRefusedWithFileLineAndColumn) {
  struct Row {
    const char* label;
    std::string text;
    const char* message;
  };
  // The messages are parts of the full text, so some rows leave out the place. The UTF-16 row
  // gives its length, 6, because its zero bytes would otherwise end the string early. In the
  // ellipse row the radius and the scale are both valid doubles, but their product, 1e400, is not.
  const Row rows[] = {
      {"an unclosed element", "<svg xmlns=\"http://www.w3.org/2000/svg\">\n  <g>\n</svg>",
       "drawing.svg:3:3: the XML is not well formed: Start-end tags mismatch"},
      {"no element", "", "drawing.svg:1:1: the XML is not well formed: No document element found"},
      {"another root", "<html/>", "drawing.svg:1:1: the root element is <html>, not an SVG <svg>"},
      {"a root of another namespace", "<svg xmlns=\"urn:other\"/>", "not an SVG <svg> element"},
      {"entities", "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]><svg>&a;</svg>",
       "drawing.svg:1:1: the document type declares entities, which are not expanded"},
      {"bad path data", Svg("<path d=\"M0 0 L 1\"/>"),
       "drawing.svg:1:61: the path data (d): at character 9: expected the two coordinates"},
      {"a bad length", Svg("<rect width=\"4em\" height=\"1\"/>"),
       "the width \"4em\" is not a length"},
      {"a bad view box", Svg("", "viewBox=\"0 0 -1 1\""), "must have a positive width and height"},
      {"a bad transform", Svg("<g transform=\"rotate(1 2)\"/>"),
       "the transform \"rotate(1 2)\": at character 1: rotate() takes 1 or 3 numbers, found 2"},
      {"odd points", Svg("<polyline points=\"1 2 3\"/>"), "hold an odd count of numbers (3)"},
      {"UTF-16", std::string("\xFF\xFE<\0s\0", 6), "drawing.svg:1:1: the file is UTF-16"},
      {"a title in Latin-1", Svg("<title>caf\xE9</title>"),
       "drawing.svg:1:61: the title is not UTF-8 text"},
      {"a text referring to a surrogate", Svg("<text x=\"1\" y=\"1\">&#xD800;</text>"),
       "drawing.svg:1:61: the text is not UTF-8 text"},
      {"a circle too large for a number", Svg("<circle r=\"1e308\" stroke=\"black\"/>"),
       "drawing.svg:1:61: the circle is too large to be drawn: its radius overflows"},
      {"an ellipse scaled beyond a number",
       Svg("<ellipse rx=\"1e200\" ry=\"1\" transform=\"scale(1e200)\" stroke=\"black\"/>"),
       "drawing.svg:1:61: the ellipse is too large to be drawn: its radius overflows"},
      {"an id beyond U+10FFFF", Svg("", "id=\"&#x110000;\""),
       "drawing.svg:1:1: the id is not UTF-8 text"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_NE(Refusal(row.text).find(row.message), std::string::npos) << Refusal(row.text);
  }
}

TEST(SvgReader, DepthAndSizeAreBoundedWithoutACrash) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<g>";
  for (int i = 0; i < 100000; ++i) deep += "</g>";
  // The refusal has to come as a message at the limit and not as a stack run out after 100000
  // levels.
  EXPECT_NE(Refusal(Svg(deep)).find("nested deeper than 256 levels"), std::string::npos);
  std::string many;
  for (int i = 0; i < 200; ++i) many += "<g>";
  many += "<path d=\"M0 0H1\" stroke=\"black\"/>";
  for (int i = 0; i < 200; ++i) many += "</g>";
  // 200 groups with the root around them and the path inside stay below 256 levels, so moderate
  // nesting must still read.
  EXPECT_EQ(Read(Svg(many)).shapes.size(), 1u);
  // One byte over the limit, and all blanks: the size has to be checked before the XML, or the
  // message would be that no element was found.
  std::string large(SvgReader::kMaxBytes + 1, ' ');
  EXPECT_NE(Refusal(large).find("larger than 64 MiB"), std::string::npos);
}

TEST(SvgReader, ItKnowsAnSvgFileByItsContent) {
  struct Row {
    const char* text;
    bool svg;
  };
  // The check looks past a byte order mark, the XML declaration, comments and a document type,
  // even one with ">" inside its brackets, to the first element's name. That name must be svg as a
  // whole, with or without a prefix, so <svgx/> fails. The element need not be closed, as this is
  // not a check that the file is well formed.
  const Row rows[] = {
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n<svg>", true},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"svg11.dtd\" [<!ATTLIST svg a CDATA "
       "\"\">]>\n<svg:svg>",
       true},
      {"  <svg\n  width=\"1\">", true},
      {"<svgx/>", false},
      {"<html><svg/></html>", false},
      {"{\"format\": \"pelmorph-document\"}", false},
      {"(kicad_symbol_lib)", false},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(SvgReader::LooksLikeSvg(row.text), row.svg);
  }
}

}  // namespace
