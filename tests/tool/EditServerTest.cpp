// `pelmorph edit`: its JSON API against the running tool on a loopback
// port: each command, refusals, undo and redo, save, and the requests it
// must refuse (token, Host, Origin, malformed and oversized bodies).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "EditorProcess.h"
#include "RawConnection.h"

namespace {

using json = nlohmann::json;

// Runs each test against a real `pelmorph edit` process, so what the editor did is seen only from
// outside: in its HTTP answers, in the files of the tool's folder and, once it has stopped, in its
// stderr. A test builds calls with Call, sends them as one action with Command, steps through
// history with Step, and reads shapes out of either answer or out of State with ShapeIn.
class EditServerTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body. A test that calls Start again for
  // another document has no such cover: the ASSERT then leaves only Start, and the body goes on.
  void SetUp() override { Start(ToolRunner::Sample("sample-symbol.pelmorph.json")); }
  // Edits `text` (the editor running before is stopped).
  void Start(const std::string& text) {
    // An editor stopped before it serves may miss its Ctrl+C (the HTTP
    // library's stop before its listen): it answers once first.
    if (client) State();
    // The client is tied to the old editor's port, so it is dropped and built anew once the next
    // port is known. If no port comes, it stays null, which the check above allows for.
    client.reset();
    // Reset by hand, as a plain assignment would build the new process before the old one is
    // destroyed, and both would run at once on the same tool and its files.
    editor.reset();
    editor = std::make_unique<EditorProcess>(tool, text);
    ASSERT_GT(editor->Port(), 0) << "no address printed: " << editor->Printed();
    client = std::make_unique<httplib::Client>("127.0.0.1", editor->Port());
  }

  httplib::Headers Headers(const std::string& extra = "", const std::string& value = "") {
    httplib::Headers headers = {{"X-Pelmorph-Token", editor->Token()}};
    // Headers are a multimap, so without the erase a test of a wrong token would send the right
    // one beside it.
    if (!extra.empty()) headers.erase(extra), headers.emplace(extra, value);
    return headers;
  }
  // POSTs `body` as JSON; the answer's status and JSON body.
  std::pair<int, json> Post(const std::string& path, const std::string& body,
                            const httplib::Headers& headers) {
    // A status of 0 stands for no answer at all. A body that is not JSON comes back as a discarded
    // value instead of an exception, so the caller's own checks report it.
    httplib::Result result = client->Post(path.c_str(), headers, body, "application/json");
    if (!result) return {0, json()};
    return {result->status, json::parse(result->body, nullptr, false)};
  }
  // One action of the structured calls `calls`.
  json Command(const std::vector<json>& calls) {
    // All the calls go in one POST, which the editor takes as one step of undo. An edit that is
    // refused is still answered 200, so only the status is checked here and each test looks at
    // `results` itself. The check is an EXPECT because a fatal one cannot be used in a function
    // that returns a value.
    auto [status, answer] = Post("/api/command", json{{"commands", calls}}.dump(), Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    return answer;
  }
  // The structured form the page sends. It has no place for a variant, so the tests of `add` write
  // their object out in full.
  static json Call(const char* command, json arguments) {
    return json{{"command", command}, {"arguments", std::move(arguments)}};
  }
  // `which` is "undo" or "redo", the last part of the path. With nothing left to undo the answer
  // is still 200, with S_FALSE in its result.
  json Step(const std::string& which) {
    auto [status, answer] = Post("/api/" + which, "{}", Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    return answer;
  }
  // Asks the editor afresh instead of relying on an earlier answer. It records a failure and gives
  // a null value if no answer came, so that the calling test goes on to its other checks.
  json State() {
    httplib::Result result = client->Get("/api/state", Headers());
    EXPECT_TRUE(result && result->status == 200);
    return result ? json::parse(result->body, nullptr, false) : json();
  }
  // Returns a copy, so it may be called on a temporary such as State(). A missing id is recorded
  // as a failure and gives null, whose fields read as null, so comparisons after it fail without
  // ending the run. A test that a shape is absent has to search for itself.
  static json ShapeIn(const json& state, const std::string& id) {
    for (const json& shape : state["shapes"])
      if (shape["id"] == id) return shape;
    ADD_FAILURE() << "no shape " << id << " in " << state.dump();
    return json();
  }

  // Declared first so that it is destroyed last: the editor is built on this tool, and members go
  // in reverse order, client, editor, tool.
  ToolRunner tool;
  std::unique_ptr<EditorProcess> editor;
  std::unique_ptr<httplib::Client> client;
};

// The rows run in order on one document and their edits pile up, so a new row must suit the values
// left by those before it. Each must also be an edit that is taken, since the end of the test
// counts one unsaved action per row.
TEST_F(EditServerTest, EachCommandIsCarriedOutByTheModuleAndAnsweredWithTheNewState) {
  struct Row {
    json call;
    const char* command;  // the call as a script line
    const char* shape;
    // The key in the state's JSON, which often differs from the command: `corner-radius` sets
    // `cornerRadius`, and both `fill` and `unfill` show in `filled`.
    const char* property;
    json expected;
  };
  // The argument that names the shape varies with the command: "shape", "rectangle", "arc" or
  // "ellipse". The shape "dial" is given as an ellipse for its radii and as an arc for its end
  // angle. In the last row the vertices run from x = -30 to x = 30, which is the width of 60 asked
  // for.
  const Row rows[] = {
      {Call("position", {{"shape", "body"}, {"x", 5}, {"y", -6}}), "position body 5 -6", "body",
       "position", json::array({5, -6})},
      {Call("width", {{"shape", "body"}, {"width", 50}}), "width body 50", "body", "width", 50},
      {Call("height", {{"shape", "body"}, {"height", 30}}), "height body 30", "body", "height", 30},
      {Call("angle", {{"shape", "body"}, {"angle", 15}}), "angle body 15", "body", "angle", 15},
      {Call("fill", {{"shape", "body"}}), "fill body", "body", "filled", true},
      {Call("unfill", {{"shape", "outline"}}), "unfill outline", "outline", "filled", false},
      {Call("corner-radius", {{"rectangle", "body"}, {"radius", 6}}), "corner-radius body 6",
       "body", "cornerRadius", 6},
      {Call("radius", {{"arc", "wheel"}, {"radius", 9}}), "radius wheel 9", "wheel", "radius", 9},
      {Call("x-radius", {{"ellipse", "dial"}, {"radius", 10}}), "x-radius dial 10", "dial",
       "xRadius", 10},
      {Call("y-radius", {{"ellipse", "dial"}, {"radius", 3}}), "y-radius dial 3", "dial", "yRadius",
       3},
      {Call("start-angle", {{"arc", "wheel"}, {"angle", 0.5}}), "start-angle wheel 0.5", "wheel",
       "startAngle", 0.5},
      {Call("end-angle", {{"arc", "dial"}, {"angle", 2}}), "end-angle dial 2", "dial", "endAngle",
       2},
      // A polyline's drawing follows its box: its vertices are scaled.
      {Call("width", {{"shape", "pipe"}, {"width", 60}}), "width pipe 60", "pipe", "vertices",
       json::parse("[[-30, -4], [-10, 4], [10, -4], [30, 4]]")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    json answer = Command({row.call});
    // Fatal, because the lines below index the first result.
    ASSERT_EQ(answer["results"].size(), 1u);
    EXPECT_EQ(answer["results"][0]["code"], "S_OK");
    EXPECT_FALSE(answer["results"][0]["refused"].get<bool>());
    json shape = ShapeIn(answer["state"], row.shape);
    EXPECT_EQ(shape[row.property], row.expected);
    // A shape's drawing names its feature, which shows that the answer drew this shape and not
    // another. The empty default turns a missing drawing into a failed check instead of an
    // exception.
    EXPECT_NE(
        shape.value("svg", std::string()).find("data-feature=\"" + std::string(row.shape) + "\""),
        std::string::npos);
    // The editor was sent a structured call but names the step as a script line, so this checks
    // the translation of names, order and numbers too.
    EXPECT_EQ(answer["state"]["undo"], row.command);
  }
  // The whole state agrees with what the answers said.
  json state = State();
  // The body's width was set by the second row and must have outlived the edits after it.
  EXPECT_EQ(ShapeIn(state, "body")["width"], 50);
  EXPECT_EQ(ShapeIn(state, "wheel")["radius"], 9);
  // Thirteen rows, thirteen unsaved actions: none was refused, lost or merged with its neighbour.
  EXPECT_EQ(state["unsaved"].size(), std::size(rows));
}

// The page shows what `render` draws: the representations, and the view
// as `render --view` draws it; a shape's new drawing after an edit is the
// one the whole drawing then has.
TEST_F(EditServerTest, TheDrawingsAreTheOnesRenderMakes) {
  // Taken before any edit, while the editor's document still equals sample.json. `render` reads
  // that file from disk and would not see a change made in the editor.
  json state = State();
  // (The editor was given the document's full path, which names the drawing.)
  ToolResult panels = tool.Run("render " + tool.Path("sample.json") + " -o -");
  ToolResult placed = tool.Run("render --view " + tool.Path("sample.json") + " -o -");
  ASSERT_EQ(panels.exitCode, 0) << panels.err;
  ASSERT_EQ(placed.exitCode, 0) << placed.err;
  // The same drawings but for render's style sheet: the page has its own.
  auto withoutStyle = [](std::string svg) {
    // Cuts from the indent of the style line through its line break. With the line at 100 and its
    // break at 180 that is 180 + 1 - 100 = 81 characters. This relies on the style sheet being a
    // single line.
    std::string::size_type at = svg.find("  <style>");
    EXPECT_NE(at, std::string::npos) << "render keeps strokes of one width on the screen";
    // The check above does not end the function, and erasing at npos would throw.
    if (at != std::string::npos) svg.erase(at, svg.find('\n', at) + 1 - at);
    return svg;
  };
  EXPECT_EQ(state["svg"], withoutStyle(panels.out));
  EXPECT_EQ(state["viewSvg"], withoutStyle(placed.out));

  // The answer to an edit carries the shape's own drawings. They are kept here and looked for,
  // character by character, in the whole drawings asked for afterwards.
  json answer = Command({Call("position", {{"shape", "body"}, {"x", 5}, {"y", -6}})});
  json body = ShapeIn(answer["state"], "body");
  const std::string svg = body["svg"], viewSvg = body["viewSvg"];
  // An empty string is found in every string, so without this check the last comparison could pass
  // with no drawing at all.
  ASSERT_FALSE(viewSvg.empty());
  EXPECT_NE(viewSvg, svg) << "the view places the symbol elsewhere";
  state = State();
  EXPECT_NE(state["svg"].get<std::string>().find(svg), std::string::npos) << svg;
  EXPECT_NE(state["viewSvg"].get<std::string>().find(viewSvg), std::string::npos) << viewSvg;
}

// Ids of any length: the scale each shape is drawn at comes from the
// renderer, not from reading back the picture it has just written.
TEST(EditServerDocumentTest, RepresentationsWithHugeIdsAreEditedAtTheirPanelsScale) {
  std::string document = ToolRunner::Sample("sample-symbol.pelmorph.json");
  const std::string huge(50000, 'r');
  // The 12 is the length of the id with its two quotes. Every mention is replaced, so references
  // to the representation still match it, and the loop ends because the new id does not contain
  // the old one.
  for (std::string::size_type at; (at = document.find("\"valve.main\"")) != std::string::npos;)
    document.replace(at, 12, "\"" + huge + "\"");
  ToolRunner tool;
  EditorProcess editor(tool, document);
  ASSERT_GT(editor.Port(), 0) << "no address printed: " << editor.Printed()
                              << tool.Read("editor.stderr");
  httplib::Client client("127.0.0.1", editor.Port());
  httplib::Headers token = {{"X-Pelmorph-Token", editor.Token()}};
  httplib::Result result = client.Post(
      "/api/command", token,
      R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 30}}]})",
      "application/json");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  const json answer = json::parse(result->body);
  json body;
  for (const json& shape : answer["state"]["shapes"])
    if (shape["id"] == "body") body = shape;
  // Fatal, as the body's drawing is read below; null here means the answer held no such shape.
  // Messages are cut short because the answers may carry the 50,000-character id.
  ASSERT_TRUE(body.is_object()) << result->body.substr(0, 500);
  // The new drawing of the shape is the one the whole drawing has, at its
  // panel's scale.
  result = client.Get("/api/state", token);
  ASSERT_TRUE(result && result->status == 200);
  const std::string svg = json::parse(result->body)["svg"];
  // The id must reach the drawing whole, neither cut nor altered.
  EXPECT_NE(svg.find("id=\"panel-" + huge + "\""), std::string::npos);
  EXPECT_NE(svg.find(body["svg"].get<std::string>()), std::string::npos) << body["svg"];
  EXPECT_EQ(editor.Stop(), 0) << tool.Read("editor.stderr");
}

// Choosing another current representation changes what is drawn as a whole, so a single shape's
// drawing would not be enough for the page. The undo of it has to bring back the set's earlier
// choice in its answer as well.
TEST_F(EditServerTest, AChangeOfStructureIsAnsweredWithTheWholeState) {
  json answer =
      Command({Call("set-current", {{"set", "valve"}, {"representation", "valve.simple"}})});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK");
  // A reference into `answer`: it must not be used once `answer` is assigned again for the undo,
  // which is why the last check starts from `answer`.
  const json& state = answer["state"];
  EXPECT_TRUE(state["full"].get<bool>());
  EXPECT_NE(state["svg"].get<std::string>().find("<svg"), std::string::npos);
  ASSERT_EQ(state["representationSets"].size(), 1u);
  EXPECT_EQ(state["representationSets"][0]["current"], "valve.simple");
  answer = Step("undo");
  EXPECT_EQ(answer["state"]["representationSets"][0]["current"], "valve.main");
}

// Three kinds of refusal, each with its own code, and all of them answered 200. The corner radius
// of 4 needs a width of at least 2 * 4 = 8, so 7 is turned down and the width stays 40.
TEST_F(EditServerTest, ARefusedWidthIsSaidInPlainWordsAndChangesNothing) {
  json answer = Command({Call("width", {{"shape", "body"}, {"width", 7}})});
  // Refers into `answer`, so it holds only until the next command is assigned there; the later
  // checks index `answer` afresh.
  const json& result = answer["results"][0];
  EXPECT_EQ(result["code"], "S_FALSE");
  EXPECT_TRUE(result["refused"].get<bool>());
  EXPECT_EQ(result["reason"], "refused: a width of 7 is below twice the corner radius 4");
  EXPECT_EQ(ShapeIn(answer["state"], "body")["width"], 40);
  EXPECT_TRUE(answer["state"]["undo"].is_null()) << "a refused edit is no step";
  EXPECT_TRUE(answer["state"]["unsaved"].empty());

  // A point refuses a width with an error of its own.
  answer = Command({Call("width", {{"shape", "port"}, {"width", 3}})});
  EXPECT_EQ(answer["results"][0]["code"], "E_FAIL");
  EXPECT_EQ(answer["results"][0]["reason"], "refused: a point has no width");
  EXPECT_FALSE(answer["results"][0]["reports"].empty());

  // A command that fails is refused, whatever its reason says.
  answer = Command({Call("shape-data", {{"shape", "pipe"}, {"values", {1}}})});
  // One value is short of the four that two vertices need. The code differs from the two above,
  // yet `refused` must be set here too, as it is what tells a refusal from a success.
  EXPECT_EQ(answer["results"][0]["code"], "E_UNEXPECTED");
  EXPECT_TRUE(answer["results"][0]["refused"].get<bool>());
  EXPECT_EQ(answer["results"][0]["reason"],
            "refused: the shape data of a polyline is its vertices, an x and a y for each of two "
            "or more; 1 value was given");
  // Still no step to undo after three refusals.
  EXPECT_TRUE(answer["state"]["undo"].is_null());
}

// The history is two actions, the first made of two commands. The test walks back to the start,
// one step too far, forward by one, and then off in a new direction.
TEST_F(EditServerTest, UndoAndRedoTakeBackAndReapplyWholeActions) {
  // One drag of a corner: two commands, one action.
  Command({Call("width", {{"shape", "body"}, {"width", 30}}),
           Call("height", {{"shape", "body"}, {"height", 20}})});
  Command({Call("position", {{"shape", "body"}, {"x", 1}, {"y", 2}})});
  json answer = Step("undo");
  // Only the second action is taken back: the position returns from (1, 2) to the (0, 0) of the
  // sample.
  EXPECT_EQ(ShapeIn(answer["state"], "body")["position"], json::array({0, 0}));
  answer = Step("undo");
  json body = ShapeIn(answer["state"], "body");
  // One undo restores both sizes, the width from 30 to 40 and the height from 20 to 24.
  EXPECT_EQ(body["width"], 40);
  EXPECT_EQ(body["height"], 24);
  EXPECT_TRUE(answer["state"]["undo"].is_null());
  // An action of several commands is named by its script lines joined with "; ".
  EXPECT_EQ(answer["state"]["redo"], "width body 30; height body 20");
  EXPECT_TRUE(answer["state"]["unsaved"].empty()) << "back where the file is";

  answer = Step("undo");
  // An undo at the start of the history is no error: it is answered 200 and changes nothing, and
  // only the result says so.
  EXPECT_EQ(answer["results"][0]["code"], "S_FALSE");
  EXPECT_EQ(answer["results"][0]["reason"], "nothing to undo");

  answer = Step("redo");
  body = ShapeIn(answer["state"], "body");
  EXPECT_EQ(body["width"], 30);
  EXPECT_EQ(body["height"], 20);
  // After the first action is redone, the next one to redo is the move.
  EXPECT_EQ(answer["state"]["redo"], "position body 1 2");

  // A new action drops what could be redone.
  answer = Command({Call("angle", {{"shape", "body"}, {"angle", 45}})});
  EXPECT_TRUE(answer["state"]["redo"].is_null());
  // The move is named nowhere: it was undone, then dropped, and the file never held it.
  EXPECT_EQ(State()["unsaved"], json::array({"width body 30; height body 20", "angle body 45"}));
}

// The page sends calls, not lines: an id that holds a blank, a '#' or a
// quote is a plain string, and the action reads as a script line.
TEST_F(EditServerTest, AnIdWithABlankIsAPlainStringOfTheCall) {
  std::string text = ToolRunner::Sample("sample-symbol.pelmorph.json");
  // The 6 is the length of the id with its quotes. The new text is the id escaped for JSON, in
  // which a backslash follows `body`, so the old text is not found in it again and the loop ends.
  for (std::string::size_type at; (at = text.find("\"body\"")) != std::string::npos;)
    text.replace(at, 6, "\"my \\\"body\\\" #1\"");
  // Replaces the editor that SetUp started on the unchanged sample.
  Start(text);
  json answer = Command({Call("width", {{"shape", "my \"body\" #1"}, {"width", 44}})});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK") << answer.dump();
  EXPECT_EQ(ShapeIn(answer["state"], "my \"body\" #1")["width"], 44);
  EXPECT_EQ(answer["state"]["undo"], "width \"my \\\"body\\\" #1\" 44");
}

TEST_F(EditServerTest, TheCommandTableIsServedForThePage) {
  httplib::Result result = client->Get("/api/commands", Headers());
  ASSERT_TRUE(result && result->status == 200);
  json rows = json::parse(result->body);
  json add;
  // The row is found by command and variant together, because `add` has a row for each kind of
  // shape. The order of the rows is left open.
  for (const json& row : rows)
    if (row["command"] == "add" && row["variant"] == "rectangle") add = row;
  ASSERT_TRUE(add.is_object()) << rows.dump();
  EXPECT_EQ(add["alias"], "DifRectangle");
  EXPECT_EQ(add["effect"], "make");
  EXPECT_EQ(add["parameters"][0]["name"], "representation");
  EXPECT_EQ(add["parameters"][0]["kind"], "feature");
}

// A shape made in the editor is a change of structure: the answer is the
// whole state, with the new shape; deleted and undone, it comes back.
TEST_F(EditServerTest, AShapeMadeOrDeletedIsAnsweredWithTheWholeState) {
  // The angle is sent as text with a unit, "90deg", and must come back as the number 90, both in
  // the shape and in the script line.
  json add{{"command", "add"},
           {"variant", "rectangle"},
           {"arguments",
            {{"representation", "valve.main"},
             {"x", 50},
             {"y", 0},
             {"width", 8},
             {"height", 4},
             {"angle", "90deg"},
             {"filled", true},
             {"id", "lid"}}}};
  json answer = Command({add});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK") << answer.dump();
  EXPECT_EQ(answer["results"][0]["values"]["id"], "lid");
  EXPECT_TRUE(answer["state"]["full"].get<bool>());
  json lid = ShapeIn(answer["state"], "lid");
  EXPECT_EQ(lid["angle"], 90);
  EXPECT_EQ(lid["filled"], true);
  // What the rectangle must have is written by place, the rest as options, and a true flag such as
  // `filled` stands without a value.
  EXPECT_EQ(answer["state"]["undo"],
            "add rectangle valve.main 50 0 8 4 --angle 90 --filled --id lid");

  answer = Command({Call("delete", {{"features", {"lid", "stem"}}})});
  // Sent as lid, stem and reported as stem, lid: the answer does not keep the order of the
  // request.
  EXPECT_EQ(answer["results"][0]["values"]["deleted"], json::array({"stem", "lid"}));
  // Searched by hand, since ShapeIn would record the absence wanted here as a failure.
  for (const json& shape : answer["state"]["shapes"]) EXPECT_NE(shape["id"], "lid");
  answer = Step("undo");
  EXPECT_EQ(ShapeIn(answer["state"], "lid")["width"], 8);
}

// A pin made and set by the page's structured calls: the state gives its
// fields and where it connects, moved with it.
TEST_F(EditServerTest, APinsFieldsAndConnectionAreInTheState) {
  // No id is given, so the editor has to make one. The number is sent as text and must stay text
  // in the state.
  json add{{"command", "add"},
           {"variant", "pin"},
           {"arguments",
            {{"representation", "valve.main"},
             {"x", -30},
             {"y", 5},
             {"length", 5},
             {"angle", 0},
             {"number", "3"},
             {"name", "IN"},
             {"type", "input"}}}};
  json answer = Command({add});
  ASSERT_EQ(answer["results"][0]["code"], "S_OK") << answer.dump();
  // The id the editor chose, needed by the calls below and by the script line they are compared
  // with.
  const std::string id = answer["results"][0]["values"]["id"];
  json pin = ShapeIn(answer["state"], id);
  EXPECT_EQ(pin["type"], "DifPin");
  EXPECT_EQ(pin["number"], "3");
  EXPECT_EQ(pin["name"], "IN");
  EXPECT_EQ(pin["electricalType"], "input");
  EXPECT_EQ(pin["pinStyle"], "line");
  // The x and y given to `add` are the point where the pin connects, so it is found at (-30, 5)
  // unchanged.
  EXPECT_EQ(pin["connectionPoint"], json::array({-30, 5}));

  // Two calls in one request, so a single undo below must take back the style and the move
  // together.
  answer = Command({Call("pin", {{"pin", id}, {"style", "clock"}, {"hidden", true}}),
                    Call("position", {{"shape", id}, {"x", 0}, {"y", 0}})});
  EXPECT_EQ(answer["state"]["undo"],
            "pin " + id + " --style clock --hidden; position " + id + " 0 0")
      << answer.dump();
  pin = ShapeIn(answer["state"], id);
  EXPECT_EQ(pin["pinStyle"], "clock");
  EXPECT_EQ(pin["hidden"], true);
  // `position` places the middle of the pin, unlike the x and y of `add`. With a length of 5 at
  // angle 0, the connection lies 5 / 2 = 2.5 to the left of (0, 0).
  EXPECT_EQ(pin["connectionPoint"], json::array({-2.5, 0}));
  answer = Step("undo");
  pin = ShapeIn(answer["state"], id);
  EXPECT_EQ(pin["pinStyle"], "line");
  EXPECT_EQ(pin["connectionPoint"], json::array({-30, 5}));
}

TEST_F(EditServerTest, SaveWritesTheOutputAndOnlyIt) {
  // Read before the edit, to compare with byte for byte after the save.
  std::string original = tool.Read("sample.json");
  Command({Call("width", {{"shape", "body"}, {"width", 44}})});
  auto [status, answer] = Post("/api/save", "{}", Headers());
  ASSERT_EQ(status, 200) << answer.dump();
  EXPECT_EQ(answer["saved"], tool.Path("out.json"));
  EXPECT_TRUE(answer["state"]["unsaved"].empty());
  // Read back from the file through the tool, so the check does not rest on what the editor says
  // it saved.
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
  Command({Call("width", {{"shape", "body"}, {"width", 44}})});
  // Given known contents and made read-only only now, with the editor already running: an output
  // that is read-only from the beginning is refused at the start, and no save would be reached.
  tool.Write("out.json", "kept\n");
  ASSERT_EQ(chmod(tool.Path("out.json").c_str(), 0444), 0);
  auto [status, answer] = Post("/api/save", "{}", Headers());
  EXPECT_EQ(status, 500);
  EXPECT_NE(answer["error"].get<std::string>().find("is read-only"), std::string::npos)
      << answer.dump();
  EXPECT_EQ(tool.Read("out.json"), "kept\n");
  // The failed save must not move the point from which unsaved changes are counted.
  EXPECT_EQ(State()["unsaved"], json::array({"width body 44"}));
}

// Each row spoils one header and leaves the others right, so the refusal can only come from the
// check it names. The message is compared as well, because all of them share the status 403.
TEST_F(EditServerTest, RequestsFromElsewhereAreRefusedBeforeAnythingChanges) {
  struct Row {
    const char* label;
    const char* header;
    std::string value;
    const char* says;
  };
  // The first 10 characters are the address and its colon, so `own.substr(10)` is the port alone.
  // The foreign Host thus carries the right port and is wrong only in its name.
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
        Post("/api/command",
             R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 50}}]})",
             Headers(row.header, row.value));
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
  // The revision still stands at its first value, so no request was carried out, not even one
  // whose effect the width would not show.
  EXPECT_EQ(state["revision"], 0);
  // The editor's own origin passes.
  auto [status, answer] =
      Post("/api/command",
           R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 50}}]})",
           Headers("Origin", "http://" + own));
  // The same command goes through with the editor's own origin, which shows that it was the
  // headers and not the command that got the rows refused.
  EXPECT_EQ(status, 200) << answer.dump();
}

// The token is compared byte for byte over its whole length, and the Host
// and Origin are the editor's own loopback names exactly (a name that only
// begins like one is another site's, as DNS rebinding makes it).
TEST_F(EditServerTest, EveryByteOfTheTokenAndTheWholeHostAndOriginAreChecked) {
  const std::string token = editor->Token(), port = std::to_string(editor->Port());
  // Fatal, as the rows below are built on this length: the one with all but the last byte takes 31
  // of 32.
  ASSERT_EQ(token.size(), 32u);
  struct Row {
    std::string label;
    const char* header;
    std::string value;
    const char* says;
  };
  // Wrong lengths first: longer tokens that begin with the right one, shorter ones that are its
  // beginning, and tokens one byte off in length that share nothing by design.
  std::vector<Row> rows = {
      {"the token and more", "X-Pelmorph-Token", token + "0", "not this editor's"},
      {"the token twice", "X-Pelmorph-Token", token + token, "not this editor's"},
      {"all but its last byte", "X-Pelmorph-Token", token.substr(0, 31), "not this editor's"},
      {"its first byte", "X-Pelmorph-Token", token.substr(0, 1), "not this editor's"},
      {"one byte short, of other bytes", "X-Pelmorph-Token", std::string(31, 'g'),
       "not this editor's"},
      {"one byte long, of other bytes", "X-Pelmorph-Token", std::string(33, 'g'),
       "not this editor's"},
  };
  for (std::size_t i = 0; i < token.size(); ++i) {
    // One row for each byte, differing from the token in that byte only. An 'f' becomes an 'e' and
    // anything else an 'f', so the result can never equal the token.
    std::string wrong = token;
    wrong[i] = wrong[i] == 'f' ? 'e' : 'f';
    rows.push_back(
        {"byte " + std::to_string(i) + " wrong", "X-Pelmorph-Token", wrong, "not this editor's"});
  }
  // Names that start or end like the editor's own, ports with a digit added, and the right names
  // without a port, which is part of what must match.
  for (const std::string& host : std::vector<std::string>{
           "localhost.evil.example", "localhost.evil.example:" + port, "localhostx:" + port,
           "127.0.0.1.evil.example:" + port, "localhost:" + port + ".evil.example",
           "127.0.0.1:" + port + "0", "localhost:" + port + "0", "localhost", "127.0.0.1",
           "evil.localhost:" + port})
    rows.push_back({"Host " + host, "Host", host, "addressed to"});
  // The same for origins, where the scheme counts too and a trailing slash is already a
  // difference.
  for (const std::string& origin : std::vector<std::string>{
           "http://localhost.evil", "http://localhost.evil.example:" + port,
           "http://localhost:" + port + ".evil.example",
           "http://127.0.0.1:" + port + ".evil.example", "http://127.0.0.1:" + port + "0",
           "http://localhost:" + port + "/", "https://localhost:" + port, "http://localhost",
           "http://127.0.0.1", "http://evil.localhost:" + port})
    rows.push_back({"Origin " + origin, "Origin", origin, "comes from the page"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto [status, answer] =
        Post("/api/command",
             R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 50}}]})",
             Headers(row.header, row.value));
    EXPECT_EQ(status, 403);
    ASSERT_TRUE(answer.is_object());
    EXPECT_NE(answer["error"].get<std::string>().find(row.says), std::string::npos)
        << answer.dump();
  }
  EXPECT_EQ(State()["revision"], 0) << "a refused request changed something";
  // The editor's own names pass, as Host and as Origin.
  for (const std::string& name :
       std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port}) {
    SCOPED_TRACE(name);
    // Headers changes only one header, so the Origin is added after it.
    httplib::Headers headers = Headers("Host", name);
    headers.emplace("Origin", "http://" + name);
    auto [status, answer] =
        Post("/api/command",
             R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}]})", headers);
    // The status alone is checked: in the second round the body is already filled.
    EXPECT_EQ(status, 200) << answer.dump();
  }
}

// What the page and Ctrl+C name as not saved is counted from the save:
// actions done since, actions undone since (the last undone first), and, once the
// history went another way past the save, the file's edits that were
// replaced.
TEST_F(EditServerTest, TheUnsavedActionsAreCountedFromTheSave) {
  // Every save must leave nothing unsaved, whatever the history looked like before it.
  auto save = [this] {
    auto [status, answer] = Post("/api/save", "{}", Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    EXPECT_TRUE(answer["state"]["unsaved"].empty());
  };
  Command({Call("width", {{"shape", "body"}, {"width", 41}})});
  Command({Call("width", {{"shape", "body"}, {"width", 42}})});
  Command({Call("width", {{"shape", "body"}, {"width", 43}})});
  Step("undo");
  // The 43 was undone before the save, so it is not in the file, though it can still be redone.
  save();  // holds 41 and 42
  EXPECT_EQ(Step("redo")["state"]["unsaved"], json::array({"width body 43"}));
  EXPECT_TRUE(Step("undo")["state"]["unsaved"].empty()) << "back to what the file holds";
  EXPECT_EQ(Step("undo")["state"]["unsaved"], json::array({"undone: width body 42"}));
  // Two steps behind the file. The width of 41 was undone last and comes first, which is also the
  // order in which redo would bring them back.
  EXPECT_EQ(Step("undo")["state"]["unsaved"],
            json::array({"undone: width body 41", "undone: width body 42"}));
  EXPECT_EQ(Step("redo")["state"]["unsaved"], json::array({"undone: width body 42"}));
  // A new action where the file's second one was: no undoing gets back to
  // the file.
  json answer = Command({Call("height", {{"shape", "body"}, {"height", 20}})});
  // The height takes the place of the width of 42, which the file still holds. The list then
  // starts with a note on that and names every action from the start of the document, even the
  // width of 41 that the file has too.
  EXPECT_EQ(answer["state"]["unsaved"],
            json::array({"the file holds edits that were undone since, and replaced",
                         "width body 41", "height body 20"}));
  // Undoing the height does not remove the note, since the 42 can no longer be redone.
  EXPECT_EQ(
      Step("undo")["state"]["unsaved"],
      json::array({"the file holds edits that were undone since, and replaced", "width body 41"}));
  // A new save makes the present state the one to count from, and the note is gone.
  save();
  EXPECT_EQ(Command({Call("angle", {{"shape", "body"}, {"angle", 5}})})["state"]["unsaved"],
            json::array({"angle body 5"}));
  EXPECT_EQ(editor->Stop(), 0);
  // The action follows straight after the colon that opens the list, so nothing from before the
  // last save is named ahead of it.
  EXPECT_NE(tool.Read("editor.stderr").find(":\n  angle body 5\n"), std::string::npos)
      << tool.Read("editor.stderr");
}

TEST_F(EditServerTest, AMalformedRequestGetsA400WithAMessageAndChangesNothing) {
  struct Row {
    const char* label;
    std::string body;
    const char* says;
  };
  // Commands are numbered from 1 in the messages. The row with the unknown command puts a valid
  // edit before it: a request is checked whole before any of it runs, and the width at the end
  // must still be 40.
  const Row rows[] = {
      {"not JSON", "width body 50", "not valid JSON"},
      {"not an object", R"(["width body 50"])", "a JSON object"},
      {"no commands", R"({"command": "width"})", "needs \"commands\""},
      {"a line of text", R"({"commands": ["width body 50"]})",
       "command 1: a command is an object, {\"command\": NAME, \"arguments\": {...}}, not a line "
       "of text"},
      {"commands not objects", R"({"commands": [50]})", "command 1: a command must be an object"},
      {"an unknown command",
       R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 50}},)"
       R"( {"command": "widen"}]})",
       "command 2: unknown command \"widen\""},
      {"a wrong argument",
       R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": "fifty"}}]})",
       "command 1: \"width\" of \"width\" must be a number"},
      {"a missing argument",
       R"({"commands": [{"command": "width", "arguments": {"shape": "body"}}]})",
       "command 1: \"width\" needs \"width\""},
      {"an unknown feature",
       R"({"commands": [{"command": "fill", "arguments": {"shape": "nobody"}}]})",
       "no feature has the id \"nobody\""},
      {"undo as a command", R"({"commands": [{"command": "undo"}]})", "requests of their own"},
      {"no command at all", R"({"commands": []})", "no command"},
      {"boxes not a boolean",
       R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}], "boxes": 1})",
       "true or false"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    auto [status, answer] = Post("/api/command", row.body, Headers());
    EXPECT_EQ(status, 400);
    // Fatal, because reading a field of something that is not an object would throw.
    ASSERT_TRUE(answer.is_object());
    EXPECT_NE(answer["error"].get<std::string>().find(row.says), std::string::npos)
        << answer.dump();
  }
  // The body is a valid command and the token is right; only the content type is wrong. Post
  // always sends JSON, so the client is used directly.
  httplib::Result form =
      client->Post("/api/command", Headers(),
                   R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}]})",
                   "application/x-www-form-urlencoded");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 400) << "a form post is no JSON request";

  json state = State();
  // The rows that hold a valid part would set the width to 50 or fill the body, so these two
  // values show whether any of it ran.
  EXPECT_EQ(ShapeIn(state, "body")["width"], 40);
  EXPECT_EQ(ShapeIn(state, "body")["filled"], false);
  EXPECT_EQ(state["revision"], 0);
}

TEST_F(EditServerTest, AnOversizedBodyIsRefusedUnread) {
  // The padding alone is 70,000 bytes, past the limit of 65,536. The command comes before it, so a
  // server that acted on the first part of a body would fill the shape.
  std::string body =
      R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}], "padding": ")" +
      std::string(70000, 'x') + "\"}";
  auto [status, answer] = Post("/api/command", body, Headers());
  EXPECT_EQ(status, 413);
  EXPECT_NE(answer["error"].get<std::string>().find("larger than 65536 bytes"), std::string::npos);
  EXPECT_EQ(ShapeIn(State(), "body")["filled"], false);
}

// Every body is bounded before it is read, however it is framed: a
// chunked one, one that says no length, one that would unpack to more.
TEST_F(EditServerTest, EveryBodyIsBoundedBeforeItIsRead) {
  // Token, Host and content type are right, so only the framing can be at fault. The blank line
  // that ends a head is left off for each row to add its own headers first.
  const std::string head =
      "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(editor->Port()) +
      "\r\nX-Pelmorph-Token: " + editor->Token() + "\r\nContent-Type: application/json\r\n";
  // Ends inside an open string, which the rows can lengthen at will and close with a quote and a
  // brace.
  const std::string fill =
      R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}], "padding": ")";
  // 8 MiB of JSON in chunks of 64 KiB, the first of them a whole command.
  std::string chunked;
  // Appends one chunk to `chunked`: the size in hexadecimal, a line break, the data, a line break.
  // A chunk of 65,536 bytes starts with the line "10000".
  auto chunk = [&](const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    chunked += size + data + "\r\n";
  };
  chunk(fill);
  // 128 * 65,536 bytes are the 8 MiB; no single chunk is larger than the limit for a body, so the
  // server has to add them up.
  for (int i = 0; i < 128; ++i) chunk(std::string(65536, 'x'));
  chunk("\"}");
  // A chunk of size zero ends the body.
  chunked += "0\r\n\r\n";
  struct Row {
    const char* label;
    std::string request;
    // 413 is for a body too large, 431 for a head too large, 415 for a compressed body, 501 for an
    // unknown transfer coding and 400 for framing that is broken or says two things. The size of
    // twenty hexadecimal digits does not fit in 64 bits and must count as too large, not wrap
    // round to a small number.
    int status;
  } rows[] = {
      {"chunked, past the limit", head + "Transfer-Encoding: chunked\r\n\r\n" + chunked, 413},
      {"a length past the limit", head + "Content-Length: 10000000000\r\n\r\n" + fill, 413},
      {"compressed",
       head + "Content-Encoding: gzip\r\nContent-Length: 20\r\n\r\n" + std::string(20, '\x1f'),
       415},
      {"both a length and chunks",
       head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{...}\r\n0\r\n\r\n",
       400},
      {"another transfer coding", head + "Transfer-Encoding: gzip, chunked\r\n\r\n", 501},
      {"two lengths", head + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
      {"a length that is no number", head + "Content-Length: 1e3\r\n\r\n{}", 400},
      {"a chunk size that is no number", head + "Transfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"a chunk size past any limit",
       head + "Transfer-Encoding: chunked\r\n\r\nffffffffffffffffffff\r\n", 413},
      {"a head past 16 KiB", head + "X-Padding: " + std::string(20000, 'p') + "\r\n\r\n", 431},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Sent raw, since an HTTP client would frame its requests properly, and on a new connection
    // for each row, since the server closes it after refusing.
    RawConnection connection(editor->Port());
    connection.Send(row.request);  // may stop early: the server has answered and closed
    std::string answer = connection.ReadAll(5);
    EXPECT_EQ(RawConnection::Status(answer), row.status) << answer.substr(0, 300);
    EXPECT_NE(answer.find("{\"error\":"), std::string::npos) << answer.substr(0, 300);
    // The rest of a refused body may still be on its way. On a connection left open it would be
    // taken for the next request.
    EXPECT_TRUE(connection.ClosedByServer());
  }
  // A body without a length is no body: the bytes after the head are no
  // part of the request, which asks for nothing.
  RawConnection unframed(editor->Port());
  unframed.Send(head + "\r\n" + fill + "\"}");
  unframed.EndSending();
  EXPECT_EQ(RawConnection::Status(unframed.ReadAll(5)), 400);

  json state = State();
  EXPECT_EQ(ShapeIn(state, "body")["filled"], false) << "no command ran";
  EXPECT_EQ(state["revision"], 0);
  // Bodies within the limit, chunked or not, are read.
  chunked.clear();
  // The JSON is split between two chunks, neither of them valid alone, so the server must join
  // them before parsing. The string was emptied first because `chunk` appends to it.
  chunk(R"({"commands": )");
  chunk(R"([{"command": "fill", "arguments": {"shape": "body"}}]})");
  chunked += "0\r\n\r\n";
  RawConnection framed(editor->Port());
  framed.Send(head + "Transfer-Encoding: chunked\r\n\r\n" + chunked);
  EXPECT_EQ(RawConnection::Status(framed.ReadAll(2)), 200);
  EXPECT_EQ(ShapeIn(State(), "body")["filled"], true);
}

// The second editor has an output of its own, so the port is the only thing the two could quarrel
// over.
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

// An output that cannot be written is found when the editor starts, not
// at the first save. (Run through `timeout`: an editor that started would
// serve until stopped.)
// With --json the editor says where it is and what was not saved as one
// object each.
TEST(EditServerStartTest, WithJsonTheEditorSaysItsAddressAndItsEndAsObjects) {
  ToolRunner tool;
  EditorProcess editor(tool, ToolRunner::Sample("sample-symbol.pelmorph.json"),
                       {"-o", tool.Path("out.json"), "--json"});
  ASSERT_GT(editor.Port(), 0) << editor.Printed() << tool.Read("editor.stderr");
  httplib::Client client("127.0.0.1", editor.Port());
  httplib::Result result = client.Post(
      "/api/command", {{"X-Pelmorph-Token", editor.Token()}},
      R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 30}}]})",
      "application/json");
  ASSERT_TRUE(result && result->status == 200);
  EXPECT_EQ(editor.Stop(), 0) << tool.Read("editor.stderr");
  // Read after the stop, as the second line is printed only then. One object to a line: the first
  // from the start, the other from the end.
  std::istringstream lines(editor.Printed());
  std::string first, last;
  std::getline(lines, first);
  std::getline(lines, last);
  const json start = json::parse(first, nullptr, false);
  ASSERT_TRUE(start.is_object()) << editor.Printed();
  EXPECT_EQ(start["output"], tool.Path("out.json"));
  EXPECT_EQ(start["address"],
            "http://127.0.0.1:" + std::to_string(editor.Port()) + "/?token=" + editor.Token());
  const json end = json::parse(last, nullptr, false);
  ASSERT_TRUE(end.is_object()) << editor.Printed();
  EXPECT_EQ(end["stopped"], true);
  EXPECT_EQ(end["unsaved"], json::array({"width body 30"}));
  // With --json the unsaved changes are named on standard output, and nothing is written to
  // stderr, where they go otherwise.
  EXPECT_EQ(tool.Read("editor.stderr"), "");
}

TEST(EditServerStartTest, AnOutputThatCannotBeWrittenStopsTheEditorAtOnce) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("locked.json", "LOCKED");
  ASSERT_EQ(chmod(tool.Path("locked.json").c_str(), 0444), 0);
  // `readonly.json` is a document that can be read but not replaced. It is used without -o, where
  // the document itself is the output.
  ASSERT_EQ(tool.Shell("cp sample.json readonly.json && chmod 0444 readonly.json && mkdir folder"),
            0);
  struct Row {
    const char* arguments;
    const char* message;
  } rows[] = {
      {"sample.json -o /nonexistent/x.json",
       "/nonexistent/x.json: cannot be written: the folder /nonexistent does not exist"},
      {"sample.json -o locked.json",
       "locked.json: is read-only (mode 0444); pass --force to replace it"},
      {"readonly.json", "readonly.json: is read-only (mode 0444); pass --force to replace it"},
      {"sample.json -o folder", "folder: is a directory, not a file"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    ToolResult result = tool.Run(std::string("edit ") + row.arguments, "timeout 10");
    EXPECT_EQ(result.exitCode, 2);
    // Compared as a whole, so the message is one line with nothing before or after it.
    EXPECT_EQ(result.err, std::string("pelmorph: error: ") + row.message + "\n");
    EXPECT_EQ(result.out, "");
  }
  EXPECT_EQ(tool.Read("locked.json"), "LOCKED");
  // With --force a read-only output is taken.
  ToolRunner other;
  other.Write("locked.json", "LOCKED");
  ASSERT_EQ(chmod(other.Path("locked.json").c_str(), 0444), 0);
  std::string document = ToolRunner::Sample("sample-symbol.pelmorph.json");
  EditorProcess forced(other, document, {"--force", "-o", other.Path("locked.json")});
  // It is enough that the editor starts: the same output without --force is refused in the rows
  // above. Nothing is saved here.
  EXPECT_GT(forced.Port(), 0) << forced.Printed() << other.Read("editor.stderr");
  EXPECT_EQ(forced.Stop(), 0);
}

TEST_F(EditServerTest, ThePageIsServedWithTheTokenAndAStrictPolicy) {
  // A browser opening the printed address can send no header of its own, so the page takes the
  // token from the query.
  httplib::Result page = client->Get(("/?token=" + editor->Token()).c_str());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("content=\"" + editor->Token() + "\""), std::string::npos);
  // The placeholder must be replaced wherever it stands in the page.
  EXPECT_EQ(page->body.find("@TOKEN@"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  // The modules carry the token in their path, as their relative imports do.
  httplib::Result script = client->Get(("/page/" + editor->Token() + "/main.js").c_str());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  // Only the beginning is compared, so a character set may follow the type.
  EXPECT_EQ(script->get_header_value("Content-Type").rfind("text/javascript", 0), 0u);
  EXPECT_NE(script->body.find("import "), std::string::npos);
  // A wrong token gives 403 even for a module that exists, while the right token with an unknown
  // name gives 404.
  httplib::Result foreign = client->Get(("/page/" + std::string(32, 'a') + "/main.js").c_str());
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  httplib::Result none = client->Get(("/page/" + editor->Token() + "/nothing.js").c_str());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->status, 404);
  // Nothing else is served: not the document, nor any file beside it.
  for (const char* path : {"/sample.json", "/out.json", "/../sample.json", "/editor.stderr"}) {
    SCOPED_TRACE(path);
    // Sent with the right token, so that a 404 means there is no such path and not that the
    // request was turned away for its token.
    httplib::Result other = client->Get(path, Headers());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 404);
    EXPECT_EQ(other->body.find("valve"), std::string::npos);
  }
}

// The save falls between the second and the third edit, so only the angle is left to be named, in
// the singular.
TEST_F(EditServerTest, CtrlCEndsTheEditorAndNamesWhatIsNotSaved) {
  Command({Call("width", {{"shape", "body"}, {"width", 44}})});
  Command({Call("fill", {{"shape", "body"}})});
  Post("/api/save", "{}", Headers());
  Command({Call("angle", {{"shape", "body"}, {"angle", 30}})});
  EXPECT_EQ(editor->Stop(), 0);
  std::string errors = tool.Read("editor.stderr");
  EXPECT_NE(
      errors.find("1 change was not saved to " + tool.Path("out.json") + ":\n  angle body 30\n"),
      std::string::npos)
      << errors;
  // Stopping does not save: the file has the angle of the last save, 0, not the 30 set after it.
  EXPECT_EQ(ShapeIn(tool.Inspect("out.json"), "body")["angle"], 0);
}

}  // namespace
