// Making a KiCad symbol's features, shape by shape, through the module.
#include "KicadSymbolBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>

#include "DocumentError.h"
#include "FeatureAttributes.h"
#include "KicadGeometry.h"
#include "ModuleCalls.h"
#include "ResultCode.h"
#include "VORLists.h"

namespace {

using kicad::Point;

std::string Decimal(int n) { return std::to_string(n); }

class SymbolMaker {
 public:
  SymbolMaker(SymbolDocument& document, const ImportOptions& options, const std::string& file,
              const kicad::Symbol& symbol)
      : _document(document), _options(options), _file(file), _symbol(symbol) {}

  void Make(const kicad::Symbol& root);

  std::size_t representations = 0, features = 0, curves = 0;

 private:
  [[noreturn]] void Fail(const kicad::Place& place, const std::string& problem) const {
    throw DocumentError(_file, place.Text(), problem);
  }
  // A code the module or the feature modeler returned for `what`.
  void Check(HRESULT hr, const char* what) const {
    if (hr == S_OK) return;
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    Fail(_place, std::string("the module refuses ") + what + " of " + _id + " (" +
                     ResultCode::Name(hr) + ")");
  }
  VORISpecObject* Create(const char* type, const std::string& id);

  // Shapes, placed in the symbol's frame; each is added to `rep`'s
  // geometries. `kind` names it in its id.
  VORISpecObject* Shape(const char* type, const char* kind);
  void Placed(VORISpecObject* shape, const Point& position, bool filled);
  VORISpecObject* Vertices(const char* type, const char* kind, const std::vector<Point>& points,
                           bool filled);
  VORISpecObject* ArcOf(const kicad::ArcShape& arc, bool filled);
  void Styled(VORISpecObject* shape, const kicad::Stroke& stroke, const kicad::Fill& fill);
  void Item(const kicad::Item& item);
  void Pin(const kicad::Pin& pin);
  void TextLook(FeatureAttributes& attributes, const kicad::TextEffects& effects);

  SymbolDocument& _document;
  const ImportOptions& _options;
  const std::string& _file;
  const kicad::Symbol& _symbol;
  std::vector<VORISpecObject*> _made;  // held by the container, in creation order
  VORISpecObject* _container = nullptr;
  VORISpecObject* _representation = nullptr;
  std::string _repId;
  std::map<std::string, int> _counters;  // of the representation's ids, by kind
  std::map<std::string, VORISpecObject*> _styles;
  kicad::Place _place;  // of the item being made
  std::string _id;      // of the feature being set
};

VORISpecObject* SymbolMaker::Create(const char* type, const std::string& id) {
  VORISpecObject* raw = _document.Container()->CreateFeature(type, id.c_str());
  if (!raw) {
    if (_document.Find(id))
      Fail(_place, "the id \"" + id + "\" is taken (two symbols would share their features' ids)");
    throw std::bad_alloc();  // the container makes a declared type unless memory runs out
  }
  raw->Release();  // the container holds it
  _made.push_back(raw);
  ++features;
  _id = id;
  return raw;
}

VORISpecObject* SymbolMaker::Shape(const char* type, const char* kind) {
  const int k = ++_counters[kind];
  VORISpecObject* shape = Create(type, _repId + "/" + kind + Decimal(k));
  auto representation = ModuleCalls::Representation(_representation);
  if (!representation) Fail(_place, "the module gives no representation access");
  Check(representation->AddGeometry(shape), "the geometry");
  return shape;
}

void SymbolMaker::Placed(VORISpecObject* shape, const Point& position, bool filled) {
  auto access = ModuleCalls::ShapeAccess(shape);
  if (!access) Fail(_place, "the module gives no shape access to " + _id);
  Check(access->SetPosition(VORMathPoint2D(position.x, position.y)), "the position");
  Check(access->SetAngle(0), "the angle");
  // A new shape is not filled.
  if (filled) Check(access->Fill(), "the fill");
}

VORISpecObject* SymbolMaker::Vertices(const char* type, const char* kind,
                                      const std::vector<Point>& points, bool filled) {
  VORISpecObject* shape = Shape(type, kind);
  double xMin = points.front().x, xMax = xMin, yMin = points.front().y, yMax = yMin;
  for (const Point& p : points) {
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  // The module's box of a line is its size about its position: the
  // vertices are given about the centre of their extent.
  const Point center{(xMin + xMax) / 2, (yMin + yMax) / 2};
  std::vector<double> local;
  local.reserve(2 * std::max<std::size_t>(points.size(), 2));
  for (const Point& p : points) {
    local.push_back(p.x - center.x);
    local.push_back(p.y - center.y);
  }
  if (points.size() == 1) local.insert(local.end(), {local[0], local[1]});
  Check(SymbolDocument::SetVertices(shape, local), "the vertices");
  auto data = ModuleCalls::ShapeData(shape);
  if (!data) Fail(_place, "the module gives no shape data access to " + _id);
  VORRawColldouble list(static_cast<int>(local.size()));
  for (double value : local) list.Append(value);
  Check(data->Compute2DShapeData(list), "the shape data");
  Placed(shape, center, filled);
  return shape;
}

VORISpecObject* SymbolMaker::ArcOf(const kicad::ArcShape& arc, bool filled) {
  if (arc.kind == kicad::ArcShape::Polyline)
    return Vertices(arc.points.size() == 2 ? "DifLine" : "DifPolyline",
                    arc.points.size() == 2 ? "line" : "polyline", arc.points, filled);
  const bool full = arc.arc.sweep >= 2 * VORPI;
  VORISpecObject* shape =
      Shape("DifArcCircle", full && arc.kind == kicad::ArcShape::Arc ? "circle" : "arc");
  Placed(shape, arc.arc.center, filled);
  auto circle = ModuleCalls::ArcCircle(shape);
  if (!circle) Fail(_place, "the module gives no arc access to " + _id);
  Check(circle->SetRadius(arc.arc.radius), "the radius");
  Check(circle->SetStartAngle(arc.arc.start), "the start angle");
  Check(circle->SetEndAngle(arc.arc.start + arc.arc.sweep), "the end angle");
  return shape;
}

void SymbolMaker::Styled(VORISpecObject* shape, const kicad::Stroke& stroke,
                         const kicad::Fill& fill) {
  const kicad::Colour none{};
  if (stroke.width == 0 && stroke.type == "default" && stroke.colour == none &&
      fill.type == "none" && fill.colour == none)
    return;
  char key[256];
  std::snprintf(key, sizeof key, "%.17g %s %g %g %g %g %s %g %g %g %g", stroke.width,
                stroke.type.c_str(), stroke.colour[0], stroke.colour[1], stroke.colour[2],
                stroke.colour[3], fill.type.c_str(), fill.colour[0], fill.colour[1], fill.colour[2],
                fill.colour[3]);
  VORISpecObject*& style = _styles[key];
  const std::string shapeId = _id;
  if (!style) {
    style = Create("DifGraphicStyle",
                   _symbol.name + "/style" + Decimal(static_cast<int>(_styles.size())));
    FeatureAttributes attributes(style);
    Check(attributes.SetReal("strokeWidth", stroke.width), "the stroke width");
    Check(attributes.SetText("strokeType", stroke.type), "the stroke type");
    if (stroke.colour != none)
      Check(attributes.SetReals("strokeColor", {stroke.colour.begin(), stroke.colour.end()}),
            "the stroke colour");
    Check(attributes.SetText("fillKind", fill.type), "the fill kind");
    if (fill.colour != none)
      Check(attributes.SetReals("fillColor", {fill.colour.begin(), fill.colour.end()}),
            "the fill colour");
    Check(FeatureAttributes(_container).Add("styles", style), "the style");
  }
  _id = shapeId;
  Check(FeatureAttributes(style).Add("shapes", shape), "the style of the shape");
}

void SymbolMaker::TextLook(FeatureAttributes& attributes, const kicad::TextEffects& effects) {
  Check(attributes.SetReals("textSize", {effects.height, effects.width}), "the text size");
  if (effects.thickness != 0)
    Check(attributes.SetReal("textThickness", effects.thickness), "the text thickness");
  if (!effects.face.empty()) Check(attributes.SetText("fontFace", effects.face), "the font");
  if (effects.bold) Check(attributes.SetFlag("bold", true), "bold");
  if (effects.italic) Check(attributes.SetFlag("italic", true), "italic");
  if (!effects.justify.empty())
    Check(attributes.SetText("justify", effects.justify), "the justification");
  if (effects.hidden) Check(attributes.SetFlag("hidden", true), "hidden");
}

void SymbolMaker::Pin(const kicad::Pin& pin) {
  const Point end = kicad::PinEnd(pin);
  VORISpecObject* shape = Vertices("DifPin", "pin", {pin.at, end}, false);
  const std::string pinId = _id;
  FeatureAttributes attributes(shape);
  Check(attributes.SetText("number", pin.number), "the pin number");
  Check(attributes.SetText("name", pin.name), "the pin name");
  Check(attributes.SetText("electricalType", pin.type), "the electrical type");
  Check(attributes.SetText("pinStyle", pin.style), "the pin style");
  if (pin.hidden) Check(attributes.SetFlag("hidden", true), "hidden");
  Check(attributes.SetReals("nameTextSize", {pin.nameEffects.height, pin.nameEffects.width}),
        "the name's text size");
  Check(attributes.SetReals("numberTextSize", {pin.numberEffects.height, pin.numberEffects.width}),
        "the number's text size");
  VORISpecObject* connection = Create("DifPoint", pinId + ".end");
  _id = pinId;
  Check(attributes.Add("connection", connection), "the connection point");
  auto point = ModuleCalls::ShapeAccess(connection);
  if (!point) Fail(_place, "the module gives no shape access to " + pinId + ".end");
  Check(point->SetPosition(VORMathPoint2D(pin.at.x, pin.at.y)), "the connection point");
  int k = 0;
  for (const kicad::PinAlternate& alternate : pin.alternates) {
    VORISpecObject* feature = Create("DifPinAlternate", pinId + ".alt" + Decimal(++k));
    FeatureAttributes alt(feature);
    Check(alt.SetText("name", alternate.name), "the alternate's name");
    Check(alt.SetText("electricalType", alternate.type), "the alternate's type");
    Check(alt.SetText("pinStyle", alternate.style), "the alternate's style");
    _id = pinId;
    Check(attributes.Add("alternates", feature), "the alternate");
  }
}

void SymbolMaker::Item(const kicad::Item& item) {
  _place = item.place;
  if (const auto* r = std::get_if<kicad::Rectangle>(&item.shape)) {
    VORISpecObject* shape = Shape("DifRectangle", "rectangle");
    Placed(shape, Point{(r->start.x + r->end.x) / 2, (r->start.y + r->end.y) / 2},
           r->fill.type != "none");
    auto access = ModuleCalls::ShapeAccess(shape);
    Check(access->SetWidth(std::fabs(r->end.x - r->start.x)), "the width");
    Check(access->SetHeight(std::fabs(r->end.y - r->start.y)), "the height");
    Styled(shape, r->stroke, r->fill);
  } else if (const auto* p = std::get_if<kicad::Polyline>(&item.shape)) {
    const bool line = p->points.size() <= 2;
    VORISpecObject* shape = Vertices(line ? "DifLine" : "DifPolyline", line ? "line" : "polyline",
                                     p->points, p->fill.type != "none");
    Styled(shape, p->stroke, p->fill);
  } else if (const auto* c = std::get_if<kicad::Circle>(&item.shape)) {
    VORISpecObject* shape = ArcOf(kicad::FullCircle(c->center, c->radius), c->fill.type != "none");
    Styled(shape, c->stroke, c->fill);
  } else if (const auto* a = std::get_if<kicad::Arc>(&item.shape)) {
    kicad::ArcShape arc =
        a->hasMid ? kicad::ArcThroughPoints(a->start, a->mid, a->end) : kicad::OldFormArc(*a);
    VORISpecObject* shape = ArcOf(arc, a->fill.type != "none");
    Styled(shape, a->stroke, a->fill);
  } else if (const auto* b = std::get_if<kicad::Bezier>(&item.shape)) {
    if (_options.curves != "polyline")
      Fail(item.place,
           "a bezier curve has no shape here (--curves=polyline draws it as a polyline within " +
               std::string("0.001 mm of it)"));
    VORISpecObject* shape =
        Vertices("DifPolyline", "polyline",
                 kicad::BezierPolyline(b->points, KicadSymbolBuilder::kCurveTolerance),
                 b->fill.type != "none");
    Styled(shape, b->stroke, b->fill);
    ++curves;
  } else if (const auto* t = std::get_if<kicad::Text>(&item.shape)) {
    const int k = ++_counters["text"];
    VORISpecObject* text = Create("DifSymbolText", _repId + "/text" + Decimal(k));
    FeatureAttributes attributes(text);
    Check(attributes.SetText("text", t->text), "the text");
    Check(attributes.SetReals("position", {t->at.x, t->at.y}), "the position");
    Check(attributes.SetReal("angle", t->angle), "the angle");
    TextLook(attributes, t->effects);
    auto representation = ModuleCalls::Representation(_representation);
    Check(representation->AddText(text), "the text");
  } else if (const auto* box = std::get_if<kicad::TextBox>(&item.shape)) {
    // The box runs from its corner `at` right by its width and down by its
    // height, turned about that corner by its angle.
    const double turn = box->angle * VORPI / 180;
    const double cx = box->width / 2, cy = -box->height / 2;
    const Point center{box->at.x + cx * std::cos(turn) - cy * std::sin(turn),
                       box->at.y + cx * std::sin(turn) + cy * std::cos(turn)};
    VORISpecObject* shape = Shape("DifTextBox", "textbox");
    Placed(shape, center, box->fill.type != "none");
    auto access = ModuleCalls::ShapeAccess(shape);
    Check(access->SetWidth(std::fabs(box->width)), "the width");
    Check(access->SetHeight(std::fabs(box->height)), "the height");
    Check(access->SetAngle(box->angle), "the angle");
    FeatureAttributes attributes(shape);
    Check(attributes.SetText("text", box->text), "the text");
    TextLook(attributes, box->effects);
    Styled(shape, box->stroke, box->fill);
  } else if (const auto* pin = std::get_if<kicad::Pin>(&item.shape)) {
    Pin(*pin);
  }
}

void SymbolMaker::Make(const kicad::Symbol& root) {
  const std::string& name = _symbol.name;
  _place = _symbol.place;
  _container = Create("DifLibrarySymbol", name);
  FeatureAttributes container(_container);
  auto flag = [&](const char* attribute, bool value) {
    Check(container.SetFlag(attribute, value), attribute);
  };
  // The pin settings and the power flag go with the graphics; the rest is
  // the symbol's own.
  if (root.power) flag("power", true);
  if (root.pinNumbersHidden) flag("pinNumbersHidden", true);
  if (root.pinNamesHidden) flag("pinNamesHidden", true);
  if (root.hasPinNameOffset)
    Check(container.SetReal("pinNameOffset", root.pinNameOffset), "the pin name offset");
  flag("inBom", _symbol.inBom);
  flag("onBoard", _symbol.onBoard);
  if (_symbol.excludeFromSim) flag("excludeFromSim", true);

  for (const kicad::Property& property : _symbol.properties) {
    _place = property.place;
    std::string id = name + "/" + property.name;
    for (int k = 2; _document.Find(id); ++k) id = name + "/" + property.name + "." + Decimal(k);
    VORISpecObject* feature = Create("DifProperty", id);
    FeatureAttributes attributes(feature);
    Check(attributes.SetText("name", property.name), "the property's name");
    Check(attributes.SetText("text", property.value), "the property's value");
    Check(attributes.SetReals("position", {property.at.x, property.at.y}), "the position");
    Check(attributes.SetReal("angle", property.angle), "the angle");
    TextLook(attributes, property.effects);
    if (property.showName) Check(attributes.SetFlag("showName", true), "show name");
    if (property.doNotAutoplace) Check(attributes.SetFlag("doNotAutoplace", true), "autoplace");
    _id = name;
    Check(container.Add("properties", feature), "the property");
  }

  _place = _symbol.place;
  VORISpecObject* set = Create("DifCompBaseRepresentation", name + ":set");
  _id = name;
  Check(container.Add("representations", set), "the representation set");
  auto setAccess = ModuleCalls::RepresentationSet(set);
  if (!setAccess) Fail(_place, "the module gives no representation set access");

  int units = 1, styles = std::max(1, root.bodyStyles);
  for (const kicad::SubSymbol& sub : root.subSymbols) {
    units = std::max(units, sub.unit);
    styles = std::max(styles, sub.style);
  }
  std::vector<std::string> unitNames(static_cast<std::size_t>(units) + 1);
  for (const kicad::SubSymbol& sub : root.subSymbols)
    if (!sub.unitName.empty()) unitNames[static_cast<std::size_t>(sub.unit)] = sub.unitName;

  for (int unit = 1; unit <= units; ++unit)
    for (int style = 1; style <= styles; ++style) {
      _place = _symbol.place;
      _repId = name + ":" + Decimal(unit) + ":" + Decimal(style);
      const bool main = unit == 1 && style == 1;
      _representation =
          Create(main ? "DifRepresentation" : "DifComplementaryRepresentation", _repId);
      ++representations;
      const std::string& unitName = unitNames[static_cast<std::size_t>(unit)];
      if (!unitName.empty())
        Check(FeatureAttributes(_representation).SetText("name", unitName), "the unit's name");
      VORBaseUnknown_var handle(_representation);
      Check(main ? setAccess->SetRepresentation(handle)
                 : setAccess->AddComplementaryRepresentation(handle),
            "the representation");
      _counters.clear();
      for (const kicad::SubSymbol& sub : root.subSymbols) {
        if ((sub.unit != 0 && sub.unit != unit) || (sub.style != 0 && sub.style != style)) continue;
        for (const kicad::Item& item : sub.items) Item(item);
      }
    }

  SymbolDocument::Symbol symbol;
  symbol.name = name;
  symbol.features.assign(_made.begin(), _made.end());
  _document.Symbols().push_back(std::move(symbol));
}

}  // namespace

KicadSymbolBuilder::KicadSymbolBuilder(SymbolDocument& document, const ImportOptions& options)
    : _document(document), _options(options) {}

void KicadSymbolBuilder::Build(const kicad::Symbol& symbol, const kicad::Symbol& root,
                               const std::string& file) {
  SymbolMaker maker(_document, _options, file, symbol);
  maker.Make(root);
  _representations += maker.representations;
  _features += maker.features;
  _curves += maker.curves;
}
