// Pins through the commands, run as `run` runs them on the sample: made by
// `add pin`, their fields set by `pin`, and every command that moves,
// reshapes, copies or takes out a shape run on one: its connection point
// stands where its line starts after each, and one undo takes each back
// to the byte. Types derived from a shape's behave as that shape.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "SampleDocumentTest.h"
#include "ShapeInspector.h"
#include "ShapeMaker.h"

namespace {

using json = nlohmann::json;

struct Point {
  double x, y;
};

class PinCommandsTest : public SampleDocumentTest {
 protected:
  /// Where the pin's connection point stands, as the module gives it.
  Point Connection(const std::string& pin) {
    VORISpecObject_var point = FeatureAttributes(Find(pin)).Feature("connection");
    VORMathPoint2D at(NAN, NAN);
    if (point) ModuleCalls::ShapeAccess(point)->GetPosition(at);
    return {at.x, at.y};
  }
  /// Vertex `index` of the pin's line, placed as the module places it.
  Point Vertex(const std::string& pin, std::size_t index) {
    VORMathTransformation2D matrix;
    ModuleCalls::ShapeAccess(Find(pin))->GetMatrix(matrix);
    const std::vector<double> v = SymbolDocument::Vertices(Find(pin));
    if (v.size() < 2 * index + 2) return {NAN, NAN};
    const VORMathPoint2D p = matrix * VORMathPoint2D(v[2 * index], v[2 * index + 1]);
    return {p.x, p.y};
  }
  /// Every pin of the document stands connected where its line starts.
  void ExpectConnectionsWhereLinesStart() {
    VORIContainer* container = document->Container();
    for (int i = 1; i <= container->CountFeatures(); ++i) {
      VORISpecObject* feature = container->GetFeature(i);
      if (!FeatureKinds::IsPin(FeatureKinds::TypeOf(feature))) continue;
      const std::string id = feature->GetFeatureId();
      SCOPED_TRACE(id);
      const Point at = Connection(id), start = Vertex(id, 0);
      EXPECT_NEAR(at.x, start.x, 1e-12);
      EXPECT_NEAR(at.y, start.y, 1e-12);
    }
  }
  static void ExpectAt(const Point& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-12) << "x";
    EXPECT_NEAR(p.y, y, 1e-12) << "y";
  }
};

TEST_F(PinCommandsTest, AddPinMakesALineFromWhereItConnectsWithAPointThereAndItsFields) {
  struct Case {
    const char* line;
    const char* id;
    Point end;  // where its line ends
    const char* number;
    const char* name;
    const char* type;
    const char* style;
    bool hidden;
  } cases[] = {
      {"add pin valve.main 10 0 2.5 180", "pin-1", {7.5, 0}, "", "", "passive", "line", false},
      {"add pin valve.main 0 0 2.54 90 --number 3 --name + --type input --style inverted "
       "--hidden --id \"pin +\"",
       "pin +",
       {0, 2.54},
       "3",
       "+",
       "input",
       "inverted",
       true},
      // Along the axes the end is exact, whatever unit the angle is in.
      {"add pin valve.main 1 1 2 1.5707963267948966rad --type power_in",
       "pin-2",
       {1, 3},
       "",
       "",
       "power_in",
       "line",
       false},
      {"add pin valve.main 0 0 5 -90 --style edge_clock_high",
       "pin-3",
       {0, -5},
       "",
       "",
       "passive",
       "edge_clock_high",
       false},
      {"add pin valve.main 0 0 2 45",
       "pin-4",
       {std::sqrt(2.0), std::sqrt(2.0)},
       "",
       "",
       "passive",
       "line",
       false},
      {"add DifPin valve.simple 4 4 0 0 --number ~",
       "pin-5",
       {4, 4},
       "~",
       "",
       "passive",
       "line",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandResult result = Run(c.line);
    ASSERT_EQ(result.code, S_OK) << result.reason;
    ASSERT_EQ(result.values.size(), 1u);
    EXPECT_EQ(result.values[0].text, c.id);
    VORISpecObject* pin = Find(c.id);
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(FeatureKinds::TypeOf(pin), "DifPin");
    const std::string point = std::string(c.id) + ".end";
    ASSERT_NE(Find(point), nullptr) << "its connection point";
    EXPECT_EQ(Parent(point), c.id);
    const Point start = Vertex(c.id, 0), end = Vertex(c.id, 1);
    const Point at = Connection(c.id);
    EXPECT_NEAR(start.x, at.x, 1e-12);
    EXPECT_NEAR(start.y, at.y, 1e-12);
    EXPECT_NEAR(end.x, c.end.x, 1e-12);
    EXPECT_NEAR(end.y, c.end.y, 1e-12);
    // What inspect (and the editor's state) says of it.
    json item = ShapeInspector::InspectFeature(*document, pin);
    EXPECT_EQ(item["number"], c.number);
    EXPECT_EQ(item["name"], c.name);
    EXPECT_EQ(item["electricalType"], c.type);
    EXPECT_EQ(item["pinStyle"], c.style);
    EXPECT_EQ(item["hidden"], c.hidden ? json(true) : json(nullptr));
    EXPECT_EQ(item["connection"], point);
    ASSERT_EQ(item["connectionPoint"].size(), 2u);
    EXPECT_EQ(item["connectionPoint"][0].get<double>(), at.x);
    EXPECT_EQ(item["connectionPoint"][1].get<double>(), at.y);
  }
  // Along the axes the end lies on the axis through where it connects.
  EXPECT_EQ(Vertex("pin +", 1).x, 0);
  EXPECT_EQ(Vertex("pin-2", 1).x, 1);

  struct Refusal {
    const char* line;
    const char* reason;
  } refusals[] = {
      {"add pin valve.main 0 0 -1 0", "a pin's length is 0 or more, not -1"},
      {"add pin body 0 0 1 0", "body, a DifRectangle; add pin needs a representation"},
      {"add pin valve.main 0 0 1 0 --id body",
       "pin body: the id \"body\" is taken by body, a DifRectangle"},
  };
  const std::string before = Saved();
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    CommandResult result = Run(r.line);
    EXPECT_FALSE(result.called);
    EXPECT_EQ(result.reason, r.reason);
  }
  EXPECT_EQ(Saved(), before) << "nothing made";
}

TEST_F(PinCommandsTest, ATypeOrStyleKiCadDoesNotNameIsRefusedWithTheNearestNames) {
  struct Case {
    const char* line;
    std::string problem;
  } cases[] = {
      {"add pin valve.main 0 0 1 0 --type inptu",
       "argument 7 of \"add pin\" is \"inptu\", not one of " +
           std::string(ShapeMaker::Pin::kTypes) + "; did you mean \"input\"?"},
      {"pin p --style clok", "argument 3 of \"pin\" is \"clok\", not one of " +
                                 std::string(ShapeMaker::Pin::kStyles) +
                                 "; did you mean \"clock\"?"},
      {"pin p --type Passive", "argument 3 of \"pin\" is \"Passive\", not one of " +
                                   std::string(ShapeMaker::Pin::kTypes) +
                                   "; did you mean \"passive\"?"},
      {"pin p --type analog",
       "argument 3 of \"pin\" is \"analog\", not one of " + std::string(ShapeMaker::Pin::kTypes)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    try {
      EditScript::ParseLine(c.line, 1);
      ADD_FAILURE() << "parsed";
    } catch (const ScriptError& error) {
      const std::string problem = error.Problem();
      EXPECT_EQ(problem.substr(0, problem.find(" (usage: ")), c.problem);
    }
  }
  // The editor's structured call says the same.
  try {
    CommandCall::FromJson(
        json{{"command", "pin"}, {"arguments", {{"pin", "p"}, {"type", "tristate"}}}});
    ADD_FAILURE() << "bound";
  } catch (const CommandError& error) {
    EXPECT_EQ(std::string(error.what()), "\"type\" of \"pin\" must be one of " +
                                             std::string(ShapeMaker::Pin::kTypes) +
                                             "; did you mean \"tri_state\"?");
  }
}

TEST_F(PinCommandsTest, PinSetsItsFieldsInOneUndoStep) {
  ASSERT_EQ(Run("add pin valve.main 10 0 2.5 180 --id p --number 1 --name IN").code, S_OK);
  const std::string before = Saved();
  CommandResult result =
      Run("pin p --number 7 --name CLK --type input --style inverted_clock --hidden");
  ASSERT_EQ(result.code, S_OK) << result.reason;
  FeatureAttributes p(Find("p"));
  EXPECT_EQ(p.Text("number"), "7");
  EXPECT_EQ(p.Text("name"), "CLK");
  EXPECT_EQ(p.Text("electricalType"), "input");
  EXPECT_EQ(p.Text("pinStyle"), "inverted_clock");
  EXPECT_TRUE(p.Flag("hidden"));
  const std::string done = Saved();
  ASSERT_EQ(Run("undo").code, S_OK);
  EXPECT_EQ(Saved(), before) << "one step takes every field back";
  ASSERT_EQ(Run("redo").code, S_OK);
  EXPECT_EQ(Saved(), done);

  // A field alone leaves the others; --shown shows it again; an empty name
  // is a name.
  ASSERT_EQ(Run("pin p --shown --name ''").code, S_OK);
  EXPECT_FALSE(p.Flag("hidden"));
  EXPECT_EQ(p.Text("name"), "");
  EXPECT_EQ(p.Text("number"), "7");

  struct Refusal {
    const char* line;
    bool called;
    HRESULT code;
    const char* reason;
  } refusals[] = {
      {"pin p --number 7 --shown", true, S_FALSE, "nothing to do: the pin is so already"},
      {"pin p", false, S_OK,
       "nothing to set: pin takes --number, --name, --type, --style, --hidden or --shown"},
      {"pin p --hidden --shown", false, S_OK,
       "a pin is hidden or shown: --hidden and --shown together say both"},
      {"pin body --number 2", false, S_OK, "body, a DifRectangle; pin needs a pin"},
  };
  const std::string now = Saved();
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    result = Run(r.line);
    EXPECT_EQ(result.called, r.called);
    if (r.called) {
      EXPECT_EQ(result.code, r.code);
    }
    EXPECT_EQ(result.reason, r.reason);
    EXPECT_EQ(Saved(), now);
  }
}

// Each command that moves, reshapes, copies or takes out a shape, run on a
// pin that connects at (10, 0) and points left (its line to (7.5, 0)):
// its connection point stands where its line starts, then one undo gives
// back the document before it to the byte, and redo the one it made.
TEST_F(PinCommandsTest, ThePointWhereAPinConnectsGoesWithItsLineAndUndoTakesItBack) {
  ASSERT_EQ(Run("add pin valve.main 10 0 2.5 180 --id p --number 1").code, S_OK);
  struct Case {
    const char* line;
    bool placed;  // where `p` connects afterwards is known
    Point at;
    std::function<void(const std::string& made)> also;  // `made`: the ids it gives
  } cases[] = {
      {"position p 0 0", true, {1.25, 0}, nullptr},
      // A line's width scales its vertices about its position: the line
      // starts farther out, and so does its point. (Its height spans no
      // vertices: a height is refused, as for any level line.)
      {"width p 5",
       true,
       {11.25, 0},
       [&](const std::string&) { ExpectAt(Vertex("p", 1), 6.25, 0); }},
      {"angle p 90", true, {8.75, 1.25}, nullptr},
      {"shape-data p 0 0 0 4",
       true,
       {8.75, 0},
       [&](const std::string&) { ExpectAt(Vertex("p", 1), 8.75, 4); }},
      {"turn p 90", true, {8.75, 1.25}, nullptr},
      {"turn p 0.5rad", true, {8.75 + 1.25 * std::cos(0.5), 1.25 * std::sin(0.5)}, nullptr},
      // With its point chosen too, the point still ends where the line starts.
      {"turn p p.end 90", true, {8.75, 1.25}, nullptr},
      {"turn p body 180", true, {-10, 0}, nullptr},
      {"mirror p x", true, {7.5, 0}, [&](const std::string&) { ExpectAt(Vertex("p", 1), 10, 0); }},
      {"mirror p body x",
       true,
       {-10, 0},
       [&](const std::string&) { ExpectAt(Vertex("p", 1), -7.5, 0); }},
      {"duplicate p --offset 0 5",
       true,
       {10, 0},
       [&](const std::string& copy) {
         ASSERT_NE(Find(copy), nullptr);
         ASSERT_NE(Find(copy + ".end"), nullptr) << "its point named after it";
         EXPECT_EQ(Parent(copy + ".end"), copy);
         EXPECT_EQ(Parent(copy), "valve.main");
         ExpectAt(Connection(copy), 10, 5);
         EXPECT_EQ(FeatureAttributes(Find(copy)).Text("number"), "1");
       }},
      {"duplicate p",
       true,
       {10, 0},
       [&](const std::string& copy) { ExpectAt(Connection(copy), 10, 0); }},
      {"move-to p valve.simple",
       true,
       {10, 0},
       [&](const std::string&) {
         EXPECT_EQ(Parent("p"), "valve.simple");
         EXPECT_EQ(Parent("p.end"), "p");
       }},
      {"remove p valve.main",
       true,
       {10, 0},
       [&](const std::string&) {
         EXPECT_EQ(Parent("p"), "");
         EXPECT_EQ(Parent("p.end"), "p");
       }},
      {"delete p",
       false,
       {},
       [&](const std::string&) {
         EXPECT_EQ(Find("p"), nullptr);
         EXPECT_EQ(Find("p.end"), nullptr) << "deleted with its pin";
       }},
  };
  const std::string before = Saved();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandResult result = Run(c.line);
    ASSERT_EQ(result.code, S_OK) << result.reason;
    ExpectConnectionsWhereLinesStart();
    if (c.placed) ExpectAt(Connection("p"), c.at.x, c.at.y);
    if (c.also) {
      // "(pin-1)": the copy made, for duplicate.
      const std::string made = result.values.empty() ? "" : result.values[0].text;
      c.also(made.size() > 2 ? made.substr(1, made.size() - 2) : made);
    }
    const std::string done = Saved();
    EXPECT_NE(done, before) << "the command changed nothing";
    ASSERT_EQ(Run("undo").code, S_OK);
    EXPECT_EQ(Saved(), before);
    ExpectAt(Connection("p"), 10, 0);
    ASSERT_EQ(Run("redo").code, S_OK);
    EXPECT_EQ(Saved(), done);
    ASSERT_EQ(Run("undo").code, S_OK);
    EXPECT_NO_THROW(DocumentLoader::LoadText(done, "done.json")) << "what was saved loads";
  }
}

// Where a pin connects is its line's start: its point is not moved or
// taken out alone.
TEST_F(PinCommandsTest, APinsConnectionPointGoesOnlyWithItsPin) {
  ASSERT_EQ(Run("add pin valve.main 10 0 2.5 180 --id p").code, S_OK);
  const std::string before = Saved();
  struct Case {
    const char* line;
    const char* command;
  } cases[] = {{"position p.end 1 1", "position"},
               {"turn p.end 90", "turn"},
               {"mirror p.end x", "mirror"},
               {"delete p.end", "delete"},
               {"move-to p.end valve.simple", "move-to"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandResult result = Run(c.line);
    EXPECT_FALSE(result.called);
    EXPECT_EQ(result.reason, "p.end is where the pin p connects, and goes with it: " +
                                 std::string(c.command) + " the pin");
    EXPECT_EQ(Saved(), before);
  }
  // With its pin it goes along.
  ASSERT_EQ(Run("delete p.end p").code, S_OK);
  EXPECT_EQ(Find("p.end"), nullptr);
}

// A pin mirrored is a line mirrored: its vertices change sign in its own
// frame, so that it points the other way (left-right) or keeps its
// direction (top-bottom, for a pin along x).
TEST_F(PinCommandsTest, AMirroredPinPointsTheOtherWay) {
  ASSERT_EQ(Run("add pin valve.main 0 0 2 0 --id right").code, S_OK);
  ASSERT_EQ(Run("add pin valve.main 5 5 2 90 --id up").code, S_OK);
  struct Case {
    const char* line;
    const char* pin;
    Point from, to;
  } cases[] = {
      {"mirror right x", "right", {2, 0}, {0, 0}},    {"mirror right y", "right", {0, 0}, {2, 0}},
      {"mirror up y", "up", {5, 7}, {5, 5}},          {"mirror up x", "up", {5, 5}, {5, 7}},
      {"mirror right up x", "right", {5, 0}, {3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_EQ(Run(c.line).code, S_OK);
    ExpectAt(Vertex(c.pin, 0), c.from.x, c.from.y);
    ExpectAt(Vertex(c.pin, 1), c.to.x, c.to.y);
    ExpectAt(Connection(c.pin), c.from.x, c.from.y);
    ASSERT_EQ(Run("undo").code, S_OK);
  }
}

// A type derived from a shape's is told and asked as that shape is: a
// text box (a kind of rectangle) has a corner radius, is copied as a
// rectangle, and inspect gives what it adds.
TEST_F(PinCommandsTest, ATypeDerivedFromAShapesBehavesAsThatShape) {
  ShapeMaker maker(*document);
  ShapeMaker::Made box = maker.Add(
      Find("valve.main"), ShapeMaker::Rectangle(VORMathPoint2D(0, 0), 8, 4), "tb", "DifTextBox");
  ASSERT_TRUE(box) << box.reason;
  ASSERT_EQ(FeatureAttributes(box.feature).SetText("text", "label"), S_OK);
  CommandResult result = Run("corner-radius tb 1");
  EXPECT_EQ(result.code, S_OK) << result.reason;
  result = Run("width tb 1");
  EXPECT_EQ(result.code, S_FALSE);
  EXPECT_EQ(result.reason, "refused: a width of 1 is below twice the corner radius 1")
      << "a rectangle's reason";
  result = Run("duplicate tb");
  ASSERT_EQ(result.code, S_OK) << result.reason;
  EXPECT_EQ(result.values[0].text, "(rectangle-1)");
  json item = ShapeInspector::InspectFeature(*document, Find("rectangle-1"));
  EXPECT_EQ(item["type"], "DifTextBox");
  EXPECT_EQ(item["cornerRadius"], 1);
  EXPECT_EQ(item["text"], "label");
}

}  // namespace
