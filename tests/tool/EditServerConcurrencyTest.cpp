// `pelmorph edit` under requests from several clients at once: the server
// takes them on threads of its HTTP library and runs them on the document
// one at a time, and Ctrl+C in the middle of them ends it cleanly.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "EditorProcess.h"
#include "RawConnection.h"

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

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A document of `count` rectangles in one representation: its whole state
// takes the document thread a while (about a second for 40,000; a tool
// built with a sanitizer takes as long for far fewer).
std::string ManyRectangles(int count) {
  json geometries = json::array(), features = json::array();
  for (int i = 0; i < count; ++i) {
    std::string id = "r" + std::to_string(i);
    geometries.push_back({{"ref", id}});
    features.push_back({{"id", id},
                        {"type", "DifRectangle"},
                        {"attributes", {{"position", {i, 0}}, {"width", 4}, {"height", 2}}}});
  }
  features.push_back(
      {{"id", "rep"}, {"type", "DifRepresentation"}, {"attributes", {{"geometries", geometries}}}});
  json symbol = {{"name", "s"}, {"features", features}};
  return json{{"format", "pelmorph-document"}, {"version", 1}, {"symbols", json::array({symbol})}}
      .dump();
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kBusyRectangles = 8000;
#else
constexpr int kBusyRectangles = 40000;
#endif

// Ctrl+C ends the editor at once, whatever connections are open: the
// request being carried out finishes, one that waits for the document is
// answered 503 and changes nothing.
TEST(EditServerStopTest, CtrlCEndsTheEditorAtOnceAndARequestInTheStopGets503) {
  ToolRunner tool;
  EditorProcess editor(tool, ManyRectangles(kBusyRectangles));
  ASSERT_GT(editor.Port(), 0) << editor.Printed() << tool.Read("editor.stderr");
  // A browser's connection, kept open after its request, and one that
  // never sent anything.
  httplib::Client browser("127.0.0.1", editor.Port());
  ASSERT_TRUE(browser.Get("/editor.css", TokenHeader(editor)));
  RawConnection idle(editor.Port());

  std::atomic<double> stateAnsweredAt{0};
  std::thread state([&] {
    httplib::Client client("127.0.0.1", editor.Port());
    client.set_read_timeout(60, 0);
    Clock::time_point start = Clock::now();
    httplib::Result result = client.Get("/api/state", TokenHeader(editor));
    EXPECT_TRUE(result && result->status == 200);
    stateAnsweredAt = SecondsSince(start);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int editStatus = 0;
  std::string editAnswer;
  std::thread edit([&] {
    httplib::Client client("127.0.0.1", editor.Port());
    client.set_read_timeout(60, 0);
    httplib::Result result = client.Post(
        "/api/command", TokenHeader(editor),
        R"({"commands": [{"command": "width", "arguments": {"shape": "r0", "width": 99}}]})",
        "application/json");
    if (result) {
      editStatus = result->status;
      editAnswer = result->body;
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Clock::time_point interrupted = Clock::now();
  const int code = editor.Stop(30);
  const double stoppedAfter = SecondsSince(interrupted);
  state.join();
  edit.join();
  EXPECT_EQ(code, 0) << tool.Read("editor.stderr");
  EXPECT_EQ(editStatus, 503) << editAnswer;
  EXPECT_NE(editAnswer.find("the editor is stopping"), std::string::npos) << editAnswer;
  EXPECT_EQ(tool.Read("editor.stderr").find("not saved"), std::string::npos)
      << tool.Read("editor.stderr");
  // The state request was being carried out when Ctrl+C came: the editor
  // ended within a second of its answer.
  const double stateLeft = std::max(0.0, stateAnsweredAt.load() - 0.4);
  EXPECT_LT(stoppedAfter, stateLeft + 1.0)
      << "the state was answered " << stateLeft << " s after Ctrl+C";
}

// Ctrl+C as soon as the editor has said its address, while it has yet to
// begin listening (the HTTP library's own stop then did nothing, and the
// editor waited for ever), ends it as at any other moment.
TEST(EditServerStopTest, CtrlCRightAfterTheStartEndsTheEditor) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    ToolRunner tool;
    EditorProcess editor(tool);
    ASSERT_GT(editor.Port(), 0) << editor.Printed() << tool.Read("editor.stderr");
    EXPECT_EQ(editor.Stop(20), 0) << tool.Read("editor.stderr");
    EXPECT_LT(editor.StopSeconds(), 5.0);
    EXPECT_NE(editor.Printed().find("stopped; no unsaved changes"), std::string::npos)
        << editor.Printed();
  }
}

// A second Ctrl+C, while the editor finishes a long request, ends it at
// once, by the signal.
TEST(EditServerStopTest, ASecondCtrlCEndsTheEditorAtOnce) {
  ToolRunner tool;
  EditorProcess editor(tool, ManyRectangles(kBusyRectangles));
  ASSERT_GT(editor.Port(), 0) << editor.Printed() << tool.Read("editor.stderr");
  std::thread state([&] {
    httplib::Client client("127.0.0.1", editor.Port());
    client.set_read_timeout(60, 0);
    client.Get("/api/state", TokenHeader(editor));  // cut short
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  editor.Signal(SIGINT);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  editor.Signal(SIGINT);
  editor.Wait(30);
  state.join();
  EXPECT_EQ(editor.EndingSignal(), SIGINT) << tool.Read("editor.stderr");
  EXPECT_LT(editor.StopSeconds(), 1.0);
  EXPECT_EQ(tool.CountEntries(".out.json."), 0);
}

// A save to a named pipe waits for its reader without holding the editor:
// requests are served meanwhile, and Ctrl+C ends it, the save unmade.
TEST(EditServerStopTest, ASaveToAPipeWaitsForItsReaderWithoutHoldingTheEditor) {
  ToolRunner tool;
  ASSERT_EQ(mkfifo(tool.Path("pipe").c_str(), 0600), 0);
  EditorProcess editor(tool, ToolRunner::Sample("sample-symbol.pelmorph.json"),
                       {"-o", tool.Path("pipe")});
  ASSERT_GT(editor.Port(), 0) << editor.Printed() << tool.Read("editor.stderr");
  httplib::Client client("127.0.0.1", editor.Port());
  client.set_read_timeout(5, 0);
  auto command = [&](const char* name, json arguments) {
    json call{{"command", name}, {"arguments", std::move(arguments)}};
    return client.Post("/api/command", TokenHeader(editor),
                       json{{"commands", json::array({call})}}.dump(), "application/json");
  };
  auto save = [&](int* status) {
    return std::thread([&editor, status] {
      httplib::Client saver("127.0.0.1", editor.Port());
      saver.set_read_timeout(60, 0);
      httplib::Result result =
          saver.Post("/api/save", TokenHeader(editor), "{}", "application/json");
      *status = result ? result->status : -1;
    });
  };
  ASSERT_TRUE(command("width", {{"shape", "body"}, {"width", 44}}));

  // With a reader, the save is written to it.
  int saved = 0;
  std::thread first = save(&saved);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string document;
  {
    int reader = open(tool.Path("pipe").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    char buffer[4096];
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
      document.append(buffer, static_cast<std::size_t>(n));
    close(reader);
  }
  first.join();
  EXPECT_EQ(saved, 200);
  EXPECT_NE(document.find("\"width\": 44"), std::string::npos) << document.substr(0, 300);

  // Without one, the save waits, and nothing else does.
  ASSERT_TRUE(command("fill", {{"shape", "body"}}));
  int waiting = 0;
  std::thread second = save(&waiting);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  double slowest = 0;
  for (int i = 0; i < 3; ++i) {
    Clock::time_point start = Clock::now();
    httplib::Result result = i == 1 ? command("angle", {{"shape", "body"}, {"angle", 10}})
                                    : client.Get("/api/state", TokenHeader(editor));
    slowest = std::max(slowest, result && result->status == 200 ? SecondsSince(start) : 5.0);
  }
  EXPECT_LT(slowest, 1.0) << "requests waited behind the save";
  EXPECT_EQ(editor.Stop(10), 0) << tool.Read("editor.stderr");
  EXPECT_LT(editor.StopSeconds(), 1.0);
  second.join();
  EXPECT_EQ(waiting, 503);
  const std::string errors = tool.Read("editor.stderr");
  EXPECT_NE(errors.find("2 changes were not saved"), std::string::npos) << errors;
  struct stat status;
  ASSERT_EQ(lstat(tool.Path("pipe").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
