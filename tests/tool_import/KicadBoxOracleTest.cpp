// The module's box of each imported representation against the box the
// oracle works out from the KiCad geometry: one symbol a case, so that a
// wrong arc cannot hide behind a larger shape beside it.
#include <gtest/gtest.h>

#include "KicadTestSupport.h"
#include "PelmorphTestSupport.h"

namespace {

// Writes one KiCad library text from a table of small drawings, then hands that same text both to
// the oracle, which computes the expected boxes, and to the importer, whose module reports its
// own. The test walks the oracle's symbols and, for each unit and style, finds the imported
// representation by its id and compares the two boxes. It also checks how the representations are
// grouped in each symbol's set, and counts the comparisons so that a skipped case shows up.
struct Case {
  const char* label;
  const char* items;  // the sub-symbols' content, NAME_1_1 unless it says otherwise
};

// The position of a row is its identity: the first becomes symbol "case1", and the test below asks
// for "case20" by name, the old-form arc whose start lies off its circle. A row put in before that
// one shifts the number. A row with more than one unit or style also changes the expected count of
// comparisons.
const Case kCases[] = {
    {"rectangle, corners in reverse order", "(rectangle (start 3 1) (end -2 -4))"},
    {"rectangle of no width", "(rectangle (start 5 0) (end 5 2))"},
    {"polyline of one point", "(polyline (pts (xy 7 7)))"},
    {"line", "(polyline (pts (xy -1 2) (xy 4 -3)))"},
    {"closed filled triangle",
     "(polyline (pts (xy 0 0) (xy 4 1) (xy 1 3) (xy 0 0)) (fill (type background)))"},
    {"circle", "(circle (center 10 10) (radius 1.5))"},
    {"arc counter-clockwise, a quarter",
     "(arc (start 21 0) (mid 20.70710678118655 0.7071067811865476) (end 20 1))"},
    {"arc clockwise, the same quarter",
     "(arc (start 20 1) (mid 20.70710678118655 0.7071067811865476) (end 21 0))"},
    {"arc of three quarters, clockwise through 270 degrees",
     "(arc (start 1 0) (mid 0 -1) (end 0 1))"},
    {"arc of three quarters, counter-clockwise through 180 degrees",
     "(arc (start 0 -1) (mid -1 0) (end 1 0))"},
    {"arc across angle 0",
     "(arc (start 0.7071067811865476 -0.7071067811865476) (mid 1 0) "
     "(end 0.7071067811865476 0.7071067811865476))"},
    {"half circle, ends on the x axis", "(arc (start -2.54 0) (mid 0 2.54) (end 2.54 0))"},
    {"arc far from the origin", "(arc (start 1001 500) (mid 1000 501) (end 999 500))"},
    {"small arc of a large circle", "(arc (start 0 0) (mid 5 0.0125) (end 10 0))"},
    {"start and end equal: the circle on the diameter", "(arc (start 2 0) (mid 4 0) (end 2 0))"},
    {"start, middle and end equal: a point", "(arc (start 5 5) (mid 5 5) (end 5 5))"},
    {"collinear, middle between", "(arc (start 0 0) (mid 1 1) (end 2 2))"},
    {"collinear, middle beyond the end", "(arc (start 0 0) (mid 3 0) (end 1 0))"},
    {"old form, a quarter",
     "(arc (start 1 0) (end 0 1) (radius (at 0 0) (length 1) (angles 0 90)))"},
    {"old form, the file's start off its circle",
     "(arc (start 1.05 0) (end 0 1) (radius (at 0 0) (length 1) (angles 0 90)))"},
    {"old form, an exact half turn runs clockwise",
     "(arc (start 1 0) (end -1 0) (radius (at 0 0) (length 1) (angles 0 180)))"},
    {"old form, an exact half turn back",
     "(arc (start -1 0) (end 1 0) (radius (at 0 0) (length 1) (angles 180 0)))"},
    {"old form, the minor arc across 0",
     "(arc (start 0.9848077530122080 -0.1736481776669303) (end 0.9848077530122080 "
     "0.1736481776669303) (radius (at 0 0) (length 1) (angles 350 10)))"},
    {"old form, the minor arc across 0 the other way",
     "(arc (start 0.9848077530122080 0.1736481776669303) (end 0.9848077530122080 "
     "-0.1736481776669303) (radius (at 0 0) (length 1) (angles 10 350)))"},
    {"old form, equal ends: a full circle",
     "(arc (start 1 0) (end 1 0) (radius (at 0 0) (length 1) (angles 0 0)))"},
    {"pins in the four directions, one of no length, one hidden",
     "(pin input line (at 0 0 0) (length 2.54) (name \"A\") (number \"1\"))"
     "(pin output line (at 0 0 90) (length 5.08) (name \"B\") (number \"2\"))"
     "(pin passive line (at 0 0 180) (length 1.27) hide (name \"C\") (number \"3\"))"
     "(pin power_in line (at 0 0 270) (length 3.81) (name \"D\") (number \"4\"))"
     "(pin no_connect line (at 9 9 0) (length 0) (name \"E\") (number \"5\"))"},
    {"a text takes no part in the box",
     "(rectangle (start 0 0) (end 1 1)) (text \"far away\" (at 100 100 900))"},
    {"text box", "(text_box \"note\" (at 1 5 0) (size 4 2))"},
    {"units, a common body and a style of De Morgan",
     ")(symbol \"NAME_0_1\" (rectangle (start -5 -5) (end 5 5)))"
     "(symbol \"NAME_1_1\" (pin input line (at -7.62 0 0) (length 2.54)))"
     "(symbol \"NAME_2_1\" (pin input line (at 0 7.62 270) (length 2.62)))"
     "(symbol \"NAME_1_2\" (circle (center 8 0) (radius 1)))"
     "(symbol \"NAME_0_0\" (polyline (pts (xy 0 -9) (xy 0 -6)))"},
    {"nothing drawn", ""},
};

// Wraps each row in a symbol of its own, numbered from 1 in table order, and appends three symbols
// linked by "extends", of which only the first has a drawing.
std::string Library() {
  std::string text = "(kicad_symbol_lib (version 20211014) (generator test)\n";
  int k = 0;
  for (const Case& c : kCases) {
    std::string name = "case" + std::to_string(++k);
    std::string items = c.items;
    // Each search starts again at the beginning, which ends because the replacement, such as
    // "case29", does not contain "NAME" itself.
    for (std::string::size_type at; (at = items.find("NAME")) != std::string::npos;)
      items.replace(at, 4, name);
    // The items land inside an already open "_1_1" sub-symbol, which the text after them closes.
    // The row of several units relies on this: its leading parenthesis closes that sub-symbol
    // while it is still empty, and its last sub-symbol is left open for the closing parenthesis
    // added here.
    text += "  (symbol \"" + name + "\" (property \"Reference\" \"U\" (at 0 0 0))\n    (symbol \"" +
            name + "_1_1\" " + items + ")\n  )\n";
  }
  // A chain of parents: the child draws what its grandparent draws.
  text +=
      "  (symbol \"Base\" (symbol \"Base_1_1\" (rectangle (start 0 0) (end 3 4))))\n"
      "  (symbol \"Middle\" (extends \"Base\"))\n"
      "  (symbol \"Child\" (extends \"Middle\") (property \"Value\" \"child\" (at 0 0 0)))\n";
  return text + ")\n";
}

TEST(KicadBoxOracleTest, EveryRepresentationsBoxIsTheGeometrysTightBox) {
  // Declared first, so it is destroyed last, after the document and everything else the test
  // holds.
  LiveComponentsScope live;
  const std::string text = Library();
  const std::map<std::string, oracle::SymbolBoxes> expected = oracle::Boxes(text);
  std::unique_ptr<SymbolDocument> document = kicadtest::Import(text, "cases.kicad_sym");
  std::map<std::string, std::string> labels{
      {"Base", "a parent"}, {"Middle", "derived"}, {"Child", "derived twice"}};
  // The numbering must match that of Library(), which counts from 1 while this index counts from
  // 0.
  for (std::size_t k = 0; k < std::size(kCases); ++k)
    labels["case" + std::to_string(k + 1)] = kCases[k].label;
  // With the 30 rows and the three chained symbols both sides have 33 entries. It comes before the
  // loop because labels[name] would quietly insert an empty label for an unknown name.
  ASSERT_EQ(expected.size(), labels.size());
  std::size_t compared = 0;
  for (const auto& [name, boxes] : expected) {
    SCOPED_TRACE(name + ": " + labels[name]);
    for (const auto& [unitAndStyle, box] : boxes) {
      const std::string id =
          kicadtest::RepresentationId(name, unitAndStyle.first, unitAndStyle.second);
      SCOPED_TRACE(id);
      ASSERT_NE(document->Find(id), nullptr);
      const oracle::Box got = kicadtest::ModuleBox(*document, id);
      ++compared;
      // The slack widens the tolerance only where the oracle grants it: for "case20" the start is
      // at x = 1.05 on a circle of radius 1, so the boxes may differ by about 0.05, while a slack
      // of zero leaves 1e-9.
      EXPECT_LE(kicadtest::Apart(got, box), 1e-9 + box.slack)
          << "module " << got.xMin << " " << got.yMin << " " << got.xMax << " " << got.yMax
          << ", geometry " << box.xMin << " " << box.yMin << " " << box.xMax << " " << box.yMax;
    }
    // One representation for each unit and style, and no other.
    auto set = ModuleCalls::RepresentationSet(document->Find(name + ":set"));
    ASSERT_TRUE(set);
    // Unit 1 in style 1 has to be the set's main representation; the others are complementary, so
    // the row with two units in two styles has 4 boxes and 3 complementary ones.
    EXPECT_EQ(ModuleCalls::FeatureId(set->GetRepresentation().GetPointer()),
              kicadtest::RepresentationId(name, 1, 1));
    EXPECT_EQ(static_cast<std::size_t>(set->GetComplementaryRepresentations().Size()),
              boxes.size() - 1);
  }
  // Every case in one representation, but the case of two units in two
  // styles in four; and the three of the chain of parents.
  EXPECT_EQ(compared, std::size(kCases) + 3 + 3);
  // The old form's slack is what its file gives, no more.
  EXPECT_NEAR(expected.at("case20").at({1, 1}).slack, 0.05, 1e-6);
}

}  // namespace
