// pelmorph-registry: what the module's table registered, as the listing
// prints it, and a module that cannot be loaded.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "VORPelmorphTable.h"

namespace {

// Runs pelmorph-registry ARGS in the tool's scratch folder.
ToolResult RunRegistry(const ToolRunner& tool, const std::string& arguments) {
  ToolResult result;
  // PELMORPH_MODULE is unset so that a value from the caller's environment cannot reach the
  // program. The arguments stand unquoted, so the shell splits them at spaces, and an empty string
  // passes none.
  int status = tool.Shell("env -u PELMORPH_MODULE '" + std::string(PELMORPH_REGISTRY_PATH) + "' " +
                          arguments + " >.stdout 2>.stderr");
  // The status is a wait status, not an exit code; a run ended by a signal gives -1, which matches
  // neither the 0 nor the 2 the tests expect.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = tool.Read(".stdout");
  result.err = tool.Read(".stderr");
  return result;
}

std::vector<std::string> Words(const std::string& line) {
  // Splitting at any run of whitespace keeps column padding out of the comparison; a blank line
  // gives an empty list.
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Each line as the table says it: its number, then "class", the class, its
// interface and its feature types, or "interface" and the interface.
std::vector<std::vector<std::string>> ExpectedLines() {
  std::vector<std::vector<std::string>> lines;
// The number is taken before the line is added, so the first is 1. Each class needs at least one
// feature type, as a range-for cannot run over empty braces.
#define PELMORPH_CLASS_LINE(C, I, Binding, TypeOfClass, ...)                             \
  {                                                                                      \
    std::vector<std::string> line = {std::to_string(lines.size() + 1), "class", #C, #I}; \
    for (const char* type : {__VA_ARGS__}) line.push_back(type);                         \
    lines.push_back(line);                                                               \
  }
// Numbering goes on from the classes: after three of them, the first interface is 4.
#define PELMORPH_INTERFACE_LINE(I) \
  lines.push_back({std::to_string(lines.size() + 1), "interface", #I});
  VORPelmorphClassTable(PELMORPH_CLASS_LINE) VORPelmorphInterfaceTable(PELMORPH_INTERFACE_LINE)
#undef PELMORPH_CLASS_LINE
#undef PELMORPH_INTERFACE_LINE
      return lines;
}

TEST(RegistryListingTest, EachClassWithItsInterfaceAndFeatureTypesThenEachInterface) {
  ToolRunner tool;
  ToolResult listing = RunRegistry(tool, "");
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  EXPECT_EQ(listing.err, "");
  std::vector<std::vector<std::string>> printed;
  std::istringstream in(listing.out);
  // Blank lines are kept too, so an extra one fails the comparison.
  for (std::string line; std::getline(in, line);) printed.push_back(Words(line));
  EXPECT_EQ(printed, ExpectedLines()) << listing.out;
}

TEST(RegistryListingTest, AModuleThatCannotBeLoadedIsNamed) {
  ToolRunner tool;
  // This file exists but holds plain text, unlike the first row's path, which leads nowhere.
  tool.Write("not-a-module.so", "text");
  struct Row {
    const char* label;
    std::string command;
    std::string path;
  } rows[] = {
      {"argument", "/nonexistent/libVORPelmorph.so.0", "/nonexistent/libVORPelmorph.so.0"},
      {"not a shared library", "./not-a-module.so", "./not-a-module.so"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    ToolResult result = RunRegistry(tool, row.command);
    EXPECT_EQ(result.exitCode, 2);
    // Searching backwards from position 0 can match only at the start, so this checks a prefix and
    // leaves the wording after the path open.
    EXPECT_EQ(result.err.rfind("pelmorph-registry: error: " + row.path, 0), 0u) << result.err;
    EXPECT_EQ(result.out, "");
  }
}

}  // namespace
