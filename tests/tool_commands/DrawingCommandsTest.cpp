// The commands that draw, run as `run` runs them on the sample: add,
// delete, remove, move-to, duplicate, mirror and turn; each one undo step,
// undone and redone to the byte in the saved document; mirrored and turned
// shapes checked through the boxes the module gives them.
#include <gtest/gtest.h>

#include <cmath>

#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "SampleDocumentTest.h"
#include "VORLists.h"

namespace {

class DrawingCommandsTest : public SampleDocumentTest {
 protected:
  /// The box (xMin, yMin, xMax, yMax) the module gives `id` under its
  /// placement.
  std::vector<double> Box(const std::string& id) {
    VORISpecObject* shape = document->Find(id);
    auto access = ModuleCalls::ShapeAccess(shape);
    auto box = ModuleCalls::BoundingBox(shape);
    VORMathTransformation2D matrix;
    if (!access || !box || access->GetMatrix(matrix) < 0) return {};
    VORMathPoint2D c[4];
    box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
    std::vector<double> b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const VORMathPoint2D& p : c) {
      b[0] = std::min(b[0], p.x);
      b[1] = std::min(b[1], p.y);
      b[2] = std::max(b[2], p.x);
      b[3] = std::max(b[3], p.y);
    }
    return b;
  }
  std::vector<std::string> Geometries(const std::string& representation) {
    VORListValVORBaseUnknown_var list;
    ModuleCalls::Representation(document->Find(representation))->GetGeometries(list);
    std::vector<std::string> ids;
    for (int i = 1; i <= list.Size(); ++i) ids.push_back(ModuleCalls::FeatureId(list[i]));
    return ids;
  }
};

TEST_F(DrawingCommandsTest, EachKindIsAddedAndSaysItsId) {
  struct Case {
    const char* line;
    const char* id;
    const char* type;
  } cases[] = {
      {"add rectangle valve.main 1 2 8 4 --angle 90 --corner-radius 1 --filled", "rectangle-1",
       "DifRectangle"},
      {"add line valve.main 0 0 3 4", "line-1", "DifLine"},
      {"add polyline valve.main 0 0 4 0 4 4 --id \"a zigzag\"", "a zigzag", "DifPolyline"},
      {"add arc-circle valve.main 0 0 2 0 1.5708rad", "arc-circle-1", "DifArcCircle"},
      {"add arc-ellipse valve.main 5 5 4 2 -90deg 90 --angle 30", "arc-ellipse-1", "DifArcEllipse"},
      {"add point valve.simple 0 -3", "point-1", "DifPoint"},
      {"add text valve.main 'V-102' 0 40", "text-1", "DifText"},
      {"add DifPoint valve.simple 1 1", "point-2", "DifPoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CommandResult result = Run(c.line);
    ASSERT_EQ(result.code, S_OK) << result.reason;
    EXPECT_EQ(Value(result, "id"), c.id);
    ASSERT_NE(document->Find(c.id), nullptr);
    EXPECT_EQ(FeatureKinds::TypeOf(document->Find(c.id)), c.type);
  }
  EXPECT_EQ(Parent("point-1"), "valve.simple");
  std::vector<double> box = Box("rectangle-1");
  ASSERT_EQ(box.size(), 4u);
  EXPECT_NEAR(box[0], -1, 1e-12);  // turned a quarter: 4 wide, 8 high about (1, 2)
  EXPECT_NEAR(box[3], 6, 1e-12);
  double radius = 0;
  ModuleCalls::Rectangle(document->Find("rectangle-1"))->GetCornerRadius(radius);
  EXPECT_EQ(radius, 1);

  struct Refusal {
    const char* line;
    bool called;
    const char* reason;
  } refusals[] = {
      {"add point valve.main 0 0 --id body", false,
       "point body: the id \"body\" is taken by body, a DifRectangle"},
      {"add point body 0 0", false, "body, a DifRectangle; add point needs a representation"},
      {"add rectangle valve.main 0 0 4 4 --corner-radius 3", true,
       "refused: rectangle rectangle-2: a corner radius of 3 is more than half the smaller side "
       "(width 4, height 4)"},
      {"add arc-circle valve.main 0 0 1 10 10", false,
       "arc-circle arc-circle-2: an arc from 10\xC2\xB0 to 10\xC2\xB0 has no length (a whole "
       "circle ends a turn after it starts)"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.line);
    const int count = document->Container()->CountFeatures();
    CommandResult result = Run(r.line);
    EXPECT_TRUE(result.Failed());
    EXPECT_EQ(result.called, r.called);
    EXPECT_EQ(result.reason, r.reason);
    EXPECT_EQ(document->Container()->CountFeatures(), count);
  }
}

// Each command is one step: undone, the saved document is the one before
// it, to the byte; redone, the one it made.
TEST_F(DrawingCommandsTest, EachCommandIsOneUndoStep) {
  const char* lines[] = {
      "add rectangle valve.main 1 2 8 4 --angle 15 --corner-radius 1",
      "add polyline valve.simple 0 0 4 0 4 4 --filled",
      "add arc-ellipse valve.main 5 5 4 2 0 270 --angle 30",
      "add text valve.simple hello 0 0",
      "delete valve.simple",
      "delete body wheel",
      "remove label valve.main",
      "move-to pipe valve.simple",
      "duplicate body label dial --offset 3 -4",
      "mirror body wheel dial x",
      "mirror pipe stem port y",
      "turn body pipe wheel label 90",
  };
  const std::string untouched = Saved();
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    CommandResult result = Run(line);
    ASSERT_EQ(result.code, S_OK) << result.reason;
    const std::string done = Saved();
    EXPECT_NE(done, untouched) << "the command changed nothing";
    ASSERT_EQ(Run("undo").code, S_OK);
    EXPECT_EQ(Saved(), untouched);
    ASSERT_EQ(Run("redo").code, S_OK);
    EXPECT_EQ(Saved(), done);
    ASSERT_EQ(Run("undo").code, S_OK);
    // What was saved loads again.
    EXPECT_NO_THROW(DocumentLoader::LoadText(done, "done.json"));
  }
}

TEST_F(DrawingCommandsTest, DeleteTakesWhatTheFeaturesAggregateButNotWhatTheViewShows) {
  CommandResult result = Run("delete valve.simple pipe");
  ASSERT_EQ(result.code, S_OK);
  EXPECT_EQ(Value(result, "deleted"), "(pipe, valve.simple, outline)");
  EXPECT_EQ(document->Find("outline"), nullptr);
  EXPECT_EQ(Geometries("valve.main"),
            (std::vector<std::string>{"body", "stem", "port", "wheel", "dial"}));
  VORListValVORBaseUnknown_var complementary =
      ModuleCalls::RepresentationSet(document->Find("valve"))->GetComplementaryRepresentations();
  EXPECT_EQ(complementary.Size(), 0) << "the set forgets it";

  // The view shows the set by its id: it stays (what it aggregates may go).
  result = Run("delete stem valve");
  EXPECT_FALSE(result.called);
  EXPECT_EQ(result.reason,
            "valve, a DifCompBaseRepresentation is shown in the view at node "
            "\"frame\"");
  EXPECT_NE(document->Find("stem"), nullptr);
  result = Run("delete valve.main body");
  ASSERT_EQ(result.code, S_OK) << "named, and aggregated by what is named";
  EXPECT_EQ(document->Find("body"), nullptr);
  EXPECT_FALSE(ModuleCalls::RepresentationSet(document->Find("valve"))->GetRepresentation());
  // A feature deleted is no longer found by later commands.
  result = Run("width pipe 3");
  EXPECT_EQ(result.reason, "no feature has the id \"pipe\"");
}

TEST_F(DrawingCommandsTest, RemoveAndMoveToChangeWhatListsAShape) {
  CommandResult result = Run("remove body valve.main");
  ASSERT_EQ(result.code, S_OK) << result.reason;
  EXPECT_EQ(Parent("body"), "");
  EXPECT_NE(document->Find("body"), nullptr) << "it stays in the document";
  EXPECT_EQ(Run("remove body valve.main").code, S_FALSE);
  // In no representation, it may go into any.
  ASSERT_EQ(Run("move-to body valve.simple").code, S_OK);
  EXPECT_EQ(Parent("body"), "valve.simple");
  EXPECT_EQ(Geometries("valve.simple"), (std::vector<std::string>{"outline", "body"}));
  // From one representation straight to the other.
  result = Run("move-to stem valve.simple");
  ASSERT_EQ(result.code, S_OK) << result.reason;
  EXPECT_EQ(Value(result, "from"), "valve.main");
  EXPECT_EQ(Parent("stem"), "valve.simple");
  result = Run("move-to stem valve.simple");
  EXPECT_EQ(result.code, S_FALSE);
  EXPECT_EQ(result.reason, "nothing to do: stem lies in valve.simple already");
  result = Run("move-to valve.main valve.simple");
  EXPECT_FALSE(result.called);
  EXPECT_EQ(result.reason,
            "valve.main, a DifRepresentation; a representation lists shapes, texts and pictures");
  ASSERT_EQ(Run("move-to label valve.simple").code, S_OK) << "a text goes to the texts";
  VORListValVORBaseUnknown_var texts;
  ModuleCalls::Representation(document->Find("valve.simple"))->GetTexts(texts);
  ASSERT_EQ(texts.Size(), 1);
}

TEST_F(DrawingCommandsTest, DuplicateCopiesBesideTheOriginals) {
  CommandResult result = Run("duplicate body pipe label --offset 5 -5");
  ASSERT_EQ(result.code, S_OK) << result.reason;
  EXPECT_EQ(Value(result, "ids"), "(rectangle-1, polyline-1, text-1)");
  EXPECT_EQ(Geometries("valve.main"),
            (std::vector<std::string>{"body", "pipe", "stem", "port", "wheel", "dial",
                                      "rectangle-1", "polyline-1"}));
  std::vector<double> body = Box("body"), copy = Box("rectangle-1");
  ASSERT_EQ(copy.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(copy[i], body[i] + (i % 2 ? -5 : 5));
  EXPECT_EQ(SymbolDocument::Vertices(document->Find("polyline-1")),
            SymbolDocument::Vertices(document->Find("pipe")));
  double radius = 0;
  ModuleCalls::Rectangle(document->Find("rectangle-1"))->GetCornerRadius(radius);
  EXPECT_EQ(radius, 4);
  const std::string saved = Saved();
  EXPECT_NE(saved.find("\"id\": \"text-1\""), std::string::npos);
  result = Run("duplicate valve.main");
  EXPECT_FALSE(result.called);
}

// A mirror or a turn of a quarter maps a shape's box as it maps the plane:
// the box the module gives a moved shape is the moved box. Arcs that are
// not symmetric show their angles moved right.
TEST_F(DrawingCommandsTest, MirrorAndTurnMoveEachShapesBoxAsTheyMoveThePlane) {
  const std::vector<std::string> shapes{"body", "pipe", "stem", "wheel", "dial"};
  struct Case {
    const char* command;  // the shapes are put in front of the last word
    int map;              // 0: x changes sign, 1: y changes sign, 2: a quarter turn
  } cases[] = {{"mirror x", 0}, {"mirror y", 1}, {"turn 90", 2}, {"turn 1.5707963267948966rad", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::map<std::string, std::vector<double>> before;
    for (const std::string& id : shapes) before[id] = Box(id);
    std::string command = c.command;
    const std::size_t space = command.find(' ');
    std::string line = command.substr(0, space);
    for (const std::string& id : shapes) line += " " + id;
    line += command.substr(space);
    CommandResult result = Run(line);
    ASSERT_EQ(result.code, S_OK) << result.reason;
    double cx = 0, cy = 0;
    ASSERT_EQ(std::sscanf(Value(result, "centre").c_str(), "(%lf, %lf)", &cx, &cy), 2);
    for (const std::string& id : shapes) {
      SCOPED_TRACE(id);
      const std::vector<double>& b = before[id];
      std::vector<double> expected;
      if (c.map == 0) expected = {2 * cx - b[2], b[1], 2 * cx - b[0], b[3]};
      if (c.map == 1) expected = {b[0], 2 * cy - b[3], b[2], 2 * cy - b[1]};
      if (c.map == 2)  // (x, y) about the centre goes to (-y, x)
        expected = {cx - (b[3] - cy), cy + (b[0] - cx), cx - (b[1] - cy), cy + (b[2] - cx)};
      std::vector<double> after = Box(id);
      ASSERT_EQ(after.size(), 4u);
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[i], expected[i], 1e-6) << "bound " << i;
    }
    ASSERT_EQ(Run("undo").code, S_OK);
  }
  // A shape's angle stays within a half turn either way.
  ASSERT_EQ(Run("turn dial 170").code, S_OK);
  double angle = 0;
  ModuleCalls::ShapeAccess(document->Find("dial"))->GetAngle(angle);
  EXPECT_DOUBLE_EQ(angle, -160);
  CommandResult result = Run("turn valve.main 10");
  EXPECT_FALSE(result.called);
  EXPECT_EQ(result.reason,
            "valve.main, a DifRepresentation; turn moves shapes, texts and pictures");
}

}  // namespace
