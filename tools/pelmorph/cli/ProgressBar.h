// ProgressBar: a bar on standard error for work that takes a while.
//
// It shows only when standard error is a terminal, and only once the work
// has taken a second, so that short commands and scripts that read the
// tool's output see nothing of it. It is redrawn at most ten times a
// second and erased when the work ends.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

class ProgressBar {
 public:
  /// A bar labelled `what` ("reading doc.json"). Shown only on a terminal
  /// (and never with `enabled` false).
  explicit ProgressBar(std::string what, bool enabled = true);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  /// `done` of `total` units; a `total` of 0 means unknown (the count of
  /// units is shown instead of a bar). `unit` names them ("bytes").
  void Update(std::size_t done, std::size_t total, const char* unit = "");
  /// Takes the bar off the screen.
  void Finish();

 private:
  std::string _what;
  bool _terminal;
  bool _shown = false;
  std::chrono::steady_clock::time_point _start;
  std::chrono::steady_clock::time_point _lastDrawn;
};
