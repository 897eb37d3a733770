// KicadLibrary: a KiCad symbol library (.kicad_sym) as its file says it,
// before it becomes this project's shapes: symbols, their properties, the
// sub-symbols that hold their graphics by unit and body style, and each
// item with the place it was read at.
//
// Values are as the file gives them, in millimetres with y up, except
// that a text item's angle, which the file gives in tenths of a degree,
// is kept in degrees like every other angle here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kicad {

struct Point {
  double x = 0, y = 0;
};

/// Where something was read: line and column, from 1.
struct Place {
  std::uint32_t line = 0, column = 0;
  std::string Text() const { return std::to_string(line) + ":" + std::to_string(column); }
};

/// An RGBA colour as the file writes it (0..255 each, alpha 0..1); all
/// zero means "the default".
using Colour = std::array<double, 4>;

struct Stroke {
  double width = 0;  ///< 0: the default width; negative widths occur
  std::string type = "default";
  Colour colour{};
};

struct Fill {
  std::string type = "none";  ///< none, outline, background, color
  Colour colour{};
};

struct TextEffects {
  double height = 1.27, width = 1.27;  ///< the font size
  double thickness = 0;                ///< 0: not given
  bool bold = false, italic = false;
  std::string face;     ///< empty: KiCad's own font
  std::string justify;  ///< "left", "right top", "mirror", ... as written
  bool hidden = false;
  Colour colour{};
};

struct Rectangle {
  Point start, end;
  Stroke stroke;
  Fill fill;
};

struct Polyline {
  std::vector<Point> points;
  Stroke stroke;
  Fill fill;
};

struct Circle {
  Point center;
  double radius = 0;
  Stroke stroke;
  Fill fill;
};

/// An arc, in the form the file used: start, mid and end points (2021 on),
/// or, in the old form, start and end with the centre, radius and angles
/// in degrees (`hasMid` false).
struct Arc {
  Point start, mid, end;
  bool hasMid = false;
  Point center;
  double radius = 0;
  double startAngle = 0, endAngle = 0;
  Stroke stroke;
  Fill fill;
};

/// A cubic Bezier curve: its four control points.
struct Bezier {
  std::vector<Point> points;
  Stroke stroke;
  Fill fill;
};

struct Text {
  std::string text;
  Point at;
  double angle = 0;  ///< degrees (the file's tenths converted)
  TextEffects effects;
};

struct TextBox {
  std::string text;
  Point at;  ///< a corner, as the file gives it
  double angle = 0;
  double width = 0, height = 0;
  Stroke stroke;
  Fill fill;
  TextEffects effects;
};

struct PinAlternate {
  std::string name, type, style;
};

/// A pin: its line runs from `at`, the connection point, along `angle`
/// (degrees) for `length`.
struct Pin {
  std::string type = "unspecified", style = "line";
  Point at;
  double angle = 0;
  double length = 0;
  std::string name, number;
  TextEffects nameEffects, numberEffects;
  bool hidden = false;
  std::vector<PinAlternate> alternates;
};

struct Item {
  std::variant<Rectangle, Polyline, Circle, Arc, Bezier, Text, TextBox, Pin> shape;
  Place place;
};

struct Property {
  std::string name, value;
  Point at;
  double angle = 0;  ///< degrees
  TextEffects effects;
  bool showName = false, doNotAutoplace = false;
  Place place;
};

/// A sub-symbol "NAME_U_B": the items of unit U (0: every unit) in body
/// style B (0: every style).
struct SubSymbol {
  int unit = 0, style = 0;
  std::string unitName;  ///< given by KiCad 7 on, else empty
  std::vector<Item> items;
  Place place;
};

struct Symbol {
  std::string name;
  std::string extends;  ///< the parent's name, or empty
  bool power = false;
  bool pinNumbersHidden = false;
  bool pinNamesHidden = false;
  double pinNameOffset = 0.508;  ///< KiCad's default when not given
  bool hasPinNameOffset = false;
  bool inBom = true, onBoard = true;
  bool excludeFromSim = false;
  /// Body styles the symbol names: 0 when it says nothing (then the
  /// highest style of its sub-symbols counts), 2 for "demorgan", else as
  /// many as `bodyStyleNames` holds.
  int bodyStyles = 0;
  std::vector<std::string> bodyStyleNames;
  std::vector<Property> properties;
  std::vector<SubSymbol> subSymbols;
  Place place;
};

struct Library {
  long version = 0;
  std::string generator;
  std::vector<Symbol> symbols;
};

}  // namespace kicad
