// Drawing representations as SVG.
#include "SvgRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "ModuleCalls.h"
#include "VORLists.h"

namespace {

std::string Number(double value) {
  if (value == 0) value = 0;  // a rotation by zero leaves -0 in the matrix
  char buffer[32];
  // Nine significant digits keep the file short and still place a shape precisely. The longest
  // result, with sign, point and exponent, fits well inside the buffer.
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

// Works for element text and for attribute values, which this file writes in double quotes. It
// goes through the source once, so the ampersand of an inserted entity is not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The model maps (x, y) to (c0 x + c1 y + c4, c2 x + c3 y + c5); SVG's
// matrix(a, b, c, d, e, f) maps it to (a x + c y + e, b x + d y + f).
std::string SvgMatrix(const VORMathTransformation2D& m) {
  // Coefficients 1 and 2 change places because SVG lists a matrix by columns. A quarter turn with
  // c0 = 0, c1 = -1, c2 = 1, c3 = 0 becomes matrix(0 1 -1 0 ...), which takes (1, 0) to (0, 1) as
  // the model does.
  return "matrix(" + Number(m.Coef(0)) + " " + Number(m.Coef(2)) + " " + Number(m.Coef(1)) + " " +
         Number(m.Coef(3)) + " " + Number(m.Coef(4)) + " " + Number(m.Coef(5)) + ")";
}

// An arc from angle `start` to `end` (radians, counter-clockwise in the
// model's y-up frame) on the ellipse of radii rx, ry about the origin.
std::string ArcPath(double rx, double ry, double start, double end) {
  // Brings the sweep into one positive turn. From 3π/2 to π/2 the difference is -π, which becomes
  // π, so the arc runs counter-clockwise through angle 0.
  double sweep = std::fmod(end - start, 2 * VORPI);
  if (sweep < 0) sweep += 2 * VORPI;
  // The remainder of a whole turn is 0, as from 0 to 2π. Different end angles tell it from an arc
  // of no length, which keeps its sweep of 0.
  if (sweep == 0 && end != start) sweep = 2 * VORPI;
  auto at = [&](double t) { return Number(rx * std::cos(t)) + " " + Number(ry * std::sin(t)); };
  if (sweep >= 2 * VORPI - 1e-12) {
    // A full turn in two halves: one arc command cannot end where it starts.
    double middle = start + VORPI;
    return "M " + at(start) + " A " + Number(rx) + " " + Number(ry) + " 0 1 1 " + at(middle) +
           " A " + Number(rx) + " " + Number(ry) + " 0 1 1 " + at(start);
  }
  // The first flag asks for the longer of the two possible arcs and must be 1 once the sweep
  // passes half a turn: 0 to 3π/2 needs it, 0 to π/2 does not. The second flag is fixed at 1, the
  // direction of growing angles.
  return "M " + at(start) + " A " + Number(rx) + " " + Number(ry) + " 0 " +
         (sweep > VORPI ? "1" : "0") + " 1 " + at(start + sweep);
}

// One drawn representation. The extent and the body are in model units; Render widens the extent
// by a margin and turns it into pixels when it lays the panels out.
struct Panel {
  std::string id;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  std::string body;
};

// Sets the panel's extent to the representation's box with the origin
// and returns its larger side.
double PanelExtent(VORIDifRepresentationAccess* representation, Panel* panel) {
  representation->GetBoundingBoxLimits(panel->xMin, panel->xMax, panel->yMin, panel->yMax, 1);
  // The tiny third value keeps the size positive, so an empty box is caught by the test below.
  // That test replaces an empty or non-finite extent with the square from -1 to 1, because the
  // stroke, margin and scale derive from these numbers.
  double size = std::max({panel->xMax - panel->xMin, panel->yMax - panel->yMin, 1e-9});
  if (!std::isfinite(size) || size <= 1e-9) {
    panel->xMin = panel->yMin = -1;
    panel->xMax = panel->yMax = 1;
    size = 2;
  }
  return size;
}

// The outline of one shape in its local frame, or empty when the module
// gives no placement or no size for it.
std::string Outline(SymbolDocument& document, VORBaseUnknown* geometry, double stroke,
                    std::string* skipped) {
  // An item that is no feature gets the id "?" and an empty type, so it can still be named among
  // the skipped ones.
  VORISpecObject_var feature(geometry);
  std::string id = feature ? feature->GetFeatureId() : "?";
  std::string type = feature ? feature->GetFeatureTypeName() : "";
  auto access = ModuleCalls::ShapeAccess(geometry);
  if (!access) {
    *skipped += " " + id + " (no VORIDif2DShapeAccess)";
    return std::string();
  }
  VORMathTransformation2D matrix;
  if (access->GetMatrix(matrix) < 0) {
    *skipped += " " + id + " (GetMatrix failed)";
    return std::string();
  }
  // Just a positive answer fills the shape; a failure code is drawn as an outline, the same as
  // "not filled".
  HRESULT filled = access->IsFilled();
  std::string paint =
      filled > 0 ? "fill=\"#9ecae1\" stroke=\"#08519c\"" : "fill=\"none\" stroke=\"#08519c\"";
  std::string shape;
  if (type == "DifRectangle") {
    double width = 0, height = 0, corner = 0;
    access->GetWidth(width);
    access->GetHeight(height);
    auto rectangle = ModuleCalls::Rectangle(geometry);
    if (rectangle) rectangle->GetCornerRadius(corner);
    // The local origin is the rectangle's centre, so a width of 4 and a height of 2 start at (-2,
    // -1). The placement is left to the transform of the enclosing group.
    shape = "<rect x=\"" + Number(-width / 2) + "\" y=\"" + Number(-height / 2) + "\" width=\"" +
            Number(std::fabs(width)) + "\" height=\"" + Number(std::fabs(height)) + "\" rx=\"" +
            Number(corner) + "\" ry=\"" + Number(corner) + "\" " + paint + "/>";
  } else if (type == "DifPolyline" || type == "DifLine") {
    std::vector<double> vertices = document.Vertices(id);
    // Four numbers make two points, the least that gives a line to draw.
    if (vertices.size() < 4) {
      *skipped += " " + id + " (no vertices)";
      return std::string();
    }
    std::string points;
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2)
      points += (points.empty() ? "" : " ") + Number(vertices[i]) + "," + Number(vertices[i + 1]);
    shape = "<polyline points=\"" + points + "\" " + paint + "/>";
  } else if (type == "DifPoint") {
    // A point has no size of its own, so the dot's radius follows the stroke: twice size / 200 is
    // one hundredth of the representation's larger side.
    shape = "<circle cx=\"0\" cy=\"0\" r=\"" + Number(stroke * 2) +
            "\" fill=\"#08519c\" stroke=\"none\"/>";
  } else if (type == "DifArcCircle") {
    auto circle = ModuleCalls::ArcCircle(geometry);
    double radius = 0, start = 0, end = 0;
    // The tests run from left to right and stop at the first failure, so the path is built when
    // the interface and all three values are there.
    if (!circle || circle->GetRadius(radius) < 0 || circle->GetStartAngle(start) < 0 ||
        circle->GetEndAngle(end) < 0) {
      *skipped += " " + id + " (no radius or angles)";
      return std::string();
    }
    shape = "<path d=\"" + ArcPath(radius, radius, start, end) + "\" " + paint + "/>";
  } else if (type == "DifArcEllipse") {
    auto ellipse = ModuleCalls::ArcEllipse(geometry);
    double xRadius = 0, yRadius = 0, start = 0, end = 0;
    if (!ellipse || ellipse->GetXRadius(xRadius) < 0 || ellipse->GetYRadius(yRadius) < 0 ||
        ellipse->GetStartAngle(start) < 0 || ellipse->GetEndAngle(end) < 0) {
      *skipped += " " + id + " (no radii or angles)";
      return std::string();
    }
    shape = "<path d=\"" + ArcPath(xRadius, yRadius, start, end) + "\" " + paint + "/>";
  } else {
    *skipped += " " + id + " (not a shape the tool draws)";
    return std::string();
  }
  // The shape is written in its local frame and the group's transform places it, which is why none
  // of the branches above applies the matrix.
  return "<g id=\"" + Escape(id) + "\" transform=\"" + SvgMatrix(matrix) + "\">" + shape + "</g>";
}

std::string ShapeBox(VORBaseUnknown* geometry) {
  auto access = ModuleCalls::ShapeAccess(geometry);
  auto box = ModuleCalls::BoundingBox(geometry);
  if (!access || !box) return std::string();
  VORMathTransformation2D matrix;
  if (access->GetMatrix(matrix) < 0) return std::string();
  VORMathPoint2D c1, c2, c3, c4;
  // The corners come back already under the shape's matrix, so the polygon stands directly in the
  // representation's frame, without a transform.
  box->GetBoundingBox(matrix, c1, c2, c3, c4);
  auto point = [](const VORMathPoint2D& p) { return Number(p.x) + "," + Number(p.y); };
  // The corners do not come in the order of the outline: c4 is opposite c1. Writing c1, c2, c4, c3
  // walks around the box, while 1 to 4 would draw two crossing lines.
  return "<polygon class=\"shape-box\" points=\"" + point(c1) + " " + point(c2) + " " + point(c4) +
         " " + point(c3) + "\" fill=\"none\" stroke=\"#e6550d\"/>";
}

}  // namespace

// Uses the same fraction of the extent as Render, so a single shape drawn through ShapeElement can
// match the full drawing. A size of 100 gives 0.5; without the representation interface the result
// is 0.
double SvgRenderer::StrokeWidth(VORBaseUnknown* representation) {
  auto access = ModuleCalls::Representation(representation);
  if (!access) return 0;
  Panel panel;
  return PanelExtent(access.operator->(), &panel) / 200;
}

std::string SvgRenderer::ShapeElement(SymbolDocument& document, VORBaseUnknown* geometry,
                                      double stroke) {
  // The reason for leaving a shape out is dropped here; the caller sees an empty string.
  std::string skipped;
  return Outline(document, geometry, stroke, &skipped);
}

// Works in two passes: the first draws each representation in model units, the second places the
// panels. The content is collected in a string because the total width, needed in the opening svg
// element, is known after the last panel.
void SvgRenderer::Render(SymbolDocument& document, std::ostream& out, bool boxes) {
  std::vector<Panel> panels;
  std::string skipped;
  VORIContainer* container = document.Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    std::string type = feature->GetFeatureTypeName();
    if (type != "DifRepresentation" && type != "DifComplementaryRepresentation") continue;
    Panel panel;
    panel.id = feature->GetFeatureId();
    auto representation = ModuleCalls::Representation(feature);
    if (!representation) {
      skipped += " " + panel.id + " (no VORIDifRepresentationAccess)";
      continue;
    }
    double size = PanelExtent(representation.operator->(), &panel);
    double stroke = size / 200;
    // The margin also keeps the later division by the panel's height valid. A flat line of width
    // 10 and height 0 gets a margin of 1, hence a height of 2 and a scale of 120.
    double margin = size / 10;
    VORListValVORBaseUnknown_var geometries;
    representation->GetGeometries(geometries);
    std::string body;
    for (int g = 1; g <= geometries.Size(); ++g)
      body += "      " + Outline(document, geometries[g], stroke, &skipped) + "\n";
    if (boxes) {
      // A loop of its own after the outlines: SVG paints in document order, so the boxes lie on
      // top of all the shapes.
      for (int g = 1; g <= geometries.Size(); ++g)
        body += "      " + ShapeBox(geometries[g]) + "\n";
      double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
      // Asks for the limits without the origin, unlike PanelExtent, so the dashed box can be
      // smaller than the panel's extent.
      representation->GetBoundingBoxLimits(xMin, xMax, yMin, yMax, 0);
      body += "      <rect class=\"representation-box\" x=\"" + Number(xMin) + "\" y=\"" +
              Number(yMin) + "\" width=\"" + Number(xMax - xMin) + "\" height=\"" +
              Number(yMax - yMin) + "\" fill=\"none\" stroke=\"#31a354\" stroke-dasharray=\"" +
              Number(stroke * 4) + " " + Number(stroke * 2) + "\"/>\n";
    }
    // The stroke is in model units and grows with the panel's scale. A square of side 10 has a
    // stroke of 0.05 and a scale of 240 / 12 = 20, which gives one pixel.
    panel.body = "    <g stroke-width=\"" + Number(stroke) + "\">\n" + body + "    </g>\n";
    panel.xMin -= margin;
    panel.xMax += margin;
    panel.yMin -= margin;
    panel.yMax += margin;
    panels.push_back(panel);
  }

  // Panels side by side, each scaled to the same height in pixels.
  const double panelPixels = 240, labelPixels = 20, gapPixels = 16;
  double widthPixels = gapPixels;
  std::ostringstream content;
  for (const Panel& panel : panels) {
    double scale = panelPixels / (panel.yMax - panel.yMin);
    double panelWidth = (panel.xMax - panel.xMin) * scale;
    // The panel is moved below the label strip, so the text's negative y puts the label above the
    // frame.
    content << "  <g class=\"representation\" id=\"panel-" << Escape(panel.id)
            << "\" transform=\"translate(" << Number(widthPixels) << " " << Number(labelPixels)
            << ")\">\n";
    content << "    <text x=\"0\" y=\"-6\" font-family=\"sans-serif\" font-size=\"12\">"
            << Escape(panel.id) << "</text>\n";
    content << "    <rect x=\"0\" y=\"0\" width=\"" << Number(panelWidth) << "\" height=\""
            << Number(panelPixels) << "\" fill=\"white\" stroke=\"#bbbbbb\"/>\n";
    // y up: flip, then move the panel's corner (xMin, yMax) to the origin.
    content << "   <g transform=\"matrix(" << Number(scale) << " 0 0 " << Number(-scale) << " "
            << Number(-panel.xMin * scale) << " " << Number(panel.yMax * scale) << ")\">\n"
            << panel.body << "   </g>\n  </g>\n";
    widthPixels += panelWidth + gapPixels;
  }
  double heightPixels = labelPixels + panelPixels + gapPixels;
  // Without panels the width would be a single gap; two gaps leave a small but valid empty
  // drawing.
  if (panels.empty()) widthPixels = 2 * gapPixels;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(widthPixels)
      << "\" height=\"" << Number(heightPixels) << "\" viewBox=\"0 0 " << Number(widthPixels) << " "
      << Number(heightPixels) << "\">\n"
      << "  <title>" << Escape(document.File()) << "</title>\n";
  if (!skipped.empty()) {
    // "--" may not appear inside an XML comment.
    std::string text = Escape(skipped);
    // Searches from the start again after each change, since a replacement can leave a new pair:
    // "---" becomes "- --" and then "- - -".
    for (std::string::size_type at; (at = text.find("--")) != std::string::npos;)
      text.replace(at, 2, "- -");
    out << "  <!-- not drawn:" << text << " -->\n";
  }
  out << content.str() << "</svg>\n";
}
