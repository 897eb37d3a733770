// `pelmorph edit` under requests from several clients at once: the server
// takes them on threads of its HTTP library and runs them on the document
// one at a time, and Ctrl+C in the middle of them ends it cleanly.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "EditorProcess.h"

namespace {

using json = nlohmann::json;

constexpr int kClients = 4;
constexpr int kEach = 25;

httplib::Headers TokenHeader(const EditorProcess& editor) {
  return {{"X-Pelmorph-Token", editor.Token()}};
}

TEST(EditServerConcurrencyTest, RequestsOfManyClientsAreEachOneWholeAction) {
  ToolRunner tool;
  EditorProcess editor(tool);
  ASSERT_GT(editor.Port(), 0) << editor.Printed();
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", editor.Port());
      for (int i = 0; i < kEach; ++i) {
        // A position no other request asks for, and a read between edits.
        json command{{"command", "position"},
                     {"arguments", {{"shape", "body"}, {"x", 1000 * (c + 1) + i}, {"y", i + 1}}}};
        httplib::Result result =
            client.Post("/api/command", TokenHeader(editor), json{{"commands", {command}}}.dump(),
                        "application/json");
        if (!result || result->status != 200) ++failures;
        httplib::Result state = client.Get("/api/state", TokenHeader(editor));
        if (!state || state->status != 200) ++failures;
      }
    });
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(failures.load(), 0);

  httplib::Client client("127.0.0.1", editor.Port());
  httplib::Result result = client.Get("/api/state", TokenHeader(editor));
  ASSERT_TRUE(result && result->status == 200);
  json state = json::parse(result->body);
  // Every request is one action, none lost or merged.
  std::set<std::string> unsaved;
  for (const json& line : state["unsaved"]) unsaved.insert(line.get<std::string>());
  std::set<std::string> sent;
  for (int c = 0; c < kClients; ++c)
    for (int i = 0; i < kEach; ++i)
      sent.insert("position body " + std::to_string(1000 * (c + 1) + i) + " " +
                  std::to_string(i + 1));
  EXPECT_EQ(unsaved, sent);
  EXPECT_EQ(state["unsaved"].size(), sent.size());
  // And each one undoes whole: back where the file is.
  for (std::size_t i = 0; i < sent.size(); ++i) {
    result = client.Post("/api/undo", TokenHeader(editor), "{}", "application/json");
    ASSERT_TRUE(result && result->status == 200);
  }
  json last = json::parse(result->body)["state"];
  EXPECT_TRUE(last["unsaved"].empty());
  for (const json& shape : last["shapes"]) {
    if (shape["id"] == "body") {
      EXPECT_EQ(shape["position"], json::array({0, 0}));
    }
  }
  EXPECT_EQ(editor.Stop(), 0) << tool.Read("editor.stderr");
}

TEST(EditServerConcurrencyTest, CtrlCWhileRequestsAreServedEndsTheEditorCleanly) {
  ToolRunner tool;
  EditorProcess editor(tool);
  ASSERT_GT(editor.Port(), 0) << editor.Printed();
  std::atomic<int> answered{0};
  std::vector<std::thread> clients;
  // Each client keeps a request in the queue until the editor has gone
  // (or has answered far more than it takes to stop it).
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", editor.Port());
      client.set_read_timeout(10, 0);
      for (int i = 0; i < 40 * kEach; ++i) {
        json command{{"command", "angle"},
                     {"arguments", {{"shape", "body"}, {"angle", (c * 1000 + i) % 360}}}};
        httplib::Result result =
            client.Post("/api/command", TokenHeader(editor), json{{"commands", {command}}}.dump(),
                        "application/json");
        if (!result) break;  // the editor has gone
        if (result->status == 200) ++answered;
      }
    });
  while (answered < 2 * kClients) std::this_thread::yield();
  EXPECT_EQ(editor.Stop(), 0) << tool.Read("editor.stderr");
  EXPECT_LT(answered.load(), 40 * kEach * kClients) << "the editor served on after Ctrl+C";
  for (std::thread& client : clients) client.join();
  EXPECT_NE(tool.Read("editor.stderr").find("were not saved to"), std::string::npos)
      << tool.Read("editor.stderr");
}

}  // namespace
