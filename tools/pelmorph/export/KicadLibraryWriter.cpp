// Writing a KiCad symbol library's text.
#include "KicadLibraryWriter.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace {

using kicad::Point;

// The count must not be negative: the cast to an unsigned size would turn -1 into an enormous
// length and the string could not be built.
std::string Spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string XY(const char* head, const Point& p) {
  return std::string("(") + head + " " + KicadLibraryWriter::Number(p.x) + " " +
         KicadLibraryWriter::Number(p.y) + ")";
}

// Expects four components, and writes them in stored order through Number, so a component of 1
// comes out as "1" and not "1.0000000000".
std::string Colour(const kicad::Colour& c) {
  return "(color " + KicadLibraryWriter::Number(c[0]) + " " + KicadLibraryWriter::Number(c[1]) +
         " " + KicadLibraryWriter::Number(c[2]) + " " + KicadLibraryWriter::Number(c[3]) + ")";
}

// The colour is written even when all its components are zero, unlike a text's colour in Effects,
// which is dropped when it is the default. The type goes out as a bare word, so it must already be
// one the format knows.
std::string Stroke(const kicad::Stroke& s) {
  return "(stroke (width " + KicadLibraryWriter::Number(s.width) + ") (type " + s.type + ") " +
         Colour(s.colour) + ")";
}

std::string Fill(const kicad::Fill& f) {
  if (f.type == "color") return "(fill (type color) " + Colour(f.colour) + ")";
  return "(fill (type " + f.type + "))";
}

// Optional parts are added only when they differ from their defaults, so a plain 1.27 mm text
// gives "(effects (font (size 1.27 1.27)))". Bold, italic and colour belong inside the font's
// brackets, justify and hide outside them.
std::string Effects(const kicad::TextEffects& e) {
  std::string font = "(font";
  if (!e.face.empty()) font += " (face " + KicadLibraryWriter::Quoted(e.face) + ")";
  // Height goes before width; swapping them would go unnoticed until a text has unequal sizes.
  font += " (size " + KicadLibraryWriter::Number(e.height) + " " +
          KicadLibraryWriter::Number(e.width) + ")";
  if (e.thickness != 0) font += " (thickness " + KicadLibraryWriter::Number(e.thickness) + ")";
  if (e.bold) font += " bold";
  if (e.italic) font += " italic";
  if (e.colour != kicad::Colour{}) font += " " + Colour(e.colour);
  font += ")";
  std::string text = "(effects " + font;
  if (!e.justify.empty()) text += " (justify " + e.justify + ")";
  if (e.hidden) text += " hide";
  return text + ")";
}

// "(head ...)" with `body` on the lines below, closed on a line of its own.
std::string Block(int indent, const std::string& head, const std::string& body) {
  // The head brings its own opening bracket and leaves it open, since the last line here closes
  // it. A body that is not empty must end with a line end, or the closing bracket would land on
  // its last line.
  return Spaces(indent) + head + "\n" + body + Spaces(indent) + ")\n";
}

// Takes the indent of the item itself and steps in by two, so an item at 6 has its stroke and fill
// at 8.
std::string StrokeAndFill(int indent, const kicad::Stroke& stroke, const kicad::Fill& fill) {
  return Spaces(indent + 2) + Stroke(stroke) + "\n" + Spaces(indent + 2) + Fill(fill) + "\n";
}

// The list sits two deeper than its item and each point four deeper: for an item at 6, "(pts" at 8
// and the points at 10. The order of the points is kept.
std::string Points(int indent, const std::vector<Point>& points) {
  std::string text = Spaces(indent + 2) + "(pts\n";
  for (const Point& p : points) text += Spaces(indent + 4) + XY("xy", p) + "\n";
  return text + Spaces(indent + 2) + ")\n";
}

// The visitor ItemText hands to std::visit, with one overload for each shape. A shape added to the
// variant needs an overload here before the code compiles.
struct ItemWriter {
  int indent;
  std::string operator()(const kicad::Rectangle& r) const {
    return Block(indent, "(rectangle " + XY("start", r.start) + " " + XY("end", r.end),
                 StrokeAndFill(indent, r.stroke, r.fill));
  }
  std::string operator()(const kicad::Polyline& p) const {
    return Block(indent, "(polyline",
                 Points(indent, p.points) + StrokeAndFill(indent, p.stroke, p.fill));
  }
  std::string operator()(const kicad::Circle& c) const {
    return Block(indent,
                 "(circle " + XY("center", c.center) + " (radius " +
                     KicadLibraryWriter::Number(c.radius) + ")",
                 StrokeAndFill(indent, c.stroke, c.fill));
  }
  std::string operator()(const kicad::Arc& a) const {
    return Block(indent,
                 "(arc " + XY("start", a.start) + " " + XY("mid", a.mid) + " " + XY("end", a.end),
                 StrokeAndFill(indent, a.stroke, a.fill));
  }
  std::string operator()(const kicad::Bezier& b) const {
    return Block(indent, "(bezier",
                 Points(indent, b.points) + StrokeAndFill(indent, b.stroke, b.fill));
  }
  // The angle is written in tenths of a degree here, so 90 becomes 900, while text boxes, pins and
  // properties write theirs unscaled. A text has no stroke or fill, so its body is the effects
  // alone.
  std::string operator()(const kicad::Text& t) const {
    return Block(indent,
                 "(text " + KicadLibraryWriter::Quoted(t.text) + " (at " +
                     KicadLibraryWriter::Number(t.at.x) + " " + KicadLibraryWriter::Number(t.at.y) +
                     " " + KicadLibraryWriter::Number(t.angle * 10) + ")",
                 Spaces(indent + 2) + Effects(t.effects) + "\n");
  }
  std::string operator()(const kicad::TextBox& t) const {
    return Block(
        indent,
        "(text_box " + KicadLibraryWriter::Quoted(t.text) + " (at " +
            KicadLibraryWriter::Number(t.at.x) + " " + KicadLibraryWriter::Number(t.at.y) + " " +
            KicadLibraryWriter::Number(t.angle) + ") (size " + KicadLibraryWriter::Number(t.width) +
            " " + KicadLibraryWriter::Number(t.height) + ")",
        StrokeAndFill(indent, t.stroke, t.fill) + Spaces(indent + 2) + Effects(t.effects) + "\n");
  }
  // Name and number are both written even when empty, as a pair of quotes, each with effects of
  // its own. The alternates follow them, one to a line.
  std::string operator()(const kicad::Pin& p) const {
    std::string body = Spaces(indent + 2) + "(name " + KicadLibraryWriter::Quoted(p.name) + " " +
                       Effects(p.nameEffects) + ")\n" + Spaces(indent + 2) + "(number " +
                       KicadLibraryWriter::Quoted(p.number) + " " + Effects(p.numberEffects) +
                       ")\n";
    for (const kicad::PinAlternate& alternate : p.alternates)
      body += Spaces(indent + 2) + "(alternate " + KicadLibraryWriter::Quoted(alternate.name) +
              " " + alternate.type + " " + alternate.style + ")\n";
    // A pin's hide stands in its head after the length; it is separate from the hide that Effects
    // may write for the name or the number.
    return Block(indent,
                 "(pin " + p.type + " " + p.style + " (at " + KicadLibraryWriter::Number(p.at.x) +
                     " " + KicadLibraryWriter::Number(p.at.y) + " " +
                     KicadLibraryWriter::Number(p.angle) + ") (length " +
                     KicadLibraryWriter::Number(p.length) + ")" + (p.hidden ? " hide" : ""),
                 body);
  }
};

// Must look for the same things Write puts out: a unit name or a text box anywhere in the library
// raises the version of the whole file. The first one found settles it.
bool UsesSeven(const kicad::Library& library) {
  for (const kicad::Symbol& symbol : library.symbols)
    for (const kicad::SubSymbol& sub : symbol.subSymbols) {
      if (!sub.unitName.empty()) return true;
      for (const kicad::Item& item : sub.items)
        if (std::holds_alternative<kicad::TextBox>(item.shape)) return true;
    }
  return false;
}

}  // namespace

std::string KicadLibraryWriter::Number(double value) {
  // A large value takes hundreds of digits in this form: the text is as
  // long as it needs, never cut short.
  const int length = std::snprintf(nullptr, 0, "%.10f", value);
  // If the measuring call fails, its negative length counts as zero and the result is an empty
  // string. Otherwise the second call fills the text exactly, its end mark falling on the string's
  // own terminator.
  std::string text(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, "%.10f", value);
  // Zeros are stripped only from a text with a decimal point, which also stops the loop:
  // "100.0000000000" ends as "100", not "1". Infinities and NaN have no point and pass unchanged.
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  // A tiny negative value such as -1e-12 rounds to "-0.0000000000" and is stripped to "-0", which
  // would make equal coordinates read differently.
  return text == "-0" ? "0" : text;
}

// Works byte by byte; the bytes of a multi-byte UTF-8 character never equal one of the escaped
// ones, so such characters go through whole.
std::string KicadLibraryWriter::Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      // Without this a text ending in a backslash would escape its own closing quote, and the
      // string would run on into the rest of the file.
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

std::string KicadLibraryWriter::ItemText(const kicad::Item& item, int indent) {
  return std::visit(ItemWriter{indent}, item.shape);
}

// Newest feature first: a library with both an excluded symbol and a text box must get the later
// version, so the simulation flag is checked before UsesSeven.
long KicadLibraryWriter::Version(const kicad::Library& library) {
  for (const kicad::Symbol& symbol : library.symbols)
    if (symbol.excludeFromSim) return 20231120;
  return UsesSeven(library) ? 20220914 : 20211014;
}

// Version goes through the whole library before the first symbol is written, because the number
// stands in the header. The indents are fixed: symbols at 2, their properties and sub-symbols at
// 4, items at 6.
void KicadLibraryWriter::Write(const kicad::Library& library, std::ostream& out) {
  out << "(kicad_symbol_lib (version " << Version(library) << ") (generator "
      << (library.generator.empty() ? "pelmorph" : library.generator) << ")\n";
  for (const kicad::Symbol& symbol : library.symbols) {
    out << "  (symbol " << Quoted(symbol.name);
    if (!symbol.extends.empty()) out << " (extends " << Quoted(symbol.extends) << ")";
    if (symbol.power) out << " (power)";
    if (symbol.pinNumbersHidden) out << " (pin_numbers hide)";
    // The bracket is opened only when an offset or a hide will go in it. An offset of 0 is still
    // written when hasPinNameOffset is set, so zero and "not given" stay distinct.
    if (symbol.hasPinNameOffset || symbol.pinNamesHidden) {
      out << " (pin_names";
      if (symbol.hasPinNameOffset) out << " (offset " << Number(symbol.pinNameOffset) << ")";
      if (symbol.pinNamesHidden) out << " hide";
      out << ")";
    }
    if (symbol.excludeFromSim) out << " (exclude_from_sim yes)";
    // Both answers are spelled out, yes or no, whereas the flags before them appear only when set.
    out << " (in_bom " << (symbol.inBom ? "yes" : "no") << ") (on_board "
        << (symbol.onBoard ? "yes" : "no") << ")\n";
    // KiCad's own four fields keep their numbers, the others follow.
    static const char* const kFields[] = {"Reference", "Value", "Footprint", "Datasheet"};
    int next = 4;
    for (const kicad::Property& property : symbol.properties) {
      int id = -1;
      for (int k = 0; k < 4; ++k)
        if (property.name == kFields[k]) id = k;
      // Numbers from 4 up go out in list order and skip the four known names: Reference, Note,
      // Value, Maker get 0, 4, 1, 5. The counter starts afresh for each symbol.
      if (id < 0) id = next++;
      out << "    (property " << Quoted(property.name) << " " << Quoted(property.value) << " (id "
          << id << ") (at " << Number(property.at.x) << " " << Number(property.at.y) << " "
          << Number(property.angle) << ")";
      if (property.showName) out << " (show_name)";
      if (property.doNotAutoplace) out << " (do_not_autoplace)";
      out << "\n      " << Effects(property.effects) << "\n    )\n";
    }
    for (const kicad::SubSymbol& sub : symbol.subSymbols) {
      // The name is joined before it is quoted, so escapes in the symbol's name cover the whole:
      // symbol R, unit 1, style 2 gives "R_1_2".
      out << "    (symbol "
          << Quoted(symbol.name + "_" + std::to_string(sub.unit) + "_" + std::to_string(sub.style));
      if (!sub.unitName.empty()) out << " (unit_name " << Quoted(sub.unitName) << ")";
      out << "\n";
      for (const kicad::Item& item : sub.items) out << ItemText(item, 6);
      out << "    )\n";
    }
    out << "  )\n";
  }
  out << ")\n";
}
