// Making a KiCad symbol's features, shape by shape, through the module.
#include "KicadSymbolBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>

#include "Angle.h"
#include "DocumentError.h"
#include "FeatureAttributes.h"
#include "KicadGeometry.h"
#include "ModuleCalls.h"
#include "ResultCode.h"
#include "ShapeMaker.h"
#include "VORLists.h"

namespace {

using kicad::Point;

std::string Decimal(int n) { return std::to_string(n); }

// Makes one symbol and is then thrown away: the counters, the styles and the current place and id
// all belong to that symbol. It keeps references to the document, the options, the file name and
// the symbol, so these must outlive it. Make must run first, because Create, Add and Styled rely
// on the index, container and representation it sets.
class SymbolMaker {
 public:
  SymbolMaker(SymbolDocument& document, const ImportOptions& options, const std::string& file,
              const kicad::Symbol& symbol)
      : _document(document), _maker(document), _options(options), _file(file), _symbol(symbol) {}

  void Make(const kicad::Symbol& root);

  std::size_t representations = 0, features = 0, curves = 0;

 private:
  // Reports at `_place`, so whoever starts on a new property, item or representation has to move
  // `_place` first, or the message points to the previous one.
  [[noreturn]] void Fail(const std::string& problem) const {
    throw DocumentError(_file, _place.Text(), problem);
  }
  // A code the module or the feature modeler returned for `what` of the
  // feature `_id`.
  void Check(HRESULT hr, const char* what) const {
    // Only S_OK passes: another success code such as S_FALSE counts as a refusal too.
    if (hr == S_OK) return;
    // Running out of memory is not the library's fault, so it leaves as bad_alloc and not as a
    // DocumentError with a line and column.
    if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
    Fail(std::string("the module refuses ") + what + " of " + _id + " (" + ResultCode::Name(hr) +
         ")");
  }
  // A feature the module has no operation for (a property, a style), made
  // by the container and listed with the symbol.
  VORISpecObject* Create(const char* type, const std::string& id);
  // A shape made by the shape maker into the representation, with its id
  // "REP/KINDk"; `type` a type derived from the shape's, or empty.
  VORISpecObject* Add(const ShapeMaker::Shape& shape, const char* kind, const char* type = "");
  // Also draws beziers and those arcs that come back from the geometry as a polyline. `points`
  // must hold at least one point, since front() and back() are taken without a check.
  VORISpecObject* Vertices(const std::vector<Point>& points, bool filled);
  VORISpecObject* ArcOf(const kicad::ArcShape& arc, bool filled);
  void Styled(VORISpecObject* shape, const kicad::Stroke& stroke, const kicad::Fill& fill);
  void Item(const kicad::Item& item);
  void Pin(const kicad::Pin& pin);
  void TextLook(FeatureAttributes& attributes, const kicad::TextEffects& effects);

  SymbolDocument& _document;
  ShapeMaker _maker;
  const ImportOptions& _options;
  const std::string& _file;
  const kicad::Symbol& _symbol;
  std::size_t _index = 0;  // of the symbol in the document
  // This pointer and `_representation` own nothing; the features are held by the document.
  VORISpecObject* _container = nullptr;
  VORISpecObject* _representation = nullptr;
  std::string _repId;
  std::map<std::string, int> _counters;  // of the representation's ids, by kind
  // Finds a style again by the text of its stroke and fill. It is not cleared between
  // representations, so one style serves the whole symbol.
  std::map<std::string, VORISpecObject*> _styles;
  kicad::Place _place;  // of the item being made
  // Names the feature in Check's messages. Create and Add overwrite it, so code that returns to an
  // earlier feature puts the earlier id back.
  std::string _id;      // of the feature being set
};

VORISpecObject* SymbolMaker::Create(const char* type, const std::string& id) {
  _id = id;
  if (_document.Find(id))
    Fail("the id \"" + id + "\" is taken (two symbols would share their features' ids)");
  // Room in the symbol first, so that what is made is listed, and so
  // discarded should the import fail.
  std::vector<VORISpecObject_var>& listed = _document.Symbols()[_index].features;
  listed.reserve(listed.size() + 1);
  VORISpecObject_var made =
      VORTakeHandedOut<VORISpecObject_var>(_document.Container()->CreateFeature(type, id.c_str()));
  if (!made) throw std::bad_alloc();  // the container makes a declared type unless memory runs out
  _document.List(_index, made);
  ++features;
  return made;  // the container and the symbol hold it
}

VORISpecObject* SymbolMaker::Add(const ShapeMaker::Shape& shape, const char* kind,
                                 const char* type) {
  // The counter starts at 0 and is raised before use, so the first pin of NAME:1:1 is
  // "NAME:1:1/pin1". The id stays in `_id` for the caller, which is where Pin and Styled pick it
  // up.
  _id = _repId + "/" + kind + Decimal(++_counters[kind]);
  ShapeMaker::Made made = _maker.Add(_representation, shape, _id, type);
  if (!made) {
    if (made.code == E_OUTOFMEMORY) throw std::bad_alloc();
    Fail(made.reason + " (" + ResultCode::Name(made.code) + ")");
  }
  // A pin brings a second feature with it, the point at its connection end.
  features += std::holds_alternative<ShapeMaker::Pin>(shape) ? 2 : 1;
  return made.feature;
}

VORISpecObject* SymbolMaker::Vertices(const std::vector<Point>& points, bool filled) {
  std::vector<VORMathPoint2D> vertices;
  vertices.reserve(points.size());
  for (const Point& p : points) vertices.emplace_back(p.x, p.y);
  // Two points fall through to the line below, where front() and back() are the two ends.
  if (vertices.size() >= 3) return Add(ShapeMaker::Polyline(vertices, filled), "polyline");
  // A line of no length for one point.
  VORISpecObject* line = Add(ShapeMaker::Line(vertices.front(), vertices.back()), "line");
  if (filled) {
    // A line is made unfilled; KiCad fills what it is told to.
    auto access = ModuleCalls::ShapeAccess(line);
    // A line that gives no shape access is reported as E_NOINTERFACE, in the same way as a refused
    // fill.
    Check(access ? access->Fill() : E_NOINTERFACE, "the fill");
  }
  return line;
}

VORISpecObject* SymbolMaker::ArcOf(const kicad::ArcShape& arc, bool filled) {
  if (arc.kind == kicad::ArcShape::Polyline) return Vertices(arc.points, filled);
  // Decides only the kind in the id and the word in the message; a full turn and a partial one are
  // made by the same call below.
  const bool circle = arc.kind == kicad::ArcShape::Arc && arc.arc.sweep >= 2 * VORPI;
  // The module keeps an arc by its box, twice the radius wide: a radius
  // that overflows so would be a shape no document can hold.
  if (!std::isfinite(std::fabs(arc.arc.center.x) + std::fabs(arc.arc.center.y) +
                     2 * arc.arc.radius))
    Fail(std::string("this ") + (circle ? "circle" : "arc") +
         " is too large: its box overflows what a number holds");
  // The end angle is the start plus the sweep and is not brought back into one turn here: a start
  // of 3π/2 with a sweep of π gives an end of 5π/2.
  return Add(ShapeMaker::ArcCircle(VORMathPoint2D(arc.arc.center.x, arc.arc.center.y),
                                   arc.arc.radius, Angle::Radians(arc.arc.start),
                                   Angle::Radians(arc.arc.start + arc.arc.sweep), filled),
             circle ? "circle" : "arc");
}

// Expects `_id` to be the id of `shape`, as Add leaves it. The link runs from the style to its
// shapes, and the shape itself gets no attribute for it.
void SymbolMaker::Styled(VORISpecObject* shape, const kicad::Stroke& stroke,
                         const kicad::Fill& fill) {
  const kicad::Colour none{};
  // A shape with nothing but defaults gets no style feature at all. A value-initialised colour
  // counts as no colour given.
  if (stroke.width == 0 && stroke.type == "default" && stroke.colour == none &&
      fill.type == "none" && fill.colour == none)
    return;
  // The width is written with 17 significant digits, enough to tell any two doubles apart, so
  // widths that differ only slightly still get styles of their own.
  char key[256];
  std::snprintf(key, sizeof key, "%.17g %s %g %g %g %g %s %g %g %g %g", stroke.width,
                stroke.type.c_str(), stroke.colour[0], stroke.colour[1], stroke.colour[2],
                stroke.colour[3], fill.type.c_str(), fill.colour[0], fill.colour[1], fill.colour[2],
                fill.colour[3]);
  // The lookup inserts a null entry for a new key, so size() below already counts it and the first
  // style is named "style1". The reference stays good because nothing else is inserted into the
  // map meanwhile.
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
  // Create made the style's id the current one; a failure from here on concerns the shape again.
  _id = shapeId;
  Check(FeatureAttributes(style).Add("shapes", shape), "the style of the shape");
}

// Height comes before width in "textSize". The size is written each time, the other attributes
// only when they differ from plain visible text, so a missing attribute means the default.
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

// Makes the pin with the fields the shape maker takes, then adds the text sizes and the alternates
// as attributes of the finished feature.
void SymbolMaker::Pin(const kicad::Pin& pin) {
  const Point end = kicad::PinEnd(pin);
  ShapeMaker::Pin shape(VORMathPoint2D(pin.at.x, pin.at.y), VORMathPoint2D(end.x, end.y),
                        pin.number, pin.name);
  shape.electricalType = pin.type;
  shape.style = pin.style;
  shape.hidden = pin.hidden;
  VORISpecObject* made = Add(shape, "pin");
  // Kept because each alternate's Create replaces `_id`, while the alternates' ids are built from
  // the pin's: "NAME:1:1/pin3.alt1", "NAME:1:1/pin3.alt2".
  const std::string pinId = _id;
  FeatureAttributes attributes(made);
  Check(attributes.SetReals("nameTextSize", {pin.nameEffects.height, pin.nameEffects.width}),
        "the name's text size");
  Check(attributes.SetReals("numberTextSize", {pin.numberEffects.height, pin.numberEffects.width}),
        "the number's text size");
  int k = 0;
  for (const kicad::PinAlternate& alternate : pin.alternates) {
    VORISpecObject* feature = Create("DifPinAlternate", pinId + ".alt" + Decimal(++k));
    FeatureAttributes alt(feature);
    Check(alt.SetText("name", alternate.name), "the alternate's name");
    Check(alt.SetText("electricalType", alternate.type), "the alternate's type");
    Check(alt.SetText("pinStyle", alternate.style), "the alternate's style");
    // The Add below is a call on the pin, so a refusal has to name the pin and not the alternate.
    _id = pinId;
    Check(attributes.Add("alternates", feature), "the alternate");
  }
}

// Makes one item in the current representation. It runs once for each representation the item
// belongs to, so a shared item becomes separate features, and a shared bezier counts in `curves`
// each time.
void SymbolMaker::Item(const kicad::Item& item) {
  _place = item.place;
  if (const auto* r = std::get_if<kicad::Rectangle>(&item.shape)) {
    // The corners may come in any order, hence the absolute values. From (1, 2) to (5, -4) the
    // centre is (3, -1), the width 4 and the height 6.
    VORISpecObject* shape =
        Add(ShapeMaker::Rectangle(
                VORMathPoint2D((r->start.x + r->end.x) / 2, (r->start.y + r->end.y) / 2),
                std::fabs(r->end.x - r->start.x), std::fabs(r->end.y - r->start.y), Angle(), 0.0,
                r->fill.type != "none"),
            "rectangle");
    Styled(shape, r->stroke, r->fill);
  } else if (const auto* p = std::get_if<kicad::Polyline>(&item.shape)) {
    Styled(Vertices(p->points, p->fill.type != "none"), p->stroke, p->fill);
  } else if (const auto* c = std::get_if<kicad::Circle>(&item.shape)) {
    // A circle goes the way of the arcs, as one with a full sweep, and so meets the same check of
    // its size.
    Styled(ArcOf(kicad::FullCircle(c->center, c->radius), c->fill.type != "none"), c->stroke,
           c->fill);
  } else if (const auto* a = std::get_if<kicad::Arc>(&item.shape)) {
    // A file gives an arc either by three points or in the old form; both end as an ArcShape, so
    // the rest of the path is shared.
    kicad::ArcShape arc =
        a->hasMid ? kicad::ArcThroughPoints(a->start, a->mid, a->end) : kicad::OldFormArc(*a);
    Styled(ArcOf(arc, a->fill.type != "none"), a->stroke, a->fill);
  } else if (const auto* b = std::get_if<kicad::Bezier>(&item.shape)) {
    // Refused before anything was made unless --curves=polyline.
    Styled(Vertices(kicad::BezierPolyline(b->points, KicadSymbolBuilder::kCurveTolerance),
                    b->fill.type != "none"),
           b->stroke, b->fill);
    ++curves;
  } else if (const auto* t = std::get_if<kicad::Text>(&item.shape)) {
    // A text of no content is kept: a space stands in for it.
    VORISpecObject* text =
        Add(ShapeMaker::Text(t->text.empty() ? " " : t->text, VORMathPoint2D(t->at.x, t->at.y)),
            "text", "DifSymbolText");
    FeatureAttributes attributes(text);
    // The space was needed only to make the shape; the attribute goes back to the empty text the
    // library holds.
    if (t->text.empty()) Check(attributes.SetText("text", ""), "the text");
    Check(attributes.SetReal("angle", t->angle), "the angle");
    TextLook(attributes, t->effects);
  } else if (const auto* box = std::get_if<kicad::TextBox>(&item.shape)) {
    // The box runs from its corner `at` right by its width and down by its
    // height, turned about that corner by its angle.
    const double turn = box->angle * VORPI / 180;
    // The centre as seen from the corner before turning; y grows upwards, so down is negative. A
    // box at (0, 0), 4 wide and 2 high, has its centre at (2, -1); turned by 90 degrees, the sums
    // below put it at (1, 2).
    const double cx = box->width / 2, cy = -box->height / 2;
    const VORMathPoint2D center(box->at.x + cx * std::cos(turn) - cy * std::sin(turn),
                                box->at.y + cx * std::sin(turn) + cy * std::cos(turn));
    VORISpecObject* shape =
        Add(ShapeMaker::Rectangle(center, std::fabs(box->width), std::fabs(box->height),
                                  Angle::Degrees(box->angle), 0.0, box->fill.type != "none"),
            "textbox", "DifTextBox");
    FeatureAttributes attributes(shape);
    Check(attributes.SetText("text", box->text), "the text");
    TextLook(attributes, box->effects);
    Styled(shape, box->stroke, box->fill);
  } else if (const auto* pin = std::get_if<kicad::Pin>(&item.shape)) {
    Pin(*pin);
  }
}

// The graphics, pin settings and power flag come from `root`, while the name, properties and
// remaining flags come from `_symbol`. The order matters: the symbol is made first, since
// properties, styles and shapes are all attached to what MakeSymbol returns.
void SymbolMaker::Make(const kicad::Symbol& root) {
  const std::string& name = _symbol.name;
  _place = _symbol.place;
  _id = name;

  // Both counts start at 1, so a symbol with no sub-symbols, or with only shared ones numbered 0,
  // still gets its main representation.
  int units = 1, styles = std::max(1, root.bodyStyles);
  for (const kicad::SubSymbol& sub : root.subSymbols) {
    units = std::max(units, sub.unit);
    styles = std::max(styles, sub.style);
  }
  ShapeMaker::Symbol symbol(name, name);
  symbol.type = "DifLibrarySymbol";
  symbol.setId = name + ":set";
  symbol.mainId = name + ":1:1";
  // Each pair of unit and style gets a representation, whether or not a sub-symbol draws it; 1:1
  // is left out because it is the main one. Two units in two styles give 1:2, 2:1 and 2:2, in that
  // order, which the drawing loop further down depends on.
  for (int unit = 1; unit <= units; ++unit)
    for (int style = 1; style <= styles; ++style)
      if (unit > 1 || style > 1)
        symbol.complementary.push_back(name + ":" + Decimal(unit) + ":" + Decimal(style));
  ShapeMaker::MadeSymbol made = _maker.MakeSymbol(symbol);
  if (!made) {
    if (made.code == E_OUTOFMEMORY) throw std::bad_alloc();
    Fail(made.reason + " (" + ResultCode::Name(made.code) + ")");
  }
  // Create lists its features under this index, so it can't be called any earlier.
  _index = made.symbol;
  _container = made.container;
  // The three are the container, the representation set and the main representation. With two
  // units in two styles this adds 6 features and, below, 4 representations.
  features += 3 + made.complementary.size();
  representations += 1 + made.complementary.size();

  FeatureAttributes container(_container);
  auto flag = [&](const char* attribute, bool value) {
    Check(container.SetFlag(attribute, value), attribute);
  };
  // The pin settings and the power flag go with the graphics; the rest is
  // the symbol's own.
  if (root.power) flag("power", true);
  if (root.pinNumbersHidden) flag("pinNumbersHidden", true);
  if (root.pinNamesHidden) flag("pinNamesHidden", true);
  // An offset of 0 is a real setting, so a flag of its own tells it from an offset that was not
  // given.
  if (root.hasPinNameOffset)
    Check(container.SetReal("pinNameOffset", root.pinNameOffset), "the pin name offset");
  // These two are written whether true or false; the other flags only when true.
  flag("inBom", _symbol.inBom);
  flag("onBoard", _symbol.onBoard);
  if (_symbol.excludeFromSim) flag("excludeFromSim", true);

  // Properties are taken from the symbol itself even when it borrows its graphics, so an extending
  // symbol shows its own values.
  for (const kicad::Property& property : _symbol.properties) {
    _place = property.place;
    std::string id = name + "/" + property.name;
    // Ids must be unique in the document, but property names may repeat: a second "Value" becomes
    // "NAME/Value.2" and a third "NAME/Value.3". The "name" attribute set below keeps the plain
    // name.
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
    // The property is finished; the call below is on the container, so the message should name the
    // symbol.
    _id = name;
    Check(container.Add("properties", feature), "the property");
  }

  // Indexed by the unit number itself, hence one slot more than there are units. Slot 0 takes the
  // name of a shared sub-symbol and is not read, as the loop below starts at 1. When several
  // sub-symbols name a unit, the last name wins.
  std::vector<std::string> unitNames(static_cast<std::size_t>(units) + 1);
  for (const kicad::SubSymbol& sub : root.subSymbols)
    if (!sub.unitName.empty()) unitNames[static_cast<std::size_t>(sub.unit)] = sub.unitName;
  std::size_t next = 0;
  for (int unit = 1; unit <= units; ++unit)
    for (int style = 1; style <= styles; ++style) {
      // The last property or item left its own place here, and a refused unit name would otherwise
      // be reported there.
      _place = _symbol.place;
      // `next` walks the complementary representations in the order their ids were pushed above;
      // if either loop changed its nesting, shapes would land in the wrong unit or style.
      _representation = unit == 1 && style == 1 ? made.main : made.complementary[next++];
      _repId = _representation->GetFeatureId();
      _id = _repId;
      const std::string& unitName = unitNames[static_cast<std::size_t>(unit)];
      if (!unitName.empty())
        Check(FeatureAttributes(_representation).SetText("name", unitName), "the unit's name");
      // Numbering starts afresh, so ids are unique only together with the representation's id in
      // front of them.
      _counters.clear();
      for (const kicad::SubSymbol& sub : root.subSymbols) {
        // A 0 stands for every unit or every style. A sub-symbol with unit 0 and style 1 is drawn
        // in 1:1 and 2:1 but not in 2:2.
        if ((sub.unit != 0 && sub.unit != unit) || (sub.style != 0 && sub.style != style)) continue;
        for (const kicad::Item& item : sub.items) Item(item);
      }
    }
}

}  // namespace

// Keeps references only: the document and the options must live as long as the builder.
KicadSymbolBuilder::KicadSymbolBuilder(SymbolDocument& document, const ImportOptions& options)
    : _document(document), _options(options) {}

void KicadSymbolBuilder::Build(const kicad::Symbol& symbol, const kicad::Symbol& root,
                               const std::string& file) {
  // A new maker for each call, so styles and counters are not carried from one symbol to the next.
  // The totals are raised after Make returns; if it throws, they stay as they were.
  SymbolMaker maker(_document, _options, file, symbol);
  maker.Make(root);
  _representations += maker.representations;
  _features += maker.features;
  _curves += maker.curves;
}
