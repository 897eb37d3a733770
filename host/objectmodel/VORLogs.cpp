// The error and abend logs and the development stage.
#include "VORLogs.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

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
  if (g_capture) {
    g_capture->_errors.emplace_back(text);
    return;
  }
  if (!g_listener) std::fprintf(stderr, "%s%s", text, (*text && text[std::strlen(text) - 1] == '\n') ? "" : "\n");
}

void VORSysLogAbend(const char* text) {
  if (!text) text = "";
  {
    std::lock_guard<std::mutex> lock(g_logMutex);
    if (g_listener) g_listener(text, true, g_listenerContext);
    if (g_capture) {
      g_capture->_abends.emplace_back(text);
      return;
    }
    std::fprintf(stderr, "abend: %s%s", text,
                 (*text && text[std::strlen(text) - 1] == '\n') ? "" : "\n");
  }
  // The development stage stops at the first failed check.
  std::abort();
}

void VORSetLogListener(VORLogListener listener, void* context) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_listener = listener;
  g_listenerContext = context;
}

VORLogCapture::VORLogCapture() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  _outer = g_capture;
  g_capture = this;
}

VORLogCapture::~VORLogCapture() {
  std::lock_guard<std::mutex> lock(g_logMutex);
  if (g_capture == this) g_capture = _outer;
}
