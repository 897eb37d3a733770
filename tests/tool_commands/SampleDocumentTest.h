// SampleDocumentTest: a fixture of the sample symbol loaded with its undo
// history on, and commands run on it as `run` runs a line: one undo step
// each, the saved document to compare before and after.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "EditScript.h"
#include "PelmorphModule.h"
#include "PelmorphTestSupport.h"
#include "ScriptRunner.h"
#include "VORFeatureContainer.h"

class SampleDocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(PelmorphModule::Load(PELMORPH_MODULE_PATH, &why)) << why;
  }
  void SetUp() override {
    std::ifstream in(std::string(PELMORPH_SOURCE_DIR) + "/samples/sample-symbol.pelmorph.json");
    std::ostringstream text;
    text << in.rdbuf();
    document = DocumentLoader::LoadText(text.str(), "sample.json");
    VORIDibUndoHistory_var(document->Container())->EnableUndo(true);
  }
  void TearDown() override { document.reset(); }

  /// Runs one script line, in one undo step.
  CommandResult Run(const std::string& line) {
    std::optional<CommandCall> call = EditScript::ParseLine(line, 1);
    EXPECT_TRUE(call) << line;
    return call ? ScriptRunner::Execute(*document, *call) : CommandResult::NotRun("no call");
  }
  /// The document as it would be saved now.
  std::string Saved() {
    std::ostringstream out;
    DocumentWriter::Write(*document, out, "saved");
    return out.str();
  }
  /// The text of the value `name` of `result`, as `run` prints it.
  static std::string Value(const CommandResult& result, const std::string& name) {
    for (const CommandResult::Value& value : result.values)
      if (value.name == name) return value.text;
    return "(no " + name + ")";
  }
  VORISpecObject* Find(const std::string& id) { return document->Find(id); }
  /// The id of the feature that aggregates `id`, or "".
  std::string Parent(const std::string& id) {
    VORISpecObject_var parent =
        VORTakeHandedOut<VORISpecObject_var>(document->Find(id)->GetParentFeature());
    return parent ? parent->GetFeatureId() : "";
  }

  LiveComponentsScope scope;
  std::unique_ptr<SymbolDocument> document;
};
