// SVG drawings imported into an open document: one undo step, and a
// drawing the module refuses leaves the document as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "DocumentError.h"
#include "DocumentWriter.h"
#include "PelmorphTestSupport.h"
#include "ShapeMaker.h"
#include "SvgImport.h"
#include "SvgReader.h"
#include "VORFeatureContainer.h"

namespace {

const char* const kDrawing =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" "
    "stroke=\"black\" stroke-width=\"2\"><rect x=\"2\" y=\"2\" width=\"8\" height=\"4\"/>"
    "<circle cx=\"12\" cy=\"12\" r=\"9\"/><path d=\"M3 20h18\"/></svg>";

std::string Saved(SymbolDocument& document) {
  std::ostringstream out;
  DocumentWriter::Write(document, out, "saved");
  return out.str();
}

TEST(SvgImport, AnImportIsOneUndoStepAndARefusedOneLeavesNothing) {
  LiveComponentsScope scope;
  SymbolDocument document("open.json", VORFeatureContainer::New());
  VORIDibUndoHistory_var history(document.Container());
  history->EnableUndo(true);
  ShapeMaker maker(document);
  ShapeMaker::MadeSymbol first = maker.MakeSymbol(ShapeMaker::Symbol("first"));
  ASSERT_TRUE(first) << first.reason;
  ASSERT_TRUE(maker.Add(first.main, ShapeMaker::Rectangle({0, 0}, 4, 2)));
  history->CloseStep();
  const std::string before = Saved(document);
  const int steps = history->CountUndoSteps();
  const int features = document.Container()->CountFeatures();

  const SvgDrawing drawing = SvgReader::Read(kDrawing, "icon.svg", SvgReadOptions());
  ImportReport report;
  SvgImport::Make(drawing, "icon.svg", "icon", document, &report);
  EXPECT_EQ(history->CountUndoSteps(), steps + 1);
  ASSERT_EQ(document.Symbols().size(), 2u);
  // The container, its set and representation, three shapes and a style.
  EXPECT_EQ(document.Container()->CountFeatures(), features + 7);
  const std::string after = Saved(document);
  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(document.Container()->CountFeatures(), features);
  // The document's list of symbols is not in the history: undone, the
  // symbol stays listed, empty (saved as a symbol without features).
  const std::string undone = Saved(document);
  EXPECT_EQ(undone.substr(0, before.size() - 8), before.substr(0, before.size() - 8));
  EXPECT_NE(undone.find("\"name\": \"icon\",\n      \"features\": []"), std::string::npos)
      << undone;
  ASSERT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(Saved(document), after);

  // A corner radius above half the rectangle's height, which the module
  // refuses: the import stops there and takes back what it made.
  SvgDrawing refused = drawing;
  SvgShape rectangle;
  rectangle.kind = SvgShape::Rectangle;
  rectangle.width = 8;
  rectangle.height = 4;
  rectangle.cornerRadius = 3;
  rectangle.source = "rect at 7:5";
  refused.shapes.push_back(rectangle);
  const int made = history->CountUndoSteps();
  VORLogCapture reports;  // the module's own check of the radius reports
  try {
    SvgImport::Make(refused, "bad.svg", "bad", document, &report);
    ADD_FAILURE() << "the import was not refused";
  } catch (const DocumentError& error) {
    EXPECT_EQ(error.File(), "bad.svg");
    EXPECT_EQ(error.Place(), "7:5");
    EXPECT_NE(error.Problem().find("the rect cannot be made: rectangle bad.rectangle-2: a corner "
                                   "radius of 3 is more than half the smaller side"),
              std::string::npos)
        << error.Problem();
  }
  EXPECT_EQ(Saved(document), after);
  EXPECT_EQ(document.Symbols().size(), 2u);
  EXPECT_EQ(history->CountUndoSteps(), made);
  EXPECT_EQ(document.Find("bad"), nullptr);
}

}  // namespace
