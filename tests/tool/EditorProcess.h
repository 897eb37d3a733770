// EditorProcess: `pelmorph edit` running on a copy of the sample (or of
// the document given) in a ToolRunner's scratch folder, on a port the
// system picks, until Stop (Ctrl+C) or the end of the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "ToolRunner.h"

extern char** environ;

class EditorProcess {
 public:
  /// `pelmorph edit sample.json -o out.json` on a copy of `edited`.
  explicit EditorProcess(const ToolRunner& tool, const std::string& edited = ToolRunner::Sample(
                                                     "sample-symbol.pelmorph.json"))
      : EditorProcess(tool, (tool.Write("sample.json", edited),
                             std::vector<std::string>{tool.Path("sample.json"), "-o",
                                                      tool.Path("out.json")})) {}
  /// `pelmorph edit ARGUMENTS`.
  EditorProcess(const ToolRunner& tool, std::vector<std::string> arguments) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string errors = tool.Path("editor.stderr");
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<std::string> words = {PELMORPH_TOOL_PATH, "edit"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, PELMORPH_TOOL_PATH, &actions, nullptr, argv.data(), environ) != 0)
      _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    _stdout = out[0];
    // The address comes on the tool's second line.
    std::string text;
    std::smatch match;
    const std::regex address("open http://127\\.0\\.0\\.1:([0-9]+)/\\?token=([0-9a-f]+)\n");
    while (!std::regex_search(text, match, address)) {
      pollfd ready = {_stdout, POLLIN, 0};
      char buffer[512];
      ssize_t n = poll(&ready, 1, 20000) > 0 ? read(_stdout, buffer, sizeof buffer) : 0;
      if (n <= 0) break;
      text.append(buffer, static_cast<std::size_t>(n));
    }
    _printed = text;
    if (match.size() == 3) {
      _port = std::stoi(match[1]);
      _token = match[2];
    }
  }
  ~EditorProcess() { Stop(); }

  int Port() const { return _port; }
  const std::string& Token() const { return _token; }
  const std::string& Printed() const { return _printed; }

  /// Ctrl+C; returns the exit status (-1 when it did not exit by itself).
  int Stop() {
    if (_pid <= 0) return _status;
    kill(_pid, SIGINT);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    close(_stdout);
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _status;
  }

 private:
  pid_t _pid = -1;
  int _stdout = -1;
  int _port = 0;
  int _status = -1;
  std::string _token;
  std::string _printed;
};
