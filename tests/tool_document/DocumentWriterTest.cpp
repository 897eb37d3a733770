// Saving in process: a value that a document cannot hold is named, and
// nothing is written for it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

// Sets one feature parameter to infinity, minus infinity and NaN in turn, then expects both the
// saving call and the separate check to refuse the document with one and the same message. Each
// row loads its own document, so no value carries over to the next.
TEST(DocumentWriterTest, AKnowledgeParameterThatIsNotFiniteIsNotSaved) {
  const struct {
    double value;
    const char* shown;
  } rows[] = {{std::numeric_limits<double>::infinity(), "inf"},
              {-std::numeric_limits<double>::infinity(), "-inf"},
              {std::numeric_limits<double>::quiet_NaN(), "nan"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.shown);
    std::unique_ptr<SymbolDocument> document = DocumentLoader::LoadText(
        R"({"format": "pelmorph-document", "version": 1, "symbols": [{"name": "s", "features": [
            {"id": "r", "type": "DifRectangle", "attributes": {"width": 4, "height": 2}}]}]})",
        "doc.json");
    VORISpecAttrAccess_var access(document->Find("r"));
    ASSERT_TRUE(!!access);
    VORIZulParm_var corner = VORZul_GetParm(access, "cornerRadius", 1);
    ASSERT_TRUE(!!corner);
    corner->SetRealValue(row.value);
    // Built once and compared whole with both errors; for the first row it ends in "is not finite
    // (inf), which a document cannot hold".
    const std::string says = std::string(
                                 "out.json: not saved: the knowledge parameter "
                                 "\"cornerRadius\" of feature \"r\" is not finite (") +
                             row.shown + "), which a document cannot hold";
    std::ostringstream out;
    try {
      DocumentWriter::Write(*document, out, "out.json");
      ADD_FAILURE() << "saved: " << out.str();
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.what(), says);
    }
    // Looks only for the parameter's name, so text that reached the stream before the error does
    // not fail the test.
    EXPECT_EQ(out.str().find("cornerRadius"), std::string::npos) << "the parameter was written";
    try {
      DocumentWriter::Check(*document, "out.json");
      ADD_FAILURE() << "the check passed";
    } catch (const DocumentError& error) {
      EXPECT_EQ(error.what(), says);
    }
  }
}
