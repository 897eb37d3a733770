// Reading KiCad libraries into their model: what each token gives, what
// is refused and where, and what --skip-unknown leaves out.
#include <gtest/gtest.h>

#include "DocumentError.h"
#include "KicadLibraryReader.h"

namespace {

// Feeds library texts written in the tests through the reader and compares the model, or the error
// message, that comes back. The texts are read under the name "lib.kicad_sym", so expected
// messages begin with that name, then line and column. Read gives the model and, when asked, the
// tokens left out; Refusal wraps it for texts that must fail. The last test calls the splitting of
// sub-symbol names directly. Positions are part of what is checked, so changing the spacing or
// line breaks of a text can break an expectation.
kicad::Library Read(const std::string& text, bool skipUnknown = false,
                    std::vector<KicadLibraryReader::Skipped>* skipped = nullptr) {
  SExpressionReader reader(text, "lib.kicad_sym");
  KicadLibraryReader::Options options;
  options.skipUnknown = skipUnknown;
  std::vector<KicadLibraryReader::Skipped> ignored;
  return KicadLibraryReader::Read(reader, options, skipped ? skipped : &ignored);
}

// Gives the message of the DocumentError thrown while reading, with unknown tokens not skipped. An
// accepted text gives "no refusal", so the comparison fails with a readable difference; an
// exception of another type passes through.
std::string Refusal(const std::string& text) {
  try {
    Read(text);
  } catch (const DocumentError& error) {
    return error.what();
  }
  return "no refusal";
}

const char* kKicadSix = R"((kicad_symbol_lib (version 20211014) (generator kicad_symbol_editor)
  (symbol "Amp" (pin_numbers hide) (pin_names (offset 0.254) hide) (in_bom no) (on_board yes)
    (property "Reference" "U" (id 0) (at 1.5 -2 90)
      (effects (font (size 1.27 1.016) italic) (justify left bottom) hide)
    )
    (symbol "Amp_0_1"
      (rectangle (start -5 5) (end 5 -5)
        (stroke (width 0.254) (type dash) (color 1 2 3 0.5))
        (fill (type background))
      )
      (text "+" (at 1 2 900) (effects (font (face "KiCad Font") (size 2 2) (thickness 0.3) bold)))
    )
    (symbol "Amp_1_2"
      (pin output inverted (at 7.62 0 180) (length 2.54) hide
        (name "OUT" (effects (font (size 1 1.2))))
        (number "1" (effects (font (size 0.8 0.8))))
        (alternate "ALT" open_collector clock)
      )
      (arc (start 1 0) (end 0 1) (radius (at 0 0) (length 1) (angles 0 90)))
      (bezier (pts (xy 0 0) (xy 1 1) (xy 2 1) (xy 3 0)) (fill (type outline)))
    )
  )
  (symbol "Amp2" (extends "Amp") (power)
    (property "Value" "Amp2" (at 0 0 0) (effects (font (size 1.27 1.27))))
  )
)
)";

// Sizes are checked with ASSERT before elements are indexed, since a failed EXPECT would carry on
// and read past the end.
TEST(KicadLibraryReaderTest, EveryTokenOfKicadSixIsKept) {
  kicad::Library library = Read(kKicadSix);
  EXPECT_EQ(library.version, 20211014);
  EXPECT_EQ(library.generator, "kicad_symbol_editor");
  ASSERT_EQ(library.symbols.size(), 2u);
  const kicad::Symbol& amp = library.symbols[0];
  EXPECT_EQ(amp.name, "Amp");
  EXPECT_TRUE(amp.pinNumbersHidden);
  EXPECT_TRUE(amp.pinNamesHidden);
  EXPECT_TRUE(amp.hasPinNameOffset);
  EXPECT_EQ(amp.pinNameOffset, 0.254);
  EXPECT_FALSE(amp.inBom);
  EXPECT_TRUE(amp.onBoard);
  EXPECT_EQ(amp.place.Text(), "2:3");

  ASSERT_EQ(amp.properties.size(), 1u);
  const kicad::Property& reference = amp.properties[0];
  EXPECT_EQ(reference.name, "Reference");
  EXPECT_EQ(reference.value, "U");
  EXPECT_EQ(reference.at.x, 1.5);
  EXPECT_EQ(reference.at.y, -2);
  EXPECT_EQ(reference.angle, 90) << "a property's angle is in degrees";
  // In (size 1.27 1.016) the height comes first and the width second; the unequal figures would
  // show a swap.
  EXPECT_EQ(reference.effects.height, 1.27);
  EXPECT_EQ(reference.effects.width, 1.016);
  EXPECT_TRUE(reference.effects.italic);
  EXPECT_EQ(reference.effects.justify, "left bottom");
  EXPECT_TRUE(reference.effects.hidden);

  ASSERT_EQ(amp.subSymbols.size(), 2u);
  // The two sub-symbols carry different pairs, unit 0 with style 1 and unit 1 with style 2, so
  // mixing up unit and style would show.
  EXPECT_EQ(amp.subSymbols[0].unit, 0);
  EXPECT_EQ(amp.subSymbols[0].style, 1);
  EXPECT_EQ(amp.subSymbols[1].unit, 1);
  EXPECT_EQ(amp.subSymbols[1].style, 2);
  const std::vector<kicad::Item>& common = amp.subSymbols[0].items;
  ASSERT_EQ(common.size(), 2u);
  // std::get throws when the item holds another shape, so this also checks the kind of item.
  const auto& rectangle = std::get<kicad::Rectangle>(common[0].shape);
  EXPECT_EQ(common[0].place.Text(), "7:7");
  EXPECT_EQ(rectangle.start.x, -5);
  EXPECT_EQ(rectangle.end.y, -5);
  EXPECT_EQ(rectangle.stroke.width, 0.254);
  EXPECT_EQ(rectangle.stroke.type, "dash");
  EXPECT_EQ(rectangle.stroke.colour, (kicad::Colour{1, 2, 3, 0.5}));
  EXPECT_EQ(rectangle.fill.type, "background");
  const auto& text = std::get<kicad::Text>(common[1].shape);
  EXPECT_EQ(text.text, "+");
  EXPECT_EQ(text.angle, 90) << "a text's angle is given in tenths of a degree";
  EXPECT_EQ(text.effects.face, "KiCad Font");
  EXPECT_EQ(text.effects.thickness, 0.3);
  EXPECT_TRUE(text.effects.bold);

  const std::vector<kicad::Item>& unit = amp.subSymbols[1].items;
  ASSERT_EQ(unit.size(), 3u);
  const auto& pin = std::get<kicad::Pin>(unit[0].shape);
  EXPECT_EQ(pin.type, "output");
  EXPECT_EQ(pin.style, "inverted");
  EXPECT_EQ(pin.at.x, 7.62);
  EXPECT_EQ(pin.angle, 180);
  EXPECT_EQ(pin.length, 2.54);
  EXPECT_TRUE(pin.hidden);
  EXPECT_EQ(pin.name, "OUT");
  EXPECT_EQ(pin.nameEffects.width, 1.2);
  EXPECT_EQ(pin.number, "1");
  EXPECT_EQ(pin.numberEffects.height, 0.8);
  ASSERT_EQ(pin.alternates.size(), 1u);
  EXPECT_EQ(pin.alternates[0].name, "ALT");
  EXPECT_EQ(pin.alternates[0].type, "open_collector");
  EXPECT_EQ(pin.alternates[0].style, "clock");
  const auto& arc = std::get<kicad::Arc>(unit[1].shape);
  // An arc without (mid ...) is taken from its radius list, which supplies the length 1 and the
  // angles 0 and 90; hasMid tells which form was read.
  EXPECT_FALSE(arc.hasMid);
  EXPECT_EQ(arc.radius, 1);
  EXPECT_EQ(arc.endAngle, 90);
  const auto& bezier = std::get<kicad::Bezier>(unit[2].shape);
  EXPECT_EQ(bezier.points.size(), 4u);
  EXPECT_EQ(bezier.fill.type, "outline");

  const kicad::Symbol& derived = library.symbols[1];
  // The parent is kept by name and its sub-symbols are not copied into the derived symbol, so a
  // user of the model has to follow extends to reach the graphics.
  EXPECT_EQ(derived.extends, "Amp");
  EXPECT_TRUE(derived.power);
  EXPECT_TRUE(derived.subSymbols.empty());
}

// Flags written as lists, such as (hide yes) where the first fixture has a bare hide, must fill
// the same model fields. Tokens with no expectation below, such as embedded_fonts, must still be
// accepted, because unknown tokens are not being skipped.
TEST(KicadLibraryReaderTest, LaterVersionsFormsAreReadAlike) {
  kicad::Library library =
      Read(R"((kicad_symbol_lib (version 20251024) (generator "kicad_symbol_editor")
  (generator_version "10.0") (embedded_fonts no)
  (symbol "S" (power global) (pin_numbers (hide yes)) (pin_names (hide yes)) (exclude_from_sim yes)
    (in_bom yes) (on_board yes) (body_styles demorgan) (embedded_fonts no)
    (property "Reference" "#PWR" (at 0 0 0) (show_name) (do_not_autoplace)
      (hide yes) (effects (font (size 1.27 1.27) (bold yes) (italic no))))
    (symbol "S_1_1" (unit_name "Left")
      (pin input line (at 0 0 0) (length 1) (hide yes) (name "n") (number "1"))
      (text_box "note" (at 1 5 0) (size 4 2) (exclude_from_sim no) (effects (font (size 1 1))))
      (text_box "two corners" (start 0 0) (end 3 -1))
      (polyline private (pts (xy 0 0) (xy 1 1)))
    )
  )
))");
  ASSERT_EQ(library.symbols.size(), 1u);
  const kicad::Symbol& s = library.symbols[0];
  EXPECT_TRUE(s.power);
  EXPECT_TRUE(s.pinNumbersHidden);
  EXPECT_TRUE(s.pinNamesHidden);
  EXPECT_TRUE(s.excludeFromSim);
  // The one sub-symbol is of style 1, so the 2 must come from the word demorgan and not from the
  // sub-symbol's name.
  EXPECT_EQ(s.bodyStyles, 2);
  ASSERT_EQ(s.properties.size(), 1u);
  EXPECT_TRUE(s.properties[0].showName);
  EXPECT_TRUE(s.properties[0].doNotAutoplace);
  // The flag is set before (effects ...) is read and those effects say nothing of hiding, so
  // reading them must not reset it.
  EXPECT_TRUE(s.properties[0].effects.hidden) << "(hide yes) before the effects";
  EXPECT_TRUE(s.properties[0].effects.bold);
  EXPECT_FALSE(s.properties[0].effects.italic);
  ASSERT_EQ(s.subSymbols.size(), 1u);
  EXPECT_EQ(s.subSymbols[0].unitName, "Left");
  const std::vector<kicad::Item>& items = s.subSymbols[0].items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_TRUE(std::get<kicad::Pin>(items[0].shape).hidden);
  const auto& box = std::get<kicad::TextBox>(items[1].shape);
  EXPECT_EQ(box.width, 4);
  EXPECT_EQ(box.height, 2);
  const auto& corners = std::get<kicad::TextBox>(items[2].shape);
  // Corners (0, 0) and (3, -1) give width 3 - 0 = 3 and height 0 - (-1) = 1, so a box given by
  // corners ends up with a positive size like one given by (size ...).
  EXPECT_EQ(corners.width, 3);
  EXPECT_EQ(corners.height, 1) << "from its corner down";
  EXPECT_EQ(std::get<kicad::Polyline>(items[3].shape).points.size(), 2u);

  kicad::Library named = Read(
      R"((kicad_symbol_lib (version 20251024) (symbol "N" (body_styles "Plain" "Inverted"))))");
  EXPECT_EQ(named.symbols[0].bodyStyles, 2);
  EXPECT_EQ(named.symbols[0].bodyStyleNames, (std::vector<std::string>{"Plain", "Inverted"}));
}

TEST(KicadLibraryReaderTest, AnUnknownTokenIsRefusedByNameAndPlaceOrLeftOutAndCounted) {
  const std::string text = R"((kicad_symbol_lib (version 20211014)
  (symbol "A" (graphic_style 3) (symbol "A_1_1"
    (rectangle (start 0 0) (end 1 1) (rounded 0.5 (deep (deeper))) shiny)
    (hexagon (center 0 0))
    (hexagon (center 1 1))))
  (symbol "B" (graphic_style 4))
))";
  EXPECT_EQ(Refusal(text),
            "lib.kicad_sym:2:15: unknown token \"graphic_style\" in symbol (the importer does "
            "not know it; --skip-unknown leaves such tokens out)");

  std::vector<KicadLibraryReader::Skipped> skipped;
  kicad::Library library = Read(text, true, &skipped);
  // Six unknown tokens fall into four entries, one for each token and enclosing list, in order of
  // first appearance. The nested deep and deeper get no entry, because the rounded list is passed
  // over whole.
  ASSERT_EQ(skipped.size(), 4u);
  EXPECT_EQ(skipped[0].name, "graphic_style in symbol");
  EXPECT_EQ(skipped[0].count, 2u);
  EXPECT_EQ(skipped[0].first.Text(), "2:15");
  EXPECT_EQ(skipped[1].name, "rounded in rectangle");
  EXPECT_EQ(skipped[2].name, "shiny in rectangle") << "a bare word is passed over alone";
  // The hexagons sit in "A_1_1", yet the entry says symbol: a sub-symbol's list begins with that
  // word too.
  EXPECT_EQ(skipped[3].name, "hexagon in symbol");
  EXPECT_EQ(skipped[3].count, 2u);
  // What is known around what was left out is all there.
  ASSERT_EQ(library.symbols.size(), 2u);
  ASSERT_EQ(library.symbols[0].subSymbols.size(), 1u);
  EXPECT_EQ(library.symbols[0].subSymbols[0].items.size(), 1u);
}

// Whole messages are compared, position included. A wrong token is reported where it stands, such
// as kicad_pcb at column 2; something absent, such as the version or a pin's place, is reported at
// the start of the list that lacks it.
TEST(KicadLibraryReaderTest, AMalformedLibraryIsRefusedWithWhatWasExpected) {
  struct Row {
    const char* label;
    const char* text;
    const char* message;
  };
  // The last two rows turn on units times styles: 999999 x 1 and 100 x 100 = 10000 both exceed
  // 4096. In the final row neither sub-symbol is too much alone, and the error is placed at the
  // one that carries the product past the limit.
  const Row rows[] = {
      {"not a library", "(kicad_pcb (version 1))",
       "lib.kicad_sym:1:2: expected 'kicad_symbol_lib', found the atom 'kicad_pcb'"},
      {"no version", "(kicad_symbol_lib (generator x))",
       "lib.kicad_sym:1:1: the library gives no (version N)"},
      {"a number that is none",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\" "
       "(rectangle (start 0 zero) (end 1 1)))))",
       "lib.kicad_sym:1:79: expected a number (y of start), found the atom 'zero'"},
      {"a value too many",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\" "
       "(circle (center 0 0 0) (radius 1)))))",
       "lib.kicad_sym:1:79: expected ')' closing (center ...), found the atom '0'"},
      {"a sub-symbol named wrong",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"B_1_1\")))",
       "lib.kicad_sym:1:51: the sub-symbol \"B_1_1\" is not named \"A_UNIT_STYLE\" (UNIT and "
       "STYLE numbers)"},
      {"an arc of neither form",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\" "
       "(arc (start 0 0) (end 1 1)))))",
       "lib.kicad_sym:1:59: this arc has neither a (mid x y) nor a (radius (at x y) (length r) "
       "(angles a b))"},
      {"a pin without place",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\" "
       "(pin input line (length 1)))))",
       "lib.kicad_sym:1:59: this pin has no (at x y angle)"},
      {"a fill of no kind",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\" "
       "(circle (center 0 0) (radius 1) (fill (type plaid))))))",
       "lib.kicad_sym:1:103: expected none, outline, background or color (the type of fill), "
       "found the atom 'plaid'"},
      {"a string where a list goes", "(kicad_symbol_lib (version 1) \"stray\")",
       "lib.kicad_sym:1:31: expected '(' or ')' in (kicad_symbol_lib ...), found the string "
       "\"stray\""},
      {"something after the library", "(kicad_symbol_lib (version 1)) (more)",
       "lib.kicad_sym:1:32: expected the end of the file after (kicad_symbol_lib ...), found "
       "'('"},
      {"a bezier of three points",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\" "
       "(bezier (pts (xy 0 0) (xy 1 1) (xy 2 0))))))",
       "lib.kicad_sym:1:59: this bezier has 3 points; a cubic curve has 4"},
      {"truncated", "(kicad_symbol_lib (version 1) (symbol \"A\"",
       "lib.kicad_sym:1:42: the file ends inside the list opened at 1:31 (expected ')')"},
      {"a version no long holds", "(kicad_symbol_lib (version 1e300))",
       "lib.kicad_sym:1:28: the version 1e300 is not a whole number of a date (YYYYMMDD)"},
      {"a version of a fraction", "(kicad_symbol_lib (version 2021.5))",
       "lib.kicad_sym:1:28: the version 2021.5 is not a whole number of a date (YYYYMMDD)"},
      {"a unit in the millions",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_1_1\") "
       "(symbol \"A_999999_1\")))",
       "lib.kicad_sym:1:60: the symbol \"A\" would have 999999 units of 1 body style, more than "
       "the 4096 representations a symbol may have"},
      {"units times styles",
       "(kicad_symbol_lib (version 1) (symbol \"A\" (symbol \"A_100_1\") "
       "(symbol \"A_1_100\")))",
       "lib.kicad_sym:1:62: the symbol \"A\" would have 100 units of 100 body styles, more than "
       "the 4096 representations a symbol may have"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Refusal(row.text), row.message);
  }
}

// A symbol's name may itself hold underscores and digits: "Raspberry_Pi_2_3_1_1" under
// "Raspberry_Pi_2_3" gives unit 1 and style 1. What follows the name must be exactly two numbers,
// so "R_1" has too few, "R_1_1_1" too many and "R__1" an empty one.
TEST(KicadLibraryReaderTest, UnitAndStyleComeFromTheEndOfASubSymbolsName) {
  struct Row {
    const char* symbol;
    const char* sub;
    bool valid;
    int unit, style;
  };
  const Row rows[] = {
      {"R", "R_0_1", true, 0, 1},
      {"Raspberry_Pi_2_3", "Raspberry_Pi_2_3_1_1", true, 1, 1},
      {"74LS00", "74LS00_12_2", true, 12, 2},
      {"R", "R_1", false, 0, 0},
      {"R", "R_a_1", false, 0, 0},
      {"R", "RX_1_1", false, 0, 0},
      {"R", "R_1_1_1", false, 0, 0},
      {"R", "R__1", false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.sub);
    // No valid row expects -1, so an output left unwritten is noticed; 0 would not do, since
    // "R_0_1" has unit 0.
    int unit = -1, style = -1;
    EXPECT_EQ(KicadLibraryReader::SubSymbolUnitAndStyle(row.symbol, row.sub, &unit, &style),
              row.valid);
    // For refused names the outputs are not checked, and the zeros in those rows are mere fillers.
    if (row.valid) {
      EXPECT_EQ(unit, row.unit);
      EXPECT_EQ(style, row.style);
    }
  }
}

}  // namespace
