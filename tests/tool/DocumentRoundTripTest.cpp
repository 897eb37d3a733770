// Loading a document and saving it gives the same document again.
#include <gtest/gtest.h>

#include "ToolRunner.h"

namespace {

TEST(DocumentRoundTripTest, LoadSaveLoadGivesTheSameDocument) {
  for (const char* name : {"sample-symbol.pelmorph.json", "grouped-symbol.pelmorph.json"}) {
    SCOPED_TRACE(name);
    ToolRunner tool;
    std::string sample = ToolRunner::Sample(name);
    tool.Write("sample.json", sample);
    tool.Write("empty.txt", "# nothing to do\n");

    ToolResult first = tool.Run("run sample.json empty.txt -o first.json");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ToolResult second = tool.Run("run first.json empty.txt -o second.json");
    ASSERT_EQ(second.exitCode, 0) << second.err;

    // The saved document holds what the sample holds, view included ...
    nlohmann::json original = nlohmann::json::parse(sample);
    nlohmann::json saved = nlohmann::json::parse(tool.Read("first.json"));
    EXPECT_EQ(saved, original) << saved.dump(2);
    // ... and saving it again changes not one byte.
    EXPECT_EQ(tool.Read("second.json"), tool.Read("first.json"));
  }
}

// Names in the scratch folder that start with `prefix`.
int CountEntries(const ToolRunner& tool, const std::string& prefix) {
  std::string command = "ls -A '" + tool.Dir() + "' | grep -c '^" + prefix + "' || true";
  FILE* pipe = popen(command.c_str(), "r");
  char count[16] = {0};
  if (!fgets(count, sizeof count, pipe)) count[0] = '\0';
  pclose(pipe);
  return std::atoi(count);
}

TEST(DocumentRoundTripTest, SavingReplacesTheTargetWholeAndLeavesNoTemporary) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("empty.txt", "");
  tool.Write("out.json", std::string(100000, 'x'));  // longer than the document
  ToolResult result = tool.Run("run sample.json empty.txt -o out.json");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_FALSE(nlohmann::json::parse(tool.Read("out.json"), nullptr, false).is_discarded());
  EXPECT_EQ(CountEntries(tool, "\\.out\\.json\\."), 0);
}

TEST(DocumentRoundTripTest, AFailedSaveLeavesTheTargetAsItWas) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("empty.txt", "");
  // A folder cannot be replaced by a file: the rename fails.
  ASSERT_EQ(std::system(
                ("mkdir '" + tool.Path("target") + "' && touch '" + tool.Path("target/kept") + "'")
                    .c_str()),
            0);
  ToolResult result = tool.Run("run sample.json empty.txt -o target");
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "pelmorph: error: target: is a directory, not a file\n");
  EXPECT_EQ(CountEntries(tool, "\\.target\\."), 0);
  EXPECT_EQ(ToolRunner::ReadFile(tool.Path("target/kept")), "");
  EXPECT_EQ(CountEntries(tool, "target"), 1);
}

}  // namespace
