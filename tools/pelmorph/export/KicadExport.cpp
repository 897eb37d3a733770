// A document's symbol containers as a KiCad library, read through the
// module.
#include "KicadExport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "DocumentError.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "KicadLibraryWriter.h"
#include "ModuleCalls.h"
#include "VORLists.h"

namespace {

using kicad::Point;

// Turns symbol containers into kicad::Symbol values and hands the library to KicadLibraryWriter.
// Library picks the containers and runs a SymbolReader on each. Read collects flags, properties
// and styles, has Drawings turn the representations into items by unit and body style, then moves
// items drawn alike into the shared unit 0 and style 0. Styles must run before Drawings, because
// StrokeOf and FillOf look shapes up in the _styles it fills. Approximations and left-out features
// are reported through Note.
constexpr double kTolerance = 0.001;  // of what is drawn as a polyline (mm)
constexpr double kTwoPi = 2 * VORPI;
// The module's tolerance on angles: closer start and end angles are a
// full turn.
constexpr double kAngleTolerance = 1e-9;

// Takes a point from a shape's own coordinates to the symbol's.
Point Mapped(const VORMathTransformation2D& m, double x, double y) {
  VORMathPoint2D p = m * VORMathPoint2D(x, y);
  return Point{p.x, p.y};
}

// Segments enough for a curve of parameter range `sweep` whose second
// derivative is at most `bound` to stay within the tolerance.
int Segments(double sweep, double bound) {
  // A chord over a parameter step h strays from the curve by at most bound * h * h / 8, which
  // solved for the number of steps gives this. A quarter circle of radius 1 needs 1.571 * sqrt(1 /
  // 0.008) = 17.56, so 18 segments.
  double n = std::ceil(std::fabs(sweep) * std::sqrt(std::max(bound, 0.0) / (8 * kTolerance)));
  // At least 1, so that callers can divide by it, and capped so that the cast to int stays in
  // range.
  return static_cast<int>(std::min(std::max(n, 1.0), 100000.0));
}

kicad::TextEffects EffectsOf(const FeatureAttributes& a) {
  kicad::TextEffects e;
  // textSize holds the height first, then the width; without it the defaults of kicad::TextEffects
  // stay.
  if (a.Has("textSize")) {
    e.height = a.Real("textSize", 1, e.height);
    e.width = a.Real("textSize", 2, e.width);
  }
  e.thickness = a.Real("textThickness");
  e.face = a.Text("fontFace");
  e.bold = a.Flag("bold");
  e.italic = a.Flag("italic");
  e.justify = a.Text("justify");
  e.hidden = a.Flag("hidden");
  return e;
}

// How a shape is stroked and filled, shared by the shapes one style feature lists.
struct Style {
  kicad::Stroke stroke;
  std::string fillKind = "none";
  kicad::Colour fillColour{};
};

kicad::Colour ColourOf(const FeatureAttributes& a, const char* name) {
  kicad::Colour c{};
  std::vector<double> values = a.Reals(name);
  // Components not given stay 0 and surplus ones are dropped, so an empty list gives all zeros.
  for (std::size_t i = 0; i < c.size() && i < values.size(); ++i) c[i] = values[i];
  return c;
}

// One representation's items, with the unit and body style it draws.
struct Drawing {
  // Both stay 0 until Drawings assigns them; in what it returns they count from 1.
  int unit = 0, style = 0;
  std::string name;  ///< the representation's, KiCad's name of the unit
  std::vector<kicad::Item> items;
  // In step with items: whether the item at the same index is a pin.
  std::vector<bool> pins;
};

// Made for one container and one Read, since _styles is filled along the way and not cleared.
class SymbolReader {
 public:
  // Both pointers are borrowed and must outlive the reader.
  SymbolReader(VORISpecObject* container, ExportReport* report)
      : _container(container), _name(container->GetFeatureId()), _report(report) {}

  kicad::Symbol Read();

 private:
  // A note reads "SYMBOL: FEATURE what", so the text passed in starts with a verb.
  void Note(const std::string& id, const std::string& what) {
    _report->notes.push_back(_name + ": " + id + " " + what);
  }
  void Properties(kicad::Symbol* symbol);
  void Styles();
  kicad::Fill FillOf(VORISpecObject* shape, bool filled) const;
  kicad::Stroke StrokeOf(VORISpecObject* shape) const;
  // The item a geometry or text becomes; false when it has none (noted).
  bool Geometry(VORISpecObject* shape, kicad::Item* item, bool* pin);
  bool TextItem(VORISpecObject* text, kicad::Item* item);
  void Pin(VORISpecObject* shape, const VORMathTransformation2D& m, kicad::Pin* pin);
  std::vector<Drawing> Drawings();

  VORISpecObject* _container;
  std::string _name;
  ExportReport* _report;
  // Keyed by the shape's address. A shape that no style lists has no entry and gets the default
  // stroke.
  std::unordered_map<const VORBaseUnknown*, Style> _styles;
};

// Copies the container's properties in their order; only when it has none are a Reference and a
// Value made up, the Value being the symbol's name.
void SymbolReader::Properties(kicad::Symbol* symbol) {
  std::vector<kicad::Property> given;
  for (const VORISpecObject_var& feature : FeatureAttributes(_container).Features("properties")) {
    FeatureAttributes a(feature);
    kicad::Property property;
    property.name = a.Text("name");
    property.value = a.Text("text");
    property.at = Point{a.Real("position", 1), a.Real("position", 2)};
    property.angle = a.Real("angle");
    property.effects = EffectsOf(a);
    property.showName = a.Flag("showName");
    property.doNotAutoplace = a.Flag("doNotAutoplace");
    given.push_back(property);
  }
  if (given.empty()) {
    // A container of no library: the two fields KiCad shows.
    kicad::Property reference, value;
    reference.name = "Reference";
    reference.value = "U";
    value.name = "Value";
    value.value = _name;
    given = {reference, value};
  }
  symbol->properties = std::move(given);
}

void SymbolReader::Styles() {
  for (const VORISpecObject_var& feature : FeatureAttributes(_container).Features("styles")) {
    FeatureAttributes a(feature);
    Style style;
    style.stroke.width = a.Real("strokeWidth");
    if (a.Has("strokeType")) style.stroke.type = a.Text("strokeType");
    static const char* const kStrokes[] = {"default", "solid",    "dash",
                                           "dot",     "dash_dot", "dash_dot_dot"};
    if (std::find(std::begin(kStrokes), std::end(kStrokes), style.stroke.type) ==
        std::end(kStrokes)) {
      Note(feature->GetFeatureId(), "strokes \"" + style.stroke.type +
                                        "\", which KiCad has not: written with its default stroke");
      // Resets the width along with the type. The colour is read after this, so it survives the
      // reset.
      style.stroke = kicad::Stroke();
    }
    style.stroke.colour = ColourOf(a, "strokeColor");
    if (a.Has("fillKind")) style.fillKind = a.Text("fillKind");
    style.fillColour = ColourOf(a, "fillColor");
    // emplace keeps an entry that exists, so a shape listed by two styles takes the earlier one.
    for (const VORISpecObject_var& shape : a.Features("shapes"))
      _styles.emplace(shape.GetPointer(), style);
  }
}

kicad::Stroke SymbolReader::StrokeOf(VORISpecObject* shape) const {
  auto style = _styles.find(shape);
  return style == _styles.end() ? kicad::Stroke() : style->second.stroke;
}

kicad::Fill SymbolReader::FillOf(VORISpecObject* shape, bool filled) const {
  // The shape's own fill flag decides; its style says how it is filled.
  kicad::Fill fill;
  if (!filled) return fill;
  // Stays when the shape has no style, or a style whose fillKind is "none": the flag has already
  // settled that the shape is filled.
  fill.type = "background";
  auto style = _styles.find(shape);
  if (style != _styles.end() && style->second.fillKind != "none") {
    fill.type = style->second.fillKind;
    fill.colour = style->second.fillColour;
  }
  return fill;
}

void SymbolReader::Pin(VORISpecObject* shape, const VORMathTransformation2D& m, kicad::Pin* pin) {
  FeatureAttributes a(shape);
  std::vector<double> v = SymbolDocument::Vertices(shape);
  // Without vertices the pin sits at the shape's origin. With a single vertex, far equals first
  // and the length is 0.
  const Point first = v.size() >= 2 ? Mapped(m, v[0], v[1]) : Mapped(m, 0, 0);
  const Point far = v.size() >= 4 ? Mapped(m, v[v.size() - 2], v[v.size() - 1]) : first;
  // The line is where the pin is (edits move it); its first vertex is
  // where it connects.
  pin->at = first;
  const double dx = far.x - pin->at.x, dy = far.y - pin->at.y;
  pin->length = std::hypot(dx, dy);
  double angle = pin->length > 0 ? std::atan2(dy, dx) * 180 / VORPI : 0;
  // atan2 gives -180 to 180 degrees; this brings it to 0 to 360, so that -90 becomes 270.
  if (angle < 0) angle += 360;
  // KiCad's pins point along the axes.
  double right = std::round(angle / 90) * 90;
  // A pin from (0, 0) to (2.54, 0.1) points at about 2.25 degrees: it is noted and written at 0,
  // keeping its connecting end and its length. At 359 degrees the rounding gives 360, which fmod
  // brings back to 0.
  if (std::fabs(angle - right) > 1e-6)
    Note(shape->GetFeatureId(), "points at " + PlainNumber(angle) +
                                    " degrees; KiCad's pins point along the axes: written at " +
                                    PlainNumber(std::fmod(right, 360)));
  pin->angle = std::fmod(right, 360);
  pin->number = a.Text("number");
  pin->name = a.Text("name");
  if (a.Has("electricalType")) pin->type = a.Text("electricalType");
  if (a.Has("pinStyle")) pin->style = a.Text("pinStyle");
  pin->hidden = a.Flag("hidden");
  pin->nameEffects.height = a.Real("nameTextSize", 1, 1.27);
  pin->nameEffects.width = a.Real("nameTextSize", 2, 1.27);
  pin->numberEffects.height = a.Real("numberTextSize", 1, 1.27);
  pin->numberEffects.width = a.Real("numberTextSize", 2, 1.27);
  for (const VORISpecObject_var& alt : a.Features("alternates")) {
    FeatureAttributes b(alt);
    pin->alternates.push_back(
        kicad::PinAlternate{b.Text("name"), b.Text("electricalType"), b.Text("pinStyle")});
  }
}

// Settles the kind of shape by a chain of tests, each branch filling the item and returning. Pins
// are tested before shapes with vertices, as Pin reads vertices too. When it returns false the
// item is not filled, and the caller must drop it.
bool SymbolReader::Geometry(VORISpecObject* shape, kicad::Item* item, bool* pin) {
  const std::string id = shape->GetFeatureId();
  const std::string type = FeatureKinds::TypeOf(shape);
  auto access = ModuleCalls::ShapeAccess(shape);
  VORMathTransformation2D m;
  if (!access || access->GetMatrix(m) < 0) {
    Note(id, "is left out: the module gives no placement of it");
    return false;
  }
  // Zero or a negative answer counts as not filled, and points are not asked.
  const bool filled = !FeatureKinds::IsPoint(type) && access->IsFilled() > 0;
  *pin = FeatureKinds::IsPin(type);
  if (*pin) {
    kicad::Pin p;
    Pin(shape, m, &p);
    item->shape = p;
    return true;
  }
  if (FeatureKinds::IsPoint(type)) {
    Note(id, "is a point: written as a polyline of no length");
    kicad::Polyline p;
    p.points = {Mapped(m, 0, 0), Mapped(m, 0, 0)};
    item->shape = p;
    return true;
  }
  if (FeatureKinds::HasVertices(type)) {
    std::vector<double> v = SymbolDocument::Vertices(shape);
    if (v.size() < 2) {
      Note(id, "is left out: it has no vertices");
      return false;
    }
    kicad::Polyline p;
    // v is a flat list x, y, x, y; an unpaired last number is skipped.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2) p.points.push_back(Mapped(m, v[i], v[i + 1]));
    p.stroke = StrokeOf(shape);
    p.fill = FillOf(shape, filled);
    item->shape = p;
    return true;
  }
  if (FeatureKinds::IsRectangle(type)) {
    double w = 0, h = 0, corner = 0;
    access->GetWidth(w);
    access->GetHeight(h);
    if (auto rectangle = ModuleCalls::Rectangle(shape)) rectangle->GetCornerRadius(corner);
    w = std::fabs(w);
    h = std::fabs(h);
    // A corner radius cannot exceed half the shorter side: a 10 by 4 rectangle with radius 3 gets
    // 2.
    corner = std::min({std::fabs(corner), w / 2, h / 2});
    // A text box carries its own angle, so it stays a box when turned, where a plain rectangle may
    // have to become a polyline.
    if (FeatureKinds::Is(type, "DifTextBox")) {
      FeatureAttributes a(shape);
      kicad::TextBox box;
      box.text = a.Text("text");
      double angle = 0;
      access->GetAngle(angle);
      box.angle = angle;
      box.at = Mapped(m, -w / 2, h / 2);  // the corner it runs from, right and down
      box.width = w;
      box.height = h;
      box.effects = EffectsOf(a);
      box.stroke = StrokeOf(shape);
      box.fill = FillOf(shape, filled);
      item->shape = box;
      return true;
    }
    const Point a = Mapped(m, -w / 2, -h / 2), b = Mapped(m, w / 2, -h / 2),
                c = Mapped(m, w / 2, h / 2), d = Mapped(m, -w / 2, h / 2);
    // The upright box around the four mapped corners, which the test below compares them with.
    const double xMin = std::min({a.x, b.x, c.x, d.x}), xMax = std::max({a.x, b.x, c.x, d.x});
    const double yMin = std::min({a.y, b.y, c.y, d.y}), yMax = std::max({a.y, b.y, c.y, d.y});
    // Along the axes: each corner on the box's edges (a turn by a multiple
    // of 90 degrees leaves rounding of about 1e-16 of the size).
    const double slack = 1e-12 * std::max({1.0, w, h});
    // A square turned by 45 degrees has its corners at the middle of the box's edges: each matches
    // in one coordinate but not in the other, so the test fails.
    auto onEdges = [&](const Point& p) {
      return (std::fabs(p.x - xMin) <= slack || std::fabs(p.x - xMax) <= slack) &&
             (std::fabs(p.y - yMin) <= slack || std::fabs(p.y - yMax) <= slack);
    };
    if (corner == 0 && onEdges(a) && onEdges(b) && onEdges(c) && onEdges(d)) {
      kicad::Rectangle r;
      // Upper left to lower right of the upright box, whichever corners the matrix brought there.
      r.start = Point{xMin, yMax};
      r.end = Point{xMax, yMin};
      r.stroke = StrokeOf(shape);
      r.fill = FillOf(shape, filled);
      item->shape = r;
      return true;
    }
    // A closed outline, corners rounded where they are.
    kicad::Polyline p;
    // Centres of the corner arcs, counter-clockwise from the upper right, so that corner k is
    // swept from k * 90 degrees to the next quarter.
    const double cx[4] = {w / 2 - corner, -w / 2 + corner, -w / 2 + corner, w / 2 - corner};
    const double cy[4] = {h / 2 - corner, h / 2 - corner, -h / 2 + corner, -h / 2 + corner};
    // Sharp corners give n = 0, one point each, and 5 points with the closing one. Radius 1 gives
    // n = 18, so 19 points a corner and 4 * 19 + 1 = 77 in all.
    const int n = corner > 0 ? Segments(VORPI / 2, corner) : 0;
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i <= n; ++i) {
        const double t = k * VORPI / 2 + (n ? i * (VORPI / 2) / n : 0);
        p.points.push_back(Mapped(m, cx[k] + corner * std::cos(t), cy[k] + corner * std::sin(t)));
      }
    // The first point again closes the outline.
    p.points.push_back(p.points.front());
    p.stroke = StrokeOf(shape);
    p.fill = FillOf(shape, filled);
    Note(id, corner > 0 ? "has rounded corners: written as a closed polyline within 0.001 mm"
                        : "is turned: written as a closed polyline");
    item->shape = p;
    return true;
  }
  if (FeatureKinds::IsArc(type)) {
    double rx = 0, ry = 0, a = 0, b = 0;
    if (!ModuleCalls::ArcValues(shape, FeatureKinds::IsArcCircle(type), &rx, &ry, &a, &b)) {
      Note(id, "is left out: the module gives no radius or angles of it");
      return false;
    }
    // The arc as the module bounds it: counter-clockwise from the start to
    // the end angle, except that a start at or above 0 with an end below
    // runs from the end; angles closer than its tolerance are a full turn.
    double s = std::fmod(a, kTwoPi), e = std::fmod(b, kTwoPi);
    // Start 30 and end -30 degrees are swapped to -30 and 30, then brought to 330 and 30. The end
    // is below the start, so the sweep is 30 + 360 - 330 = 60.
    if (s >= 0 && e < 0) std::swap(s, e);
    if (s < 0) s += kTwoPi;
    if (e < 0) e += kTwoPi;
    // Angles 0 and 2 pi both reduce to 0 and so count as a full turn, as does a start equal to its
    // end.
    const bool full = std::fabs(s - e) < kAngleTolerance;
    const double sweep = full ? kTwoPi : e > s ? e - s : e + kTwoPi - s;
    auto at = [&](double t) { return Mapped(m, rx * std::cos(t), ry * std::sin(t)); };
    const kicad::Stroke stroke = StrokeOf(shape);
    const kicad::Fill fill = FillOf(shape, filled);
    // An ellipse with equal radii goes on to be written as a circle or a circular arc, with no
    // approximation to note.
    if (FeatureKinds::IsArcEllipse(type) && rx != ry) {
      kicad::Polyline p;
      // The larger radius bounds the second derivative of (rx cos t, ry sin t).
      const int n = Segments(sweep, std::max(std::fabs(rx), std::fabs(ry)));
      for (int i = 0; i <= n; ++i) p.points.push_back(at(s + sweep * i / n));
      p.stroke = stroke;
      p.fill = fill;
      Note(id, "is an arc of an ellipse: written as a polyline within 0.001 mm");
      item->shape = p;
      return true;
    }
    rx = std::fabs(rx);
    // A full turn starts and ends at one point, which leaves an arc's three points unable to fix a
    // circle; it needs an item of its own.
    if (full && rx > 0) {
      kicad::Circle c;
      c.center = Mapped(m, 0, 0);
      c.radius = rx;
      c.stroke = stroke;
      c.fill = fill;
      item->shape = c;
      return true;
    }
    kicad::Arc arc;
    arc.hasMid = true;
    arc.start = at(s);
    // Half the sweep past the start, which tells which way round the arc goes: from 330 to 30
    // degrees the middle is 330 + 30 = 360, not 180.
    arc.mid = at(s + sweep / 2);
    arc.end = at(s + sweep);
    arc.stroke = stroke;
    arc.fill = fill;
    item->shape = arc;
    return true;
  }
  Note(id, "is left out: KiCad has no item for a " + type);
  return false;
}

// Unlike Geometry, takes the position and angle straight from the attributes, with no matrix.
bool SymbolReader::TextItem(VORISpecObject* feature, kicad::Item* item) {
  const std::string type = FeatureKinds::TypeOf(feature);
  if (!FeatureKinds::IsText(type)) {
    Note(feature->GetFeatureId(), "is left out: KiCad has no item for a " + type);
    return false;
  }
  FeatureAttributes a(feature);
  kicad::Text text;
  text.text = a.Text("text");
  text.at = Point{a.Real("position", 1), a.Real("position", 2)};
  text.angle = a.Real("angle");
  text.effects = EffectsOf(a);
  item->shape = text;
  return true;
}

std::vector<Drawing> SymbolReader::Drawings() {
  std::vector<Drawing> drawings;
  VORISpecObject_var set = FeatureAttributes(_container).Feature("representations");
  auto access = ModuleCalls::RepresentationSet(set);
  if (!access) return drawings;
  // The main representation goes first, so among those whose ids give no place it gets the lowest
  // new unit.
  std::vector<VORISpecObject_var> representations;
  if (VORISpecObject_var main{access->GetRepresentation().GetPointer()})
    representations.push_back(main);
  VORListValVORBaseUnknown_var others = access->GetComplementaryRepresentations();
  for (int i = 1; i <= others.Size(); ++i)
    if (VORISpecObject_var other{others[i]}) representations.push_back(other);

  // NAME:UNIT:STYLE gives its unit and style; the others come after.
  std::map<std::pair<int, int>, bool> taken;
  std::vector<std::size_t> unplaced;
  for (VORISpecObject_var& representation : representations) {
    Drawing drawing;
    const std::string id = representation->GetFeatureId();
    const std::string prefix = _name + ":";
    int unit = 0, style = 0;
    char rest = 0;
    // The %c catches anything after the style. For a symbol R, "R:1:2" converts two values and is
    // placed in unit 1, style 2, while "R:1:2x" converts three and is not. An id whose unit and
    // style are already taken is left unplaced too.
    if (id.compare(0, prefix.size(), prefix) == 0 &&
        std::sscanf(id.c_str() + prefix.size(), "%d:%d%c", &unit, &style, &rest) == 2 && unit > 0 &&
        style > 0 && !taken.count({unit, style})) {
      drawing.unit = unit;
      drawing.style = style;
      taken[{unit, style}] = true;
    } else {
      // An index, not a pointer, because drawings may reallocate as it grows. The drawing is
      // pushed at the end of this pass, so the current size is its index.
      unplaced.push_back(drawings.size());
    }
    drawing.name = FeatureAttributes(representation).Text("name");
    auto content = ModuleCalls::Representation(representation);
    VORListValVORBaseUnknown_var geometries, texts, pictures;
    // A representation with no content to read still yields a Drawing without items, which keeps
    // its unit in the symbol.
    if (content) {
      content->GetGeometries(geometries);
      content->GetTexts(texts);
      content->GetPictures(pictures);
    }
    for (int i = 1; i <= geometries.Size(); ++i) {
      VORISpecObject_var shape(geometries[i]);
      kicad::Item item;
      bool pin = false;
      if (shape && Geometry(shape, &item, &pin)) {
        drawing.items.push_back(std::move(item));
        drawing.pins.push_back(pin);
      }
    }
    for (int i = 1; i <= texts.Size(); ++i) {
      VORISpecObject_var text(texts[i]);
      kicad::Item item;
      if (text && TextItem(text, &item)) {
        drawing.items.push_back(std::move(item));
        drawing.pins.push_back(false);
      }
    }
    for (int i = 1; i <= pictures.Size(); ++i)
      Note(ModuleCalls::FeatureId(pictures[i]), "is left out: KiCad symbols hold no pictures");
    drawings.push_back(std::move(drawing));
  }
  // New units start above the highest one taken: with units 1 and 2 placed, two unplaced
  // representations become units 3 and 4, so they cannot clash with a placed one.
  int unit = 0;
  for (const auto& [key, yes] : taken) unit = std::max(unit, key.first);
  for (std::size_t index : unplaced) {
    drawings[index].unit = ++unit;
    drawings[index].style = 1;
  }
  return drawings;
}

kicad::Symbol SymbolReader::Read() {
  kicad::Symbol symbol;
  symbol.name = _name;
  FeatureAttributes a(_container);
  symbol.power = a.Flag("power");
  symbol.pinNumbersHidden = a.Flag("pinNumbersHidden");
  symbol.pinNamesHidden = a.Flag("pinNamesHidden");
  symbol.hasPinNameOffset = a.Has("pinNameOffset");
  symbol.pinNameOffset = a.Real("pinNameOffset", 1, symbol.pinNameOffset);
  // Absent counts as true for inBom and onBoard, so Flag is asked only when the attribute is
  // there.
  symbol.inBom = !a.Has("inBom") || a.Flag("inBom");
  symbol.onBoard = !a.Has("onBoard") || a.Flag("onBoard");
  symbol.excludeFromSim = a.Flag("excludeFromSim");
  Properties(&symbol);
  Styles();
  std::vector<Drawing> drawings = Drawings();

  // Starting at 1 gives a symbol without representations a grid of one empty cell.
  int units = 1, styles = 1;
  for (const Drawing& d : drawings) {
    units = std::max(units, d.unit);
    styles = std::max(styles, d.style);
  }
  // Units and body styles count from 1, cells from 0: with 2 styles, unit 2 in style 1 is cell (2
  // - 1) * 2 + 0 = 2.
  auto index = [&](int u, int b) { return static_cast<std::size_t>((u - 1) * styles + (b - 1)); };
  std::vector<const Drawing*> grid(static_cast<std::size_t>(units * styles), nullptr);
  // The grid points into drawings, and shared below into their items, so drawings must not change
  // from here on.
  for (const Drawing& d : drawings) grid[index(d.unit, d.style)] = &d;

  // Each distinct item, in the order first drawn, with its count in every
  // drawing of the grid.
  struct Shared {
    const kicad::Item* item;
    bool pin;
    std::vector<int> count;
  };
  std::vector<Shared> shared;
  std::unordered_map<std::string, std::size_t> byText;
  for (const Drawing& d : drawings)
    for (std::size_t i = 0; i < d.items.size(); ++i) {
      // The text an item is written as serves as its identity: two items are the same when KiCad
      // would read the same text for them.
      std::string text = KicadLibraryWriter::ItemText(d.items[i], 0);
      auto [at, fresh] = byText.emplace(std::move(text), shared.size());
      if (fresh) shared.push_back(Shared{&d.items[i], d.pins[i], std::vector<int>(grid.size(), 0)});
      ++shared[at->second].count[index(d.unit, d.style)];
    }

  // What every unit draws alike goes to unit 0, what every style draws
  // alike to style 0; a symbol of one unit keeps its pins in unit 1, and
  // one of one style has no style 0 (KiCad's own layout).
  std::map<std::pair<int, int>, std::vector<kicad::Item>> subs;
  for (Shared& s : shared) {
    // In a symbol of one unit and one style the graphics thus go to 0:1 and the pins to 1:1.
    const bool acrossUnits = units > 1 || !s.pin;
    const bool acrossStyles = styles > 1;
    // No copies make no entry, so at this stage subs has only sub-symbols that hold something.
    auto put = [&](int u, int b, int copies) {
      for (int k = 0; k < copies; ++k) subs[{u, b}].push_back(*s.item);
    };
    if (acrossUnits && acrossStyles) {
      // With 2 units and 2 styles, counts {1, 2, 1, 1} put one copy in 0:0 and leave {0, 1, 0, 0};
      // the passes below find nothing common in that, and the last loop puts the remaining copy in
      // 1:2.
      int least = *std::min_element(s.count.begin(), s.count.end());
      for (int& c : s.count) c -= least;
      put(0, 0, least);
    }
    // Sharing across units is tried before sharing across styles, and what it takes is gone for
    // the next pass. Counts {1, 1, 1, 0} put one copy in 0:1 and leave the one in 1:2, rather than
    // sharing unit 1's two in 1:0.
    if (acrossUnits)
      for (int b = 1; b <= styles; ++b) {
        int least = s.count[index(1, b)];
        for (int u = 2; u <= units; ++u) least = std::min(least, s.count[index(u, b)]);
        for (int u = 1; u <= units; ++u) s.count[index(u, b)] -= least;
        put(0, b, least);
      }
    if (acrossStyles)
      for (int u = 1; u <= units; ++u) {
        int least = s.count[index(u, 1)];
        for (int b = 2; b <= styles; ++b) least = std::min(least, s.count[index(u, b)]);
        for (int b = 1; b <= styles; ++b) s.count[index(u, b)] -= least;
        put(u, 0, least);
      }
    // What is left after the subtractions belongs to its own unit and style alone.
    for (int u = 1; u <= units; ++u)
      for (int b = 1; b <= styles; ++b) put(u, b, s.count[index(u, b)]);
  }
  // Every unit and style is drawn, so that the library has the same units
  // and styles when nothing is drawn in one.
  for (int u = 1; u <= units; ++u)
    for (int b = 1; b <= styles; ++b) {
      const Drawing* d = grid[index(u, b)];
      if (!d) {
        Note(_name + ":" + std::to_string(u) + ":" + std::to_string(b),
             "is not a representation of the document: KiCad draws unit " + std::to_string(u) +
                 " in style " + std::to_string(b) + " from what is common to them");
        continue;
      }
      // A unit's name needs a sub-symbol of the unit to stand in.
      if (!d->name.empty() && b == 1) subs[{u, b}];
    }
  // The map runs by unit, then style, so the common sub-symbols of unit 0 come first and each
  // unit's style 0 comes before its style 1.
  for (auto& [key, items] : subs) {
    kicad::SubSymbol sub;
    sub.unit = key.first;
    sub.style = key.second;
    sub.items = std::move(items);
    // A unit's style 0 and style 1 sub-symbols both take the name of its representation in style
    // 1.
    if (sub.unit > 0 && sub.style <= 1)
      if (const Drawing* d = grid[index(sub.unit, 1)]) sub.unitName = d->name;
    symbol.subSymbols.push_back(std::move(sub));
  }
  return symbol;
}

}  // namespace

// Without names it takes the containers that have representations, in document order; with names,
// it takes those named, in the order given.
kicad::Library KicadExport::Library(SymbolDocument& document, const ExportOptions& options,
                                    ExportReport* report) {
  kicad::Library library;
  library.generator = "pelmorph";
  std::vector<VORISpecObject*> containers;
  VORIContainer* features = document.Container();
  const int count = features->CountFeatures();
  for (int i = 1; i <= count; ++i) {
    VORISpecObject* feature = features->GetFeature(i);
    if (FeatureKinds::IsSymbolContainer(FeatureKinds::TypeOf(feature)) &&
        FeatureAttributes(feature).Has("representations"))
      containers.push_back(feature);
  }
  if (!options.symbols.empty()) {
    std::vector<VORISpecObject*> chosen;
    for (const std::string& name : options.symbols) {
      auto found = std::find_if(containers.begin(), containers.end(),
                                [&](VORISpecObject* c) { return name == c->GetFeatureId(); });
      if (found == containers.end())
        throw DocumentError(document.File(), "",
                            "holds no symbol container \"" + name + "\" with a representation set");
      // A name given twice is chosen twice, and its symbol is then written twice.
      chosen.push_back(*found);
    }
    containers = chosen;
  }
  for (VORISpecObject* container : containers)
    library.symbols.push_back(SymbolReader(container, report).Read());
  return library;
}

// The library is built whole before the writer is called, so a DocumentError from Library leaves
// out untouched. The output's name goes unused, as that error names the document.
void KicadExport::Write(SymbolDocument& document, std::ostream& out, const std::string&,
                        const ExportOptions& options, ExportReport* report) {
  KicadLibraryWriter::Write(Library(document, options, report), out);
}
