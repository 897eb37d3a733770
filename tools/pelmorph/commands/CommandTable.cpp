// The command table: the rows, and what is read from them.
#include "CommandTable.h"

#include <algorithm>
#include <cctype>

#include "ClosestNames.h"
#include "CommandHandlers.h"
#include "ShapeMaker.h"

namespace {

using Kind = ParameterKind;
using Effect = CommandEffect;
namespace H = CommandHandlers;

// The numbers after the kind are least, most and step, and the bool after them is `option`: here
// one value, found by its place. The order of One parameters in a row is therefore the order in
// which their words are written, so swapping two of them changes what existing script lines mean.
// The two nulls are `choices` and `display`; without a display, Usage shows the name in capitals.
ParameterRow One(const char* name, Kind kind, const char* help) {
  return ParameterRow{name, kind, 1, 1, 1, false, help, nullptr, nullptr};
}
// A most of -1 stands for no upper limit. Since it differs from `least`, Usage puts "..." after
// the name, so `delete` reads "delete FEATURES...".
ParameterRow Many(const char* name, Kind kind, const char* help, int least = 1) {
  return ParameterRow{name, kind, least, -1, 1, false, help, nullptr, nullptr};
}
// A least of 1 counts the values once the option is given; it does not make the option compulsory.
// Usage goes by `option` and puts it in brackets, as in "[--id ID]".
ParameterRow Option(const char* name, Kind kind, const char* help) {
  return ParameterRow{name, kind, 1, 1, 1, true, help, nullptr, nullptr};
}
// A flag takes no value: least and most are both 0, and being there is what it says. It is an
// option too, so Usage writes "[--filled]" with no word after the name.
ParameterRow Flag(const char* name, const char* help) {
  return ParameterRow{name, Kind::Flag, 0, 0, 1, true, help, nullptr, nullptr};
}
// Comes first in each row of "add", so the representation is the first word after the variant,
// whatever shape is made.
ParameterRow Into() {
  return One("representation", Kind::Feature, "the representation it goes into");
}
// Stands last in each row of "add". It is an option, so a line that leaves it out is complete.
ParameterRow NewId() {
  return Option("id", Kind::Text, "the id of what is made (else one is made, free)");
}
// Shared by the rows of the shapes that can be made filled: rectangle, polyline and both arcs.
// Lines, points, texts and pins are made without it.
ParameterRow Filled() { return Flag("filled", "fill it"); }
// An option of many words, shown by its name in capitals in the usage.
ParameterRow Choice(const char* name, const char* help, const char* choices, const char* display) {
  // `choices` holds the words allowed and `display` the short name the usage shows in their place.
  // With a null display Usage would print the choices themselves, as it does for the axis of
  // `mirror` ("x|y"); that suits two short words but not a long list.
  return ParameterRow{name, Kind::Choice, 1, 1, 1, true, help, choices, display};
}
// `front`, what a pin says and is (as KiCad names them) as options, and
// `back`.
std::vector<ParameterRow> WithPinFields(std::vector<ParameterRow> front,
                                        const std::vector<ParameterRow>& back) {
  // `front` is taken by value, so it can be added to in place without touching the caller's list.
  // The four fields are options, so they do not shift the place of any word: "add pin" still reads
  // representation, x, y, length and angle in that order, and `pin` just the pin. Keeping them
  // here gives both commands the same names and choices.
  front.insert(front.end(),
               {Option("number", Kind::Text, "its number (\"1\", \"A3\")"),
                Option("name", Kind::Text, "its name (\"~\" or empty: none)"),
                Choice("type", "its electrical type", ShapeMaker::Pin::kTypes, "TYPE"),
                Choice("style", "how it is drawn", ShapeMaker::Pin::kStyles, "STYLE")});
  // `back` comes last, which settles just the order in the usage and in Describe, as both callers
  // pass options in it: hidden and id for "add pin", hidden and shown for `pin`.
  front.insert(front.end(), back.begin(), back.end());
  // The finished list goes straight into the row being built.
  return front;
}

// Built once, on the first call, and not changed afterwards, so references and pointers to its
// rows stay good while the program runs. Each row gives name, variant, alias, parameters, effect,
// summary, handler and, for some, the field it sets; `fill` and others stop at the handler. Rows
// are matched by name, then variant: "text" is a command of its own and also a variant of "add".
// Rows that share a name must all have a variant, because Find and HasVariants settle the question
// at the first row of that name.
const std::vector<CommandRow>& TheRows() {
  static const std::vector<CommandRow> rows = {
      // A shape's placement and fill.
      {"position",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape"), One("x", Kind::Length, "the new x"),
        One("y", Kind::Length, "the new y")},
       Effect::Edit,
       "moves a shape to (X, Y)",
       H::Position,
       "position"},
      {"width",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape"), One("width", Kind::Length, "the new width")},
       Effect::Edit,
       "sets a shape's width",
       H::Width,
       "width"},
      {"height",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape"), One("height", Kind::Length, "the new height")},
       Effect::Edit,
       "sets a shape's height",
       H::Height,
       "height"},
      {"angle",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape"),
        One("angle", Kind::Angle, "the angle it is turned by from its frame")},
       Effect::Edit,
       "turns a shape about its position",
       H::Turned,
       "angle"},
      {"fill",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape")},
       Effect::Edit,
       "fills a shape",
       H::Fill},
      {"unfill",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape")},
       Effect::Edit,
       "empties a shape",
       H::Unfill},
      // A shape's parameters.
      {"radius",
       nullptr,
       nullptr,
       {One("arc", Kind::Feature, "the arc of a circle"),
        One("radius", Kind::Length, "the radius, a length")},
       Effect::Edit,
       "sets the radius of an arc of a circle",
       H::Radius,
       "radius"},
      {"x-radius",
       nullptr,
       nullptr,
       {One("ellipse", Kind::Feature, "the arc of an ellipse"),
        One("radius", Kind::Length, "the x radius, a length")},
       Effect::Edit,
       "sets the x radius of an arc of an ellipse",
       H::XRadius,
       "xRadius"},
      {"y-radius",
       nullptr,
       nullptr,
       {One("ellipse", Kind::Feature, "the arc of an ellipse"),
        One("radius", Kind::Length, "the y radius, a length")},
       Effect::Edit,
       "sets the y radius of an arc of an ellipse",
       H::YRadius,
       "yRadius"},
      {"start-angle",
       nullptr,
       nullptr,
       {One("arc", Kind::Feature, "the arc"), One("angle", Kind::Angle, "where it starts")},
       Effect::Edit,
       "sets where an arc starts",
       H::StartAngle,
       "startAngle"},
      {"end-angle",
       nullptr,
       nullptr,
       {One("arc", Kind::Feature, "the arc"), One("angle", Kind::Angle, "where it ends")},
       Effect::Edit,
       "sets where an arc ends",
       H::EndAngle,
       "endAngle"},
      {"corner-radius",
       nullptr,
       nullptr,
       {One("rectangle", Kind::Feature, "the rectangle"),
        One("radius", Kind::Length, "the corner radius, a length")},
       Effect::Edit,
       "rounds a rectangle's corners",
       H::CornerRadius,
       "cornerRadius"},
      {"shape-data",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the arc, polyline or line"),
        ParameterRow{"values", Kind::Number, 1, -1, 1, false,
                     "the radius (radii), or the vertices x1 y1 x2 y2 ...", nullptr, "V1 V2 ..."}},
       Effect::Edit,
       "sizes an arc from its radius (radii) or a polyline or line from x1 y1 x2 y2 ...",
       H::ShapeData},
      // Shapes made, one row a kind; each prints the new shape's id.
      {"add",
       "rectangle",
       "DifRectangle",
       {Into(), One("x", Kind::Length, "its centre's x"), One("y", Kind::Length, "its centre's y"),
        One("width", Kind::Length, "its width"), One("height", Kind::Length, "its height"),
        Option("angle", Kind::Angle, "the angle it is turned by about its centre"),
        Option("corner-radius", Kind::Length, "the radius of its corners, a length"), Filled(),
        NewId()},
       Effect::Make,
       "makes a rectangle about (X, Y) in a representation",
       H::MakeRectangle},
      {"add",
       "line",
       "DifLine",
       {Into(), One("x1", Kind::Length, "where it starts, x"),
        One("y1", Kind::Length, "where it starts, y"), One("x2", Kind::Length, "where it ends, x"),
        One("y2", Kind::Length, "where it ends, y"), NewId()},
       Effect::Make,
       "makes a line from (X1, Y1) to (X2, Y2) in a representation",
       H::MakeLine},
      {"add",
       "polyline",
       "DifPolyline",
       {Into(),
        ParameterRow{"vertices", Kind::Length, 4, -1, 2, false, "its vertices, x and y of each",
                     nullptr, "X1 Y1 X2 Y2 ..."},
        Filled(), NewId()},
       Effect::Make,
       "makes a polyline through two vertices or more in a representation",
       H::MakePolyline},
      {"add",
       "arc-circle",
       "DifArcCircle",
       {Into(), One("x", Kind::Length, "its centre's x"), One("y", Kind::Length, "its centre's y"),
        One("radius", Kind::Length, "its radius, a length"),
        One("start", Kind::Angle, "where it starts"),
        One("end", Kind::Angle, "where it ends, counter-clockwise from the start"), Filled(),
        NewId()},
       Effect::Make,
       "makes an arc of a circle in a representation (END a turn after START: the whole circle)",
       H::MakeArcCircle},
      {"add",
       "arc-ellipse",
       "DifArcEllipse",
       {Into(), One("x", Kind::Length, "its centre's x"), One("y", Kind::Length, "its centre's y"),
        One("x-radius", Kind::Length, "its x radius, a length"),
        One("y-radius", Kind::Length, "its y radius, a length"),
        One("start", Kind::Angle, "where it starts, in the ellipse's frame"),
        One("end", Kind::Angle, "where it ends, counter-clockwise from the start"),
        Option("angle", Kind::Angle, "the angle its x axis is turned by"), Filled(), NewId()},
       Effect::Make,
       "makes an arc of an ellipse in a representation",
       H::MakeArcEllipse},
      {"add",
       "point",
       "DifPoint",
       {Into(), One("x", Kind::Length, "its x"), One("y", Kind::Length, "its y"), NewId()},
       Effect::Make,
       "makes a point in a representation",
       H::MakePoint},
      {"add",
       "text",
       "DifText",
       {Into(), One("text", Kind::Text, "what it says"), One("x", Kind::Length, "its x"),
        One("y", Kind::Length, "its y"), NewId()},
       Effect::Make,
       "makes a text in a representation",
       H::MakeText},
      {"add", "pin", "DifPin",
       WithPinFields({Into(), One("x", Kind::Length, "where it connects, x"),
                      One("y", Kind::Length, "where it connects, y"),
                      One("length", Kind::Length, "its length, 0 or more"),
                      One("angle", Kind::Angle, "the way it points from where it connects")},
                     {Flag("hidden", "hide it"), NewId()}),
       Effect::Make,
       "makes a pin that connects at (X, Y) and runs LENGTH at ANGLE, in a representation "
       "(passive unless --type)",
       H::MakePin},
      {"text",
       nullptr,
       nullptr,
       {One("text", Kind::Feature, "the text"), One("content", Kind::Text, "what it says"),
        One("x", Kind::Length, "where it stands, x"), One("y", Kind::Length, "where it stands, y")},
       Effect::Edit,
       "sets what a text says and where it stands",
       H::SetText},
      {"pin", nullptr, nullptr,
       WithPinFields({One("pin", Kind::Feature, "the pin")},
                     {Flag("hidden", "hide it"), Flag("shown", "show it")}),
       Effect::Edit, "sets a pin's number, name, electrical type, style, and whether it is hidden",
       H::SetPin},
      // Shapes taken out, moved and copied; selections mirrored and turned.
      {"delete",
       nullptr,
       nullptr,
       {Many("features", Kind::Feature, "the features")},
       Effect::Structure,
       "deletes features, with what they aggregate, from every list and from the document",
       H::Delete},
      {"remove",
       nullptr,
       nullptr,
       {One("feature", Kind::Feature, "the shape, text or picture"),
        One("representation", Kind::Feature, "the representation that lists it")},
       Effect::Structure,
       "takes a shape, text or picture out of a representation (it stays)",
       H::Remove},
      {"move-to",
       nullptr,
       nullptr,
       {One("feature", Kind::Feature, "the shape, text or picture"),
        One("representation", Kind::Feature, "the representation it goes into")},
       Effect::Structure,
       "moves a shape, text or picture into another representation",
       H::MoveTo},
      {"duplicate",
       nullptr,
       nullptr,
       {Many("features", Kind::Feature, "the shapes, texts and pictures"),
        ParameterRow{"offset", Kind::Length, 2, 2, 1, true, "how far the copies lie from them",
                     nullptr, "DX DY"}},
       Effect::Make,
       "copies shapes, texts and pictures into their representations",
       H::Duplicate},
      {"mirror",
       nullptr,
       nullptr,
       {Many("features", Kind::Feature, "the shapes, texts and pictures"),
        ParameterRow{"axis", Kind::Choice, 1, 1, 1, false,
                     "x: x changes sign, left and right change places; y: top and bottom", "x|y",
                     nullptr}},
       Effect::Edit,
       "mirrors a selection about the centre of its box",
       H::Mirror},
      {"turn",
       nullptr,
       nullptr,
       {Many("features", Kind::Feature, "the shapes, texts and pictures"),
        One("angle", Kind::Angle, "the angle, counter-clockwise")},
       Effect::Edit,
       "turns a selection about the centre of its box",
       H::Turn},
      // What lists what.
      {"add-geometry",
       nullptr,
       nullptr,
       {One("representation", Kind::Feature, "the representation"),
        One("shape", Kind::Feature, "the shape")},
       Effect::Structure,
       "adds a shape to a representation",
       H::AddGeometry},
      {"add-text",
       nullptr,
       nullptr,
       {One("representation", Kind::Feature, "the representation"),
        One("text", Kind::Feature, "the text")},
       Effect::Structure,
       "adds a text to a representation",
       H::AddText},
      {"add-picture",
       nullptr,
       nullptr,
       {One("representation", Kind::Feature, "the representation"),
        One("picture", Kind::Feature, "the picture")},
       Effect::Structure,
       "adds a picture to a representation",
       H::AddPicture},
      {"set-main",
       nullptr,
       nullptr,
       {One("set", Kind::Feature, "the representation set"),
        One("representation", Kind::Feature, "the representation")},
       Effect::Structure,
       "makes a representation the set's main one",
       H::SetMain},
      {"add-complementary",
       nullptr,
       nullptr,
       {One("set", Kind::Feature, "the representation set"),
        One("representation", Kind::Feature, "the representation")},
       Effect::Structure,
       "adds a complementary representation to a set",
       H::AddComplementary},
      {"set-current",
       nullptr,
       nullptr,
       {One("set", Kind::Feature, "the representation set"),
        One("representation", Kind::Feature, "the representation")},
       Effect::Structure,
       "makes a representation the set's current one",
       H::SetCurrent},
      {"clear-current",
       nullptr,
       nullptr,
       {One("set", Kind::Feature, "the representation set")},
       Effect::Structure,
       "leaves the set without a current representation",
       H::ClearCurrent},
      {"clone-representations",
       nullptr,
       nullptr,
       {One("source-set", Kind::Feature, "the set cloned from"),
        One("target-set", Kind::Feature, "the set given the clones")},
       Effect::Make,
       "gives the target set clones of the source set's representations",
       H::CloneRepresentations},
      // Queries.
      {"box",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape")},
       Effect::Query,
       "the corners of a shape's box",
       H::Box},
      {"box-list",
       nullptr,
       nullptr,
       {Many("shapes", Kind::Feature, "the shapes")},
       Effect::Query,
       "the corners of the box around shapes",
       H::BoxList},
      {"box-representation",
       nullptr,
       nullptr,
       {One("representation", Kind::Feature, "the representation")},
       Effect::Query,
       "the box of a representation's geometries and pictures",
       H::BoxRepresentation},
      {"matrix-in-view",
       nullptr,
       nullptr,
       {One("shape", Kind::Feature, "the shape")},
       Effect::Query,
       "the placement of a shape's owner in the view",
       H::MatrixInView},
      // The history.
      {"undo",
       nullptr,
       nullptr,
       {},
       Effect::History,
       "takes back the last command's changes",
       H::Undo},
      {"redo",
       nullptr,
       nullptr,
       {},
       Effect::History,
       "makes an undone command's changes again",
       H::Redo},
  };
  // Handed out by reference: a copy would die with its caller and leave the row pointers that Find
  // returns, and CommandCall keeps, pointing at nothing.
  return rows;
}

// The word the usage shows for a value: the row's own display if it has one, else the name in
// capitals. Hyphens stay, so "corner-radius" becomes "CORNER-RADIUS".
std::string Display(const ParameterRow& parameter) {
  if (parameter.display) return parameter.display;
  std::string name = parameter.name;
  // std::toupper is defined for values of unsigned char and EOF, so a char that may be negative is
  // cast first.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

// The lookups below all go through here, so a row added to the table is at once found, listed,
// hinted at and described.
const std::vector<CommandRow>& CommandTable::Rows() { return TheRows(); }

// The command as a script line starts, "add rectangle" or "width". Messages quote it too, as in
// "width needs a 2D shape". An alias is not shown, even when the call was found by it.
std::string CommandRow::Words() const {
  return variant ? std::string(name) + " " + variant : std::string(name);
}

// Parameters found by place are written in row order, and options are gathered apart to follow
// them. For "add rectangle" this gives "add rectangle REPRESENTATION X Y WIDTH HEIGHT [--angle
// ANGLE] [--corner-radius CORNER-RADIUS] [--filled] [--id ID]".
std::string CommandRow::Usage() const {
  std::string usage = Words();
  std::string options;
  for (const ParameterRow& parameter : parameters) {
    // A choice without a display shows its allowed words, so `mirror` ends in "x|y". One with a
    // display, such as --type, shows that instead.
    std::string shown = parameter.kind == ParameterKind::Choice && !parameter.display
                            ? parameter.choices
                            : Display(parameter);
    // The name is written once for each value that must be there: a least of 3 would read "P P P".
    // A display is left alone, since it already spells out its values, as "DX DY" does for
    // --offset.
    if (parameter.display == nullptr && parameter.kind != ParameterKind::Choice)
      for (int k = 1; k < parameter.least; ++k) shown += " " + Display(parameter);
    // Marks a count that can vary. A display brings its own dots where it needs them, as "X1 Y1 X2
    // Y2 ..." does, so none are added to it.
    if (parameter.display == nullptr && parameter.most != parameter.least) shown += "...";
    // `option` is tested before `least`, because a flag has a least of 0 and would otherwise be
    // shown as a bare word in brackets, without its dashes.
    if (parameter.option) {
      const std::string flag = "--" + std::string(parameter.name);
      // A flag stands alone; any other option is followed by its value, as in "[--type TYPE]".
      options += " [" + (parameter.kind == ParameterKind::Flag ? flag : flag + " " + shown) + "]";
    } else if (parameter.least == 0) {
      // Found by its place but free to be left out, hence brackets without a "--" name.
      usage += " [" + shown + "]";
    } else {
      usage += " " + shown;
    }
  }
  // Options come last even if the row lists them between other parameters.
  return usage + options;
}

// Returns null both for an unknown name and for a variant that does not fit; Known tells the two
// apart. Names are compared exactly, case included. "add" with "line" or with its alias "DifLine"
// gives the same row, while "add" with an empty variant gives null, as a variant must be named.
const CommandRow* CommandTable::Find(const std::string& name, const std::string& variant) {
  for (const CommandRow& row : Rows()) {
    if (name != row.name) continue;
    // A command without variants has a single row, so the answer is settled here: `width` with an
    // empty variant is found, and with any other it is null.
    if (!row.variant) return variant.empty() ? &row : nullptr;
    // The alias may be null, and comparing a std::string with a null pointer is undefined, so it
    // is tested first.
    if (variant == row.variant || (row.alias && variant == row.alias)) return &row;
  }
  return nullptr;
}

// True if any row has the name, whatever its variant, so "add" is known although Find needs a
// variant to return one of its rows.
bool CommandTable::Known(const std::string& name) {
  for (const CommandRow& row : Rows())
    if (name == row.name) return true;
  return false;
}

// The first row of the name decides, which relies on rows of one name agreeing. An unknown name
// gives false, just as a command without variants does, so ask Known first where the difference
// matters.
bool CommandTable::HasVariants(const std::string& name) {
  for (const CommandRow& row : Rows())
    if (name == row.name) return row.variant != nullptr;
  return false;
}

// In table order, joined by bars: "rectangle|line|polyline|arc-circle|arc-ellipse|point|text|pin"
// for "add". Empty for an unknown name or a command without variants. Aliases are left out.
std::string CommandTable::Variants(const std::string& name) {
  std::string variants;
  // The bar goes before each variant but the first, so none trails at the end.
  for (const CommandRow& row : Rows())
    if (name == row.name && row.variant)
      variants += (variants.empty() ? "" : "|") + std::string(row.variant);
  return variants;
}

// The message quotes the name as given and ends with the hint that ClosestNames makes from the
// table's names.
std::string CommandTable::UnknownCommand(const std::string& name) {
  std::vector<std::string> names;
  // "add" has a row for each variant, so a name already in the list is skipped; otherwise the hint
  // would be given it eight times. Table order is kept.
  for (const CommandRow& row : Rows())
    if (std::find(names.begin(), names.end(), row.name) == names.end()) names.push_back(row.name);
  return "unknown command \"" + name + "\"" + ClosestNames::Hint(name, names, "commands");
}

// Meant for a name that is known: the message speaks of the command as existing and questions just
// the variant.
std::string CommandTable::UnknownVariant(const std::string& name, const std::string& variant) {
  // Two lists go to the hint: `words` holds variants and aliases, `variants` the variants alone.
  // For "add" that is sixteen words against eight.
  std::vector<std::string> variants, words;
  for (const CommandRow& row : Rows())
    if (name == row.name && row.variant) variants.push_back(row.variant);
  // A variant is found by its alias too (the catalog's type).
  words = variants;
  // A second pass, so that the aliases follow all the variants in `words` instead of being mixed
  // with them.
  for (const CommandRow& row : Rows())
    if (name == row.name && row.alias) words.push_back(row.alias);
  return "\"" + name + "\" has no variant \"" + variant + "\"" +
         ClosestNames::Hint(variant, words, variants, "variants");
}

// The word Describe writes as a parameter's "kind", so changing one changes what readers of that
// JSON see. The switch has no default, which lets a compiler warn when a new kind has no case.
const char* CommandTable::KindName(ParameterKind kind) {
  switch (kind) {
    case ParameterKind::Feature:
      return "feature";
    case ParameterKind::Number:
      return "number";
    case ParameterKind::Length:
      return "length";
    case ParameterKind::Angle:
      return "angle";
    case ParameterKind::Choice:
      return "choice";
    case ParameterKind::Text:
      return "text";
    case ParameterKind::Flag:
      return "flag";
  }
  // Reached just for a value that no case names; it also gives the function a return on each path.
  return "";
}

// The table as a JSON array, one object a row in table order. Each object has the same keys, with
// null for a variant, alias or field the row lacks. The handler is left out, and a parameter's
// display shows through "usage" alone.
nlohmann::json CommandTable::Describe() {
  // Indexed by the number of the effect, so the words must stand in the order in which
  // CommandEffect declares its values, counted from 0. A new effect needs its word at the same
  // place, or the lookup below gives the wrong word or reads past the end.
  static const char* const kEffects[] = {"query", "edit", "structure", "make", "history"};
  nlohmann::json rows = nlohmann::json::array();
  for (const CommandRow& row : Rows()) {
    nlohmann::json parameters = nlohmann::json::array();
    for (const ParameterRow& p : row.parameters) {
      // A braced list of pairs that each start with a string becomes a JSON object. "most" is
      // written as it stands, so a reader meets -1 where there is no upper limit.
      nlohmann::json parameter{{"name", p.name}, {"kind", KindName(p.kind)}, {"least", p.least},
                               {"most", p.most}, {"step", p.step},           {"option", p.option},
                               {"help", p.help}};
      // Unlike the null entries of a row, this key is missing altogether when the parameter has no
      // choices, so a reader must test for it.
      if (p.choices) parameter["choices"] = p.choices;
      parameters.push_back(parameter);
    }
    // The optional strings are tested before they are turned into JSON, because building a JSON
    // string from a null pointer is undefined; an empty nlohmann::json() is written as null.
    rows.push_back({{"command", row.name},
                    {"variant", row.variant ? nlohmann::json(row.variant) : nlohmann::json()},
                    {"alias", row.alias ? nlohmann::json(row.alias) : nlohmann::json()},
                    {"usage", row.Usage()},
                    {"summary", row.summary},
                    {"effect", kEffects[static_cast<int>(row.effect)]},
                    {"field", row.field ? nlohmann::json(row.field) : nlohmann::json()},
                    {"parameters", parameters}});
  }
  return rows;
}
