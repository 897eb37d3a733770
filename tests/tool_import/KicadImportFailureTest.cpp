// Importing into an open document when memory runs out: every allocation
// of an import fails in turn; each time the import is refused and the
// document is as it was (its saved text, its undo steps), or the import
// is whole; nothing leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "KicadTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORAllocationFailure.h"
#include "VORLogs.h"

namespace {

const char* kLibrary = R"((kicad_symbol_lib (version 20211014)
  (symbol "Amp" (pin_names (offset 0.254))
    (property "Reference" "U" (at 0 6 0) (effects (font (size 1.27 1.27))))
    (symbol "Amp_0_1"
      (polyline (pts (xy -5 5) (xy 5 0) (xy -5 -5) (xy -5 5))
        (stroke (width 0.254) (type default)) (fill (type background)))
      (arc (start 1 0) (mid 0 1) (end -1 0))
      (text "+" (at 1 2 0) (effects (font (size 1 1))))
    )
    (symbol "Amp_1_1"
      (pin input line (at -7.62 2.54 0) (length 2.54) (name "+") (number "3")
        (alternate "X" output line))
    )
  )
  (symbol "Buf" (extends "Amp"))
)
)";

// The saved document, each symbol's features in the order of their ids: a
// feature the document could not list as it was made is listed when it is
// saved, behind the others.
std::string Saved(SymbolDocument& document) {
  std::ostringstream out;
  DocumentWriter::Write(document, out, "saved");
  nlohmann::json saved = nlohmann::json::parse(out.str());
  for (nlohmann::json& symbol : saved["symbols"])
    std::sort(symbol["features"].begin(), symbol["features"].end(),
              [](const nlohmann::json& a, const nlohmann::json& b) { return a["id"] < b["id"]; });
  return saved.dump(1);
}

TEST(KicadImportFailureTest, AFailedImportLeavesTheOpenDocumentAsItWas) {
  const std::string open =
      R"({"format": "pelmorph-document", "version": 1, "symbols": [{"name": "kept", "features": [
          {"id": "kept", "type": "DifRectangle", "attributes": {"width": 2, "height": 1}}]}]})";
  auto Open = [&] {
    std::unique_ptr<SymbolDocument> document = DocumentLoader::LoadText(open, "open.json");
    VORIDibUndoHistory_var(document->Container())->EnableUndo(true);
    return document;
  };
  auto Import = [](SymbolDocument& document) {
    std::unique_ptr<JsonSource> source = JsonSource::Text(kLibrary, "amp.kicad_sym");
    ImportInput input;
    input.path = input.name = "amp.kicad_sym";
    input.source = source.get();
    input.head = source->Head();
    ImportReport report;
    KicadImport::Import(input, document, ImportOptions(), &report);
  };
  std::string before, whole;
  {
    std::unique_ptr<SymbolDocument> document = Open();
    before = Saved(*document);
    Import(*document);
    whole = Saved(*document);
  }
  ASSERT_NE(whole, before);
  VORLogCapture reports;  // what the module reports as memory runs out
  const long live = VORLiveComponentCount();
  int refused = 0, imported = 0;
  long runs = vortest::ForEachAllocationFailure(
      [&] {
        std::unique_ptr<SymbolDocument> document;
        {
          vortest::AllocationFailureSuspended own;
          document = Open();
        }
        VORIDibUndoHistory_var history(document->Container());
        bool made = false;
        try {
          Import(*document);
          made = true;
        } catch (const std::bad_alloc&) {
        } catch (const DocumentError& error) {
          vortest::AllocationFailureSuspended own;
          EXPECT_EQ(error.File(), "amp.kicad_sym") << error.what();
        }
        vortest::AllocationFailureSuspended own;
        if (made) {
          // An allocation that failed was got round: the import is whole,
          // one undo step.
          EXPECT_EQ(Saved(*document), whole);
          EXPECT_EQ(history->CountUndoSteps(), 1);
          ++imported;
        } else {
          EXPECT_EQ(Saved(*document), before);
          EXPECT_EQ(history->CountUndoSteps(), 0);
          EXPECT_EQ(history->CountRedoSteps(), 0);
          ++refused;
        }
        history = VORIDibUndoHistory_var();
        document.reset();
      },
      [&](long n, bool) {
        EXPECT_EQ(VORLiveComponentCount(), live) << "after failing allocation " << n;
      });
  EXPECT_GE(imported, 1);  // the run in which nothing failed, at least
  EXPECT_EQ(refused + imported, runs);
  EXPECT_GT(refused, 100);
}

}  // namespace
