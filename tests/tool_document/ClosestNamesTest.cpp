// ClosestNames: which names a message offers for a word that names
// nothing, and the list it gives.
#include <gtest/gtest.h>

#include "ClosestNames.h"

namespace {

using Names = std::vector<std::string>;

TEST(ClosestNamesTest, OnlyTheNearestNamesCloseEnoughToBeASlipAreOffered) {
  // "edti" is tried against a list of its own because here it would be one swap from "edit".
  // Reaching "exit" takes two changes, d to x and the swap of t and i.
  const Names commands = {"inspect", "render", "validate", "run", "edit", "import", "export"};
  // The order matters: "DifP" begins DifPolyline, DifPoint and DifPin alike, so with a limit of 1
  // the first listed must win, though it is the longest.
  const Names types = {"DifRectangle", "DifPolyline", "DifLine", "DifPoint", "DifPin", "DifText"};
  struct Case {
    const char* label;
    const char* word;
    const Names& names;
    Names offered;
  } cases[] = {
      {"a letter left out", "inspct", commands, {"inspect"}},
      {"two letters swapped", "rnu", commands, {"run"}},
      {"a letter too many", "rendder", commands, {"render"}},
      {"case alone, before a slip", "difpoint", types, {"DifPoint"}},
      {"a name the word begins", "DifRect", types, {"DifRectangle"}},
      {"equally near, in their order", "DifPo", types, {"DifPolyline", "DifPoint"}},
      {"too far to be a slip", "frobnicate", commands, {}},
      {"a word of two letters is too short", "-x", Names{"-o", "-h", "-v"}, {}},
      {"one more slip than a short word allows", "edti", Names{"exit"}, {}},
      {"the name itself", "export", commands, {"export"}},
      {"no names", "run", Names{}, {}},
  };
  // A Case holds its names by reference. The lists written inside the table live as long as it
  // does, since brace initialization of an aggregate extends a temporary's life; a constructor in
  // Case would end that.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Vectors compare by length and order, so a surplus offer fails as a missing one does.
    EXPECT_EQ(ClosestNames::Of(c.word, c.names), c.offered);
  }
  // At most as many as asked.
  EXPECT_EQ(ClosestNames::Of("DifP", types, 1), Names{"DifPolyline"});
}

TEST(ClosestNamesTest, AHintOffersTheNearestAndListsEveryName) {
  const Names variants = {"rectangle", "line", "point"};
  // The hint brings its own leading punctuation, so it can follow a message directly.
  EXPECT_EQ(ClosestNames::Hint("rectangl", variants, "variants"),
            ": did you mean \"rectangle\"? (variants: rectangle, line, point)");
  // With nothing near, the question and its colon go, but the list stays.
  EXPECT_EQ(ClosestNames::Hint("square", variants, "variants"),
            " (variants: rectangle, line, point)");
  EXPECT_EQ(ClosestNames::Hint("lin", Names{"line", "link", "lint"}, "words"),
            ": did you mean \"line\", \"link\" or \"lint\"? (words: line, link, lint)");
  // Candidates beyond those listed (aliases) are offered, not listed.
  EXPECT_EQ(ClosestNames::Hint("DifPoit", Names{"rectangle", "point", "DifRectangle", "DifPoint"},
                               Names{"rectangle", "point"}, "variants"),
            ": did you mean \"DifPoint\"? (variants: rectangle, point)");
}

}  // namespace
