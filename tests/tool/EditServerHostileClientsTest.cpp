// `pelmorph edit` under clients that hold connections without a token:
// slow senders, idle connections, a flood of them. However many, the
// user's page is answered within a second, and the server ends what they
// hold within its own bounds. Everything is on the loopback interface.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "EditorProcess.h"
#include "RawConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

class EditServerHostileClientsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor = std::make_unique<EditorProcess>(tool);
    ASSERT_GT(editor->Port(), 0) << editor->Printed();
  }
  void TearDown() override {
    if (editor) {
      EXPECT_EQ(editor->Stop(), 0) << tool.Read("editor.stderr");
    }
  }

  // The slowest of `count` page loads by the user (a new connection each,
  // as a browser opens them), in seconds; a request not answered within 5 s
  // counts as 5 s. `late` counts those that took a second or more.
  double SlowestOfUsersRequests(int count, int* late = nullptr) {
    double slowest = 0;
    if (late) *late = 0;
    for (int i = 0; i < count; ++i) {
      httplib::Client user("127.0.0.1", editor->Port());
      user.set_connection_timeout(5, 0);
      user.set_read_timeout(5, 0);
      Clock::time_point start = Clock::now();
      httplib::Result result = user.Get("/api/state", {{"X-Pelmorph-Token", editor->Token()}});
      double took = result && result->status == 200 ? SecondsSince(start) : 5.0;
      slowest = std::max(slowest, took);
      if (late && took >= 1.0) ++*late;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // In the test's XML report (--gtest_output=xml), for the figures.
    RecordProperty("slowest_ms", static_cast<int>(slowest * 1000));
    return slowest;
  }

  std::string RequestStart() const {
    return "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(editor->Port()) + "\r\n";
  }

  ToolRunner tool;
  std::unique_ptr<EditorProcess> editor;
};

TEST_F(EditServerHostileClientsTest, SlowSendersDoNotDelayTheUsersPage) {
  // Each sends a byte of a request every 2 s, and never ends it.
  constexpr int kSlow = 32;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) slow.push_back(std::make_unique<RawConnection>(editor->Port()));
  std::atomic<bool> done{false};
  std::thread trickle([&] {
    const std::string bytes = RequestStart();
    for (std::size_t at = 0; !done && at < bytes.size(); ++at) {
      for (auto& connection : slow) connection->Send(bytes.substr(at, 1));
      for (int i = 0; i < 20 && !done; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int late = 0;
  double slowest = SlowestOfUsersRequests(4, &late);
  done = true;
  trickle.join();
  EXPECT_LT(slowest, 1.0) << late << " of 4 requests took 1 s or more with " << kSlow
                          << " slow senders";
}

TEST_F(EditServerHostileClientsTest, IdleConnectionsDoNotDelayTheUsersPage) {
  constexpr int kIdle = 400;
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < kIdle; ++i) {
    idle.push_back(std::make_unique<RawConnection>(editor->Port()));
    ASSERT_TRUE(idle.back()->Connected());
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int late = 0;
  EXPECT_LT(SlowestOfUsersRequests(4, &late), 1.0)
      << late << " of 4 requests took 1 s or more with " << kIdle << " idle connections";
}

// A flood of connections from one client: the server keeps a bounded
// number of them (64 from one address) and lets go of those that have
// waited longest, never of a request being served.
TEST_F(EditServerHostileClientsTest, AFloodOfConnectionsIsBoundedAndTheOldestLetGo) {
  constexpr int kFlood = 1000, kKept = 64;
  std::vector<std::unique_ptr<RawConnection>> flood;
  for (int i = 0; i < kFlood; ++i) {
    flood.push_back(std::make_unique<RawConnection>(editor->Port()));
    ASSERT_TRUE(flood.back()->Connected());
  }
  int closed = 0;
  for (Clock::time_point start = Clock::now(); SecondsSince(start) < 20;) {
    closed = 0;
    for (auto& connection : flood) closed += connection->ClosedByServer() ? 1 : 0;
    if (closed >= kFlood - kKept) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_GE(closed, kFlood - kKept) << "the server holds at most " << kKept << " from one address";
  EXPECT_TRUE(flood.front()->ClosedByServer()) << "the oldest go first";
  EXPECT_FALSE(flood.back()->ClosedByServer()) << "the newest stay";
  int late = 0;
  EXPECT_LT(SlowestOfUsersRequests(4, &late), 1.0)
      << late << " of 4 requests took 1 s or more with " << kKept << " of " << kFlood
      << " connections held";
}

// What a connection may hold: the time before its next request, and the
// time to send one whole.
TEST_F(EditServerHostileClientsTest, IdleAndSlowConnectionsAreClosedWithinTheirBounds) {
  RawConnection idle(editor->Port()), slow(editor->Port());
  Clock::time_point start = Clock::now();
  std::atomic<double> slowClosedAfter{0};
  std::thread trickle([&] {
    const std::string bytes = RequestStart() + std::string(200, 'x');
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      if (!slow.Send(bytes.substr(at, 1)) || slow.ClosedByServer()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    slowClosedAfter = SecondsSince(start);
  });
  idle.ReadAll(15);
  const double idleClosedAfter = SecondsSince(start);
  trickle.join();
  EXPECT_TRUE(idle.ClosedByServer());
  EXPECT_LT(idleClosedAfter, 5 + 2.0) << "an idle connection is closed after 5 s";
  EXPECT_TRUE(slow.ClosedByServer());
  EXPECT_LT(slowClosedAfter.load(), 3 + 2.0) << "a request is sent whole within 3 s";
}

}  // namespace
