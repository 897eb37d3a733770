// Loading a document when memory runs out: every allocation of a load
// fails in turn; each time the load gives an error naming the file, or
// the document, and nothing is left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "PelmorphTestSupport.h"
#include "VORAllocationFailure.h"
#include "VORViewNode.h"

namespace {

std::string Sample(const char* name) {
  std::ifstream in(std::string(PELMORPH_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DocumentLoadFailureTest, EveryAllocationThatFailsGivesAnErrorNamingTheFileAndLeaksNothing) {
  for (const char* name : {"sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"}) {
    SCOPED_TRACE(name);
    const std::string text = Sample(name);
    const std::string file = name;
    ASSERT_FALSE(text.empty());
    // Once first, so that what the host makes once for good (the late types
    // of the feature types) is there before counting; and what it saves.
    std::ostringstream whole;
    DocumentWriter::Write(*DocumentLoader::LoadText(text, file), whole, "saved");
    const long liveBefore = VORLiveComponentCount();
    const int shownBefore = VORViewNode::CountShownFeatures();
    int refused = 0, loaded = 0;
    long runs = vortest::ForEachAllocationFailure(
        [&] {
          try {
            std::unique_ptr<SymbolDocument> document = DocumentLoader::LoadText(text, file);
            vortest::AllocationFailureSuspended own;
            // A failure the host or the loader got round loses nothing.
            std::ostringstream saved;
            DocumentWriter::Write(*document, saved, "saved");
            EXPECT_EQ(saved.str(), whole.str());
            ++loaded;
          } catch (const DocumentError& error) {
            vortest::AllocationFailureSuspended own;
            EXPECT_EQ(error.File(), file);
            // The loader's own allocation failed, or the host could not
            // make a feature or a view node (it gives null then).
            EXPECT_TRUE(error.Problem() == "not enough memory to load the document" ||
                        error.Problem().rfind("the feature modeler cannot make", 0) == 0 ||
                        error.Problem().find("cannot be made") != std::string::npos ||
                        error.Problem().find("cannot be shown") != std::string::npos)
                << error.what();
            ++refused;
          } catch (...) {
            vortest::AllocationFailureSuspended own;
            ADD_FAILURE() << "an exception other than DocumentError left the loader";
          }
        },
        [&](long n, bool injected) {
          EXPECT_EQ(VORLiveComponentCount(), liveBefore) << "after failing allocation " << n;
          EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore) << "after allocation " << n;
          (void)injected;
        });
    // Every allocation was failed once (some are got round), then the load
    // went through whole. Loading a sample makes dozens of allocations, in
    // the reader and in the host: the failures reached them.
    EXPECT_GE(loaded, 1);
    EXPECT_EQ(refused + loaded, runs);
    EXPECT_GT(refused, 50);
  }
}

// Saving when memory runs out: a save either holds the whole document or
// fails with an error; never a document that silently lacks a value.
TEST(DocumentSaveFailureTest, EveryAllocationThatFailsGivesAnErrorOrTheWholeDocument) {
  for (const char* name : {"sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<SymbolDocument> document = DocumentLoader::LoadText(Sample(name), name);
    std::ostringstream whole;
    DocumentWriter::Write(*document, whole, "saved");
    const long liveBefore = VORLiveComponentCount();
    int refused = 0, saved = 0;
    vortest::ForEachAllocationFailure(
        [&] {
          std::ostringstream out;
          try {
            DocumentWriter::Write(*document, out, "saved");
            vortest::AllocationFailureSuspended own;
            EXPECT_EQ(out.str(), whole.str());
            ++saved;
          } catch (const DocumentError& error) {
            vortest::AllocationFailureSuspended own;
            EXPECT_EQ(error.File(), "saved");
            EXPECT_TRUE(error.Problem().find("not enough memory") != std::string::npos ||
                        error.Problem() == "not saved: the output could not be written")
                << error.what();
            ++refused;
          } catch (const std::bad_alloc&) {
            ++refused;  // the writer's own text could not grow
          }
        },
        [&](long n, bool) {
          EXPECT_EQ(VORLiveComponentCount(), liveBefore) << "after failing allocation " << n;
        });
    EXPECT_EQ(saved, 1);  // only the run in which nothing failed
    EXPECT_GT(refused, 10);
  }
}

}  // namespace
