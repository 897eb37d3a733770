// `pelmorph edit`: its JSON API against the running tool on a loopback
// port: each command, refusals, undo and redo, save, and the requests it
// must refuse (token, Host, Origin, malformed and oversized bodies).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "EditorProcess.h"
#include "RawConnection.h"

namespace {

using json = nlohmann::json;

class EditServerTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(ToolRunner::Sample("sample-symbol.pelmorph.json")); }
  // Edits `text` (the editor running before is stopped).
  void Start(const std::string& text) {
    // An editor stopped before it serves may miss its Ctrl+C (the HTTP
    // library's stop before its listen): it answers once first.
    if (client) State();
    client.reset();
    editor.reset();
    editor = std::make_unique<EditorProcess>(tool, text);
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
  // One action of the structured calls `calls`.
  json Command(const std::vector<json>& calls) {
    auto [status, answer] = Post("/api/command", json{{"commands", calls}}.dump(), Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    return answer;
  }
  static json Call(const char* command, json arguments) {
    return json{{"command", command}, {"arguments", std::move(arguments)}};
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
  // A shape an answer gives in full.
  static json ShapeIn(const json& state, const std::string& id) {
    for (const json& shape : state["shapes"])
      if (shape["id"] == id) return shape;
    ADD_FAILURE() << "no shape " << id << " in " << state.dump();
    return json();
  }
  // What the module says of shape `id` now, as the page asks it.
  json Inspected(const std::string& id) {
    auto [status, answer] = Post("/api/shapes", json{{"ids", {id}}}.dump(), Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    if (answer["shapes"].size() != 1) {
      ADD_FAILURE() << "no shape " << id << " in " << answer.dump();
      return json();
    }
    return answer["shapes"][0];
  }

  ToolRunner tool;
  std::unique_ptr<EditorProcess> editor;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(EditServerTest, EachCommandIsCarriedOutByTheModuleAndAnsweredWithTheNewState) {
  struct Row {
    json call;
    const char* command;  // the call as a script line
    const char* shape;
    const char* property;
    json expected;
  };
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
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    json answer = Command({row.call});
    ASSERT_EQ(answer["results"].size(), 1u);
    EXPECT_EQ(answer["results"][0]["code"], "S_OK");
    EXPECT_FALSE(answer["results"][0]["refused"].get<bool>());
    json shape = ShapeIn(answer["state"], row.shape);
    EXPECT_EQ(shape[row.property], row.expected);
    EXPECT_EQ(shape["drawing"][1], row.shape) << "the answer draws the shape anew";
    EXPECT_EQ(answer["state"]["undo"], row.command);
  }
  // The editor agrees with what the answers said.
  EXPECT_EQ(Inspected("body")["width"], 50);
  EXPECT_EQ(Inspected("wheel")["radius"], 9);
  // A polyline's drawing follows its box: its vertices are scaled (the
  // drawing grows, so the answer is the whole state).
  json answer = Command({Call("width", {{"shape", "pipe"}, {"width", 60}})});
  ASSERT_EQ(answer["results"].size(), 1u);
  EXPECT_EQ(answer["results"][0]["code"], "S_OK");
  EXPECT_EQ(Inspected("pipe")["vertices"], json::parse("[[-30, -4], [-10, 4], [10, -4], [30, 4]]"));
  EXPECT_EQ(State()["unsaved"].size(), std::size(rows) + 1);
}

// The item of feature `id` in the first panel of `drawing` that draws it.
json ItemOf(const json& drawing, const std::string& id) {
  for (const json& panel : drawing["panels"])
    for (const json& item : panel["items"])
      if (item[1] == id) return item;
  ADD_FAILURE() << "no item of " << id;
  return json();
}

// The page draws what `render` draws: the representations, and the view
// as `render --view` draws it, each feature given as what its element
// holds; after an edit, a shape's new drawing is the one the whole drawing
// then has.
TEST_F(EditServerTest, TheDrawingsAreTheOnesRenderMakes) {
  json state = State();
  // (The editor was given the document's full path, which names the drawing.)
  ToolResult panels = tool.Run("render " + tool.Path("sample.json") + " -o -");
  ToolResult placed = tool.Run("render --view " + tool.Path("sample.json") + " -o -");
  ASSERT_EQ(panels.exitCode, 0) << panels.err;
  ASSERT_EQ(placed.exitCode, 0) << placed.err;
  // Render's picture without its features' elements (and its style sheet:
  // the page has its own), and the ids of those, panel by panel.
  using Ids = std::vector<std::vector<std::string>>;
  auto apart = [](const std::string& svg, Ids* ids) {
    std::istringstream lines(svg);
    std::string line, kept;
    bool styled = false;
    while (std::getline(lines, line)) {
      if (line.rfind("  <style>", 0) == 0) {
        styled = true;
        continue;
      }
      if (line.rfind("  <g class=\"panel\"", 0) == 0) ids->emplace_back();
      const std::string::size_type at = line.find(" data-feature=\"");
      if (line.rfind("      <", 0) == 0 && at != std::string::npos) {
        const std::string::size_type from = at + 15;
        ids->back().push_back(line.substr(from, line.find('"', from) - from));
        continue;
      }
      kept += line + "\n";
    }
    EXPECT_TRUE(styled) << "render keeps strokes of one width on the screen";
    return kept;
  };
  auto itemIds = [](const json& drawing) {
    Ids ids;
    for (const json& panel : drawing["panels"]) {
      ids.emplace_back();
      for (const json& item : panel["items"]) ids.back().push_back(item[1]);
    }
    return ids;
  };
  Ids ids, viewIds;
  EXPECT_EQ(state["drawing"]["svg"], apart(panels.out, &ids));
  EXPECT_EQ(state["viewDrawing"]["svg"], apart(placed.out, &viewIds));
  EXPECT_EQ(itemIds(state["drawing"]), ids);
  EXPECT_EQ(itemIds(state["viewDrawing"]), viewIds);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].size(), 7u) << "the shapes and the text of valve.main";
  // Every number of the element, as render writes it:
  // <rect x="-20" y="-12" width="40" height="24" rx="4" ry="4"/> under
  // matrix(1 0 0 1 0 0), and the dial's turn of 30 degrees.
  EXPECT_NE(
      panels.out.find("<g data-feature=\"body\" transform=\"matrix(1 0 0 1 0 0)\" fill=\"none\" "
                      "stroke=\"#08519c\"><rect x=\"-20\" y=\"-12\" width=\"40\" "
                      "height=\"24\" rx=\"4\" ry=\"4\"/></g>"),
      std::string::npos);
  EXPECT_EQ(ItemOf(state["drawing"], "body"),
            json::parse(R"(["rect", "body", false, 1, 0, 0, 1, 0, 0, -20, -12, 40, 24, 4])"));
  EXPECT_NE(panels.out.find("transform=\"matrix(0.866025404 0.5 -0.5 0.866025404 28 0)\""),
            std::string::npos);
  EXPECT_NE(ItemOf(state["drawing"], "dial").dump().find(",0.866025404,0.5,-0.5,0.866025404,28,0,"),
            std::string::npos);

  json answer = Command({Call("position", {{"shape", "body"}, {"x", 5}, {"y", -6}})});
  json body = ShapeIn(answer["state"], "body");
  EXPECT_EQ(body["drawing"][7], 5);
  EXPECT_EQ(body["drawing"][8], -6);
  EXPECT_NE(body["viewDrawing"], body["drawing"]) << "the view places the symbol elsewhere";
  state = State();
  EXPECT_EQ(ItemOf(state["drawing"], "body"), body["drawing"]);
  EXPECT_EQ(ItemOf(state["viewDrawing"], "body"), body["viewDrawing"]);
}

// The whole state gives each shape the page edits as a line: its id, its
// type, its position and its box (xMin, yMin, xMax, yMax), a text what it
// says and, in a view, its owner's matrix there: what the module says.
TEST_F(EditServerTest, TheWholeStateGivesEachShapeItsTypePositionAndBox) {
  json state = State();
  json inspected = tool.Inspect("sample.json");
  std::map<std::string, json> byId;
  for (const char* section : {"shapes", "texts"})
    for (const json& shape : inspected[section]) byId[shape["id"]] = shape;
  ASSERT_EQ(state["shapes"].size(), byId.size());
  for (const json& line : state["shapes"]) {
    const json& shape = byId[line[0]];
    SCOPED_TRACE(line.dump());
    EXPECT_EQ(state["types"][line[1].get<std::size_t>()], shape["type"]);
    EXPECT_EQ(json::array({line[2], line[3]}), shape["position"]);
    if (shape.contains("box")) {
      std::vector<double> xs, ys;
      for (const json& corner : shape["box"]) {
        xs.push_back(corner[0]);
        ys.push_back(corner[1]);
      }
      EXPECT_EQ(line[4], json::array({*std::min_element(xs.begin(), xs.end()),
                                      *std::min_element(ys.begin(), ys.end()),
                                      *std::max_element(xs.begin(), xs.end()),
                                      *std::max_element(ys.begin(), ys.end())}));
    } else {
      EXPECT_TRUE(line[4].is_null());
    }
    const json more = line.size() > 5 ? line[5] : json::object();
    EXPECT_EQ(more.value("text", json()), shape.value("text", json()));
    // Where the view draws it, the matrix of its owner there.
    bool inView = false;
    for (const json& item : state["viewDrawing"]["panels"][0]["items"])
      inView = inView || item[1] == line[0];
    EXPECT_EQ(more.contains("matrixInView"), inView);
    if (inView && shape.contains("matrixInView")) {
      EXPECT_EQ(more["matrixInView"], shape["matrixInView"]);
    }
  }
  // And the page asks for all of it where it needs it.
  auto [status, answer] =
      Post("/api/shapes", R"({"ids": ["dial", "label", "nothing", "valve.main"]})", Headers());
  ASSERT_EQ(status, 200) << answer.dump();
  ASSERT_EQ(answer["shapes"].size(), 2u);
  EXPECT_EQ(answer["shapes"][0], byId["dial"]);
  EXPECT_EQ(answer["shapes"][1], byId["label"]);
  EXPECT_EQ(answer["missing"], json::array({"nothing", "valve.main"}));
  EXPECT_EQ(Post("/api/shapes", R"({"ids": "dial"})", Headers()).first, 400);
  EXPECT_EQ(Post("/api/shapes", R"({"ids": [1]})", Headers()).first, 400);
}

// The panel is made of the command table: each value a row says it sets
// for a type of shape is a value the module gives such a shape, and the
// row takes it back as it is.
TEST_F(EditServerTest, EveryValueTheTableSetsIsOneTheShapeHas) {
  Command({json{{"command", "add"},
                {"variant", "pin"},
                {"arguments",
                 {{"representation", "valve.main"},
                  {"x", -30},
                  {"y", 0},
                  {"length", 10},
                  {"angle", 0},
                  {"name", "IN"},
                  {"type", "input"},
                  {"id", "in"}}}}});
  httplib::Result described = client->Get("/api/commands", Headers());
  ASSERT_TRUE(described && described->status == 200);
  const json rows = json::parse(described->body);
  std::set<std::string> checked;
  for (const char* id : {"body", "pipe", "stem", "port", "wheel", "dial", "label", "in"}) {
    const json shape = Inspected(id);
    for (const json& row : rows) {
      if (!row["types"].is_array() || row["effect"] != "edit") continue;
      bool serves = false;
      for (const json& type : row["types"]) serves = serves || type == shape["type"];
      if (!serves) continue;
      SCOPED_TRACE(std::string(id) + ": " + row["command"].get<std::string>());
      json arguments{{row["parameters"][0]["name"], id}};
      bool sets = row.contains("value");
      for (const json& parameter : row["parameters"]) {
        if (parameter["field"].is_null()) continue;
        const json::json_pointer pointer(parameter["field"].get<std::string>());
        ASSERT_TRUE(shape.contains(pointer)) << "the shape has no " << pointer.to_string();
        json value = shape[pointer];
        // A flag that stands for a value is given when it sets it as it is.
        if (parameter.contains("value")) value = parameter["value"] == value;
        if (value.is_array() && !value.empty() && value[0].is_array()) value = value.flatten();
        if (value.is_object()) {
          json flat = json::array();  // vertices, x1 y1 x2 y2 ...
          for (const auto& entry : value.items()) flat.push_back(entry.value());
          value = flat;
        }
        arguments[parameter["name"]] = value;
        sets = true;
      }
      ASSERT_TRUE(sets);
      // Of fill and unfill, the one that says what the shape is.
      if (row.contains("value") &&
          row["value"] != shape[json::json_pointer("/" + row["field"].get<std::string>())])
        continue;
      json answer = Command({json{{"command", row["command"]}, {"arguments", arguments}}});
      EXPECT_FALSE(answer["results"][0]["refused"].get<bool>()) << answer["results"][0].dump();
      json after = Inspected(id);
      after.erase("reports");
      json before = shape;
      before.erase("reports");
      EXPECT_EQ(after, before) << "set as it was, it stays";
      checked.insert(std::string(id) + " " + row["command"].get<std::string>());
    }
  }
  for (const char* pair : {"body width", "body unfill", "pipe shape-data", "port position",
                           "dial x-radius", "label text", "in pin", "in shape-data"})
    EXPECT_EQ(checked.count(pair), 1u) << pair;
}

// Ids of any length: the scale each shape is drawn at comes from the
// renderer, not from reading back the picture it has just written.
TEST(EditServerDocumentTest, RepresentationsWithHugeIdsAreEditedAtTheirPanelsScale) {
  std::string document = ToolRunner::Sample("sample-symbol.pelmorph.json");
  const std::string huge(50000, 'r');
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
      R"({"commands": [{"command": "add", "variant": "point", "arguments": {"representation": ")" +
          huge + R"(", "x": 1, "y": 2, "id": "p"}}]})",
      "application/json");
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body.substr(0, 500);
  const json answer = json::parse(result->body);
  json point;
  for (const json& shape : answer["state"]["shapes"])
    if (shape["id"] == "p") point = shape;
  ASSERT_TRUE(point.is_object()) << result->body.substr(0, 500);
  // The new point is drawn as the whole drawing draws it, at its panel's
  // scale (a point's radius is three pixels of it).
  result = client.Get("/api/state", token);
  ASSERT_TRUE(result && result->status == 200);
  const json state = json::parse(result->body);
  ASSERT_EQ(state["drawing"]["panels"][0]["id"], huge);
  EXPECT_NE(state["drawing"]["svg"].get<std::string>().find("id=\"panel-" + huge + "\""),
            std::string::npos);
  EXPECT_EQ(ItemOf(state["drawing"], "p"), point["drawing"]);
  EXPECT_NEAR(
      point["drawing"][4].get<double>() * state["drawing"]["panels"][0]["scale"].get<double>(), 3,
      1e-6);
  EXPECT_EQ(editor.Stop(), 0) << tool.Read("editor.stderr");
}

// A change of structure is answered with what it changed: the lists that
// changed and the representation sets; one that makes or deletes a panel
// (a representation) with the whole state.
TEST_F(EditServerTest, AChangeOfStructureIsAnsweredWithWhatItChanged) {
  json answer =
      Command({Call("set-current", {{"set", "valve"}, {"representation", "valve.simple"}})});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK");
  json state = answer["state"];
  EXPECT_FALSE(state["full"].get<bool>());
  ASSERT_EQ(state["representationSets"].size(), 1u);
  EXPECT_EQ(state["representationSets"][0]["current"], "valve.simple");
  EXPECT_EQ(state["representations"], json::array()) << "no list changed";
  EXPECT_EQ(state["removed"], json::array());
  answer = Step("undo");
  EXPECT_EQ(answer["state"]["representationSets"][0]["current"], "valve.main");

  auto panelIds = [](const json& state) {
    std::vector<std::string> ids;
    for (const json& panel : state["drawing"]["panels"]) ids.push_back(panel["id"]);
    return ids;
  };
  answer = Command({Call("delete", {{"features", {"valve.simple"}}})});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK") << answer.dump();
  EXPECT_TRUE(answer["state"]["full"].get<bool>());
  EXPECT_EQ(panelIds(answer["state"]), std::vector<std::string>{"valve.main"});
  answer = Step("undo");
  EXPECT_TRUE(answer["state"]["full"].get<bool>());
  EXPECT_EQ(panelIds(answer["state"]), (std::vector<std::string>{"valve.main", "valve.simple"}));
}

TEST_F(EditServerTest, ARefusedWidthIsSaidInPlainWordsAndChangesNothing) {
  json answer = Command({Call("width", {{"shape", "body"}, {"width", 7}})});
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
  EXPECT_EQ(answer["results"][0]["code"], "E_UNEXPECTED");
  EXPECT_TRUE(answer["results"][0]["refused"].get<bool>());
  EXPECT_EQ(answer["results"][0]["reason"],
            "refused: the shape data of a polyline is its vertices, an x and a y for each of two "
            "or more; 1 value was given");
  EXPECT_TRUE(answer["state"]["undo"].is_null());
}

TEST_F(EditServerTest, UndoAndRedoTakeBackAndReapplyWholeActions) {
  // One drag of a corner: two commands, one action.
  Command({Call("width", {{"shape", "body"}, {"width", 30}}),
           Call("height", {{"shape", "body"}, {"height", 20}})});
  Command({Call("position", {{"shape", "body"}, {"x", 1}, {"y", 2}})});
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
  answer = Command({Call("angle", {{"shape", "body"}, {"angle", 45}})});
  EXPECT_TRUE(answer["state"]["redo"].is_null());
  EXPECT_EQ(State()["unsaved"], json::array({"width body 30; height body 20", "angle body 45"}));
}

// The page sends calls, not lines: an id that holds a blank, a '#' or a
// quote is a plain string, and the action reads as a script line.
TEST_F(EditServerTest, AnIdWithABlankIsAPlainStringOfTheCall) {
  std::string text = ToolRunner::Sample("sample-symbol.pelmorph.json");
  for (std::string::size_type at; (at = text.find("\"body\"")) != std::string::npos;)
    text.replace(at, 6, "\"my \\\"body\\\" #1\"");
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
  for (const json& row : rows)
    if (row["command"] == "add" && row["variant"] == "rectangle") add = row;
  ASSERT_TRUE(add.is_object()) << rows.dump();
  EXPECT_EQ(add["alias"], "DifRectangle");
  EXPECT_EQ(add["effect"], "make");
  EXPECT_EQ(add["parameters"][0]["name"], "representation");
  EXPECT_EQ(add["parameters"][0]["kind"], "feature");
}

// A shape made or deleted is answered with what changed: the shape in
// full, with its drawing, and the lists of its representation; deleted,
// its id; undone, it comes back. One made beyond its panel's frame has the
// panels laid out anew: the answer is the whole state.
TEST_F(EditServerTest, AShapeMadeOrDeletedIsAnsweredWithWhatChanged) {
  json add{{"command", "add"},
           {"variant", "rectangle"},
           {"arguments",
            {{"representation", "valve.main"},
             {"x", 30},
             {"y", 0},
             {"width", 8},
             {"height", 4},
             {"angle", "90deg"},
             {"filled", true},
             {"id", "lid"}}}};
  json answer = Command({add});
  EXPECT_EQ(answer["results"][0]["code"], "S_OK") << answer.dump();
  EXPECT_EQ(answer["results"][0]["values"]["id"], "lid");
  json state = answer["state"];
  EXPECT_FALSE(state["full"].get<bool>());
  json lid = ShapeIn(state, "lid");
  EXPECT_EQ(lid["angle"], 90);
  EXPECT_EQ(lid["filled"], true);
  EXPECT_EQ(lid["drawing"][0], "rect");
  ASSERT_EQ(state["representations"].size(), 1u);
  EXPECT_EQ(state["representations"][0]["id"], "valve.main");
  EXPECT_EQ(state["representations"][0]["geometries"].back(), "lid");
  EXPECT_EQ(state["removed"], json::array());
  EXPECT_EQ(state["undo"], "add rectangle valve.main 30 0 8 4 --angle 90 --filled --id lid");

  answer = Command({Call("delete", {{"features", {"lid", "stem"}}})});
  EXPECT_EQ(answer["results"][0]["values"]["deleted"], json::array({"stem", "lid"}));
  state = answer["state"];
  EXPECT_FALSE(state["full"].get<bool>());
  EXPECT_EQ(state["removed"], json::array({"lid", "stem"}));
  EXPECT_EQ(state["representations"][0]["geometries"],
            json::array({"body", "pipe", "port", "wheel", "dial"}));
  for (const json& shape : state["shapes"]) EXPECT_NE(shape["id"], "lid");
  answer = Step("undo");
  EXPECT_EQ(ShapeIn(answer["state"], "lid")["width"], 8);
  EXPECT_EQ(ShapeIn(answer["state"], "stem")["drawing"][0], "polyline");
  EXPECT_EQ(answer["state"]["representations"][0]["geometries"],
            json::array({"body", "pipe", "stem", "port", "wheel", "dial", "lid"}));

  add["arguments"]["x"] = 500;
  add["arguments"]["id"] = "far";
  answer = Command({add});
  EXPECT_TRUE(answer["state"]["full"].get<bool>());
  bool listed = false;
  for (const json& line : answer["state"]["shapes"]) listed = listed || line[0] == "far";
  EXPECT_TRUE(listed);
}

// A pin made and set by the page's structured calls: what the page learns
// of it gives its fields and where it connects, moved with it; the whole
// state's line of a pin, its number.
TEST_F(EditServerTest, APinsFieldsAndConnectionAreInTheState) {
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
  const std::string id = answer["results"][0]["values"]["id"];
  json pin = Inspected(id);
  EXPECT_EQ(pin["type"], "DifPin");
  EXPECT_EQ(pin["number"], "3");
  EXPECT_EQ(pin["name"], "IN");
  EXPECT_EQ(pin["electricalType"], "input");
  EXPECT_EQ(pin["pinStyle"], "line");
  EXPECT_EQ(pin["connectionPoint"], json::array({-30, 5}));

  answer = Command({Call("pin", {{"pin", id}, {"style", "clock"}, {"hidden", true}}),
                    Call("position", {{"shape", id}, {"x", 0}, {"y", 0}})});
  EXPECT_EQ(answer["state"]["undo"],
            "pin " + id + " --style clock --hidden; position " + id + " 0 0")
      << answer.dump();
  pin = ShapeIn(answer["state"], id);
  json drawn = pin;
  for (const char* drawing : {"drawing", "viewDrawing"}) drawn.erase(drawing);
  EXPECT_EQ(drawn, Inspected(id)) << "what changed is what the module says";
  EXPECT_EQ(pin["pinStyle"], "clock");
  EXPECT_EQ(pin["hidden"], true);
  EXPECT_EQ(pin["connectionPoint"], json::array({-2.5, 0}));
  answer = Step("undo");
  pin = ShapeIn(answer["state"], id);
  EXPECT_EQ(pin["pinStyle"], "line");
  EXPECT_EQ(pin["connectionPoint"], json::array({-30, 5}));

  const json state = State();
  json line;
  for (const json& shape : state["shapes"])
    if (shape[0] == id) line = shape;
  ASSERT_TRUE(line.is_array()) << state["shapes"].dump();
  EXPECT_EQ(state["types"][line[1].get<std::size_t>()], "DifPin");
  EXPECT_EQ(line[5]["number"], "3");
}

TEST_F(EditServerTest, SaveWritesTheOutputAndOnlyIt) {
  std::string original = tool.Read("sample.json");
  Command({Call("width", {{"shape", "body"}, {"width", 44}})});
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
  Command({Call("width", {{"shape", "body"}, {"width", 44}})});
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

  EXPECT_EQ(Inspected("body")["width"], 40);
  EXPECT_EQ(State()["revision"], 0);
  // The editor's own origin passes.
  auto [status, answer] =
      Post("/api/command",
           R"({"commands": [{"command": "width", "arguments": {"shape": "body", "width": 50}}]})",
           Headers("Origin", "http://" + own));
  EXPECT_EQ(status, 200) << answer.dump();
}

// The token is compared byte for byte over its whole length, and the Host
// and Origin are the editor's own loopback names exactly (a name that only
// begins like one is another site's, as DNS rebinding makes it).
TEST_F(EditServerTest, EveryByteOfTheTokenAndTheWholeHostAndOriginAreChecked) {
  const std::string token = editor->Token(), port = std::to_string(editor->Port());
  ASSERT_EQ(token.size(), 32u);
  struct Row {
    std::string label;
    const char* header;
    std::string value;
    const char* says;
  };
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
    std::string wrong = token;
    wrong[i] = wrong[i] == 'f' ? 'e' : 'f';
    rows.push_back(
        {"byte " + std::to_string(i) + " wrong", "X-Pelmorph-Token", wrong, "not this editor's"});
  }
  for (const std::string& host : std::vector<std::string>{
           "localhost.evil.example", "localhost.evil.example:" + port, "localhostx:" + port,
           "127.0.0.1.evil.example:" + port, "localhost:" + port + ".evil.example",
           "127.0.0.1:" + port + "0", "localhost:" + port + "0", "localhost", "127.0.0.1",
           "evil.localhost:" + port})
    rows.push_back({"Host " + host, "Host", host, "addressed to"});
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
    httplib::Headers headers = Headers("Host", name);
    headers.emplace("Origin", "http://" + name);
    auto [status, answer] =
        Post("/api/command",
             R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}]})", headers);
    EXPECT_EQ(status, 200) << answer.dump();
  }
}

// What the page and Ctrl+C name as not saved is counted from the save:
// actions done since, actions undone since (the last undone first), and, once the
// history went another way past the save, the file's edits that were
// replaced.
TEST_F(EditServerTest, TheUnsavedActionsAreCountedFromTheSave) {
  auto save = [this] {
    auto [status, answer] = Post("/api/save", "{}", Headers());
    EXPECT_EQ(status, 200) << answer.dump();
    EXPECT_TRUE(answer["state"]["unsaved"].empty());
  };
  Command({Call("width", {{"shape", "body"}, {"width", 41}})});
  Command({Call("width", {{"shape", "body"}, {"width", 42}})});
  Command({Call("width", {{"shape", "body"}, {"width", 43}})});
  Step("undo");
  save();  // holds 41 and 42
  EXPECT_EQ(Step("redo")["state"]["unsaved"], json::array({"width body 43"}));
  EXPECT_TRUE(Step("undo")["state"]["unsaved"].empty()) << "back to what the file holds";
  EXPECT_EQ(Step("undo")["state"]["unsaved"], json::array({"undone: width body 42"}));
  EXPECT_EQ(Step("undo")["state"]["unsaved"],
            json::array({"undone: width body 41", "undone: width body 42"}));
  EXPECT_EQ(Step("redo")["state"]["unsaved"], json::array({"undone: width body 42"}));
  // A new action where the file's second one was: no undoing gets back to
  // the file.
  json answer = Command({Call("height", {{"shape", "body"}, {"height", 20}})});
  EXPECT_EQ(answer["state"]["unsaved"],
            json::array({"the file holds edits that were undone since, and replaced",
                         "width body 41", "height body 20"}));
  EXPECT_EQ(
      Step("undo")["state"]["unsaved"],
      json::array({"the file holds edits that were undone since, and replaced", "width body 41"}));
  save();
  EXPECT_EQ(Command({Call("angle", {{"shape", "body"}, {"angle", 5}})})["state"]["unsaved"],
            json::array({"angle body 5"}));
  EXPECT_EQ(editor->Stop(), 0);
  EXPECT_NE(tool.Read("editor.stderr").find(":\n  angle body 5\n"), std::string::npos)
      << tool.Read("editor.stderr");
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
    ASSERT_TRUE(answer.is_object());
    EXPECT_NE(answer["error"].get<std::string>().find(row.says), std::string::npos)
        << answer.dump();
  }
  httplib::Result form =
      client->Post("/api/command", Headers(),
                   R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}]})",
                   "application/x-www-form-urlencoded");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->status, 400) << "a form post is no JSON request";

  EXPECT_EQ(Inspected("body")["width"], 40);
  EXPECT_EQ(Inspected("body")["filled"], false);
  EXPECT_EQ(State()["revision"], 0);
}

TEST_F(EditServerTest, AnOversizedBodyIsRefusedUnread) {
  std::string body =
      R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}], "padding": ")" +
      std::string(70000, 'x') + "\"}";
  auto [status, answer] = Post("/api/command", body, Headers());
  EXPECT_EQ(status, 413);
  EXPECT_NE(answer["error"].get<std::string>().find("larger than 65536 bytes"), std::string::npos);
  EXPECT_EQ(Inspected("body")["filled"], false);
}

// Every body is bounded before it is read, however it is framed: a
// chunked one, one that says no length, one that would unpack to more.
TEST_F(EditServerTest, EveryBodyIsBoundedBeforeItIsRead) {
  const std::string head =
      "POST /api/command HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(editor->Port()) +
      "\r\nX-Pelmorph-Token: " + editor->Token() + "\r\nContent-Type: application/json\r\n";
  const std::string fill =
      R"({"commands": [{"command": "fill", "arguments": {"shape": "body"}}], "padding": ")";
  // 8 MiB of JSON in chunks of 64 KiB, the first of them a whole command.
  std::string chunked;
  auto chunk = [&](const std::string& data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    chunked += size + data + "\r\n";
  };
  chunk(fill);
  for (int i = 0; i < 128; ++i) chunk(std::string(65536, 'x'));
  chunk("\"}");
  chunked += "0\r\n\r\n";
  struct Row {
    const char* label;
    std::string request;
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
    RawConnection connection(editor->Port());
    connection.Send(row.request);  // may stop early: the server has answered and closed
    std::string answer = connection.ReadAll(5);
    EXPECT_EQ(RawConnection::Status(answer), row.status) << answer.substr(0, 300);
    EXPECT_NE(answer.find("{\"error\":"), std::string::npos) << answer.substr(0, 300);
    EXPECT_TRUE(connection.ClosedByServer());
  }
  // A body without a length is no body: the bytes after the head are no
  // part of the request, which asks for nothing.
  RawConnection unframed(editor->Port());
  unframed.Send(head + "\r\n" + fill + "\"}");
  unframed.EndSending();
  EXPECT_EQ(RawConnection::Status(unframed.ReadAll(5)), 400);

  EXPECT_EQ(Inspected("body")["filled"], false) << "no command ran";
  EXPECT_EQ(State()["revision"], 0);
  // Bodies within the limit, chunked or not, are read.
  chunked.clear();
  chunk(R"({"commands": )");
  chunk(R"([{"command": "fill", "arguments": {"shape": "body"}}]})");
  chunked += "0\r\n\r\n";
  RawConnection framed(editor->Port());
  framed.Send(head + "Transfer-Encoding: chunked\r\n\r\n" + chunked);
  EXPECT_EQ(RawConnection::Status(framed.ReadAll(2)), 200);
  EXPECT_EQ(Inspected("body")["filled"], true);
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
  EXPECT_EQ(tool.Read("editor.stderr"), "");
}

TEST(EditServerStartTest, AnOutputThatCannotBeWrittenStopsTheEditorAtOnce) {
  ToolRunner tool;
  tool.Write("sample.json", ToolRunner::Sample("sample-symbol.pelmorph.json"));
  tool.Write("locked.json", "LOCKED");
  ASSERT_EQ(chmod(tool.Path("locked.json").c_str(), 0444), 0);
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
  EXPECT_GT(forced.Port(), 0) << forced.Printed() << other.Read("editor.stderr");
  EXPECT_EQ(forced.Stop(), 0);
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
  // Every module and style sheet of the page's folder is served: one
  // left out of the page that the tool embeds would stop the page.
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(
           std::string(PELMORPH_SOURCE_DIR) + "/tools/pelmorph/edit/page")) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".js" && entry.path().extension() != ".css") continue;
    SCOPED_TRACE(name);
    httplib::Result file = client->Get(("/page/" + editor->Token() + "/" + name).c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->status, 200);
  }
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
  EXPECT_EQ(ShapeIn(tool.Inspect("out.json"), "body")["angle"], 0);
}

}  // namespace
