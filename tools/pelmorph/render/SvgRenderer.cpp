// Drawing a document's symbols as SVG.
#include "SvgRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "FeatureKinds.h"
#include "JsonText.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "PngPicture.h"
#include "VORISpecAttrAccess.h"
#include "VORLists.h"
#include "XmlText.h"

namespace {

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// Nine significant digits, as printf's "%.9g" writes them.
std::string Number(double value) {
  if (value == 0) value = 0;  // a rotation by zero leaves -0 in the matrix
  char buffer[32];
  const std::to_chars_result written =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
  return std::string(buffer, written.ptr);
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

using Item = SvgRenderer::Item;

// How features are drawn: the SVG below and the page's drawing
// (StyleJson) take their colours and sizes from here.
namespace Style {
const char* const kStroke = "#08519c";
const char* const kFill = "#9ecae1";
const char* const kPoint = "#08519c";
const char* const kText = "#252525";
const char* const kPicture = "#f0f0f0";
const char* const kPictureStroke = "#636363";
const char* const kPictureCross = "#bdbdbd";
const char* const kPictureText = "#636363";
constexpr int kTextSize = 11, kPictureTextSize = 9;
constexpr double kPointPixels = 3;
}  // namespace Style

// What a panel draws, in the panel's model coordinates, before its scale
// is known: a feature, or one of the marks the panel adds.
struct Drawing {
  enum Kind { Feature, ShapeBox, RepresentationBox, Origin };
  Kind kind = Feature;
  Item item;                           // a feature; the boxes' id
  std::vector<VORMathPoint2D> points;  // the boxes' corners, the origin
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
  /// Extends the panel by what `item` takes in, and the item's extent.
  void Extend(Item& item, const VORMathPoint2D& p) {
    Extend(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    std::array<double, 4>& e = item.extent;
    e = {std::min(e[0], p.x), std::min(e[1], p.y), std::max(e[2], p.x), std::max(e[3], p.y)};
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
  Drawing drawing;
  Item& item = drawing.item;
  item.id = id;
  item.frame = frame;
  item.placement = frame * local;
  if (FeatureKinds::IsPoint(type)) {
    item.kind = Item::Point;
    const VORMathPoint2D at = Map(item.placement, 0, 0);
    item.values = {at.x, at.y};
    panel.Extend(item, at);
    panel.drawings.push_back(std::move(drawing));
    return;
  }
  item.filled = access->IsFilled() > 0;
  std::vector<VORMathPoint2D> outline;  // local points the outline passes through
  if (FeatureKinds::IsRectangle(type)) {
    double width = 0, height = 0, corner = 0;
    access->GetWidth(width);
    access->GetHeight(height);
    auto rectangle = ModuleCalls::Rectangle(shape);
    if (rectangle) rectangle->GetCornerRadius(corner);
    item.kind = Item::Rectangle;
    item.values = {std::fabs(width), std::fabs(height), corner};
    outline = {{-width / 2, -height / 2}, {width / 2, height / 2}};
  } else if (FeatureKinds::HasVertices(type)) {
    item.kind = Item::Polyline;
    item.values = SymbolDocument::Vertices(shape);
    if (item.values.size() < 4) return Skip(id, "no vertices");
    for (std::size_t i = 0; i + 1 < item.values.size(); i += 2)
      outline.push_back({item.values[i], item.values[i + 1]});
  } else if (FeatureKinds::IsArc(type)) {
    double rx = 0, ry = 0, start = 0, end = 0;
    if (!ModuleCalls::ArcValues(shape, FeatureKinds::IsArcCircle(type), &rx, &ry, &start, &end))
      return Skip(id, "no radius or angles");
    item.kind = Item::Arc;
    item.text = ArcPath(rx, ry, start, end);
    outline = {{rx * std::cos(start), ry * std::sin(start)},
               {rx * std::cos(end), ry * std::sin(end)}};
  } else {
    return Skip(id, "not a shape the tool draws");
  }
  for (const VORMathPoint2D& p : outline) panel.Extend(item, Map(item.placement, p.x, p.y));
  // The module's box, under the same placement, bounds what is drawn.
  auto box = ModuleCalls::BoundingBox(shape);
  Drawing boxDrawing;
  if (box) {
    VORMathPoint2D c[4];
    box->GetBoundingBox(item.placement, c[0], c[1], c[2], c[3]);
    boxDrawing.kind = Drawing::ShapeBox;
    boxDrawing.item.id = id;
    boxDrawing.points = {c[0], c[1], c[3], c[2]};
    std::array<double, 4> bounds = {c[0].x, c[0].y, c[0].x, c[0].y};
    for (const VORMathPoint2D& corner : boxDrawing.points) {
      panel.Extend(item, corner);
      bounds = {std::min(bounds[0], corner.x), std::min(bounds[1], corner.y),
                std::max(bounds[2], corner.x), std::max(bounds[3], corner.y)};
    }
    item.bounds = bounds;
  }
  panel.drawings.push_back(std::move(drawing));
  if (box && _options.boxes) panel.drawings.push_back(std::move(boxDrawing));
}

void Collector::TextItem(Panel& panel, VORISpecObject* text, const VORMathTransformation2D& frame) {
  Attributes attributes(text);
  Drawing drawing;
  Item& item = drawing.item;
  item.kind = Item::Text;
  item.id = text->GetFeatureId();
  item.text = attributes.Text("text");
  item.frame = frame;
  const VORMathPoint2D at =
      Map(frame, attributes.Real("position", 1, 0), attributes.Real("position", 2, 0));
  item.values = {at.x, at.y};
  panel.Extend(item, at);
  panel.drawings.push_back(std::move(drawing));
}

void Collector::PictureItem(Panel& panel, VORISpecObject* picture,
                            const VORMathTransformation2D& frame) {
  Attributes attributes(picture);
  const double x = attributes.Real("position", 1, 0), y = attributes.Real("position", 2, 0);
  const double w = std::fabs(attributes.Real("width", 1, 0)) / 2;
  const double h = std::fabs(attributes.Real("height", 1, 0)) / 2;
  Drawing drawing;
  Item& item = drawing.item;
  item.kind = Item::Picture;
  item.id = picture->GetFeatureId();
  item.text = attributes.Text("source");
  item.frame = frame;
  for (const VORMathPoint2D& corner : {Map(frame, x - w, y - h), Map(frame, x + w, y - h),
                                       Map(frame, x + w, y + h), Map(frame, x - w, y + h)}) {
    item.values.insert(item.values.end(), {corner.x, corner.y});
    panel.Extend(item, corner);
  }
  panel.drawings.push_back(std::move(drawing));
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
  drawing.item.id = id;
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

// The corners of a picture, or of a box.
std::string Polygon(const std::vector<double>& xy) {
  std::string text;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    text += (text.empty() ? "" : " ") + Number(xy[i]) + "," + Number(xy[i + 1]);
  return text;
}

// Writes the element of a feature in a panel drawn at `s` pixels a model
// unit. AppendItemJson gives the page the same values.
void EmitFeature(const Item& item, double s, std::ostream& out) {
  const std::vector<double>& v = item.values;
  const std::string id = XmlEscaped(item.id);
  auto shape = [&](const std::string& body) {
    out << "      <g data-feature=\"" << id << "\" transform=\"" << SvgMatrix(item.placement)
        << "\" fill=\"" << (item.filled ? Style::kFill : "none") << "\" stroke=\"" << Style::kStroke
        << "\">" << body << "</g>\n";
  };
  switch (item.kind) {
    case Item::Rectangle:
      shape("<rect x=\"" + Number(-v[0] / 2) + "\" y=\"" + Number(-v[1] / 2) + "\" width=\"" +
            Number(v[0]) + "\" height=\"" + Number(v[1]) + "\" rx=\"" + Number(v[2]) + "\" ry=\"" +
            Number(v[2]) + "\"/>");
      break;
    case Item::Polyline: {
      std::string points;
      for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        points += (points.empty() ? "" : " ") + Number(v[i]) + "," + Number(v[i + 1]);
      shape("<polyline points=\"" + points + "\"/>");
      break;
    }
    case Item::Arc:
      shape("<path d=\"" + item.text + "\"/>");
      break;
    case Item::Point:
      out << "      <circle data-feature=\"" << id << "\" cx=\"" << Number(v[0]) << "\" cy=\""
          << Number(v[1]) << "\" r=\"" << Number(Style::kPointPixels / s) << "\" fill=\""
          << Style::kPoint << "\" stroke=\"none\"/>\n";
      break;
    case Item::Text:
      // Upright, at its position, the same size in every panel.
      out << "      <text data-feature=\"" << id << "\" transform=\"matrix(" << Number(1 / s)
          << " 0 0 " << Number(-1 / s) << " " << Number(v[0]) << " " << Number(v[1])
          << ")\" font-family=\"sans-serif\" font-size=\"" << Style::kTextSize << "\" fill=\""
          << Style::kText << "\">" << XmlEscaped(item.text) << "</text>\n";
      break;
    case Item::Picture:
      out << "      <g data-feature=\"" << id << "\" class=\"picture\"><polygon points=\""
          << Polygon(v) << "\" fill=\"" << Style::kPicture << "\" stroke=\""
          << Style::kPictureStroke << "\"/><line x1=\"" << Number(v[0]) << "\" y1=\""
          << Number(v[1]) << "\" x2=\"" << Number(v[4]) << "\" y2=\"" << Number(v[5])
          << "\" stroke=\"" << Style::kPictureCross << "\"/><text transform=\"matrix("
          << Number(1 / s) << " 0 0 " << Number(-1 / s) << " " << Number(v[6]) << " "
          << Number(v[7]) << ")\" dy=\"11\" font-family=\"sans-serif\" font-size=\""
          << Style::kPictureTextSize << "\" fill=\"" << Style::kPictureText << "\">"
          << XmlEscaped(item.text) << "</text></g>\n";
      break;
  }
}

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
  const std::string id = XmlEscaped(drawing.item.id);
  switch (drawing.kind) {
    case Drawing::Feature:
      EmitFeature(drawing.item, s, out);
      break;
    case Drawing::ShapeBox:
      out << "      <polygon class=\"shape-box\" data-feature=\"" << id << "\" points=\""
          << polygon(drawing.points) << "\" fill=\"none\" stroke=\"#e6550d\"/>\n";
      break;
    case Drawing::RepresentationBox:
      out << "      <polygon class=\"representation-box\" data-feature=\"" << id << "\" points=\""
          << polygon(drawing.points) << "\" fill=\"none\" stroke=\"#31a354\" stroke-dasharray=\""
          << Number(6 / (s * zoom)) << " " << Number(3 / (s * zoom)) << "\"/>\n";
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

std::vector<SvgRenderer::Item> SvgRenderer::FeatureItems(SymbolDocument& document,
                                                         VORISpecObject* feature, bool inView) {
  std::string skipped;
  const Options options;
  Collector collector(document, options, &skipped);
  Panel panel;
  collector.Draw(panel, feature, inView);
  std::vector<Item> items;
  for (Drawing& drawing : panel.drawings)
    if (drawing.kind == Drawing::Feature) items.push_back(std::move(drawing.item));
  return items;
}

void SvgRenderer::AppendItemJson(std::string& out, const Item& item, double scale) {
  // The numbers as the SVG element writes them (none is NaN or infinite
  // in JSON: null).
  auto append = [&](double value) { out += std::isfinite(value) ? Number(value) : "null"; };
  auto number = [&](double value) {
    out += ',';
    append(value);
  };
  auto numbers = [&](const std::vector<double>& values) {
    out += ",[";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) out += ',';
      append(values[i]);
    }
    out += ']';
  };
  auto text = [&](const std::string& value) {
    out += ',';
    AppendJsonString(out, value);
  };
  static const char* const kKinds[] = {"rect", "polyline", "path", "point", "text", "picture"};
  out += "[\"";
  out += kKinds[item.kind];
  out += '"';
  text(item.id);
  switch (item.kind) {
    case Item::Rectangle:
    case Item::Polyline:
    case Item::Arc: {
      out += item.filled ? ",true" : ",false";
      const VORMathTransformation2D& m = item.placement;
      for (int coefficient : {0, 2, 1, 3, 4, 5}) number(m.Coef(coefficient));  // SVG's order
      if (item.kind == Item::Rectangle)
        for (double value : {-item.values[0] / 2, -item.values[1] / 2, item.values[0],
                             item.values[1], item.values[2]})
          number(value);
      else if (item.kind == Item::Polyline)
        numbers(item.values);
      else
        text(item.text);
      break;
    }
    case Item::Point:
      number(item.values[0]);
      number(item.values[1]);
      number(Style::kPointPixels / scale);
      break;
    case Item::Text:
      number(item.values[0]);
      number(item.values[1]);
      number(1 / scale);
      text(item.text);
      break;
    case Item::Picture:
      numbers(item.values);
      number(1 / scale);
      text(item.text);
      break;
  }
  out += ']';
}

std::string SvgRenderer::StyleJson() {
  nlohmann::json style{{"stroke", Style::kStroke},
                       {"fill", Style::kFill},
                       {"point", Style::kPoint},
                       {"text", Style::kText},
                       {"textSize", Style::kTextSize},
                       {"picture", Style::kPicture},
                       {"pictureStroke", Style::kPictureStroke},
                       {"pictureCross", Style::kPictureCross},
                       {"pictureText", Style::kPictureText},
                       {"pictureTextSize", Style::kPictureTextSize}};
  return style.dump();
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
  // What each panel's frame shows, in model units.
  std::vector<std::array<double, 4>> frames;
  for (const Panel& panel : panels)
    frames.push_back({panel.xMin, panel.yMin, panel.xMax, panel.yMax});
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
  // Drawings handed out are not written.
  std::vector<std::vector<Item>> items(panels.size());
  if (options.featuresApart)
    for (std::size_t i = 0; i < panels.size(); ++i) {
      std::vector<Drawing>& drawings = panels[i].drawings;
      for (Drawing& drawing : drawings)
        if (drawing.kind == Drawing::Feature) items[i].push_back(std::move(drawing.item));
      drawings.erase(std::remove_if(drawings.begin(), drawings.end(),
                                    [](const Drawing& d) { return d.kind == Drawing::Feature; }),
                     drawings.end());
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
    scales.push_back(
        PanelScale{std::move(panels[i].id), layouts[i].scale, std::move(items[i]), frames[i]});
  return scales;
}
