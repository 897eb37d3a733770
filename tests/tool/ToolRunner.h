// ToolRunner: runs the built pelmorph tool in a scratch folder of its own
// and gives back its exit code, standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

struct ToolResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

/// Skips a test that needs the whole module while parts of it are not
/// there yet; the skip names what is missing.
#define SKIP_UNLESS_MODULE_COMPLETE(tool)                                          \
  do {                                                                             \
    std::vector<std::string> missing = (tool).MissingModuleInterfaces();           \
    if (!missing.empty())                                                          \
      GTEST_SKIP() << "the module does not answer " << missing.front() << " (and " \
                   << missing.size() - 1 << " more) yet";                          \
  } while (0)

/// Skips a test while the module does not answer the interfaces it needs
/// ({"VORIDif2DShapeAccess on body", ...}, as MissingModuleInterfaces
/// names them).
#define SKIP_UNLESS_MODULE_ANSWERS(tool, ...)                                                    \
  do {                                                                                           \
    std::vector<std::string> missing = (tool).MissingModuleInterfaces();                         \
    for (const std::string& needed : std::vector<std::string>{__VA_ARGS__})                      \
      for (const std::string& absent : missing)                                                  \
        if (absent == needed) GTEST_SKIP() << "the module does not answer " << needed << " yet"; \
  } while (0)

class ToolRunner {
 public:
  ToolRunner() {
    char pattern[] = "/tmp/pelmorph-tool-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    _dir = made ? made : "/tmp";
  }
  ~ToolRunner() {
    std::string command = "rm -rf '" + _dir + "'";
    if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << _dir;
  }
  ToolRunner(const ToolRunner&) = delete;
  ToolRunner& operator=(const ToolRunner&) = delete;

  const std::string& Dir() const { return _dir; }
  std::string Path(const std::string& name) const { return _dir + "/" + name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
  }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Sample(const std::string& name) {
    return ReadFile(std::string(PELMORPH_SOURCE_DIR) + "/samples/" + name);
  }
  static std::string Data(const std::string& name) {
    return ReadFile(std::string(PELMORPH_SOURCE_DIR) + "/tests/tool/data/" + name);
  }

  /// Runs `pelmorph ARGS` in the scratch folder; `environment` is put in
  /// front of the command ("NAME=value ...").
  ToolResult Run(const std::string& arguments, const std::string& environment = "") const {
    std::string command = "cd '" + _dir + "' && env -u PELMORPH_MODULE -u VOR_DEVELOPMENT_STAGE " +
                          environment + " '" + PELMORPH_TOOL_PATH + "' " + arguments +
                          " >.stdout 2>.stderr";
    int status = std::system(command.c_str());
    ToolResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = Read(".stdout");
    result.err = Read(".stderr");
    return result;
  }

  /// `inspect --json` of a document in the scratch folder.
  nlohmann::json Inspect(const std::string& name) const {
    ToolResult result = Run("inspect --json " + name);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return nlohmann::json::parse(result.out, nullptr, false);
  }

  /// The interfaces the loaded module does not answer yet on the sample's
  /// features ("VORIDif2DShapeAccess on body", ...); empty once the
  /// module implements everything the tool calls.
  std::vector<std::string> MissingModuleInterfaces(
      const std::string& sample = "sample-symbol.pelmorph.json") const {
    Write(".sample.json", Sample(sample));
    nlohmann::json inspection = Inspect(".sample.json");
    std::vector<std::string> missing;
    for (const char* group : {"shapes", "representations", "representationSets"})
      for (const nlohmann::json& item : inspection[group])
        if (item.contains("unavailable"))
          for (const nlohmann::json& name : item["unavailable"])
            missing.push_back(name.get<std::string>() + " on " + item["id"].get<std::string>());
    return missing;
  }

  /// The inspection entry of shape `id`.
  static nlohmann::json Shape(const nlohmann::json& inspection, const std::string& id) {
    for (const nlohmann::json& shape : inspection["shapes"])
      if (shape["id"] == id) return shape;
    ADD_FAILURE() << "no shape " << id;
    return nlohmann::json();
  }

 private:
  std::string _dir;
};
