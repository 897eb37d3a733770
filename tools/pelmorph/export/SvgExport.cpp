// A symbol as a plain SVG drawing, read through the module.
#include "SvgExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <unordered_map>

#include "DocumentError.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "PngPicture.h"
#include "VORLists.h"
#include "XmlText.h"

namespace {

constexpr double kTwoPi = 2 * VORPI;
// KiCad's default line width (in mm, as its import keeps lengths), for a
// style of width 0 that is stroked.
constexpr double kDefaultWidth = 0.1524;
// The colour KiCad's default theme fills a body "background" with (a pale
// yellow), which its symbols are drawn over.
constexpr const char* kBackgroundFill = "#ffffc2";

// Numbers as a drawing wants them: twelve significant digits, which reads
// back within a part in 10^12, without the noise of the last bits.
std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.12g", value);
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

// A KiCad colour (red, green, blue from 0 to 255, alpha from 0 to 1); all
// zeros is its "default", which is currentColor here.
std::string ColourOf(const std::vector<double>& c) {
  if (c.size() < 3 || (c[0] == 0 && c[1] == 0 && c[2] == 0 && (c.size() < 4 || c[3] == 0)))
    return "currentColor";
  auto channel = [](double v) {
    return std::to_string(std::lround(std::fmin(255, std::fmax(0, v))));
  };
  return "rgb(" + channel(c[0]) + "," + channel(c[1]) + "," + channel(c[2]) + ")";
}

// How a shape is drawn: the attributes that may go on the root.
struct Look {
  std::string stroke = "currentColor";
  std::string strokeWidth = "1";
  std::string lineCap = "butt";
  std::string lineJoin = "miter";
  std::string fill = "none";
  double width = 1;  // for the view box's margin
};

const char* const kLookNames[] = {"stroke", "stroke-width", "stroke-linecap", "stroke-linejoin",
                                  "fill"};
std::string* Field(Look& look, int i) {
  std::string* fields[] = {&look.stroke, &look.strokeWidth, &look.lineCap, &look.lineJoin,
                           &look.fill};
  return fields[i];
}

struct Element {
  std::string name;        // "path", "rect", ...
  std::string attributes;  // its geometry, written as it goes
  std::string content;     // a text's
  Look look;
};

class Writer {
 public:
  /// `unstyled`: how a shape no graphic style draws is drawn, and the
  /// caps and joins of a style that gives none.
  Writer(SymbolDocument& document, ExportReport* report, const Look& unstyled)
      : _document(document), _report(report), _unstyled(unstyled) {}

  void Write(VORISpecObject* representation, const std::string& title, std::ostream& out);

 private:
  void Styles();
  Look LookOf(VORISpecObject* shape, bool filled) const;
  // Model to SVG: y turned down about the middle of the view box.
  double X(double x) const { return x; }
  double Y(double y) const { return _mirror - y; }
  std::string Point(const VORMathPoint2D& p) const { return Number(X(p.x)) + " " + Number(Y(p.y)); }
  bool Shape(VORISpecObject* shape, Element* element);
  // A text's place, size and alignment as attributes of its element.
  std::string TextPlacement(const FeatureAttributes& a) const;
  void Note(VORISpecObject* feature, const std::string& what) {
    _report->notes.push_back(std::string(feature->GetFeatureId()) + " " + what);
  }

  SymbolDocument& _document;
  ExportReport* _report;
  std::unordered_map<const VORBaseUnknown*, Look> _looks;
  Look _unstyled;
  double _mirror = 0;
};

void Writer::Styles() {
  VORIContainer* container = _document.Container();
  const int count = container->CountFeatures();
  for (int i = 1; i <= count; ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    if (!FeatureKinds::Is(FeatureKinds::TypeOf(feature), "DifGraphicStyle")) continue;
    FeatureAttributes a(feature);
    Look look;
    look.lineCap = _unstyled.lineCap;
    look.lineJoin = _unstyled.lineJoin;
    const double width = a.Real("strokeWidth", 1, 1);
    const std::string type = a.Text("strokeType");
    if (type == "none") {
      look.stroke = "none";
      look.width = 0;
    } else {
      look.stroke = ColourOf(a.Reals("strokeColor"));
      look.width = width > 0 ? width : kDefaultWidth;
      look.strokeWidth = Number(look.width);
    }
    if (a.Has("lineCap")) look.lineCap = a.Text("lineCap");
    if (a.Has("lineJoin")) look.lineJoin = a.Text("lineJoin");
    const std::string fillKind = a.Text("fillKind");
    if (fillKind == "color")
      look.fill = ColourOf(a.Reals("fillColor"));
    else if (fillKind == "background")
      look.fill = kBackgroundFill;
    for (const VORISpecObject_var& shape : a.Features("shapes"))
      _looks.emplace(shape.GetPointer(), look);
  }
}

Look Writer::LookOf(VORISpecObject* shape, bool filled) const {
  auto found = _looks.find(shape);
  Look look = found == _looks.end() ? _unstyled : found->second;
  if (!filled)
    look.fill = "none";
  else if (look.fill == "none")
    look.fill = look.stroke == "none" ? "currentColor" : look.stroke;
  return look;
}

std::string Writer::TextPlacement(const FeatureAttributes& a) const {
  const double x = X(a.Real("position", 1)), y = Y(a.Real("position", 2));
  const std::vector<double> size = a.Reals("textSize");
  if (size.empty() || !(size[0] > 0))
    return "x=\"" + Number(x) + "\" y=\"" + Number(y) + "\"";  // SVG's own: from its baseline
  // A KiCad text: its height is that of its capitals (about 0.7 of the
  // font's size in SVG), and it stands centred on its position unless
  // justified to a side.
  const double height = size[0];
  const std::string justify = " " + a.Text("justify") + " ";
  auto has = [&](const char* word) {
    return justify.find(std::string(" ") + word + " ") != std::string::npos;
  };
  const char* anchor = has("left") ? "start" : has("right") ? "end" : "middle";
  const double baseline = has("top") ? 0.7 * height : has("bottom") ? 0 : 0.35 * height;
  std::string placed = "x=\"" + Number(x) + "\" y=\"" + Number(y + baseline) + "\" font-size=\"" +
                       Number(height) + "\" text-anchor=\"" + anchor + "\"";
  // Turned about its position, counter-clockwise with the y axis up.
  const double angle = a.Real("angle");
  if (angle != 0)
    placed += " transform=\"rotate(" + Number(-angle) + " " + Number(x) + " " + Number(y) + ")\"";
  return placed;
}

bool Writer::Shape(VORISpecObject* shape, Element* element) {
  const std::string type = FeatureKinds::TypeOf(shape);
  auto access = ModuleCalls::ShapeAccess(shape);
  VORMathTransformation2D m;
  if (!access || access->GetMatrix(m) < 0) {
    Note(shape, "is left out: the module gives no placement for it");
    return false;
  }
  if (FeatureKinds::IsPoint(type)) {
    Note(shape, "is left out: a point has no picture");
    return false;
  }
  element->look = LookOf(shape, access->IsFilled() > 0);
  double angle = 0;
  access->GetAngle(angle);
  const VORMathPoint2D centre = m * VORMathPoint2D(0, 0);
  const std::string turn = angle == 0 ? std::string()
                                      : " transform=\"rotate(" + Number(-angle) + " " +
                                            Number(X(centre.x)) + " " + Number(Y(centre.y)) + ")\"";
  if (FeatureKinds::IsRectangle(type)) {
    double width = 0, height = 0, corner = 0;
    access->GetWidth(width);
    access->GetHeight(height);
    if (auto rectangle = ModuleCalls::Rectangle(shape)) rectangle->GetCornerRadius(corner);
    width = std::fabs(width);
    height = std::fabs(height);
    element->name = "rect";
    element->attributes = "x=\"" + Number(X(centre.x) - width / 2) + "\" y=\"" +
                          Number(Y(centre.y) - height / 2) + "\" width=\"" + Number(width) +
                          "\" height=\"" + Number(height) + "\"" +
                          (corner > 0 ? " rx=\"" + Number(corner) + "\"" : std::string()) + turn;
    return true;
  }
  if (FeatureKinds::HasVertices(type)) {
    std::vector<double> v = SymbolDocument::Vertices(shape);
    if (v.size() < 4) {
      Note(shape, "is left out: it has fewer than two vertices");
      return false;
    }
    std::vector<VORMathPoint2D> points;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
      points.push_back(m * VORMathPoint2D(v[i], v[i + 1]));
    if (FeatureKinds::Is(type, "DifLine") && points.size() == 2) {
      element->name = "line";
      element->attributes = "x1=\"" + Number(X(points[0].x)) + "\" y1=\"" + Number(Y(points[0].y)) +
                            "\" x2=\"" + Number(X(points[1].x)) + "\" y2=\"" +
                            Number(Y(points[1].y)) + "\"";
      return true;
    }
    // A polyline that ends where it starts is closed: its corner there is
    // a join, as in the drawing it came from.
    const bool closed = points.size() > 2 && points.front().x == points.back().x &&
                        points.front().y == points.back().y;
    if (closed) points.pop_back();
    std::string list;
    for (const VORMathPoint2D& p : points)
      list += (list.empty() ? "" : " ") + Number(X(p.x)) + "," + Number(Y(p.y));
    element->name = closed ? "polygon" : "polyline";
    element->attributes = "points=\"" + list + "\"";
    return true;
  }
  if (FeatureKinds::IsArc(type)) {
    double rx = 0, ry = 0, start = 0, end = 0;
    if (!ModuleCalls::ArcValues(shape, FeatureKinds::IsArcCircle(type), &rx, &ry, &start, &end)) {
      Note(shape, "is left out: the module gives no radius or angles for it");
      return false;
    }
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    // As the module's box takes it: from the start, the way of growing
    // angles, a whole turn for ends that meet.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep < 0) sweep += kTwoPi;
    if (sweep == 0 && end != start) sweep = kTwoPi;
    if (sweep >= kTwoPi - 1e-12) {
      element->name = rx == ry ? "circle" : "ellipse";
      element->attributes =
          "cx=\"" + Number(X(centre.x)) + "\" cy=\"" + Number(Y(centre.y)) + "\" " +
          (rx == ry ? "r=\"" + Number(rx) + "\""
                    : "rx=\"" + Number(rx) + "\" ry=\"" + Number(ry) + "\"" + turn);
      return true;
    }
    auto at = [&](double t) { return m * VORMathPoint2D(rx * std::cos(t), ry * std::sin(t)); };
    // Counter-clockwise with y up is the sweep flag 0 with y down; the
    // ellipse turns the other way too.
    element->name = "path";
    element->attributes = "d=\"M" + Point(at(start)) + "A" + Number(rx) + " " + Number(ry) + " " +
                          Number(-angle) + " " + (sweep > VORPI ? "1" : "0") + " 0 " +
                          Point(at(start + sweep)) + "\"";
    return true;
  }
  Note(shape, "is left out: a " + FeatureKinds::TypeOf(shape) + " has no picture here");
  return false;
}

void Writer::Write(VORISpecObject* representation, const std::string& title, std::ostream& out) {
  Styles();
  auto access = ModuleCalls::Representation(representation);
  if (!access)
    throw DocumentError(_document.File(), "",
                        "the module gives no access to " + FeatureKinds::Named(representation));
  VORListValVORBaseUnknown_var geometries, texts;
  access->GetGeometries(geometries);
  access->GetTexts(texts);

  // The view box, before anything is placed in it.
  std::vector<double> box = FeatureAttributes(representation).Reals("viewBox");
  if (box.size() != 4 || !(box[2] > 0) || !(box[3] > 0)) {
    VORListValVORBaseUnknown_var boxed;
    double widest = 0;
    for (int i = 1; i <= geometries.Size(); ++i) {
      VORISpecObject_var shape(geometries[i]);
      if (FeatureKinds::IsPoint(FeatureKinds::TypeOf(shape))) continue;
      if (!ModuleCalls::BoundingBox(shape)) continue;
      boxed.Append(VORBaseUnknown_var(geometries[i]));
      widest = std::max(widest, LookOf(shape, false).width);
    }
    double c[4][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    auto service = PelmorphModule::ListBox();
    if (boxed.Size() > 0 && service) service(boxed, c[0], c[1], c[2], c[3], 0);
    double xMin = c[0][0], yMin = c[0][1], xMax = c[3][0], yMax = c[3][1];
    if (!(xMax > xMin)) xMin -= 0.5, xMax += 0.5;
    if (!(yMax > yMin)) yMin -= 0.5, yMax += 0.5;
    const double margin = widest / 2;
    box = {xMin - margin, yMin - margin, xMax - xMin + 2 * margin, yMax - yMin + 2 * margin};
  }
  _mirror = 2 * box[1] + box[3];

  std::vector<Element> elements;
  for (int i = 1; i <= geometries.Size(); ++i) {
    VORISpecObject_var shape(geometries[i]);
    Element element;
    if (shape && Shape(shape, &element)) elements.push_back(std::move(element));
  }
  for (int i = 1; i <= texts.Size(); ++i) {
    VORISpecObject_var text(texts[i]);
    if (!text) continue;
    FeatureAttributes a(text);
    Element element;
    element.name = "text";
    element.attributes = TextPlacement(a);
    element.content = XmlEscaped(a.Text("text"));
    element.look.stroke = "none";
    element.look.fill = "currentColor";
    elements.push_back(std::move(element));
  }

  // What most elements share goes on the root; how a stroke is drawn
  // means nothing for an element that has none.
  auto matters = [](const Element& e, int f) {
    return f == 0 || f == 4 || e.look.stroke != "none";
  };
  Look shared;
  for (int f = 0; f < 5; ++f) {
    // In the order values first come, so that the first wins a tie.
    std::vector<std::pair<std::string, std::size_t>> counts;
    for (Element& e : elements) {
      if (!matters(e, f)) continue;
      const std::string& value = *Field(e.look, f);
      auto known = std::find_if(counts.begin(), counts.end(),
                                [&value](const auto& c) { return c.first == value; });
      if (known == counts.end())
        counts.emplace_back(value, 1);
      else
        ++known->second;
    }
    std::size_t most = 0;
    for (const auto& [value, count] : counts)
      if (count > most) {
        most = count;
        *Field(shared, f) = value;
      }
  }
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(box[2]) << "\" height=\""
      << Number(box[3]) << "\" viewBox=\"" << Number(box[0]) << " " << Number(box[1]) << " "
      << Number(box[2]) << " " << Number(box[3]) << "\"";
  for (int f = 0; f < 5; ++f) out << " " << kLookNames[f] << "=\"" << *Field(shared, f) << "\"";
  out << ">\n";
  if (!title.empty()) out << "  <title>" << XmlEscaped(title) << "</title>\n";
  for (Element& e : elements) {
    out << "  <" << e.name << " " << e.attributes;
    for (int f = 0; f < 5; ++f)
      if (matters(e, f) && *Field(e.look, f) != *Field(shared, f))
        out << " " << kLookNames[f] << "=\"" << *Field(e.look, f) << "\"";
    if (e.content.empty())
      out << "/>\n";
    else
      out << ">" << e.content << "</" << e.name << ">\n";
  }
  out << "</svg>\n";
}

// The representation to draw for `feature`: itself, a set's current (else
// main) one, a symbol container's set's. Null when it has none.
VORISpecObject_var RepresentationOf(VORISpecObject* feature) {
  const std::string type = FeatureKinds::TypeOf(feature);
  if (FeatureKinds::IsRepresentation(type)) return VORISpecObject_var(feature);
  VORISpecObject_var set(feature);
  if (FeatureKinds::IsSymbolContainer(type))
    set = FeatureAttributes(feature).Feature("representations");
  if (!set || !FeatureKinds::IsRepresentationSet(FeatureKinds::TypeOf(set)))
    return VORISpecObject_var();
  auto access = ModuleCalls::RepresentationSet(set);
  if (!access) return VORISpecObject_var();
  VORBaseUnknown_var shown = access->GetCurrentRepresentation();
  if (!shown) shown = access->GetRepresentation();
  return VORISpecObject_var(shown.GetPointer());
}

// The symbol to draw, as the options name it or as the only one there is.
VORISpecObject* Chosen(SymbolDocument& document, const ExportOptions& options) {
  if (options.symbols.size() > 1)
    throw DocumentError(document.File(), "",
                        "an SVG drawing holds one symbol: name one with --symbol, not " +
                            std::to_string(options.symbols.size()));
  if (options.symbols.size() == 1) {
    VORISpecObject* feature = document.Find(options.symbols.front());
    if (!feature)
      throw DocumentError(document.File(), "",
                          "holds no feature \"" + options.symbols.front() + "\" to export");
    return feature;
  }
  // The outermost symbol containers, else the representation sets, else
  // the representations.
  std::vector<VORISpecObject*> found[3];
  VORIContainer* container = document.Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    const std::string type = FeatureKinds::TypeOf(feature);
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
    if (FeatureKinds::IsSymbolContainer(type) &&
        !(parent && FeatureKinds::IsSymbolContainer(FeatureKinds::TypeOf(parent))))
      found[0].push_back(feature);
    else if (FeatureKinds::IsRepresentationSet(type))
      found[1].push_back(feature);
    else if (FeatureKinds::IsRepresentation(type))
      found[2].push_back(feature);
  }
  for (const std::vector<VORISpecObject*>& kind : found) {
    if (kind.size() == 1) return kind.front();
    if (kind.size() > 1) {
      std::string names;
      for (std::size_t i = 0; i < kind.size() && i < 5; ++i)
        names += std::string(i ? ", " : "") + kind[i]->GetFeatureId();
      throw DocumentError(document.File(), "",
                          "holds " + std::to_string(kind.size()) + " symbols (" + names +
                              (kind.size() > 5 ? ", ..." : "") +
                              "): name the one to export with --symbol");
    }
  }
  throw DocumentError(document.File(), "", "holds no symbol to export");
}

}  // namespace

void SvgExport::WriteSvg(SymbolDocument& document, std::ostream& out, const std::string&,
                         const ExportOptions& options, ExportReport* report) {
  VORISpecObject* chosen = Chosen(document, options);
  VORISpecObject_var representation = RepresentationOf(chosen);
  if (!representation)
    throw DocumentError(document.File(), "",
                        FeatureKinds::Named(chosen) +
                            " is no symbol container, representation set or representation "
                            "with something to draw");
  std::string title = chosen->GetFeatureId();
  const long symbol = document.SymbolOf(chosen);
  // A symbol of a KiCad library is drawn as KiCad draws it: what no style
  // draws at KiCad's default width, every stroke with round ends and
  // corners. A drawing's is drawn with SVG's own defaults.
  Look unstyled;
  if (symbol >= 0) {
    const SymbolDocument::Symbol& listed = document.Symbols()[static_cast<std::size_t>(symbol)];
    title = listed.name;
    for (const VORISpecObject_var& feature : listed.features)
      if (FeatureKinds::Is(FeatureKinds::TypeOf(feature), "DifLibrarySymbol")) {
        unstyled.width = kDefaultWidth;
        unstyled.strokeWidth = Number(kDefaultWidth);
        unstyled.lineCap = unstyled.lineJoin = "round";
      }
  }
  Writer(document, report, unstyled).Write(representation, title, out);
}

void SvgExport::WritePng(SymbolDocument& document, std::ostream& out, const std::string& outputName,
                         const ExportOptions& options, ExportReport* report) {
  std::ostringstream svg;
  WriteSvg(document, svg, outputName, options, report);
  PngPicture::Write(svg.str(), options.size, out, outputName);
}
