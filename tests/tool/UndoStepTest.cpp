// `pelmorph run`: each script line is one undo step, whatever the module
// does for it; and lists that hold a feature twice save and load again.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

class UndoStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample with a second, empty representation set to clone onto.
    nlohmann::json document =
        nlohmann::json::parse(ToolRunner::Sample("sample-symbol.pelmorph.json"));
    document["symbols"][0]["features"].push_back(
        {{"id", "spare"}, {"type", "DifCompBaseRepresentation"}});
    tool.Write("sample.json", document.dump(2));
  }
  /// The document `script` saves.
  std::string Saved(const std::string& script) {
    tool.Write("script.txt", script);
    ToolResult result = tool.Run("run sample.json script.txt -o out.json");
    EXPECT_EQ(result.exitCode, 0) << script << result.out << result.err;
    return tool.Read("out.json");
  }

  ToolRunner tool;
};

// A command undone leaves exactly the document before it; redone, exactly
// the document it made: the line was one step, even where the module sent
// several modification events (shape-data, radius) or none (cloning,
// corner radius).
TEST_F(UndoStepTest, UndoingALineRestoresTheDocumentBeforeIt) {
  const char* commands[] = {
      "shape-data pipe 0 0 10 5 20 0\n",
      "radius wheel 7\n",
      "x-radius dial 3\n",
      "corner-radius body 1\n",
      "position body 3 4\n",
      "clone-representations valve spare\n",
      "add-geometry valve.main body\n",
  };
  const std::string untouched = Saved("");
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const std::string done = Saved(command);
    EXPECT_NE(done, untouched) << "the command changed nothing";
    EXPECT_EQ(Saved(std::string(command) + "undo\n"), untouched);
    EXPECT_EQ(Saved(std::string(command) + "undo\nredo\n"), done);
  }
}

// Appending a shape its representation lists already lists it twice; the
// saved document loads again and saves the same.
TEST_F(UndoStepTest, AFeatureListedTwiceByItsParentSavesAndLoads) {
  tool.Write("script.txt", "add-geometry valve.main body\nadd-complementary valve valve.main\n");
  ToolResult result = tool.Run("run sample.json script.txt -o out.json");
  ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
  nlohmann::json saved = nlohmann::json::parse(tool.Read("out.json"));
  for (const nlohmann::json& feature : saved["symbols"][0]["features"]) {
    if (feature["id"] == "valve.main") {
      const nlohmann::json& geometries = feature["attributes"]["geometries"];
      ASSERT_EQ(geometries.size(), 7u);
      EXPECT_EQ(geometries[0]["ref"], "body");
      EXPECT_EQ(geometries[6]["ref"], "body");
    }
    if (feature["id"] == "valve") {
      EXPECT_EQ(feature["attributes"]["compRepresentation"]["ref"], "valve.main");
      EXPECT_EQ(feature["attributes"]["compComplementaryRepresentation"].size(), 2u);
    }
  }
  tool.Write("empty.txt", "");
  ASSERT_EQ(tool.Run("run out.json empty.txt -o again.json").exitCode, 0);
  EXPECT_EQ(tool.Read("again.json"), tool.Read("out.json"));
}

// Another representation cannot take a shape away: the line fails and the
// document keeps the shape where it was.
TEST_F(UndoStepTest, AShapeOfOneRepresentationIsRefusedByAnother) {
  tool.Write("script.txt", "add-geometry valve.simple body\n");
  ToolResult result = tool.Run("run sample.json script.txt -o out.json");
  EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
  EXPECT_NE(result.out.find("E_UNEXPECTED"), std::string::npos) << result.out;
}

}  // namespace
