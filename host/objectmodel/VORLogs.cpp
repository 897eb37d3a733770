// The error and abend logs and the development stage.
#include "VORLogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace {

std::atomic<int> g_stage{-1};
std::mutex g_logMutex;
VORLogCapture* g_capture = nullptr;
VORLogListener g_listener = nullptr;
void* g_listenerContext = nullptr;

int StageFromEnvironment() {
  const char* value = std::getenv("VOR_DEVELOPMENT_STAGE");
  if (!value) return 0;
  return (!std::strcmp(value, "1") || !std::strcmp(value, "yes") || !std::strcmp(value, "on") ||
          !std::strcmp(value, "true"))
             ? 1
             : 0;
}

// Adds a message to a capture; false when there is no memory left for it
// (the caller then writes it out, so that no report is lost).
bool Collect(std::vector<std::string>& messages, const char* text) {
  try {
    messages.emplace_back(text);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace

int VORDevelopmentStage(int) {
  int stage = g_stage.load(std::memory_order_relaxed);
  if (stage < 0) {
    stage = StageFromEnvironment();
    g_stage.store(stage, std::memory_order_relaxed);
  }
  return stage;
}

void VORSetDevelopmentStage(int stage) {
  g_stage.store(stage < 0 ? -1 : (stage ? 1 : 0), std::memory_order_relaxed);
}

void VORSysLogError(const char* text) {
  if (!text) text = "";
  std::lock_guard<std::mutex> lock(g_logMutex);
  if (g_listener) g_listener(text, false, g_listenerContext);
  if (g_capture && Collect(g_capture->_errors, text)) return;
  if (!g_listener)
    std::fprintf(stderr, "%s%s", text, (*text && text[std::strlen(text) - 1] == '\n') ? "" : "\n");
}

void VORSysLogAbend(const char* text) {
  if (!text) text = "";
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_listener) g_listener(text, true, g_listenerContext);
    if (g_capture) {
      if (!Collect(g_capture->_abends, text)) std::fprintf(stderr, "%s", text);
      if (g_capture->_abendMode == VORLogCapture::kAbendsReturn) return;
    }
  }
  // The message was shown by whoever reported it; the development stage
  // stops at the first failed check.
  std::abort();
}

void VORSetLogListener(VORLogListener listener, void* context) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_listener = listener;
  g_listenerContext = context;
}

VORLogCapture::VORLogCapture(AbendMode abends) : _abendMode(abends) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  _outer = g_capture;
  g_capture = this;
}

VORLogCapture::~VORLogCapture() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  if (g_capture == this) g_capture = _outer;
}

namespace kvr {
namespace internal {
void ReportMisuse(const char* text) {
  VORSysLogError(text);
  if (VORDevelopmentStage(0)) VORSysLogAbend(text);
}
}  // namespace internal
}  // namespace kvr
