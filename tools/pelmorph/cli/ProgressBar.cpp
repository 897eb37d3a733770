// Drawing a progress bar on a terminal's standard error.
#include "ProgressBar.h"

#include <unistd.h>

#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

void Put(const std::string& text) {
  // Straight to the terminal: nothing else writes to standard error while
  // the bar is up, and a failure to draw it is of no consequence.
  ssize_t written = write(2, text.data(), text.size());
  (void)written;
}

std::string Amount(std::size_t value, const char* unit) {
  char text[48];
  if (std::string(unit) == "bytes" && value >= (1u << 20))
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(value) / (1 << 20));
  else
    std::snprintf(text, sizeof text, "%zu%s%s", value, *unit ? " " : "", unit);
  return text;
}

}  // namespace

ProgressBar::ProgressBar(std::string what, bool enabled)
    : _what(std::move(what)), _terminal(enabled && isatty(2)), _start(Clock::now()) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(std::size_t done, std::size_t total, const char* unit) {
  if (!_terminal) return;
  Clock::time_point now = Clock::now();
  if (now - _start < std::chrono::seconds(1)) return;
  if (_shown && now - _lastDrawn < std::chrono::milliseconds(100)) return;
  _lastDrawn = now;
  _shown = true;
  std::string line = "\r" + _what + " ";
  if (total > 0) {
    const int width = 30;
    std::size_t shownDone = done > total ? total : done;
    int filled =
        static_cast<int>(static_cast<double>(shownDone) / static_cast<double>(total) * width);
    line += "[" + std::string(static_cast<std::size_t>(filled), '#') +
            std::string(static_cast<std::size_t>(width - filled), '.') + "] ";
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(100.0 * shownDone / total));
    line += percent;
  } else {
    line += Amount(done, unit);
  }
  Put(line + "\033[K");
}

void ProgressBar::Finish() {
  if (!_shown) return;
  Put("\r\033[K");
  _shown = false;
}
