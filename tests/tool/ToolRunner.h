// ToolRunner: runs the built pelmorph tool in a scratch folder of its own
// and gives back its exit code, standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "VORTestTemporaryDirectory.h"

struct ToolResult {
  int exitCode = -1;  ///< -1 when the tool did not exit (a signal ended it)
  int signal = 0;     ///< the signal that ended it, or 0
  std::string out;
  std::string err;
};

class ToolRunner {
 public:
  ToolRunner() : _folder("pelmorph-tool-test"), _dir(_folder.Path()) {}
  ToolRunner(const ToolRunner&) = delete;
  ToolRunner& operator=(const ToolRunner&) = delete;

  const std::string& Dir() const { return _dir; }
  std::string Path(const std::string& name) const { return _dir + "/" + name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << text;
  }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
  bool Exists(const std::string& name) const {
    struct stat status;
    return lstat(Path(name).c_str(), &status) == 0;
  }
  /// Runs a shell command in the scratch folder; its exit status.
  int Shell(const std::string& command) const {
    return std::system(("cd '" + _dir + "' && " + command).c_str());
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Sample(const std::string& name) {
    return ReadFile(std::string(PELMORPH_SOURCE_DIR) + "/samples/" + name);
  }

  /// Runs `pelmorph ARGS` in the scratch folder (`ARGS` may redirect its
  /// standard input); `environment` is put in front ("NAME=value ...").
  ToolResult Run(const std::string& arguments, const std::string& environment = "") const {
    std::string command = "cd '" + _dir + "' && env -u PELMORPH_MODULE -u VOR_DEVELOPMENT_STAGE " +
                          environment + " '" + PELMORPH_TOOL_PATH + "' " + arguments +
                          " >.stdout 2>.stderr";
    int status = std::system(command.c_str());
    ToolResult result;
    // sh reports a command ended by a signal as 128 + the signal.
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code > 128) {
      result.signal = code - 128;
    } else {
      result.exitCode = code;
    }
    result.out = Read(".stdout");
    result.err = Read(".stderr");
    return result;
  }

  /// `inspect --json` of a document in the scratch folder.
  nlohmann::json Inspect(const std::string& name) const {
    ToolResult result = Run("inspect --json '" + name + "'");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return nlohmann::json::parse(result.out, nullptr, false);
  }

  /// The inspection entry of feature `id` in section `section`.
  static nlohmann::json Item(const nlohmann::json& inspection, const std::string& id,
                             const char* section = "shapes") {
    for (const nlohmann::json& item : inspection[section])
      if (item["id"] == id) return item;
    ADD_FAILURE() << "no " << section << " entry " << id;
    return nlohmann::json();
  }

  /// The saved attribute `name` of feature `id` in document `file`.
  nlohmann::json Saved(const std::string& file, const std::string& id,
                       const std::string& name) const {
    nlohmann::json document = nlohmann::json::parse(Read(file), nullptr, false);
    for (const nlohmann::json& symbol : document["symbols"])
      for (const nlohmann::json& feature : symbol["features"])
        if (feature["id"] == id) return feature["attributes"][name];
    ADD_FAILURE() << "no feature " << id << " in " << file;
    return nullptr;
  }

  /// Names in the scratch folder that start with `prefix` (temporaries).
  int CountEntries(const std::string& prefix) const {
    int count = 0;
    std::string command = "ls -A '" + _dir + "'";
    FILE* pipe = popen(command.c_str(), "r");
    char name[4096];
    while (pipe && fgets(name, sizeof name, pipe))
      if (std::string(name).rfind(prefix, 0) == 0) ++count;
    if (pipe) pclose(pipe);
    return count;
  }

 private:
  VORTestTemporaryDirectory _folder;
  std::string _dir;
};
