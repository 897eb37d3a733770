// Reading SVG files into drawings of the module's shapes.
#include "SvgReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <pugixml.hpp>
#include <stdexcept>
#include <variant>

#include "DocumentError.h"
#include "SvgGeometry.h"
#include "SvgOutline.h"
#include "SvgPathData.h"
#include "Utf8Text.h"

namespace {

constexpr const char* kSvgNamespace = "http://www.w3.org/2000/svg";
constexpr double kPi = 3.14159265358979323846;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Lines and columns (1-based, in bytes) of offsets into the text.
class LineIndex {
 public:
  // Collects the offset at which each line begins, so that Place can search for a line instead of
  // counting from the top each time.
  explicit LineIndex(std::string_view text) {
    _starts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') _starts.push_back(i + 1);
  }
  std::string Place(std::ptrdiff_t offset) const {
    // pugixml gives a negative offset when it has none to give; the place is then left blank.
    if (offset < 0) return "";
    const std::size_t at = static_cast<std::size_t>(offset);
    // The last line start that is not after `at`; there is one, since 0 is in the list. With line
    // starts 0 and 3, offset 4 gives "2:2".
    auto line = std::upper_bound(_starts.begin(), _starts.end(), at) - 1;
    return std::to_string(line - _starts.begin() + 1) + ":" + std::to_string(at - *line + 1);
  }

 private:
  std::vector<std::size_t> _starts;
};

// What an element inherits and what it says of how it is drawn.
struct Style {
  // Only whether something is painted is kept, not its colour, since a shape's style has no place
  // for one. A child starts from a copy of its parent's Style.
  bool fill = true;  // SVG fills in black unless told otherwise
  bool stroke = false;
  double strokeWidth = 1;  // in the user units of the element drawn
  std::string lineCap = "butt", lineJoin = "miter";
  bool evenOdd = false;  // fill-rule
  bool visible = true;
  // Not inherited: each element says them for itself.
  bool displayed = true;
  bool transparent = false;  // opacity 0
  double translucent = 1;    // the least opacity this element gives below 1, which is not kept
};

// A namespace scope: what one element's xmlns attributes declare.
struct NamespaceScope {
  // Leads up to the scope above the root. An element without declarations shares its parent's
  // scope, so a lookup climbs this chain and the nearest declaration wins.
  const NamespaceScope* parent = nullptr;
  // Kept apart from the name, so that an inner declaration hides the outer ones whatever its
  // value.
  bool declaresDefault = false;
  std::string defaultNamespace;
  std::vector<std::pair<std::string, std::string>> prefixes;

  const std::string* Default() const {
    for (const NamespaceScope* s = this; s; s = s->parent)
      if (s->declaresDefault) return &s->defaultNamespace;
    return nullptr;
  }
  // Null when no scope declares the prefix; Read then treats the element like one without a
  // namespace, which it accepts.
  const std::string* Prefix(std::string_view prefix) const {
    for (const NamespaceScope* s = this; s; s = s->parent)
      for (const auto& p : s->prefixes)
        if (p.first == prefix) return &p.second;
    return nullptr;
  }
};

// One element waiting to be read, with what it inherits. While it waits, style, matrix and
// namespaces are those from outside it; Read and Element bring them up to the element's own before
// its children copy them.
struct Frame {
  pugi::xml_node node;
  Style style;
  SvgMatrix toModel;
  double viewportWidth = 0, viewportHeight = 0;  // user units, for percentages
  const NamespaceScope* namespaces = nullptr;
  int depth = 0;
  // Copied to all descendants, so everything below a defs is walked without being drawn.
  bool inDefinitions = false;
};

// A shape ready as it is, or an outline made into shapes once the
// tolerance is known.
using Item = std::variant<SvgShape, SvgOutline>;

// Why an element of SVG that is not drawn here is refused.
const char* RefusalReason(std::string_view name) {
  struct Row {
    const char* name;
    const char* why;
  };
  // Static strings, so the returned pointer stays valid for as long as the program runs.
  static const Row kRows[] = {
      {"image", "a raster picture"},
      {"use", "a reference to other elements"},
      {"clipPath", "a clipping path"},
      {"mask", "a mask"},
      {"filter", "a filter effect"},
      {"pattern", "a pattern paint"},
      {"marker", "a marker"},
      {"symbol", "a symbol drawn through use"},
      {"style", "a style sheet"},
      {"script", "a script"},
      {"switch", "a choice among alternatives"},
      {"foreignObject", "content of another kind"},
      {"textPath", "text along a path"},
      {"animate", "an animation"},
      {"animateMotion", "an animation"},
      {"animateTransform", "an animation"},
      {"set", "an animation"},
  };
  for (const Row& row : kRows)
    if (name == row.name) return row.why;
  return "an element this import does not know";
}

// Reads one text, once. Read parses it, Root sets up the model's axes and viewport, and a stack of
// Frames is worked off through Element, which hands each shape to the method for its kind. Those
// add to `_items`; Finish makes the drawing's shapes of them once the drawing's size, and with it
// the tolerance, is known. A fault at any step leaves as a DocumentError.
class Reader {
 public:
  // Text, file name and options are referred to, not copied, and must outlive the Reader.
  Reader(std::string_view text, const std::string& file, const SvgReadOptions& options)
      : _text(text), _file(file), _options(options), _lines(text) {}

  SvgDrawing Read();

 private:
  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& problem) const {
    throw DocumentError(_file, Place(node), problem);
  }
  // Where `node` starts: its '<' (pugixml points past it, at the name or
  // at a document type's text).
  std::string Place(const pugi::xml_node& node) const {
    if (!node) return std::string();
    // For a path element this is the offset of its p, one past the '<'. A document type's text
    // begins further on, so the search goes back up to 15 bytes; if it finds no '<' the offset is
    // used as it is.
    std::ptrdiff_t at = node.offset_debug();
    for (std::ptrdiff_t back = at; back >= 0 && at - back < 16; --back)
      if (static_cast<std::size_t>(back) < _text.size() && _text[back] == '<') {
        at = back;
        break;
      }
    return _lines.Place(at);
  }
  // A text of `node` that goes into the document: it must be UTF-8 (a
  // byte of another encoding, or a character reference to a surrogate or
  // beyond U+10FFFF, which pugixml writes as bytes of no character).
  void CheckUtf8(const pugi::xml_node& node, const char* what, std::string_view text) const {
    if (InvalidUtf8At(text) != std::string_view::npos)
      Fail(node, std::string("the ") + what +
                     " is not UTF-8 text (a byte of another encoding, or a reference to a "
                     "code point that is no character); SVG is read as UTF-8");
  }
  // Finish splits this text again at " at " to report a curve that fails, so the two must keep to
  // the same form.
  std::string Source(const pugi::xml_node& node, std::string_view name) const {
    return std::string(name) + " at " + Place(node);
  }

  // The namespace and local name of an element.
  std::pair<const std::string*, std::string_view> Resolve(const pugi::xml_node& node,
                                                          const NamespaceScope* scope) const;
  const NamespaceScope* Scope(const pugi::xml_node& node, const NamespaceScope* parent);

  void ApplyStyle(const pugi::xml_node& node, std::string_view local, Frame& frame);
  void ApplyProperty(const pugi::xml_node& node, std::string_view local, std::string_view name,
                     std::string_view value, Frame& frame, const Style& parent);
  // A length in user units; `reference` is the viewport size a percentage
  // is of. False when `text` is no length.
  bool Length(std::string_view text, double reference, double* value) const;
  double LengthAttribute(const pugi::xml_node& node, const char* name, double reference,
                         double otherwise) const;
  // A radius rx or ry of a rect or ellipse; -1 when it is not given, is
  // "auto" or is negative (so the other one stands for it).
  double Radius(const pugi::xml_node& node, const char* name, double reference) const {
    pugi::xml_attribute a = node.attribute(name);
    if (!a || Trim(a.value()) == "auto") return -1;
    const double r = LengthAttribute(node, name, reference, 0);
    return r < 0 ? -1 : r;
  }
  // The reference for percentages that belong to neither width nor height, such as a circle's r: a
  // viewport of 300 by 400 gives about 353.6, a square one its side.
  double Diagonal(const Frame& f) const {
    return std::sqrt((f.viewportWidth * f.viewportWidth + f.viewportHeight * f.viewportHeight) / 2);
  }

  // The matrix from an svg element's viewport into its content, and the
  // size its content's percentages refer to.
  SvgMatrix Viewport(const pugi::xml_node& node, double x, double y, double width, double height,
                     double* contentWidth, double* contentHeight) const;
  void Root(const pugi::xml_node& root, Frame& frame);

  SvgStyle ShapeStyle(const Frame& frame, bool fillable);
  // `fillable` is false for a line, which has no inside. Visibility is tested here, shape by
  // shape, and not at the group, since a child may make itself visible again within a hidden
  // group.
  bool Draws(const Frame& frame, bool fillable) const {
    return frame.style.visible &&
           ((fillable && frame.style.fill) || (frame.style.stroke && frame.style.strokeWidth > 0));
  }
  // Only records the omission; leaving the element undrawn is up to the caller, which returns.
  void LeaveOut(const pugi::xml_node& node, std::string_view local, const std::string& why) {
    _drawing.leftOut.push_back({std::string(local), Place(node), why});
  }
  void Refuse(const pugi::xml_node& node, std::string_view local, const std::string& what);

  void Element(Frame& frame, std::string_view local, std::vector<Frame>* stack);
  void Rect(const pugi::xml_node& node, const Frame& frame);
  void Ellipse(const pugi::xml_node& node, std::string_view local, const Frame& frame);
  void Line(const pugi::xml_node& node, const Frame& frame);
  void Poly(const pugi::xml_node& node, std::string_view local, const Frame& frame);
  void Path(const pugi::xml_node& node, const Frame& frame);
  void Text(const pugi::xml_node& node, const Frame& frame);
  // An outline from path segments in the element's user space.
  SvgOutline Outline(const std::vector<SvgSegment>& segments, const SvgMatrix& toModel) const;

  void Finish();

  std::string_view _text;
  const std::string& _file;
  const SvgReadOptions& _options;
  LineIndex _lines;
  // Owns the tree: the nodes in the Frames and the names that Resolve returns point into it.
  pugi::xml_document _xml;
  // A deque, because Frames and inner scopes hold pointers to its elements, which emplace_back at
  // the end does not move.
  std::deque<NamespaceScope> _scopes;
  // In document order, which becomes the order of the shapes in the drawing.
  std::vector<Item> _items;
  SvgDrawing _drawing;
  // A flag and not a list, so that Finish adds a single note however many strokes are affected.
  bool _unevenStroke = false;
};

std::pair<const std::string*, std::string_view> Reader::Resolve(const pugi::xml_node& node,
                                                                const NamespaceScope* scope) const {
  std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  // An unprefixed element takes the default namespace. The pointer is null when none is declared,
  // and below also when the prefix is not.
  if (colon == std::string_view::npos) return {scope->Default(), name};
  return {scope->Prefix(name.substr(0, colon)), name.substr(colon + 1)};
}

const NamespaceScope* Reader::Scope(const pugi::xml_node& node, const NamespaceScope* parent) {
  // Made at the first xmlns attribute, so an element without one adds no scope.
  NamespaceScope* scope = nullptr;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    std::string_view name = a.name();
    if (name != "xmlns" && name.rfind("xmlns:", 0) != 0) continue;
    if (!scope) {
      _scopes.emplace_back();
      scope = &_scopes.back();
      scope->parent = parent;
    }
    if (name == "xmlns") {
      scope->declaresDefault = true;
      scope->defaultNamespace = a.value();
    } else {
      // 6 is the length of "xmlns:"; of xmlns:svg the prefix svg is left.
      scope->prefixes.emplace_back(std::string(name.substr(6)), a.value());
    }
  }
  return scope ? scope : parent;
}

bool Reader::Length(std::string_view text, double reference, double* value) const {
  text = Trim(text);
  std::size_t at = 0;
  double number = 0;
  if (!ReadSvgNumber(text, &at, &number)) return false;
  // Whatever follows the number is the unit: "10 mm" gives mm, and "1em" gives em, which matches
  // no row, so the text is no length.
  std::string_view unit = Trim(text.substr(at));
  // User units in each unit, at 96 to the inch: 10mm is 10 * 96 / 25.4, about 37.8. The names are
  // matched in the case they are written in.
  static const struct {
    const char* unit;
    double factor;
  } kUnits[] = {{"", 1},           {"px", 1},         {"pt", 96.0 / 72}, {"pc", 16},
                {"mm", 96 / 25.4}, {"cm", 96 / 2.54}, {"in", 96},        {"Q", 96 / 101.6}};
  for (const auto& u : kUnits)
    if (unit == u.unit) {
      *value = number * u.factor;
      return std::isfinite(*value);
    }
  // 50% of a reference of 200 is 100.
  if (unit == "%") {
    *value = number / 100 * reference;
    return std::isfinite(*value);
  }
  return false;
}

double Reader::LengthAttribute(const pugi::xml_node& node, const char* name, double reference,
                               double otherwise) const {
  pugi::xml_attribute a = node.attribute(name);
  // Only a missing attribute takes the default; one that is there but cannot be read is a fault.
  if (!a) return otherwise;
  double value = 0;
  if (!Length(a.value(), reference, &value))
    Fail(node, std::string("the ") + name + " \"" + a.value() +
                   "\" is not a length (a number, with px, pt, pc, mm, cm, in or %)");
  return value;
}

void Reader::Refuse(const pugi::xml_node& node, std::string_view local, const std::string& what) {
  // With skipUnknown the call returns and reading goes on after it; without, Fail throws.
  if (_options.skipUnknown) return LeaveOut(node, local, what);
  Fail(node, "<" + std::string(local) + "> (" + what +
                 ") cannot be imported (--skip-unknown leaves such parts out)");
}

// Sets one property in frame.style. `parent` is the style as it was before the element said
// anything, so "inherit" finds the inherited value even after an attribute has changed the
// frame's.
void Reader::ApplyProperty(const pugi::xml_node& node, std::string_view local,
                           std::string_view name, std::string_view value, Frame& frame,
                           const Style& parent) {
  Style& s = frame.style;
  value = Trim(value);
  // The mark is cut off so that "none !important" still compares equal to "none".
  const std::size_t important = value.find("!important");
  if (important != std::string_view::npos) value = Trim(value.substr(0, important));
  const bool inherit = value == "inherit";
  // Any value but none and transparent counts as painted, so colours and references to gradients
  // need no reading.
  auto paint = [&](bool* target, bool inherited) {
    if (inherit)
      *target = inherited;
    else
      *target = !(value == "none" || value == "transparent");
  };
  // Unlike a paint, a word outside the allowed ones is a fault.
  auto keyword = [&](std::string* target, const std::string& inherited,
                     std::initializer_list<const char*> allowed) {
    if (inherit) {
      *target = inherited;
      return;
    }
    for (const char* word : allowed)
      if (value == word) {
        *target = word;
        return;
      }
    Fail(node, "the " + std::string(name) + " \"" + std::string(value) + "\" is not known");
  };
  if (name == "fill") {
    paint(&s.fill, parent.fill);
  } else if (name == "stroke") {
    paint(&s.stroke, parent.stroke);
  } else if (name == "fill-opacity" || name == "stroke-opacity") {
    // Stays 1 when the value cannot be read or is inherited, and then neither branch below changes
    // anything.
    double opacity = 1;
    std::size_t at = 0;
    if (!inherit && ReadSvgNumber(value, &at, &opacity) && opacity <= 0)
      (name == "fill-opacity" ? s.fill : s.stroke) = false;
    else if (opacity < 1)
      s.translucent = std::min(s.translucent, opacity);
  } else if (name == "stroke-width") {
    // A percentage refers to the viewport's diagonal. A width of 0 is accepted here, and Draws and
    // ShapeStyle treat it as no stroke.
    if (inherit) {
      s.strokeWidth = parent.strokeWidth;
    } else if (!Length(value, Diagonal(frame), &s.strokeWidth) || s.strokeWidth < 0) {
      Fail(node, "the stroke-width \"" + std::string(value) + "\" is not a length of 0 or more");
    }
  } else if (name == "stroke-linecap") {
    keyword(&s.lineCap, parent.lineCap, {"butt", "round", "square"});
  } else if (name == "stroke-linejoin") {
    // SVG 2's miter-clip and arcs fall back to miter where they are unknown.
    keyword(&s.lineJoin, parent.lineJoin, {"miter", "round", "bevel", "miter-clip", "arcs"});
    // Leaves three joins, so ShapeStyle can pass the word on as it is.
    if (s.lineJoin == "miter-clip" || s.lineJoin == "arcs") s.lineJoin = "miter";
  } else if (name == "fill-rule") {
    s.evenOdd = inherit ? parent.evenOdd : value == "evenodd";
  } else if (name == "display") {
    s.displayed = value != "none";
  } else if (name == "opacity") {
    double opacity = 1;
    std::size_t at = 0;
    // Acts on a whole group: Element stops at a transparent element before it reaches the
    // children.
    s.transparent = ReadSvgNumber(value, &at, &opacity) && opacity <= 0;
    if (!s.transparent && opacity < 1) s.translucent = std::min(s.translucent, opacity);
  } else if (name == "visibility") {
    // The values hidden and collapse both end up as false.
    s.visible = inherit ? parent.visible : value == "visible";
  } else if (name == "clip-path" || name == "mask" || name == "filter" || name == "marker" ||
             name == "marker-start" || name == "marker-mid" || name == "marker-end") {
    // With skipUnknown only the effect is entered as left out; the element itself is still drawn,
    // without it.
    if (value != "none") {
      if (_options.skipUnknown)
        LeaveOut(node, local, "its " + std::string(name));
      else
        Fail(node, "the " + std::string(name) + " of <" + std::string(local) +
                       "> cannot be imported (--skip-unknown leaves it out)");
    }
  }
}

void Reader::ApplyStyle(const pugi::xml_node& node, std::string_view local, Frame& frame) {
  const Style parent = frame.style;
  frame.style.displayed = true;
  frame.style.transparent = false;
  frame.style.translucent = 1;
  // Properties outside this list are passed over without a word, fonts and colour settings among
  // them.
  static const char* const kProperties[] = {
      "fill",         "fill-rule",    "stroke-width",   "stroke-linecap", "stroke-linejoin",
      "stroke",       "fill-opacity", "stroke-opacity", "visibility",     "display",
      "opacity",      "clip-path",    "mask",           "filter",         "marker",
      "marker-start", "marker-mid",   "marker-end"};
  // The element's attributes once each, rather than a look-up of every
  // property by name.
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name = a.name();
    for (const char* property : kProperties)
      if (name == property) {
        ApplyProperty(node, local, name, a.value(), frame, parent);
        break;
      }
  }
  // The style attribute's declarations come after, and win.
  std::string_view declarations = node.attribute("style").value();
  while (!declarations.empty()) {
    // Takes one declaration off the front: of "fill:none; stroke:red" the second round sees "
    // stroke:red", whose blank Trim removes. Without a semicolon the rest is the last declaration.
    std::size_t end = declarations.find(';');
    std::string_view declaration = declarations.substr(0, end);
    declarations =
        end == std::string_view::npos ? std::string_view() : declarations.substr(end + 1);
    const std::size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(Trim(declaration.substr(0, colon)));
    // CSS property names ignore case, while the attribute names above are compared as they are
    // written.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* property : kProperties)
      if (name == property)
        ApplyProperty(node, local, name, declaration.substr(colon + 1), frame, parent);
  }
}

// Maps the viewBox onto the rectangle at (x, y) of the given size. Where there is a viewBox the
// content's size is that of the box, since percentages inside count in its units.
SvgMatrix Reader::Viewport(const pugi::xml_node& node, double x, double y, double width,
                           double height, double* contentWidth, double* contentHeight) const {
  *contentWidth = width;
  *contentHeight = height;
  pugi::xml_attribute viewBox = node.attribute("viewBox");
  if (!viewBox) return SvgMatrix::Translate(x, y);
  std::vector<double> box;
  std::string problem;
  // An empty attribute parses as a list of no numbers and is caught by the count.
  if (!ParseSvgNumbers(viewBox.value(), &box, &problem) || box.size() != 4)
    Fail(node, "the viewBox \"" + std::string(viewBox.value()) + "\" is not four numbers");
  if (!(box[2] > 0) || !(box[3] > 0))
    Fail(node, "the viewBox \"" + std::string(viewBox.value()) +
                   "\" must have a positive width and height");
  *contentWidth = box[2];
  *contentHeight = box[3];
  // preserveAspectRatio: [defer] <align> [meet | slice]
  std::string_view ratio = Trim(node.attribute("preserveAspectRatio").value());
  if (ratio.rfind("defer", 0) == 0) ratio = Trim(ratio.substr(5));
  // The word up to the first blank is the alignment and the rest is the mode; either may be
  // missing and then gets SVG's default.
  std::string_view align = ratio.substr(0, ratio.find_first_of(" \t\r\n"));
  std::string_view mode = Trim(ratio.substr(align.size()));
  if (align.empty()) align = "xMidYMid";
  if (mode.empty()) mode = "meet";
  static const char* const kAligns[] = {"none",     "xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid",
                                        "xMidYMid", "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};
  if (std::find(std::begin(kAligns), std::end(kAligns), align) == std::end(kAligns) ||
      (mode != "meet" && mode != "slice"))
    Fail(node, "the preserveAspectRatio \"" +
                   std::string(node.attribute("preserveAspectRatio").value()) + "\" is not known");
  double sx = width / box[2], sy = height / box[3];
  double tx = x, ty = y;
  if (align != "none") {
    // Under meet the smaller scale lets the whole box fit, under slice the larger one covers the
    // viewport. A box of 100 by 50 in a viewport of 200 by 200 has the scales 2 and 4 to choose
    // from.
    sx = sy = mode == "meet" ? std::min(sx, sy) : std::max(sx, sy);
    // What the scaled box leaves free, negative where it sticks out. In that example meet leaves 0
    // and 100, so YMid moves it by 50; slice leaves -200 across, so xMid moves it by -100.
    const double spareX = width - box[2] * sx, spareY = height - box[3] * sy;
    // An alignment that passed the check has four letters for each axis. The Min forms need no
    // step, as the box starts at the viewport's corner anyway.
    if (align.substr(0, 4) == "xMid") tx += spareX / 2;
    if (align.substr(0, 4) == "xMax") tx += spareX;
    if (align.substr(4) == "YMid") ty += spareY / 2;
    if (align.substr(4) == "YMax") ty += spareY;
  }
  // Takes the box's own corner (box[0], box[1]) to (tx, ty).
  return SvgMatrix{sx, 0, 0, sy, tx - box[0] * sx, ty - box[1] * sy};
}

void Reader::Root(const pugi::xml_node& root, Frame& frame) {
  // The model's units are the root's user units; the view box kept is the
  // part of them that the root's viewport shows.
  std::optional<std::array<double, 4>> shown;
  double width = 0, height = 0;
  // A percentage here would refer to a surrounding page, and there is none, so such a size counts
  // as not given.
  const bool sized =
      root.attribute("width") && root.attribute("height") &&
      std::string_view(root.attribute("width").value()).find('%') == std::string_view::npos &&
      std::string_view(root.attribute("height").value()).find('%') == std::string_view::npos;
  if (sized) {
    width = LengthAttribute(root, "width", 0, 0);
    height = LengthAttribute(root, "height", 0, 0);
  }
  if (root.attribute("viewBox")) {
    double contentWidth = 0, contentHeight = 0;
    // Without a size 1 by 1 stands in. The matrix is not used then, but the call still checks the
    // viewBox and gives the content's size.
    SvgMatrix m =
        Viewport(root, 0, 0, sized ? width : 1, sized ? height : 1, &contentWidth, &contentHeight);
    std::vector<double> box;
    std::string problem;
    // Neither fails nor gives another count, because Viewport has thrown in those cases.
    ParseSvgNumbers(root.attribute("viewBox").value(), &box, &problem);
    shown = std::array<double, 4>{box[0], box[1], box[2], box[3]};
    // Compares width to height by cross products, so nothing is divided, with a margin relative to
    // their size.
    const bool sameShape =
        std::fabs(width * box[3] - height * box[2]) <= 1e-12 * std::fabs(width * box[3]);
    // A viewBox of 0 0 100 50 in 200 by 200 has the scale 2 and is moved by 50 in y, so the
    // viewport shows 0, -25, 100, 100. Where align is none and the shapes differ, so do the
    // scales, and the view box stands as it is.
    if (sized && width > 0 && height > 0 && m.a == m.d && !sameShape) {
      // Aligned at one scale: the viewport shows (0, 0)-(width, height) of
      // it, which may be more (meet) or less (slice) than the view box.
      shown = std::array<double, 4>{-m.e / m.a, -m.f / m.d, width / m.a, height / m.d};
    }
    frame.viewportWidth = contentWidth;
    frame.viewportHeight = contentHeight;
  } else if (sized && width > 0 && height > 0) {
    shown = std::array<double, 4>{0, 0, width, height};
    frame.viewportWidth = width;
    frame.viewportHeight = height;
  } else {
    // With no size known, a percentage reads as that many units.
    frame.viewportWidth = frame.viewportHeight = 100;
  }
  _drawing.viewBox = shown;
  // y up, turned about the middle of the view box so that it keeps its
  // numbers.
  const double mirror = shown ? 2 * (*shown)[1] + (*shown)[3] : 0;
  // Element multiplies the transforms of the elements onto this matrix, so points go from an
  // element's user space to the model in one step.
  frame.toModel = SvgMatrix{1, 0, 0, -1, 0, mirror};
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
    std::string_view name = child.name();
    // Also found under a prefix, as svg:title. Only the root's own children are searched, and the
    // first title ends the search even when it is empty; the id then gives the name.
    if (name == "title" || (name.size() > 6 && name.substr(name.size() - 6) == ":title")) {
      _drawing.name = std::string(Trim(child.text().get()));
      CheckUtf8(child, "title", _drawing.name);
      break;
    }
  }
  if (_drawing.name.empty()) {
    _drawing.name = root.attribute("id").value();
    CheckUtf8(root, "id", _drawing.name);
  }
}

SvgStyle Reader::ShapeStyle(const Frame& frame, bool fillable) {
  SvgStyle style;
  style.filled = fillable && frame.style.fill;
  style.lineCap = frame.style.lineCap;
  style.lineJoin = frame.style.lineJoin;
  double largest = 0, smallest = 0;
  // The greatest and the least stretch that the matrix gives to a direction.
  SingularValues(frame.toModel, &largest, &smallest);
  // A width of 2 under scale(4, 1) becomes 2 * sqrt(4 * 1) = 4, the geometric mean of both
  // stretches.
  if (frame.style.stroke && frame.style.strokeWidth > 0) {
    // A stroke scales with its element; under an uneven scale its width
    // would vary with its direction, and the mean scale stands for it.
    style.strokeWidth = frame.style.strokeWidth * std::sqrt(largest * smallest);
    // The margin is relative, so that the rounding of a plain turn or an even scale does not raise
    // the note.
    if (largest - smallest > 1e-9 * largest) _unevenStroke = true;
  } else {
    // How a stroke ends and turns means nothing without one.
    style.strokeWidth = 0;
    style.lineCap = "butt";
    style.lineJoin = "miter";
  }
  return style;
}

SvgOutline Reader::Outline(const std::vector<SvgSegment>& segments,
                           const SvgMatrix& toModel) const {
  SvgOutline outline;
  // Kept untransformed, so that being back at the start can be tested exactly, without the
  // rounding of toModel.
  SvgPoint pen, start;  // in user space
  bool open = false;
  // The subpath exists from its move on, even if no piece follows; AppendOutlineShapes leaves such
  // subpaths out of its count.
  auto begin = [&](const SvgPoint& at) {
    outline.subpaths.emplace_back();
    outline.subpaths.back().start = toModel.Apply(at);
    start = at;
    open = true;
  };
  auto line = [&](const SvgPoint& from, const SvgPoint& to) {
    SvgPiece piece;
    piece.kind = SvgPiece::Line;
    piece.p[0] = toModel.Apply(from);
    piece.p[1] = toModel.Apply(to);
    outline.subpaths.back().pieces.push_back(piece);
  };
  for (const SvgSegment& segment : segments) {
    if (segment.kind == SvgSegment::Move) {
      begin(segment.to);
      pen = segment.to;
      continue;
    }
    // After Z, a segment starts a new subpath where the last one started.
    if (!open) begin(pen);
    SvgPiece piece;
    switch (segment.kind) {
      case SvgSegment::Move:
        break;
      case SvgSegment::Line:
        line(pen, segment.to);
        break;
      case SvgSegment::Cubic:
        piece.kind = SvgPiece::Cubic;
        piece.p[0] = toModel.Apply(pen);
        piece.p[1] = toModel.Apply(segment.control1);
        piece.p[2] = toModel.Apply(segment.control2);
        piece.p[3] = toModel.Apply(segment.to);
        outline.subpaths.back().pieces.push_back(piece);
        break;
      case SvgSegment::Quadratic:
        piece.kind = SvgPiece::Quadratic;
        piece.p[0] = toModel.Apply(pen);
        piece.p[1] = toModel.Apply(segment.control1);
        piece.p[2] = toModel.Apply(segment.to);
        outline.subpaths.back().pieces.push_back(piece);
        break;
      case SvgSegment::Arc: {
        SvgEllipseArc arc;
        // Where ends and radii make no arc, a line takes its place, or nothing at all when both
        // ends are the same point.
        if (!ArcFromEndpoints(pen, segment.to, segment.rx, segment.ry, segment.rotation,
                              segment.largeArc, segment.sweep, &arc)) {
          if (pen.x != segment.to.x || pen.y != segment.to.y) line(pen, segment.to);
          break;
        }
        piece.kind = SvgPiece::Arc;
        // An arc whose image cannot be kept as an arc becomes the straight line between its ends.
        if (!TransformArc(arc, toModel, &piece.arc)) {
          line(pen, segment.to);
          break;
        }
        // These ends come from the path and not from the arc's angles, so a run of lines that
        // follows the arc starts exactly where the path says.
        piece.p[0] = toModel.Apply(pen);
        piece.p[1] = toModel.Apply(segment.to);
        outline.subpaths.back().pieces.push_back(piece);
        break;
      }
      case SvgSegment::Close:
        // Z adds a line only where there is a gap to close. Filled looks for such a line after a
        // run of arcs and takes it for the chord.
        if (pen.x != start.x || pen.y != start.y) line(pen, start);
        outline.subpaths.back().closed = true;
        open = false;
        break;
    }
    // After Close from path data this is the subpath's start, so a segment that follows without a
    // move begins there.
    pen = segment.to;
  }
  return outline;
}

// The transform decides what comes out: a Rectangle where the sides stay at right angles and the
// corners round, otherwise an outline.
void Reader::Rect(const pugi::xml_node& node, const Frame& frame) {
  const double x = LengthAttribute(node, "x", frame.viewportWidth, 0);
  const double y = LengthAttribute(node, "y", frame.viewportHeight, 0);
  const double w = LengthAttribute(node, "width", frame.viewportWidth, 0);
  const double h = LengthAttribute(node, "height", frame.viewportHeight, 0);
  if (!(w > 0) || !(h > 0)) return LeaveOut(node, "rect", "it has no area");
  // rx and ry: one given stands for both; "auto" or a negative value is
  // not given; each at most half its side.
  double rx = Radius(node, "rx", frame.viewportWidth),
         ry = Radius(node, "ry", frame.viewportHeight);
  // The order matters: rx takes ry's value, or 0 when neither is given, and then ry takes rx's.
  if (rx < 0) rx = ry < 0 ? 0 : ry;
  if (ry < 0) ry = rx;
  // Limited only after a missing radius is filled in: rx = 30 alone on a rect of 40 by 100 gives
  // 20 and 30.
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  const SvgMatrix& m = frame.toModel;
  // The two sides as vectors in the model; their lengths and the angle between them tell what has
  // become of the rect.
  const SvgPoint u = m.ApplyLinear({w, 0}), v = m.ApplyLinear({0, h});
  const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
  if (!(lu > 0) || !(lv > 0)) return LeaveOut(node, "rect", "its transform flattens it");
  const double cu = rx * lu / w, cv = ry * lv / h;  // the corner's radii in the model
  // The scalar product is measured against the sides' lengths, so the test does not depend on the
  // drawing's units. The radii below are compared likewise, and two of 0 pass as round.
  const bool square = std::fabs(u.x * v.x + u.y * v.y) <= 1e-12 * lu * lv;
  const bool round = std::fabs(cu - cv) <= 1e-12 * std::max(cu, cv);
  const SvgStyle style = ShapeStyle(frame, true);
  if (square && round) {
    SvgShape shape;
    shape.kind = SvgShape::Rectangle;
    shape.style = style;
    shape.centre = m.Apply({x + w / 2, y + h / 2});
    shape.width = lu;
    shape.height = lv;
    // A rectangle is the same turned by a half turn, and turned by a
    // quarter with its sides exchanged: keep the angle in (-45, 45].
    double angle = std::atan2(u.y, u.x) * 180 / kPi;
    // Brings the angle to between -90 and 90. 100 becomes -80, which the next step turns into 10
    // with width and height exchanged.
    angle -= 180 * std::round(angle / 180);
    if (angle > 45 + 1e-9 || angle <= -45 - 1e-9) {
      angle -= std::copysign(90.0, angle);
      std::swap(shape.width, shape.height);
    }
    // Takes away the traces of rounding, so that an upright rectangle has an angle of exactly 0.
    if (std::fabs(angle) < 1e-9) angle = 0;
    shape.angle = angle;
    shape.cornerRadius = (cu + cv) / 2;
    shape.source = Source(node, "rect");
    _items.emplace_back(std::move(shape));
    return;
  }
  // Skewed, or with corners that are not round in the model: the outline
  // of four lines and four arcs of ellipses, as SVG defines the rect.
  std::vector<SvgSegment> segments;
  // Gives radii and sweep to every segment alike, since Outline reads them for arcs only.
  auto to = [&](SvgSegment::Kind kind, double px, double py) {
    SvgSegment s;
    s.kind = kind;
    s.to = {px, py};
    s.rx = rx;
    s.ry = ry;
    s.sweep = true;
    segments.push_back(s);
  };
  // Begins on the top edge, just past the top left corner, and goes round by the right side.
  // Without radii the arcs drop out and the four sides meet at the corners.
  to(SvgSegment::Move, x + rx, y);
  to(SvgSegment::Line, x + w - rx, y);
  if (rx > 0 && ry > 0) to(SvgSegment::Arc, x + w, y + ry);
  to(SvgSegment::Line, x + w, y + h - ry);
  if (rx > 0 && ry > 0) to(SvgSegment::Arc, x + w - rx, y + h);
  to(SvgSegment::Line, x + rx, y + h);
  if (rx > 0 && ry > 0) to(SvgSegment::Arc, x, y + h - ry);
  to(SvgSegment::Line, x, y + ry);
  if (rx > 0 && ry > 0) to(SvgSegment::Arc, x + rx, y);
  // Outline closes to the start it has kept and does not draw to these coordinates. They would
  // only place a segment after this one, and none follows.
  to(SvgSegment::Close, 0, 0);
  SvgOutline outline = Outline(segments, m);
  outline.style = style;
  outline.source = Source(node, "rect");
  _items.emplace_back(std::move(outline));
}

void Reader::Ellipse(const pugi::xml_node& node, std::string_view local, const Frame& frame) {
  const double cx = LengthAttribute(node, "cx", frame.viewportWidth, 0);
  const double cy = LengthAttribute(node, "cy", frame.viewportHeight, 0);
  double rx = 0, ry = 0;
  if (local == "circle") {
    rx = ry = LengthAttribute(node, "r", Diagonal(frame), 0);
  } else {
    rx = Radius(node, "rx", frame.viewportWidth);
    ry = Radius(node, "ry", frame.viewportHeight);
    // When neither is given both stay at -1, and the test below leaves the element out.
    if (rx < 0) rx = ry;
    if (ry < 0) ry = rx;
  }
  if (!(rx > 0) || !(ry > 0)) return LeaveOut(node, local, "its radius is not positive");
  // A full turn about the centre. Its image is an ellipse that may be turned, and ArcShape tells
  // whether it is a circle.
  SvgEllipseArc arc{{cx, cy}, rx, ry, 0, 0, 2 * kPi};
  SvgEllipseArc image;
  if (!TransformArc(arc, frame.toModel, &image)) {
    // The transform is known not to flatten the drawing: either it
    // flattens this ellipse all but wholly, or the radii overflow once
    // squared, which is no drawing to leave out silently.
    const SvgPoint u = frame.toModel.ApplyLinear({rx, 0}), v = frame.toModel.ApplyLinear({0, ry});
    // A square that is not finite tells overflow from flattening: a radius of 1e200 is a double,
    // its square is not.
    if (!std::isfinite(u.x * u.x + u.y * u.y + v.x * v.x + v.y * v.y))
      Fail(node, "the " + std::string(local) +
                     " is too large to be drawn: its radius overflows once transformed");
    return LeaveOut(node, local, "its transform flattens it");
  }
  _items.emplace_back(ArcShape(image, ShapeStyle(frame, true), Source(node, local)));
}

void Reader::Line(const pugi::xml_node& node, const Frame& frame) {
  SvgShape shape;
  shape.kind = SvgShape::Line;
  // Passing false keeps the line unfilled whatever fill it inherits; SVG's default is to fill.
  shape.style = ShapeStyle(frame, false);
  shape.vertices = {frame.toModel.Apply({LengthAttribute(node, "x1", frame.viewportWidth, 0),
                                         LengthAttribute(node, "y1", frame.viewportHeight, 0)}),
                    frame.toModel.Apply({LengthAttribute(node, "x2", frame.viewportWidth, 0),
                                         LengthAttribute(node, "y2", frame.viewportHeight, 0)})};
  shape.source = Source(node, "line");
  _items.emplace_back(std::move(shape));
}

void Reader::Poly(const pugi::xml_node& node, std::string_view local, const Frame& frame) {
  std::vector<double> numbers;
  std::string problem;
  // A missing attribute reads as an empty list and is left out below for want of points, not
  // refused here.
  if (!ParseSvgNumbers(node.attribute("points").value(), &numbers, &problem))
    Fail(node, "the points of <" + std::string(local) + ">: " + problem);
  if (numbers.size() % 2 != 0)
    Fail(node, "the points of <" + std::string(local) + "> hold an odd count of numbers (" +
                   std::to_string(numbers.size()) + ")");
  if (numbers.size() < 4) return LeaveOut(node, local, "it has fewer than two points");
  std::vector<SvgSegment> segments;
  for (std::size_t i = 0; i < numbers.size(); i += 2) {
    SvgSegment s;
    s.kind = i == 0 ? SvgSegment::Move : SvgSegment::Line;
    s.to = {numbers[i], numbers[i + 1]};
    segments.push_back(s);
  }
  if (local == "polygon") {
    // Outline then draws the line back to the first point, or none when the list already ends on
    // that point.
    SvgSegment close;
    close.kind = SvgSegment::Close;
    close.to = segments.front().to;
    segments.push_back(close);
  }
  SvgOutline outline = Outline(segments, frame.toModel);
  outline.style = ShapeStyle(frame, true);
  outline.evenOdd = frame.style.evenOdd;
  outline.source = Source(node, local);
  _items.emplace_back(std::move(outline));
}

void Reader::Path(const pugi::xml_node& node, const Frame& frame) {
  std::vector<SvgSegment> segments;
  std::string problem;
  std::string_view d = Trim(node.attribute("d").value());
  if (d.empty() || d == "none") return LeaveOut(node, "path", "it has no path data");
  // The character in `problem` counts within the trimmed `d`; Fail adds where the element is in
  // the file.
  if (!ParseSvgPath(d, &segments, &problem)) Fail(node, "the path data (d): " + problem);
  SvgOutline outline = Outline(segments, frame.toModel);
  outline.style = ShapeStyle(frame, true);
  outline.evenOdd = frame.style.evenOdd;
  outline.source = Source(node, "path");
  _items.emplace_back(std::move(outline));
}

void Reader::Text(const pugi::xml_node& node, const Frame& frame) {
  std::string text;
  // The text of the element and its tspans, in order, blanks collapsed.
  std::vector<pugi::xml_node> stack{node};
  while (!stack.empty()) {
    pugi::xml_node n = stack.back();
    stack.pop_back();
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
      text += n.value();
      continue;
    }
    // Pushed in reverse, so that the first child is popped first and text, a tspan and the text
    // after it come out in the order written.
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) children.push_back(c);
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  std::string collapsed;
  for (char c : text) {
    // Leading blanks are dropped, as nothing is collected yet; further on, a run of blanks leaves
    // one space, and the loop after this one takes off the last.
    if (IsBlank(c)) {
      if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
    } else {
      collapsed += c;
    }
  }
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  if (collapsed.empty()) return LeaveOut(node, "text", "it holds no text");
  CheckUtf8(node, "text", collapsed);
  auto first = [&](const char* name, double reference) {
    // x and y may list a place for each character; only the first is used, 10 of "10 20 30". A
    // missing attribute gives 0.
    std::string_view list = node.attribute(name).value();
    std::string_view head = list.substr(0, list.find_first_of(" ,\t\r\n"));
    double value = 0;
    if (!head.empty() && !Length(head, reference, &value))
      Fail(node, std::string("the ") + name + " \"" + std::string(list) + "\" is not a length");
    return value;
  };
  SvgShape shape;
  shape.kind = SvgShape::Text;
  shape.text = collapsed;
  shape.centre =
      frame.toModel.Apply({first("x", frame.viewportWidth), first("y", frame.viewportHeight)});
  shape.style = ShapeStyle(frame, true);
  shape.source = Source(node, "text");
  _items.emplace_back(std::move(shape));
}

// The order of the steps matters. Style comes first, since display and opacity can end the element
// together with its children; then the transform; then the container or shape itself. Containers
// only push their children on `stack`, so Read's loop goes deeper and not the call stack.
void Reader::Element(Frame& frame, std::string_view local, std::vector<Frame>* stack) {
  const pugi::xml_node& node = frame.node;
  auto children = [&](Frame inner) {
    // Last child first, because the stack gives back what was pushed last. Elements thus come up
    // in document order, each with its whole subtree before its next sibling.
    for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling()) {
      if (child.type() != pugi::node_element) continue;
      // `inner` holds what all the children inherit; only node and depth are set for each.
      Frame f = inner;
      f.node = child;
      f.depth = frame.depth + 1;
      stack->push_back(f);
    }
  };
  if (frame.inDefinitions) {
    // Definitions are drawn only through references, which are refused;
    // a style sheet among them would still change the drawing.
    if (local == "style" && !Trim(node.text().get()).empty())
      Refuse(node, local, RefusalReason(local));
    children(frame);
    return;
  }
  // These draw nothing themselves. Gradients need no reading, since ApplyProperty takes a paint
  // that refers to one as painted.
  if (local == "title" || local == "desc" || local == "metadata" || local == "linearGradient" ||
      local == "radialGradient" || local == "stop")
    return;
  if (local == "defs") {
    Frame inner = frame;
    inner.inDefinitions = true;
    return children(inner);
  }
  ApplyStyle(node, local, frame);
  if (!frame.style.displayed) return LeaveOut(node, local, "it is not displayed");
  if (frame.style.transparent) return LeaveOut(node, local, "its opacity is 0");
  // A group is noted once, for itself, as ApplyStyle starts every child at 1 again.
  if (frame.style.translucent < 1) {
    char opacity[32];
    std::snprintf(opacity, sizeof opacity, "%g", frame.style.translucent);
    _drawing.approximations.push_back("the " + Source(node, local) +
                                      " is drawn opaque (its opacity " + opacity + " is not kept)");
  }
  if (pugi::xml_attribute transform = node.attribute("transform")) {
    SvgMatrix m;
    std::string problem;
    if (!ParseSvgTransform(transform.value(), &m, &problem))
      Fail(node, "the transform \"" + std::string(transform.value()) + "\": " + problem);
    // On the right of the inherited matrix, so the element's own transform applies first and then
    // those around it.
    frame.toModel = frame.toModel * m;
  }
  if (local == "svg") {
    if (frame.depth > 0) {
      const double x = LengthAttribute(node, "x", frame.viewportWidth, 0);
      const double y = LengthAttribute(node, "y", frame.viewportHeight, 0);
      // Without a size of its own a nested svg is as large as the viewport it stands in.
      const double w = LengthAttribute(node, "width", frame.viewportWidth, frame.viewportWidth);
      const double h = LengthAttribute(node, "height", frame.viewportHeight, frame.viewportHeight);
      if (!(w > 0) || !(h > 0)) return LeaveOut(node, local, "its viewport has no area");
      Frame inner = frame;
      // Viewport writes the size that percentages refer to into `inner`; the element's own x, y
      // and size were read against the outer one.
      inner.toModel =
          frame.toModel * Viewport(node, x, y, w, h, &inner.viewportWidth, &inner.viewportHeight);
      return children(inner);
    }
    // Root has set up the root's viewport and matrix already, so the frame goes to the children as
    // it is.
    return children(frame);
  }
  if (local == "g" || local == "a") return children(frame);
  const bool shape = local == "rect" || local == "circle" || local == "ellipse" ||
                     local == "line" || local == "polyline" || local == "polygon" ||
                     local == "path" || local == "text";
  if (!shape) return Refuse(node, local, RefusalReason(local));
  // The second argument says whether the shape can be filled: a line with a fill but no stroke
  // draws nothing.
  if (!Draws(frame, local != "line")) return LeaveOut(node, local, "it draws nothing");
  // Comes before the shape methods, so that they start from a finite matrix that does not squash
  // areas to nothing.
  if (std::fabs(frame.toModel.Determinant()) == 0 || !frame.toModel.IsFinite())
    return LeaveOut(node, local, "its transform flattens it");
  if (local == "rect")
    Rect(node, frame);
  else if (local == "circle" || local == "ellipse")
    Ellipse(node, local, frame);
  else if (local == "line")
    Line(node, frame);
  else if (local == "polyline" || local == "polygon")
    Poly(node, local, frame);
  else if (local == "path")
    Path(node, frame);
  else
    Text(node, frame);
}

void Reader::Finish() {
  // The tolerance and the size under which lengths count as equal follow
  // the drawing's size.
  double size = 0;
  if (_drawing.viewBox) {
    size = std::max((*_drawing.viewBox)[2], (*_drawing.viewBox)[3]);
  } else {
    // Starts inside out, so that the first point sets all four bounds. If there is no item, xMin
    // stays above xMax and the size stays 0.
    double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
    auto extend = [&](const SvgPoint& p) {
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    };
    for (const Item& item : _items) {
      if (const SvgShape* shape = std::get_if<SvgShape>(&item)) {
        extend(shape->centre);
        for (const SvgPoint& p : shape->vertices) extend(p);
        // Reaches far enough for any turn of the shape: a rectangle of 30 by 40 has its corners 25
        // from the centre, and 40 is used.
        const double r = std::max({shape->radiusX, shape->radiusY, shape->width, shape->height});
        extend({shape->centre.x - r, shape->centre.y - r});
        extend({shape->centre.x + r, shape->centre.y + r});
      } else {
        for (const SvgSubpath& subpath : std::get<SvgOutline>(item).subpaths)
          for (const SvgPiece& piece : subpath.pieces) {
            for (const SvgPoint& p : piece.p) extend(p);
          }
      }
    }
    if (xMin <= xMax) size = std::max(xMax - xMin, yMax - yMin);
  }
  // Covers an empty drawing and one that is a single point; SvgShapeLimits needs a tolerance above
  // 0.
  if (!(size > 0)) size = 1;
  SvgShapeLimits limits;
  // A drawing 500 across gets a tolerance of 0.05, unless the options give one, and an epsilon of
  // 5e-7.
  limits.tolerance = _options.tolerance > 0 ? _options.tolerance : size * 1e-4;
  limits.epsilon = size * 1e-9;
  _drawing.tolerance = limits.tolerance;
  for (Item& item : _items) {
    if (SvgShape* shape = std::get_if<SvgShape>(&item)) {
      _drawing.shapes.push_back(std::move(*shape));
      continue;
    }
    const SvgOutline& outline = std::get<SvgOutline>(item);
    try {
      AppendOutlineShapes(outline, limits, &_drawing);
    } catch (const std::length_error& error) {
      // "path at 12:3" splits into path and 12:3, the 4 being the length of " at ". The
      // exception's text is worded to follow the name: "the path has a curve that takes more than
      // ...".
      const std::size_t at = outline.source.find(" at ");
      throw DocumentError(_file, outline.source.substr(at + 4),
                          "the " + outline.source.substr(0, at) + " " + error.what());
    }
  }
  if (_unevenStroke)
    _drawing.approximations.push_back(
        "strokes under an uneven scale keep the width of the mean scale");
}

SvgDrawing Reader::Read() {
  // Comes before the tree is built, which would take further memory. The shift by 20 turns bytes
  // into MiB for the message.
  if (_text.size() > SvgReader::kMaxBytes)
    throw DocumentError(_file, "",
                        "the file is larger than " + std::to_string(SvgReader::kMaxBytes >> 20) +
                            " MiB, more than an SVG drawing is read");
  // The byte order marks of UTF-16, little endian and then big endian.
  if (_text.size() >= 2 && ((static_cast<unsigned char>(_text[0]) == 0xFF &&
                             static_cast<unsigned char>(_text[1]) == 0xFE) ||
                            (static_cast<unsigned char>(_text[0]) == 0xFE &&
                             static_cast<unsigned char>(_text[1]) == 0xFF)))
    throw DocumentError(_file, "1:1", "the file is UTF-16; SVG is read as UTF-8");
  // No entity is expanded (pugixml knows only XML's five and numeric
  // references) and nothing is fetched; the document type is kept only
  // to be refused when it declares entities.
  const unsigned flags = pugi::parse_default | pugi::parse_doctype;
  pugi::xml_parse_result parsed =
      _xml.load_buffer(_text.data(), _text.size(), flags, pugi::encoding_utf8);
  if (!parsed)
    throw DocumentError(_file, _lines.Place(parsed.offset),
                        std::string("the XML is not well formed: ") + parsed.description());
  // pugixml leaves a reference to a declared entity as it is written, so its raw text would end up
  // in the drawing's values.
  for (pugi::xml_node n = _xml.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_doctype && std::strstr(n.value(), "<!ENTITY"))
      throw DocumentError(_file, Place(n),
                          "the document type declares entities, which are not expanded "
                          "(save the drawing without them)");
  pugi::xml_node root = _xml.document_element();
  _scopes.emplace_back();  // the scope above the root: no namespace
  const NamespaceScope* top = Scope(root, &_scopes.front());
  auto [ns, local] = Resolve(root, top);
  // A root without any namespace is accepted; one that is declared must be SVG's.
  if (local != "svg" || (ns && *ns != kSvgNamespace))
    throw DocumentError(
        _file, Place(root),
        "the root element is <" + std::string(root.name()) + ">, not an SVG <svg> element");
  Frame first;
  first.node = root;
  // The scope above the root and not `top`, since the loop opens the root's own scope as it does
  // for any element.
  first.namespaces = &_scopes.front();
  Root(root, first);
  std::vector<Frame> stack{first};
  while (!stack.empty()) {
    // Taken off the stack before Element runs: pushing children may move the stack's storage, and
    // Element works on a reference to this frame.
    Frame frame = std::move(stack.back());
    stack.pop_back();
    // The root has depth 0. The limit holds within definitions too, because their children also
    // pass through here.
    if (frame.depth >= SvgReader::kMaxDepth)
      Fail(frame.node,
           "elements are nested deeper than " + std::to_string(SvgReader::kMaxDepth) + " levels");
    // An element's xmlns attributes apply to its own name as well, so its scope is opened before
    // the name is resolved.
    frame.namespaces = Scope(frame.node, frame.namespaces);
    auto [space, name] = Resolve(frame.node, frame.namespaces);
    // Elements of other namespaces are an editor's own (and so are
    // unprefixed elements under a foreign default namespace).
    if (space && *space != kSvgNamespace) continue;
    Element(frame, name, &stack);
  }
  // Only now are all items known, and with them the size that sets the tolerance where there is no
  // view box.
  Finish();
  // A member is not moved on return of itself. It leaves the Reader without its drawing, so Read
  // is called once per Reader.
  return std::move(_drawing);
}

}  // namespace

bool SvgReader::LooksLikeSvg(std::string_view text) {
  // At most the first 65536 bytes are looked at; a comment or document type that does not end
  // within them gives false.
  text = text.substr(0, 1 << 16);
  // The UTF-8 byte order mark is no blank, so Trim would stop at it.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Each round drops one item ahead of the root element, in whatever order they come, and anything
  // else ends the loop.
  for (;;) {
    text = Trim(text);
    if (text.substr(0, 5) == "<?xml" || text.substr(0, 2) == "<?") {
      std::size_t end = text.find("?>");
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 2);
    } else if (text.substr(0, 4) == "<!--") {
      std::size_t end = text.find("-->");
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 3);
    } else if (text.substr(0, 9) == "<!DOCTYPE") {
      // Up to its '>', or past its internal subset's "]>".
      std::size_t bracket = text.find('['), close = text.find('>');
      if (close == std::string_view::npos) return false;
      // A '[' ahead of the first '>' means that this '>' may belong to a declaration in the
      // subset. The increment goes from the ']' to its '>', so that `close` is the closing '>' in
      // both cases.
      if (bracket != std::string_view::npos && bracket < close) {
        close = text.find("]>", bracket);
        if (close == std::string_view::npos) return false;
        ++close;
      }
      text.remove_prefix(close + 1);
    } else {
      break;
    }
  }
  if (text.empty() || text[0] != '<') return false;
  // Only the name counts here: a prefix is dropped, so svg:svg passes too, and the namespace is
  // left for Read to check.
  std::size_t end = 1;
  while (end < text.size() && !IsBlank(text[end]) && text[end] != '>' && text[end] != '/') ++end;
  std::string_view name = text.substr(1, end - 1);
  const std::size_t colon = name.find(':');
  if (colon != std::string_view::npos) name = name.substr(colon + 1);
  return name == "svg";
}

SvgDrawing SvgReader::Read(std::string_view text, const std::string& file,
                           const SvgReadOptions& options) {
  // Each call has a Reader of its own, so nothing carries over between drawings, and it is gone
  // before the arguments it refers to.
  return Reader(text, file, options).Read();
}
