// Drawing a document's symbols as SVG.
#include "SvgRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "PngPicture.h"
#include "VORISpecAttrAccess.h"
#include "VORLists.h"
#include "XmlText.h"

namespace {

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

std::string Number(double value) {
  if (value == 0) value = 0;  // a rotation by zero leaves -0 in the matrix
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", value);
  return buffer;
}

// The model maps (x, y) to (c0 x + c1 y + c4, c2 x + c3 y + c5); SVG's
// matrix(a, b, c, d, e, f) maps it to (a x + c y + e, b x + d y + f).
std::string SvgMatrix(const VORMathTransformation2D& m) {
  return "matrix(" + Number(m.Coef(0)) + " " + Number(m.Coef(2)) + " " + Number(m.Coef(1)) + " " +
         Number(m.Coef(3)) + " " + Number(m.Coef(4)) + " " + Number(m.Coef(5)) + ")";
}

VORMathPoint2D Map(const VORMathTransformation2D& m, double x, double y) {
  return m * VORMathPoint2D(x, y);
}

// An arc from angle `start` to `end` (radians, counter-clockwise in the
// model's y-up frame) on the ellipse of radii rx, ry about the origin.
std::string ArcPath(double rx, double ry, double start, double end) {
  double sweep = std::fmod(end - start, 2 * VORPI);
  if (sweep < 0) sweep += 2 * VORPI;
  if (sweep == 0 && end != start) sweep = 2 * VORPI;
  auto at = [&](double t) { return Number(rx * std::cos(t)) + " " + Number(ry * std::sin(t)); };
  if (sweep >= 2 * VORPI - 1e-12) {
    // A full turn in two halves: one arc command cannot end where it starts.
    double middle = start + VORPI;
    return "M " + at(start) + " A " + Number(rx) + " " + Number(ry) + " 0 1 1 " + at(middle) +
           " A " + Number(rx) + " " + Number(ry) + " 0 1 1 " + at(start);
  }
  return "M " + at(start) + " A " + Number(rx) + " " + Number(ry) + " 0 " +
         (sweep > VORPI ? "1" : "0") + " 1 " + at(start + sweep);
}

VORISpecObject_var ParentOf(VORISpecObject* feature) {
  return VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
}

// A string, number or list of features of `feature`, read through its
// attribute access (texts, pictures, groups and containers, which the
// module has no interface for).
struct Attributes {
  explicit Attributes(VORISpecObject* feature) : access(feature) {}
  VORISpecAttrKey_var Key(const char* name) const {
    if (!access) return VORISpecAttrKey_var();
    VORISpecAttrKey_var key =
        VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
    return key && access->HasAttributeValue(key) ? key : VORISpecAttrKey_var();
  }
  std::string Text(const char* name) const {
    VORISpecAttrKey_var key = Key(name);
    const char* text = key ? access->ReadStringAttribute(key) : nullptr;
    return text ? text : "";
  }
  double Real(const char* name, int index, double otherwise) const {
    VORISpecAttrKey_var key = Key(name);
    return key ? access->ReadRealAttribute(key, index) : otherwise;
  }
  std::vector<VORISpecObject_var> Features(const char* name) const {
    std::vector<VORISpecObject_var> features;
    VORISpecAttrKey_var key = Key(name);
    if (!key) return features;
    for (int i = 1; i <= access->CountListAttribute(key); ++i) {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
      if (value) features.push_back(value);
    }
    return features;
  }
  VORISpecObject_var Feature(const char* name) const {
    VORISpecAttrKey_var key = Key(name);
    if (!key) return VORISpecObject_var();
    return VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
  }
  VORISpecAttrAccess_var access;
};

// What a panel draws, in the panel's model coordinates, before its scale
// is known.
struct Drawing {
  enum Kind { Outline, Point, Text, Picture, ShapeBox, RepresentationBox, Origin };
  Kind kind;
  std::string id;
  std::string body;                    // Outline: the SVG element in the shape's local frame
  VORMathTransformation2D placement;   // Outline: local frame to panel
  std::vector<VORMathPoint2D> points;  // everything else
  bool filled = false;
  std::string text;  // Text: the text; Picture: the source
};

struct Panel {
  std::string id;                  // of the panel element
  std::string label;               // above it
  std::vector<std::string> notes;  // below it
  std::vector<Drawing> drawings;
  double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
  void Extend(const VORMathPoint2D& p) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  bool Empty() const { return !(xMin <= xMax); }
};

class Collector {
 public:
  Collector(SymbolDocument& document, const SvgRenderer::Options& options, std::string* skipped)
      : _document(document), _options(options), _skipped(*skipped) {}

  /// Draws `feature` and what it holds into `panel`; `inView`: placed as in
  /// the view, else in the frame of its owner.
  void Draw(Panel& panel, VORISpecObject* feature, bool inView);

 private:
  struct Work {
    VORISpecObject_var feature;
  };
  void Shape(Panel& panel, VORISpecObject* shape, const VORMathTransformation2D& frame);
  void TextItem(Panel& panel, VORISpecObject* text, const VORMathTransformation2D& frame);
  void PictureItem(Panel& panel, VORISpecObject* picture, const VORMathTransformation2D& frame);
  void RepresentationBox(Panel& panel, VORISpecObject* representation,
                         const VORMathTransformation2D& frame);
  // Where features held by `feature` are placed in the view: the matrix of
  // the first feature up its aggregation that the view can place (a set, a
  // group, a container), by the view positioning services.
  bool FrameInView(VORISpecObject* feature, VORMathTransformation2D* frame);
  void Skip(const std::string& id, const std::string& why) {
    _skipped += " " + id + " (" + why + ")";
  }

  SymbolDocument& _document;
  const SvgRenderer::Options& _options;
  std::string& _skipped;
  std::unordered_map<const VORBaseUnknown*, VORMathTransformation2D> _frames;
};

bool Collector::FrameInView(VORISpecObject* feature, VORMathTransformation2D* frame) {
  VORISpecObject_var at(feature);
  std::vector<const VORBaseUnknown*> walked;
  for (std::size_t steps = 0; at; ++steps) {
    auto known = _frames.find(at.GetPointer());
    if (known != _frames.end()) {
      *frame = known->second;
      for (const VORBaseUnknown* on : walked) _frames.emplace(on, *frame);
      return true;
    }
    if (FeatureKinds::HasTrait(FeatureKinds::TypeOf(at), VORTraitViewable)) {
      auto service = PelmorphModule::MatrixInView();
      VORMathTransformation2D matrix;
      if (!service || service(VORBaseUnknown_var(at.GetPointer()), matrix) < 0) return false;
      _frames.emplace(at.GetPointer(), matrix);
      for (const VORBaseUnknown* on : walked) _frames.emplace(on, matrix);
      *frame = matrix;
      return true;
    }
    walked.push_back(at.GetPointer());
    at = ParentOf(at);
  }
  return false;
}

void Collector::Shape(Panel& panel, VORISpecObject* shape, const VORMathTransformation2D& frame) {
  const std::string id = shape->GetFeatureId();
  // A pin is drawn as the line it is, a text box as its rectangle.
  const std::string type = FeatureKinds::TypeOf(shape);
  auto access = ModuleCalls::ShapeAccess(shape);
  if (!access) return Skip(id, "the module gives no shape access");
  VORMathTransformation2D local;
  if (access->GetMatrix(local) < 0) return Skip(id, "GetMatrix failed");
  const VORMathTransformation2D placement = frame * local;
  Drawing drawing;
  drawing.id = id;
  drawing.placement = placement;
  if (FeatureKinds::IsPoint(type)) {
    drawing.kind = Drawing::Point;
    drawing.points.push_back(Map(placement, 0, 0));
    panel.Extend(drawing.points.back());
    panel.drawings.push_back(drawing);
    return;
  }
  drawing.kind = Drawing::Outline;
  drawing.filled = access->IsFilled() > 0;
  std::vector<VORMathPoint2D> outline;  // local points the outline passes through
  if (FeatureKinds::IsRectangle(type)) {
    double width = 0, height = 0, corner = 0;
    access->GetWidth(width);
    access->GetHeight(height);
    auto rectangle = ModuleCalls::Rectangle(shape);
    if (rectangle) rectangle->GetCornerRadius(corner);
    drawing.body = "<rect x=\"" + Number(-std::fabs(width) / 2) + "\" y=\"" +
                   Number(-std::fabs(height) / 2) + "\" width=\"" + Number(std::fabs(width)) +
                   "\" height=\"" + Number(std::fabs(height)) + "\" rx=\"" + Number(corner) +
                   "\" ry=\"" + Number(corner) + "\"/>";
    outline = {{-width / 2, -height / 2}, {width / 2, height / 2}};
  } else if (FeatureKinds::HasVertices(type)) {
    std::vector<double> vertices = SymbolDocument::Vertices(shape);
    if (vertices.size() < 4) return Skip(id, "no vertices");
    std::string points;
    for (std::size_t i = 0; i + 1 < vertices.size(); i += 2) {
      points += (points.empty() ? "" : " ") + Number(vertices[i]) + "," + Number(vertices[i + 1]);
      outline.push_back({vertices[i], vertices[i + 1]});
    }
    drawing.body = "<polyline points=\"" + points + "\"/>";
  } else if (FeatureKinds::IsArc(type)) {
    double rx = 0, ry = 0, start = 0, end = 0;
    if (!ModuleCalls::ArcValues(shape, FeatureKinds::IsArcCircle(type), &rx, &ry, &start, &end))
      return Skip(id, "no radius or angles");
    drawing.body = "<path d=\"" + ArcPath(rx, ry, start, end) + "\"/>";
    outline = {{rx * std::cos(start), ry * std::sin(start)},
               {rx * std::cos(end), ry * std::sin(end)}};
  } else {
    return Skip(id, "not a shape the tool draws");
  }
  for (const VORMathPoint2D& p : outline) panel.Extend(Map(placement, p.x, p.y));
  // The module's box, under the same placement, bounds what is drawn.
  auto box = ModuleCalls::BoundingBox(shape);
  Drawing boxDrawing;
  if (box) {
    VORMathPoint2D c[4];
    box->GetBoundingBox(placement, c[0], c[1], c[2], c[3]);
    boxDrawing.kind = Drawing::ShapeBox;
    boxDrawing.id = id;
    boxDrawing.points = {c[0], c[1], c[3], c[2]};
    for (const VORMathPoint2D& corner : boxDrawing.points) panel.Extend(corner);
  }
  panel.drawings.push_back(drawing);
  if (box && _options.boxes) panel.drawings.push_back(boxDrawing);
}

void Collector::TextItem(Panel& panel, VORISpecObject* text, const VORMathTransformation2D& frame) {
  Attributes attributes(text);
  Drawing drawing;
  drawing.kind = Drawing::Text;
  drawing.id = text->GetFeatureId();
  drawing.text = attributes.Text("text");
  drawing.points.push_back(
      Map(frame, attributes.Real("position", 1, 0), attributes.Real("position", 2, 0)));
  panel.Extend(drawing.points.back());
  panel.drawings.push_back(drawing);
}

void Collector::PictureItem(Panel& panel, VORISpecObject* picture,
                            const VORMathTransformation2D& frame) {
  Attributes attributes(picture);
  const double x = attributes.Real("position", 1, 0), y = attributes.Real("position", 2, 0);
  const double w = std::fabs(attributes.Real("width", 1, 0)) / 2;
  const double h = std::fabs(attributes.Real("height", 1, 0)) / 2;
  Drawing drawing;
  drawing.kind = Drawing::Picture;
  drawing.id = picture->GetFeatureId();
  drawing.text = attributes.Text("source");
  drawing.points = {Map(frame, x - w, y - h), Map(frame, x + w, y - h), Map(frame, x + w, y + h),
                    Map(frame, x - w, y + h)};
  for (const VORMathPoint2D& corner : drawing.points) panel.Extend(corner);
  panel.drawings.push_back(drawing);
}

// The box of the geometries and pictures that have one (a point has none,
// nor has a picture for the module), as the list box gives it.
void Collector::RepresentationBox(Panel& panel, VORISpecObject* representation,
                                  const VORMathTransformation2D& frame) {
  auto access = ModuleCalls::Representation(representation);
  auto service = PelmorphModule::ListBox();
  if (!access || !service) return;
  VORListValVORBaseUnknown_var geometries, pictures, boxed;
  access->GetGeometries(geometries);
  access->GetPictures(pictures);
  std::string leftOut;
  for (const VORListValVORBaseUnknown_var* list : {&geometries, &pictures})
    for (int i = 1; i <= list->Size(); ++i) {
      VORISpecObject_var item((*list)[i]);
      std::string type = FeatureKinds::TypeOf(item);
      if (FeatureKinds::IsShape(type) && !FeatureKinds::IsPoint(type) &&
          ModuleCalls::BoundingBox(item))
        boxed.Append(VORBaseUnknown_var((*list)[i]));
      else
        leftOut += (leftOut.empty() ? "" : ", ") + ModuleCalls::FeatureId(item);
    }
  const std::string id = representation->GetFeatureId();
  double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
  if (boxed.Size() > 0) service(boxed, c[0], c[1], c[2], c[3], 0);
  if (std::isnan(c[0][0])) {
    panel.notes.push_back(id + ": no box (" +
                          (geometries.Size() + pictures.Size() == 0
                               ? std::string("no geometries and no pictures")
                               : "nothing in it has a box") +
                          ")");
    return;
  }
  if (!leftOut.empty()) panel.notes.push_back(id + "'s box leaves out " + leftOut + " (no box)");
  Drawing drawing;
  drawing.kind = Drawing::RepresentationBox;
  drawing.id = id;
  drawing.points = {Map(frame, c[0][0], c[0][1]), Map(frame, c[1][0], c[1][1]),
                    Map(frame, c[3][0], c[3][1]), Map(frame, c[2][0], c[2][1])};
  panel.drawings.push_back(drawing);
}

void Collector::Draw(Panel& panel, VORISpecObject* start, bool inView) {
  // Depth first, without recursion: groups and containers may nest deep.
  std::vector<VORISpecObject_var> stack{VORISpecObject_var(start)};
  const VORMathTransformation2D identity;
  while (!stack.empty()) {
    VORISpecObject_var feature = stack.back();
    stack.pop_back();
    const std::string type = FeatureKinds::TypeOf(feature);
    const std::string id = feature->GetFeatureId();
    std::vector<VORISpecObject_var> held;  // drawn after, in order
    VORMathTransformation2D frame = identity;
    const bool drawsItself = FeatureKinds::IsShape(type) || FeatureKinds::IsText(type) ||
                             FeatureKinds::IsPicture(type) || FeatureKinds::IsRepresentation(type);
    if (inView && drawsItself && !FrameInView(feature, &frame)) {
      Skip(id, "not placed in the view");
      continue;
    }
    if (FeatureKinds::IsShape(type)) {
      Shape(panel, feature, frame);
    } else if (FeatureKinds::IsText(type)) {
      TextItem(panel, feature, frame);
    } else if (FeatureKinds::IsPicture(type)) {
      PictureItem(panel, feature, frame);
    } else if (FeatureKinds::IsRepresentation(type)) {
      auto representation = ModuleCalls::Representation(feature);
      if (!representation) {
        Skip(id, "the module gives no representation access");
        continue;
      }
      VORListValVORBaseUnknown_var geometries, texts, pictures;
      representation->GetGeometries(geometries);
      representation->GetTexts(texts);
      representation->GetPictures(pictures);
      for (const VORListValVORBaseUnknown_var* list : {&geometries, &texts, &pictures})
        for (int i = 1; i <= list->Size(); ++i) held.emplace_back((*list)[i]);
      if (_options.boxes) RepresentationBox(panel, feature, frame);
    } else if (FeatureKinds::IsRepresentationSet(type)) {
      auto set = ModuleCalls::RepresentationSet(feature);
      VORBaseUnknown_var shown = set ? set->GetCurrentRepresentation() : VORBaseUnknown_var();
      if (!shown && set) shown = set->GetRepresentation();
      if (shown) held.emplace_back(shown.GetPointer());
    } else if (FeatureKinds::IsGroup(type)) {
      held = Attributes(feature).Features("members");
    } else if (FeatureKinds::IsSymbolContainer(type)) {
      Attributes attributes(feature);
      held = attributes.Features("components");
      if (VORISpecObject_var set = attributes.Feature("representations")) held.push_back(set);
    } else {
      Skip(id, "a " + type + " is not drawn");
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it) stack.push_back(*it);
  }
}

// --- output ---------------------------------------------------------------------

const double kPanelPixels = 240, kLabelPixels = 20, kNotePixels = 14, kGapPixels = 16;

// Strokes are as wide in the picture's pixels at every size it is shown
// at. Each panel's stroke width is 1.5 pixels at the picture's own size,
// in model units; where the viewer keeps strokes of constant width on the
// screen (vector-effect), they are 1.5 of its pixels at any zoom. A viewer
// that does not know the property ignores the whole rule and keeps the
// first.
const char* const kStrokeStyle =
    "  <style>@supports (vector-effect: non-scaling-stroke) { g.panel * { vector-effect: "
    "non-scaling-stroke; } g.panel g { stroke-width: 1.5px; } g.panel [stroke-dasharray] { "
    "stroke-dasharray: 6 3; } }</style>\n";

struct Layout {
  double scale;  // pixels per model unit
  double width, height;
};

// Writes one drawing of a panel drawn at `s` pixels a model unit, in a
// picture drawn `zoom` times its own size (dashes are of its pixels, as
// strokes are).
void EmitDrawing(const Drawing& drawing, double s, double zoom, std::ostream& out) {
  auto polygon = [&](const std::vector<VORMathPoint2D>& points) {
    std::string text;
    for (const VORMathPoint2D& p : points)
      text += (text.empty() ? "" : " ") + Number(p.x) + "," + Number(p.y);
    return text;
  };
  switch (drawing.kind) {
    case Drawing::Outline:
      out << "      <g data-feature=\"" << XmlEscaped(drawing.id) << "\" transform=\""
          << SvgMatrix(drawing.placement) << "\" "
          << (drawing.filled ? "fill=\"#9ecae1\"" : "fill=\"none\"") << " stroke=\"#08519c\">"
          << drawing.body << "</g>\n";
      break;
    case Drawing::Point:
      out << "      <circle data-feature=\"" << XmlEscaped(drawing.id) << "\" cx=\""
          << Number(drawing.points[0].x) << "\" cy=\"" << Number(drawing.points[0].y) << "\" r=\""
          << Number(3 / s) << "\" fill=\"#08519c\" stroke=\"none\"/>\n";
      break;
    case Drawing::Text:
      // Upright, at its position, the same size in every panel.
      out << "      <text data-feature=\"" << XmlEscaped(drawing.id) << "\" transform=\"matrix("
          << Number(1 / s) << " 0 0 " << Number(-1 / s) << " " << Number(drawing.points[0].x) << " "
          << Number(drawing.points[0].y)
          << ")\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#252525\">"
          << XmlEscaped(drawing.text) << "</text>\n";
      break;
    case Drawing::Picture: {
      const VORMathPoint2D& a = drawing.points[0];
      const VORMathPoint2D& c = drawing.points[2];
      out << "      <g data-feature=\"" << XmlEscaped(drawing.id) << "\" class=\"picture\">"
          << "<polygon points=\"" << polygon(drawing.points)
          << "\" fill=\"#f0f0f0\" stroke=\"#636363\"/><line x1=\"" << Number(a.x) << "\" y1=\""
          << Number(a.y) << "\" x2=\"" << Number(c.x) << "\" y2=\"" << Number(c.y)
          << "\" stroke=\"#bdbdbd\"/><text transform=\"matrix(" << Number(1 / s) << " 0 0 "
          << Number(-1 / s) << " " << Number(drawing.points[3].x) << " "
          << Number(drawing.points[3].y)
          << ")\" dy=\"11\" font-family=\"sans-serif\" font-size=\"9\" fill=\"#636363\">"
          << XmlEscaped(drawing.text) << "</text></g>\n";
      break;
    }
    case Drawing::ShapeBox:
      out << "      <polygon class=\"shape-box\" data-feature=\"" << XmlEscaped(drawing.id)
          << "\" points=\"" << polygon(drawing.points) << "\" fill=\"none\" stroke=\"#e6550d\"/>\n";
      break;
    case Drawing::RepresentationBox:
      out << "      <polygon class=\"representation-box\" data-feature=\"" << XmlEscaped(drawing.id)
          << "\" points=\"" << polygon(drawing.points)
          << "\" fill=\"none\" stroke=\"#31a354\" stroke-dasharray=\"" << Number(6 / (s * zoom))
          << " " << Number(3 / (s * zoom)) << "\"/>\n";
      break;
    case Drawing::Origin: {
      const double arm = 4 / s;
      const VORMathPoint2D& p = drawing.points[0];
      out << "      <path class=\"origin\" d=\"M " << Number(p.x - arm) << " " << Number(p.y)
          << " H " << Number(p.x + arm) << " M " << Number(p.x) << " " << Number(p.y - arm) << " V "
          << Number(p.y + arm) << "\" stroke=\"#969696\"/>\n";
      break;
    }
  }
}

void Emit(const Panel& panel, const Layout& layout, double left, double top, bool plain,
          double zoom, std::ostream& out) {
  const double s = layout.scale;
  const double stroke = 1.5 / (s * zoom);
  // The pixel of model (0, 0): y up, so the panel's top is at yMax.
  const double originX = left - panel.xMin * s, originY = top + panel.yMax * s;
  out << "  <g class=\"panel\" id=\"panel-" << XmlEscaped(panel.id) << "\" data-origin=\""
      << Number(originX) << " " << Number(originY) << "\" data-scale=\"" << Number(s) << "\">\n";
  if (!plain)
    out << "    <text x=\"" << Number(left) << "\" y=\"" << Number(top - 6)
        << "\" font-family=\"sans-serif\" font-size=\"12\">" << XmlEscaped(panel.label)
        << "</text>\n"
        << "    <rect x=\"" << Number(left) << "\" y=\"" << Number(top) << "\" width=\""
        << Number(layout.width) << "\" height=\"" << Number(layout.height)
        << "\" fill=\"white\" stroke=\"#bbbbbb\"/>\n";
  for (std::size_t i = 0; i < (plain ? 0 : panel.notes.size()); ++i)
    out << "    <text class=\"note\" x=\"" << Number(left) << "\" y=\""
        << Number(top + layout.height + kNotePixels * static_cast<double>(i + 1))
        << "\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#a63603\">"
        << XmlEscaped(panel.notes[i]) << "</text>\n";
  out << "    <g transform=\"matrix(" << Number(s) << " 0 0 " << Number(-s) << " "
      << Number(originX) << " " << Number(originY) << ")\" stroke-width=\"" << Number(stroke)
      << "\">\n";
  for (const Drawing& drawing : panel.drawings) EmitDrawing(drawing, s, zoom, out);
  out << "    </g>\n  </g>\n";
}

}  // namespace

std::vector<SvgRenderer::PanelScale> SvgRenderer::RenderPng(SymbolDocument& document, int size,
                                                            std::ostream& out,
                                                            const std::string& outputName,
                                                            const Options& options) {
  // Drawn for the pixels of the PNG: a raster keeps no stroke's width.
  Options raster = options;
  raster.strokeStyle = false;
  raster.rasterSide = size;
  std::ostringstream svg;
  std::vector<PanelScale> panels = Render(document, svg, raster);
  PngPicture::Write(svg.str(), size, out, outputName);
  return panels;
}

std::string SvgRenderer::ShapeElement(SymbolDocument& document, VORISpecObject* shape, double scale,
                                      bool inView) {
  std::string skipped;
  const Options options;
  Collector collector(document, options, &skipped);
  Panel panel;
  collector.Draw(panel, shape, inView);
  std::ostringstream out;
  for (const Drawing& drawing : panel.drawings) EmitDrawing(drawing, scale, 1, out);
  return out.str();
}

std::vector<SvgRenderer::PanelScale> SvgRenderer::Render(SymbolDocument& document,
                                                         std::ostream& out,
                                                         const Options& options) {
  std::vector<Panel> panels;
  std::string skipped;
  Collector collector(document, options, &skipped);
  VORIContainer* container = document.Container();
  const int count = container->CountFeatures();
  auto origin = [](Panel& panel) {
    Drawing drawing;
    drawing.kind = Drawing::Origin;
    drawing.points.push_back(VORMathPoint2D(0, 0));
    panel.Extend(drawing.points.back());
    panel.drawings.push_back(drawing);
  };

  if (options.only) {
    Panel panel;
    panel.id = options.only->GetFeatureId();
    panel.label = panel.id + " (" + FeatureKinds::TypeOf(options.only) + ")";
    collector.Draw(panel, options.only, false);
    if (!options.plain) origin(panel);
    panels.push_back(std::move(panel));
  } else if (options.view) {
    Panel panel;
    panel.id = "view";
    const std::optional<ViewDescription>& view = document.View();
    if (!view) {
      panel.label = "view: the document has none";
    } else {
      panel.label = "view \"" + view->nodes.front().name + "\"" +
                    (view->scale ? ", scale " + PlainNumber(*view->scale) : std::string());
      for (const ViewNodeDescription& node : view->nodes)
        for (const ViewShowing& showing : node.showings)
          if (VORISpecObject* feature = document.Find(showing.featureId))
            collector.Draw(panel, feature, true);
    }
    panels.push_back(std::move(panel));
  } else {
    // Representations, then the symbol containers and groups that nothing
    // drawn holds.
    for (int pass = 0; pass < 3; ++pass)
      for (int i = 1; i <= count; ++i) {
        VORISpecObject* feature = container->GetFeature(i);
        const std::string type = FeatureKinds::TypeOf(feature);
        bool wanted = pass == 0   ? FeatureKinds::IsRepresentation(type)
                      : pass == 1 ? FeatureKinds::IsSymbolContainer(type)
                                  : FeatureKinds::IsGroup(type);
        if (!wanted) continue;
        if (pass > 0) {
          VORISpecObject_var parent = ParentOf(feature);
          std::string parentType = FeatureKinds::TypeOf(parent);
          if (parent &&
              (FeatureKinds::IsGroup(parentType) || FeatureKinds::IsSymbolContainer(parentType)))
            continue;
        }
        Panel panel;
        panel.id = feature->GetFeatureId();
        panel.label = panel.id + " (" + type + ")";
        collector.Draw(panel, feature, false);
        origin(panel);  // over what is drawn
        panels.push_back(std::move(panel));
      }
  }

  // Scales: each panel to the same height, or one scale for all.
  for (Panel& panel : panels) {
    if (panel.Empty()) {
      panel.xMin = panel.yMin = -1;
      panel.xMax = panel.yMax = 1;
    }
    double size = std::max(panel.xMax - panel.xMin, panel.yMax - panel.yMin);
    if (!(size > 0)) {
      // Everything at one point (a point, a shape of no size): a unit
      // around it, as for an empty panel.
      panel.xMin -= 1;
      panel.xMax += 1;
      panel.yMin -= 1;
      panel.yMax += 1;
      size = 2;
    }
    double margin = size / 10;
    panel.xMin -= margin;
    panel.xMax += margin;
    panel.yMin -= margin;
    panel.yMax += margin;
  }
  double sharedScale = std::numeric_limits<double>::infinity();
  for (const Panel& panel : panels)
    sharedScale = std::min(
        sharedScale, kPanelPixels / std::max(panel.xMax - panel.xMin, panel.yMax - panel.yMin));
  double widthPixels = kGapPixels, heightPixels = 0;
  std::vector<Layout> layouts;
  std::size_t mostNotes = 0;
  for (const Panel& panel : panels) {
    double scale = options.sameScale ? sharedScale : kPanelPixels / (panel.yMax - panel.yMin);
    if (!options.sameScale && (panel.xMax - panel.xMin) * scale > 4 * kPanelPixels)
      scale = 4 * kPanelPixels / (panel.xMax - panel.xMin);  // a very wide panel
    Layout layout{scale, (panel.xMax - panel.xMin) * scale, (panel.yMax - panel.yMin) * scale};
    // Wide enough for its label and notes (about 7 pixels a character).
    std::size_t longest = options.plain ? 0 : panel.label.size();
    for (const std::string& note : panel.notes)
      if (!options.plain) longest = std::max(longest, note.size());
    layout.width = std::max(layout.width, 7.0 * static_cast<double>(longest));
    layouts.push_back(layout);
    heightPixels = std::max(heightPixels, layout.height);
    if (!options.plain) mostNotes = std::max(mostNotes, panel.notes.size());
  }
  const double top = options.plain ? kGapPixels : kLabelPixels;
  // The panels side by side, each written to `out` as it is laid out: a
  // picture of a million shapes is not held whole.
  std::vector<double> lefts;
  lefts.reserve(panels.size());
  for (const Layout& layout : layouts) {
    lefts.push_back(widthPixels);
    widthPixels += layout.width + kGapPixels;
  }
  heightPixels += top + kGapPixels + kNotePixels * static_cast<double>(mostNotes);
  if (panels.empty()) widthPixels = 2 * kGapPixels;
  // Drawn into a raster of another size, strokes are of its pixels.
  const double zoom =
      options.rasterSide > 0 ? options.rasterSide / std::max(widthPixels, heightPixels) : 1;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(widthPixels)
      << "\" height=\"" << Number(heightPixels) << "\" viewBox=\"0 0 " << Number(widthPixels) << " "
      << Number(heightPixels) << "\">\n"
      << "  <title>" << XmlEscaped(document.File()) << "</title>\n"
      << (options.strokeStyle ? kStrokeStyle : "");
  if (!skipped.empty()) {
    // "--" may not appear inside an XML comment.
    std::string text = XmlEscaped(skipped);
    for (std::string::size_type at; (at = text.find("--")) != std::string::npos;)
      text.replace(at, 2, "- -");
    out << "  <!-- not drawn:" << text << " -->\n";
  }
  for (std::size_t i = 0; i < panels.size(); ++i)
    Emit(panels[i], layouts[i], lefts[i], top, options.plain, zoom, out);
  out << "</svg>\n";
  std::vector<PanelScale> scales;
  scales.reserve(panels.size());
  for (std::size_t i = 0; i < panels.size(); ++i)
    scales.push_back(PanelScale{std::move(panels[i].id), layouts[i].scale});
  return scales;
}
