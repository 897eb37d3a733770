// The editor's servers stopped at any moment of their start: before the
// HTTP library has begun to listen (when its own stop does nothing), as
// it begins, and once it serves. Each time the server returns at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "BoundedHttpServer.h"
#include "DocumentLoader.h"
#include "EditServer.h"
#include "EditSession.h"
#include "PelmorphModule.h"

namespace {

using namespace std::chrono_literals;

// Runs `serve` on a thread of its own after `before`, then `stop`, and
// waits for `serve` to return. A server that does not return is a fault
// the test cannot recover from (its thread cannot be ended): it ends the
// test run, named.
void ServeThenStop(const std::function<void()>& serve, const std::function<void()>& before,
                   const std::function<void()>& stop) {
  before();
  std::promise<void> served;
  std::future<void> done = served.get_future();
  std::thread serving([&] {
    serve();
    served.set_value();
  });
  stop();
  if (done.wait_for(20s) != std::future_status::ready) {
    ADD_FAILURE() << "the server did not return after it was stopped";
    std::fflush(stdout);
    std::_Exit(1);
  }
  serving.join();
}

HttpConnection::Limits Limits() {
  HttpConnection::Limits limits;
  limits.maxHead = 16 * 1024;
  limits.maxBody = 64 * 1024;
  limits.idle = 5s;
  limits.request = 3s;
  limits.write = 5s;
  return limits;
}

TEST(ServerStopTest, AnHttpServerStoppedBeforeItListensNeverListens) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    BoundedHttpServer http(Limits());
    ASSERT_GT(http.bind_to_any_port("127.0.0.1"), 0);
    ServeThenStop([&] { http.listen_after_bind(); }, [&] { http.Stop(100ms); }, [] {});
  }
}

TEST(ServerStopTest, AnHttpServerStoppedAsItBeginsToListenReturns) {
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    BoundedHttpServer http(Limits());
    ASSERT_GT(http.bind_to_any_port("127.0.0.1"), 0);
    ServeThenStop([&] { http.listen_after_bind(); }, [] {},
                  [&] {
                    std::this_thread::sleep_for(std::chrono::microseconds(round * 20));
                    http.Stop(100ms);
                  });
  }
}

class EditServerStartStopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(PelmorphModule::Load(PELMORPH_MODULE_PATH, &why)) << why;
  }
  void SetUp() override {
    std::ifstream in(std::string(PELMORPH_SOURCE_DIR) + "/samples/sample-symbol.pelmorph.json");
    std::ostringstream text;
    text << in.rdbuf();
    session = std::make_unique<EditSession>(DocumentLoader::LoadText(text.str(), "sample.json"),
                                            std::string());
  }
  std::unique_ptr<EditSession> session;
};

// Ctrl+C before the editor serves, or a moment after, while the HTTP
// library's thread is made or has just begun to listen.
TEST_F(EditServerStartStopTest, StoppedBeforeOrAsItStartsItReturns) {
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    EditServer server(*session);
    std::string why;
    ASSERT_TRUE(server.Bind(0, &why)) << why;
    const bool first = round % 2 == 0;
    ServeThenStop([&] { server.Serve(); },
                  [&] {
                    if (first) server.Stop();
                  },
                  [&] {
                    std::this_thread::sleep_for(std::chrono::microseconds(round * 20));
                    server.Stop();
                  });
  }
}

}  // namespace
