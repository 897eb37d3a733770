// EditorProcess: `pelmorph edit` running on a copy of the sample (or on a
// document the test gives) in a ToolRunner's scratch folder, on a port the
// system picks, until Stop (Ctrl+C) or the end of the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ToolRunner.h"

extern char** environ;

class EditorProcess {
 public:
  explicit EditorProcess(const ToolRunner& tool)
      : EditorProcess(tool, ToolRunner::Sample("sample-symbol.pelmorph.json")) {}
  /// Edits `document` (JSON text), saved as sample.json in the folder,
  /// with `arguments` instead of `-o out.json`.
  EditorProcess(const ToolRunner& tool, const std::string& document,
                std::vector<std::string> arguments = {})
      : EditorProcess(tool, WithSample(tool, document, std::move(arguments))) {}
  /// `pelmorph edit COMMAND-LINE`, the words after `edit` as given.
  EditorProcess(const ToolRunner& tool, std::vector<std::string> commandLine) {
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
    words.insert(words.end(), commandLine.begin(), commandLine.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, PELMORPH_TOOL_PATH, &actions, nullptr, argv.data(), environ) != 0)
      _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    _stdout = out[0];
    // The address comes on the tool's second line (in its first object
    // with --json).
    std::string text;
    std::smatch match;
    const std::regex address(
        "(?:open |\"address\":\")http://127\\.0\\.0\\.1:([0-9]+)/\\?token=([0-9a-f]+)[\n\"]");
    while (!std::regex_search(text, match, address)) {
      pollfd ready = {_stdout, POLLIN, 0};
      char buffer[512];
      // (A tool built with a sanitizer loads a large document slowly.)
      ssize_t n = poll(&ready, 1, 60000) > 0 ? read(_stdout, buffer, sizeof buffer) : 0;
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

  /// The command line of `document` saved as sample.json and edited with
  /// `arguments`, or `-o out.json`.
  static std::vector<std::string> WithSample(const ToolRunner& tool, const std::string& document,
                                             std::vector<std::string> arguments) {
    tool.Write("sample.json", document);
    if (arguments.empty()) arguments = {"-o", tool.Path("out.json")};
    arguments.insert(arguments.begin(), tool.Path("sample.json"));
    return arguments;
  }

  int Port() const { return _port; }
  const std::string& Token() const { return _token; }
  /// What it printed on standard output: up to the address, and after
  /// Stop or Wait, all of it.
  const std::string& Printed() const { return _printed; }

  /// Ctrl+C; returns the exit status (-1 when it did not exit by itself:
  /// a signal ended it, or it was still running after `seconds` and was
  /// killed).
  int Stop(double seconds = 60) {
    if (_pid <= 0) return _status;
    Signal(SIGINT);
    return Wait(seconds);
  }
  /// Sends `signal` to the editor.
  void Signal(int signal) {
    if (_pid > 0) kill(_pid, signal);
  }
  /// Waits for the editor to end, killing it after `seconds`; returns the
  /// exit status as Stop does. The wait's length is StopSeconds().
  int Wait(double seconds) {
    if (_pid <= 0) return _status;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    bool ended = false;
    while (!ended) {
      ended = waitpid(_pid, &status, WNOHANG) == _pid;
      if (ended) break;
      if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &status, 0);
        status = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    _stopSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    _rawStatus = ended ? status : -1;
    _pid = -1;
    // What it printed since the address, to its end.
    char buffer[512];
    for (ssize_t n; (n = read(_stdout, buffer, sizeof buffer)) > 0;)
      _printed.append(buffer, static_cast<std::size_t>(n));
    close(_stdout);
    _status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return _status;
  }
  /// The signal that ended the editor at the last wait, or 0.
  int EndingSignal() const {
    return _rawStatus != -1 && WIFSIGNALED(_rawStatus) ? WTERMSIG(_rawStatus) : 0;
  }
  /// How long the last Stop took, in seconds.
  double StopSeconds() const { return _stopSeconds; }

 private:
  pid_t _pid = -1;
  int _stdout = -1;
  int _port = 0;
  int _status = -1;
  double _stopSeconds = 0;
  int _rawStatus = -1;
  std::string _token;
  std::string _printed;
};
