// `pelmorph edit`: its JSON API against the running tool on a loopback
// port: each command, refusals, undo and redo, save, and the requests it
// must refuse (token, Host, Origin, malformed and oversized bodies).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "EditorProcess.h"

namespace {

using json = nlohmann::json;

class EditServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor = std::make_unique<EditorProcess>(tool);
    ASSERT_GT(editor->Port(), 0) << "no address printed: " << editor->Printed();
    client = std::make_unique<httplib::Client>("127.0.0.1", editor->Port());
  }

  httplib::Headers Headers(const std::string& extra = "", const std::string& value = "") {
    httplib::Headers headers = {{"X-Pelmorph-Token", editor->Token()}};
    if (!extra.empty()) headers.erase(extra), headers.emplace(extra, value);
    return headers;
  }
  // POSTs `body` as JSON; the answer's status and JSON body.
  std::pair<int, json> Post(const std::string& path, const std::string& body,
                            const httplib::Headers& headers) {
    httplib::Result result = client->Post(path.c_str(), headers, body, "application/json");
    if (!result) return {0, json()};
    return {result->status, json::parse(result->body, nullptr, false)};
  }
  json Command(const std::vector<std::string>& commands) {
    auto [status, answer] = Post("/api/command", json{{"commands", commands}}.dump(), Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    return answer;
  }
  json Step(const std::string& which) {
    auto [status, answer] = Post("/api/" + which, "{}", Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    return answer;
  }
  json State() {
    httplib::Result result = client->Get("/api/state", Headers());
    EXPECT_TRUE(result && result->status == 200);
    return result ? json::parse(result->body, nullptr, false) : json();
  }
  static json ShapeIn(const json& state, const std::string& id) {
    for (const json& shape : state["shapes"])
      if (shape["id"] == id) return shape;
    ADD_FAILURE() << "no shape " << id << " in " << state.dump();
    return json();
  }

  ToolRunner tool;
  std::unique_ptr<EditorProcess> editor;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(EditServerTest, EachCommandIsCarriedOutByTheModuleAndAnsweredWithTheNewState) {
  struct Row {
    const char* command;
    const char* shape;
    const char* property;
    json expected;
  };
  const Row rows[] = {
      {"position body 5 -6", "body", "position", json::array({5, -6})},
      {"width body 50", "body", "width", 50},
      {"height body 30", "body", "height", 30},
      {"angle body 15", "body", "angle", 15},
      {"fill body", "body", "filled", true},
      {"unfill outline", "outline", "filled", false},
      {"corner-radius body 6", "body", "cornerRadius", 6},
      {"radius wheel 9", "wheel", "radius", 9},
      {"x-radius dial 10", "dial", "xRadius", 10},
      {"y-radius dial 3", "dial", "yRadius", 3},
      {"start-angle wheel 0.5", "wheel", "startAngle", 0.5},
      {"end-angle dial 2", "dial", "endAngle", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    json answer = Command({row.command});
    ASSERT_EQ(answer["results"].size(), 1u);
    EXPECT_EQ(answer["results"][0]["code"], "S_OK");
    EXPECT_FALSE(answer["results"][0]["refused"].get<bool>());
    json shape = ShapeIn(answer["state"], row.shape);
    EXPECT_EQ(shape[row.property], row.expected);
    EXPECT_NE(
        shape.value("svg", std::string()).find("data-feature=\"" + std::string(row.shape) + "\""),
        std::string::npos);
    EXPECT_EQ(answer["state"]["undo"], row.command);
  }
  // The whole state agrees with what the answers said.
  json state = State();
  EXPECT_EQ(ShapeIn(state, "body")["width"], 50);
  EXPECT_EQ(ShapeIn(state, "wheel")["radius"], 9);
  EXPECT_EQ(state["unsaved"].size(), std::size(rows));
}

// The page shows what `render` draws: the representations, and the view
// as `render --view` draws it; a shape's new drawing after an edit is the
// one the whole drawing then has.
TEST_F(EditServerTest, TheDrawingsAreTheOnesRenderMakes) {
  json state = State();
  // (The editor was given the document's full path, which names the drawing.)
  ToolResult panels = tool.Run("render " + tool.Path("sample.json") + " -o -");
  ToolResult placed = tool.Run("render --view " + tool.Path("sample.json") + " -o -");
  ASSERT_EQ(panels.exitCode, 0) << panels.err;
  ASSERT_EQ(placed.exitCode, 0) << placed.err;
  // The same drawings but for render's style sheet: the page has its own.
  auto withoutStyle = [](std::string svg) {
    std::string::size_type at = svg.find("  <style>");
    EXPECT_NE(at, std::string::npos) << "render keeps strokes of one width on the screen";
    if (at != std::string::npos) svg.erase(at, svg.find('\n', at) + 1 - at);
    return svg;
  };
  EXPECT_EQ(state["svg"], withoutStyle(panels.out));
  EXPECT_EQ(state["viewSvg"], withoutStyle(placed.out));

  json answer = Command({"position body 5 -6"});
  json body = ShapeIn(answer["state"], "body");
  const std::string svg = body["svg"], viewSvg = body["viewSvg"];
  ASSERT_FALSE(viewSvg.empty());
  EXPECT_NE(viewSvg, svg) << "the view places the symbol elsewhere";
  state = State();
  EXPECT_NE(state["svg"].get<std::string>().find(svg), std::string::npos) << svg;
  EXPECT_NE(state["viewSvg"].get<std::string>().find(viewSvg), std::string::npos) << viewSvg;
}

TEST_F(EditServerTest, AChangeOfStructureIsAnsweredWithTheWholeState) {
  json answer = Command({"set-current valve valve.simple"});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK");
  const json& state = answer["state"];
  EXPECT_TRUE(state["full"].get<bool>());
  EXPECT_NE(state["svg"].get<std::string>().find("<svg"), std::string::npos);
  ASSERT_EQ(state["representationSets"].size(), 1u);
  EXPECT_EQ(state["representationSets"][0]["current"], "valve.simple");
  answer = Step("undo");
  EXPECT_EQ(answer["state"]["representationSets"][0]["current"], "valve.main");
}

TEST_F(EditServerTest, ARefusedWidthIsSaidInPlainWordsAndChangesNothing) {
  json answer = Command({"width body 7"});
  const json& result = answer["results"][0];
  EXPECT_EQ(result["code"], "S_FALSE");
  EXPECT_TRUE(result["refused"].get<bool>());
  EXPECT_EQ(result["reason"], "refused: a width of 7 is below twice the corner radius 4");
  EXPECT_EQ(ShapeIn(answer["state"], "body")["width"], 40);
  EXPECT_TRUE(answer["state"]["undo"].is_null()) << "a refused edit is no step";
  EXPECT_TRUE(answer["state"]["unsaved"].empty());

  // A point refuses a width with an error of its own.
  answer = Command({"width port 3"});
  EXPECT_EQ(answer["results"][0]["code"], "E_FAIL");
  EXPECT_EQ(answer["results"][0]["reason"], "refused: a point has no width");
  EXPECT_FALSE(answer["results"][0]["reports"].empty());
}

TEST_F(EditServerTest, UndoAndRedoTakeBackAndReapplyWholeActions) {
  // One drag of a corner: two commands, one action.
  Command({"width body 30", "height body 20"});
  Command({"position body 1 2"});
  json answer = Step("undo");
  EXPECT_EQ(ShapeIn(answer["state"], "body")["position"], json::array({0, 0}));
  answer = Step("undo");
  json body = ShapeIn(answer["state"], "body");
  EXPECT_EQ(body["width"], 40);
  EXPECT_EQ(body["height"], 24);
  EXPECT_TRUE(answer["state"]["undo"].is_null());
  EXPECT_EQ(answer["state"]["redo"], "width body 30; height body 20");
  EXPECT_TRUE(answer["state"]["unsaved"].empty()) << "back where the file is";

  answer = Step("undo");
  EXPECT_EQ(answer["results"][0]["code"], "S_FALSE");
  EXPECT_EQ(answer["results"][0]["reason"], "nothing to undo");

  answer = Step("redo");
  body = ShapeIn(answer["state"], "body");
  EXPECT_EQ(body["width"], 30);
  EXPECT_EQ(body["height"], 20);
  EXPECT_EQ(answer["state"]["redo"], "position body 1 2");

  // A new action drops what could be redone.
  answer = Command({"angle body 45"});
  EXPECT_TRUE(answer["state"]["redo"].is_null());
  EXPECT_EQ(State()["unsaved"], json::array({"width body 30; height body 20", "angle body 45"}));
}

TEST_F(EditServerTest, SaveWritesTheOutputAndOnlyIt) {
  std::string original = tool.Read("sample.json");
  Command({"width body 44"});
  auto [status, answer] = Post("/api/save", "{}", Headers());
  ASSERT_EQ(status, 200) << answer.dump();
  EXPECT_EQ(answer["saved"], tool.Path("out.json"));
  EXPECT_TRUE(answer["state"]["unsaved"].empty());
  json saved = ShapeIn(tool.Inspect("out.json"), "body");
  EXPECT_EQ(saved["width"], 44);
  EXPECT_EQ(tool.Read("sample.json"), original) << "DOC is not the output";

  // Undoing after the save is a change the file does not hold.
  answer = Step("undo");
  EXPECT_EQ(answer["state"]["unsaved"], json::array({"undone: width body 44"}));
}

// A save that cannot be made says why, leaves the file as it was and keeps
// the changes named as not saved.
TEST_F(EditServerTest, ASaveThatFailsLeavesTheFileAndTheChangesUnsaved) {
  Command({"width body 44"});
  tool.Write("out.json", "kept\n");
  ASSERT_EQ(chmod(tool.Path("out.json").c_str(), 0444), 0);
  auto [status, answer] = Post("/api/save", "{}", Headers());
  EXPECT_EQ(status, 500);
  EXPECT_NE(answer["error"].get<std::string>().find("is read-only"), std::string::npos)
      << answer.dump();
  EXPECT_EQ(tool.Read("out.json"), "kept\n");
  EXPECT_EQ(State()["unsaved"], json::array({"width body 44"}));
}

TEST_F(EditServerTest, RequestsFromElsewhereAreRefusedBeforeAnythingChanges) {
  struct Row {
    const char* label;
    const char* header;
    std::string value;
    const char* says;
  };
  const std::string own = "127.0.0.1:" + std::to_string(editor->Port());
  const Row rows[] = {
      {"no token", "X-Pelmorph-Token", "", "carries no token"},
      {"a wrong token", "X-Pelmorph-Token", std::string(32, 'a'), "not this editor's"},
      {"a foreign Host (DNS rebinding)", "Host", "attacker.example:" + own.substr(10),
       "addressed to"},
      {"another port", "Host", "127.0.0.1:1", "addressed to"},
      {"a foreign Origin", "Origin", "http://attacker.example", "comes from the page"},
      {"an opaque Origin", "Origin", "null", "comes from the page"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto [status, answer] =
        Post("/api/command", R"({"commands": ["width body 50"]})", Headers(row.header, row.value));
    EXPECT_EQ(status, 403);
    EXPECT_NE(answer["error"].get<std::string>().find(row.says), std::string::npos)
        << answer.dump();
  }
  // The page itself needs the token too.
  httplib::Result page = client->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);

  json state = State();
  EXPECT_EQ(ShapeIn(state, "body")["width"], 40);
  EXPECT_EQ(state["revision"], 0);
  // The editor's own origin passes.
  auto [status, answer] = Post("/api/command", R"({"commands": ["width body 50"]})",
                               Headers("Origin", "http://" + own));
  EXPECT_EQ(status, 200) << answer.dump();
}

TEST_F(EditServerTest, AMalformedRequestGetsA400WithAMessageAndChangesNothing) {
  struct Row {
    const char* label;
    std::string body;
    const char* says;
  };
  const Row rows[] = {
      {"not JSON", "width body 50", "not valid JSON"},
      {"not an object", R"(["width body 50"])", "a JSON object"},
      {"no commands", R"({"command": "width body 50"})", "needs \"commands\""},
      {"commands not strings", R"({"commands": [50]})", "a list of strings"},
      {"an unknown command", R"({"commands": ["width body 50", "widen body 3"]})",
       "command 2: unknown command \"widen\""},
      {"a wrong argument", R"({"commands": ["width body fifty"]})", "is not a number"},
      {"an unknown feature", R"({"commands": ["width nobody 50"]})",
       "no feature has the id \"nobody\""},
      {"two lines in one command", R"({"commands": ["width body 50\nfill body"]})",
       "one line per command"},
      {"undo as a command", R"({"commands": ["undo"]})", "requests of their own"},
      {"no command at all", R"({"commands": []})", "no command"},
      {"boxes not a boolean", R"({"commands": ["fill body"], "boxes": 1})", "true or false"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto [status, answer] = Post("/api/command", row.body, Headers());
    EXPECT_EQ(status, 400);
    ASSERT_TRUE(answer.is_object());
    EXPECT_NE(answer["error"].get<std::string>().find(row.says), std::string::npos)
        << answer.dump();
  }
  httplib::Result form = client->Post("/api/command", Headers(), R"({"commands": ["fill body"]})",
                                      "application/x-www-form-urlencoded");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 400) << "a form post is no JSON request";

  json state = State();
  EXPECT_EQ(ShapeIn(state, "body")["width"], 40);
  EXPECT_EQ(ShapeIn(state, "body")["filled"], false);
  EXPECT_EQ(state["revision"], 0);
}

TEST_F(EditServerTest, AnOversizedBodyIsRefusedUnread) {
  std::string body =
      R"({"commands": ["fill body"], "padding": ")" + std::string(70000, 'x') + "\"}";
  auto [status, answer] = Post("/api/command", body, Headers());
  EXPECT_EQ(status, 413);
  EXPECT_NE(answer["error"].get<std::string>().find("larger than 65536 bytes"), std::string::npos);
  EXPECT_EQ(ShapeIn(State(), "body")["filled"], false);
}

TEST_F(EditServerTest, ASecondEditorCannotTakeTheSamePort) {
  // (Run through `timeout`: a second editor that got the port would serve
  // until stopped.)
  ToolResult second = tool.Run(
      "edit sample.json -o other.json --port " + std::to_string(editor->Port()), "timeout 20");
  EXPECT_EQ(second.exitCode, 2);
  EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(editor->Port())),
            std::string::npos)
      << second.err;
}

TEST_F(EditServerTest, ThePageIsServedWithTheTokenAndAStrictPolicy) {
  httplib::Result page = client->Get(("/?token=" + editor->Token()).c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("content=\"" + editor->Token() + "\""), std::string::npos);
  EXPECT_EQ(page->body.find("@TOKEN@"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  // The modules carry the token in their path, as their relative imports do.
  httplib::Result script = client->Get(("/page/" + editor->Token() + "/main.js").c_str());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_EQ(script->get_header_value("Content-Type").rfind("text/javascript", 0), 0u);
  EXPECT_NE(script->body.find("import "), std::string::npos);
  httplib::Result foreign = client->Get(("/page/" + std::string(32, 'a') + "/main.js").c_str());
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  httplib::Result none = client->Get(("/page/" + editor->Token() + "/nothing.js").c_str());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
  // Nothing else is served: not the document, nor any file beside it.
  for (const char* path : {"/sample.json", "/out.json", "/../sample.json", "/editor.stderr"}) {
    SCOPED_TRACE(path);
    httplib::Result other = client->Get(path, Headers());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    EXPECT_EQ(other->body.find("valve"), std::string::npos);
  }
}

TEST_F(EditServerTest, CtrlCEndsTheEditorAndNamesWhatIsNotSaved) {
  Command({"width body 44"});
  Command({"fill body"});
  Post("/api/save", "{}", Headers());
  Command({"angle body 30"});
  EXPECT_EQ(editor->Stop(), 0);
  std::string errors = tool.Read("editor.stderr");
  EXPECT_NE(
      errors.find("1 change was not saved to " + tool.Path("out.json") + ":\n  angle body 30\n"),
      std::string::npos)
      << errors;
  EXPECT_EQ(ShapeIn(tool.Inspect("out.json"), "body")["angle"], 0);
}

}  // namespace
