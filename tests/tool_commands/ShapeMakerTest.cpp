// The shape maker: symbols and shapes made by the container and set
// through the module, checked through the module's own reads and boxes;
// refusals that leave nothing behind; ids; undo steps; live components.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "DocumentWriter.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PelmorphTestSupport.h"
#include "ShapeMaker.h"
#include "VORFeatureContainer.h"
#include "VORISpecAttrAccess.h"
#include "VORLists.h"

namespace {

using Maker = ShapeMaker;

/// A document with undo on and one symbol, "opamp", made by the maker.
struct Document {
  // Undo is switched on before the symbol is made, so the making is recorded, and the step is
  // closed afterwards. A test that then reads CountUndoSteps starts from a finished step, and its
  // own changes cannot run into the fixture's.
  Document() : document("test.json", VORFeatureContainer::New()), maker(document) {
    history = VORIDibUndoHistory_var(document.Container());
    history->EnableUndo(true);
    // The two blank entries ask for two complementary representations with ids chosen by the
    // maker, which become "opamp.alt" and "opamp.alt-2". The last value picks the current
    // representation: 0 is the main one, 1 the first complementary one, and -1 none.
    symbol = maker.MakeSymbol(Maker::Symbol{"opamp", "", {"", ""}, 0});
    history->CloseStep();
  }
  VORISpecObject* Main() const { return symbol.main; }
  std::string Saved() {
    std::ostringstream out;
    DocumentWriter::Write(document, out, "saved");
    return out.str();
  }
  // The ids follow the order of the module's list, so a comparison with the result also checks the
  // order in which shapes were added. Texts are kept in a separate list, read with GetTexts, and
  // do not show up here.
  std::vector<std::string> Geometries(VORISpecObject* representation) {
    VORListValVORBaseUnknown_var list;
    ModuleCalls::Representation(representation)->GetGeometries(list);
    std::vector<std::string> ids;
    // The module's lists count from 1, so the loop runs from 1 up to and including Size().
    for (int i = 1; i <= list.Size(); ++i) ids.push_back(ModuleCalls::FeatureId(list[i]));
    return ids;
  }

  // Declared before the maker because the maker is constructed from it. Members are destroyed in
  // reverse order, so the maker and the history are gone before the document is.
  SymbolDocument document;
  Maker maker;
  VORIDibUndoHistory_var history;
  Maker::MadeSymbol symbol;
};

/// The box the module gives a shape under its own placement, as
/// (xMin, yMin, xMax, yMax) of its four corners.
std::vector<double> BoxOf(VORISpecObject* shape) {
  auto access = ModuleCalls::ShapeAccess(shape);
  auto box = ModuleCalls::BoundingBox(shape);
  // A feature without shape access or without a box gives an empty vector. ExpectBox then fails on
  // the size instead of this helper dereferencing null.
  if (!access || !box) return {};
  VORMathTransformation2D matrix;
  // Failure is a negative HRESULT, so a success code such as S_FALSE still goes on to the box.
  if (access->GetMatrix(matrix) < 0) return {};
  // After a turn the corners need not arrive as lower left to upper right, so the bounds are taken
  // over the four points. A shape 8 wide and 4 high at (10, 5), turned by 90 degrees, reaches 2 to
  // either side and 4 up and down: (8, 1, 12, 9).
  VORMathPoint2D c[4];
  box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
  double xMin = c[0].x, xMax = c[0].x, yMin = c[0].y, yMax = c[0].y;
  for (const VORMathPoint2D& p : c) {
    xMin = std::min(xMin, p.x);
    xMax = std::max(xMax, p.x);
    yMin = std::min(yMin, p.y);
    yMax = std::max(yMax, p.y);
  }
  return {xMin, yMin, xMax, yMax};
}

void ExpectBox(const std::vector<double>& box, std::vector<double> expected, double tolerance) {
  // Guards the indexing below against the empty result of BoxOf. ASSERT leaves this helper alone,
  // so the calling test goes on after the failure is recorded.
  ASSERT_EQ(box.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(box[i], expected[i], tolerance) << "bound " << i;
}

TEST(ShapeMakerTest, MakesASymbolAsTheDocumentKnowsIt) {
  // Declared ahead of the document so that it is destroyed after it: by then the document, the
  // maker and the symbol have let go of what they held. Keep this order in each test that has
  // both.
  LiveComponentsScope scope;
  Document d;
  const Maker::MadeSymbol& s = d.symbol;
  // Has to be an ASSERT, since the lines below dereference the pointers a failed making would not
  // provide.
  ASSERT_TRUE(s) << s.reason;
  EXPECT_EQ(s.code, S_OK);
  EXPECT_STREQ(s.container->GetFeatureId(), "opamp");
  EXPECT_STREQ(s.set->GetFeatureId(), "opamp.set");
  EXPECT_STREQ(s.main->GetFeatureId(), "opamp.main");
  ASSERT_EQ(s.complementary.size(), 2u);
  EXPECT_STREQ(s.complementary[0]->GetFeatureId(), "opamp.alt");
  EXPECT_STREQ(s.complementary[1]->GetFeatureId(), "opamp.alt-2");
  EXPECT_STREQ(s.complementary[0]->GetFeatureTypeName(), "DifComplementaryRepresentation");

  // The module reads the set as it was made.
  auto set = ModuleCalls::RepresentationSet(s.set);
  ASSERT_TRUE(set);
  EXPECT_EQ(ModuleCalls::FeatureId(set->GetRepresentation()), "opamp.main");
  EXPECT_EQ(ModuleCalls::FeatureId(set->GetCurrentRepresentation()), "opamp.main");
  VORListValVORBaseUnknown_var complementary = set->GetComplementaryRepresentations();
  ASSERT_EQ(complementary.Size(), 2);
  // Index 2 here and index 1 in s.complementary name the same representation: the module's list
  // counts from 1, the maker's vector from 0.
  EXPECT_EQ(ModuleCalls::FeatureId(complementary[2]), "opamp.alt-2");
  // The container aggregates the set, the set its representations.
  VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(s.set->GetParentFeature());
  // The pointers are compared, not the ids, so the parent has to be the very container object the
  // maker returned.
  EXPECT_EQ(parent.GetPointer(), s.container);
  parent = VORTakeHandedOut<VORISpecObject_var>(s.complementary[1]->GetParentFeature());
  EXPECT_EQ(parent.GetPointer(), s.set);

  // Listed as a symbol of the document, in that order.
  ASSERT_EQ(d.document.Symbols().size(), 1u);
  EXPECT_EQ(d.document.Symbols()[0].name, "opamp");
  std::vector<std::string> ids;
  for (VORISpecObject* feature : d.maker.Features(s.symbol)) ids.push_back(feature->GetFeatureId());
  EXPECT_EQ(ids, (std::vector<std::string>{"opamp", "opamp.set", "opamp.main", "opamp.alt",
                                           "opamp.alt-2"}));

  // A second symbol of the same name gets free ids; one whose current
  // representation is a complementary one, or none.
  Maker::MadeSymbol again = d.maker.MakeSymbol(Maker::Symbol{"opamp", "", {"opamp.dip"}, 1});
  ASSERT_TRUE(again) << again.reason;
  EXPECT_STREQ(again.container->GetFeatureId(), "opamp-2");
  EXPECT_STREQ(again.set->GetFeatureId(), "opamp-2.set");
  // The symbol field is the position in the document's Symbols(), counted from 0, and is what
  // Features() takes. The first "opamp" has 0, this one 1.
  EXPECT_EQ(again.symbol, 1u);
  EXPECT_EQ(
      ModuleCalls::FeatureId(ModuleCalls::RepresentationSet(again.set)->GetCurrentRepresentation()),
      "opamp.dip");
  // Here the container id "b" is given apart from the name, there are no complementary
  // representations, and -1 leaves the set without a current one.
  Maker::MadeSymbol bare = d.maker.MakeSymbol(Maker::Symbol{"bare", "b", {}, -1});
  ASSERT_TRUE(bare) << bare.reason;
  EXPECT_FALSE(ModuleCalls::RepresentationSet(bare.set)->GetCurrentRepresentation());
}

TEST(ShapeMakerTest, ASymbolThatCannotBeMadeLeavesNothing) {
  LiveComponentsScope scope;
  Document d;
  // Features, saved text and undo steps are noted before the refusals. Together they catch a
  // leftover in the container, a change in what is written, and a step opened for nothing.
  const int count = d.document.Container()->CountFeatures();
  const std::string saved = d.Saved();
  const int steps = d.history->CountUndoSteps();
  struct Case {
    const char* label;
    Maker::Symbol symbol;
    const char* reason;
  } cases[] = {
      {"a taken container id", {"x", "opamp.main", {}, 0}, "is taken by opamp.main"},
      {"a taken complementary id, after the others were made",
       {"fresh", "", {"", "opamp.alt"}, 0},
       "is taken by opamp.alt"},
      {"a current representation it does not have", {"y", "", {""}, 2}, "current representation"},
      {"no name", {"", "z", {}, 0}, "needs a name"},
  };
  // The cases share one document and are compared with the same starting values, so something left
  // behind by one case also fails those after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Maker::MadeSymbol made = d.maker.MakeSymbol(c.symbol);
    EXPECT_FALSE(made);
    // Both a bad request and a clash of ids come back as E_INVALIDARG, so the reason text is what
    // tells the cases apart.
    EXPECT_EQ(made.code, E_INVALIDARG);
    EXPECT_NE(made.reason.find(c.reason), std::string::npos) << made.reason;
    EXPECT_EQ(d.document.Container()->CountFeatures(), count);
    EXPECT_EQ(d.document.Symbols().size(), 1u);
    EXPECT_EQ(d.Saved(), saved);
    EXPECT_EQ(d.history->CountUndoSteps(), steps);
  }
  // The second case fails on its last id, "opamp.alt", when "fresh" and its set have already been
  // made. Finding neither shows that the finished part was taken back too.
  EXPECT_EQ(d.document.Find("fresh"), nullptr);
  EXPECT_EQ(d.document.Find("fresh.set"), nullptr);
}

TEST(ShapeMakerTest, EachShapeIsMadeAsTheModuleReadsIt) {
  LiveComponentsScope scope;
  Document d;
  const double pi = 3.14159265358979323846;

  Maker::Made rectangle =
      d.maker.Add(d.Main(), Maker::Rectangle{{10, 5}, 8, 4, Angle::Degrees(90), 1.5, true});
  ASSERT_TRUE(rectangle) << rectangle.reason;
  // Without an id the maker builds one from the kind of shape and a number, here the first
  // rectangle.
  EXPECT_STREQ(rectangle.feature->GetFeatureId(), "rectangle-1");
  {
    auto access = ModuleCalls::ShapeAccess(rectangle.feature);
    VORMathPoint2D p;
    double w = 0, h = 0, a = 0, r = 0;
    access->GetPosition(p);
    access->GetWidth(w);
    access->GetHeight(h);
    access->GetAngle(a);
    ModuleCalls::Rectangle(rectangle.feature)->GetCornerRadius(r);
    // Values that are stored and read back are compared exactly. The box below goes through a
    // rotation and therefore gets a tolerance.
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 5);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    // The placement angle is in degrees, while the start and end angles of arcs further down are
    // read in radians.
    EXPECT_EQ(a, 90);
    EXPECT_EQ(r, 1.5);
    EXPECT_EQ(access->IsFilled(), 1);
    ExpectBox(BoxOf(rectangle.feature), {8, 1, 12, 9}, 1e-12);  // turned a quarter
  }

  // A polyline is placed at the centre of its vertices' box, drawn by the
  // vertices about it, and sized by the module.
  Maker::Made zigzag =
      d.maker.Add(d.Main(), Maker::Polyline{{{-15, -4}, {-5, 4}, {5, -4}, {25, 6}}}, "zigzag");
  ASSERT_TRUE(zigzag) << zigzag.reason;
  {
    auto access = ModuleCalls::ShapeAccess(zigzag.feature);
    VORMathPoint2D p;
    // The angle starts at -1 because 0 is the expected result: a GetAngle that wrote nothing would
    // otherwise pass unnoticed.
    double w = 0, h = 0, a = -1;
    access->GetPosition(p);
    access->GetWidth(w);
    access->GetHeight(h);
    access->GetAngle(a);
    // The vertices span x from -15 to 25 and y from -4 to 6, which gives the centre (5, 1) and a
    // size of 40 by 10. The stored vertices are relative to that centre, so (-15, -4) becomes
    // (-20, -5).
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 1);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 10);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(access->IsFilled(), 0);
    EXPECT_EQ(SymbolDocument::Vertices(zigzag.feature),
              (std::vector<double>{-20, -5, -10, 3, 0, -5, 20, 5}));
    ExpectBox(BoxOf(zigzag.feature), {-15, -4, 25, 6}, 1e-12);
  }

  Maker::Made stem = d.maker.Add(d.Main(), Maker::Line{{0, 12}, {0, 24}});
  ASSERT_TRUE(stem) << stem.reason;
  EXPECT_STREQ(stem.feature->GetFeatureTypeName(), "DifLine");
  // The line is placed at its middle, (0, 18), so its ends are stored as 6 below and 6 above it.
  EXPECT_EQ(SymbolDocument::Vertices(stem.feature), (std::vector<double>{0, -6, 0, 6}));
  // An upright line has a box of no width, and that is accepted.
  ExpectBox(BoxOf(stem.feature), {0, 12, 0, 24}, 1e-12);

  // An arc from 45° to -45° runs the long way, through 180°; the module's
  // box says so.
  Maker::Made wheel = d.maker.Add(
      d.Main(), Maker::ArcCircle{{0, 30}, 2, Angle::Degrees(45), Angle::Degrees(-45), false});
  ASSERT_TRUE(wheel) << wheel.reason;
  {
    auto circle = ModuleCalls::ArcCircle(wheel.feature);
    double r = 0, s = 0, e = 0;
    circle->GetRadius(r);
    circle->GetStartAngle(s);
    circle->GetEndAngle(e);
    EXPECT_EQ(r, 2);
    // The start stays at 45 degrees. The end, given as -45, is stored one turn on as 315 degrees,
    // or 7π/4, so that it is larger than the start.
    EXPECT_NEAR(s, pi / 4, 1e-15);
    EXPECT_NEAR(e, 7 * pi / 4, 1e-15);
    // The arc passes 90, 180 and 270 degrees, so it reaches the full radius of 2 at the top, left
    // and bottom. It leaves out 0 degrees, so on the right it gets no further than its ends, at
    // 2·cos 45° = √2.
    ExpectBox(BoxOf(wheel.feature), {-2, 28, std::sqrt(2.0), 32}, 1e-12);
  }

  Maker::Made dial = d.maker.Add(
      d.Main(),
      Maker::ArcEllipse{
          {28, 0}, 4, 2, Angle::Degrees(90), Angle::Radians(0), Angle::Radians(pi / 2), false});
  ASSERT_TRUE(dial) << dial.reason;
  {
    auto ellipse = ModuleCalls::ArcEllipse(dial.feature);
    double rx = 0, ry = 0, a = 0;
    ellipse->GetXRadius(rx);
    ellipse->GetYRadius(ry);
    ModuleCalls::ShapeAccess(dial.feature)->GetAngle(a);
    // The radii stay as given along the ellipse's own axes. The quarter turn is held in the
    // placement angle and does not swap them.
    EXPECT_EQ(rx, 4);
    EXPECT_EQ(ry, 2);
    EXPECT_EQ(a, 90);
    // The quarter from the x axis to the y axis, turned a quarter: from
    // (28, 4) to (26, 0) about the centre.
    ExpectBox(BoxOf(dial.feature), {26, 0, 28, 4}, 1e-12);
  }

  Maker::Made port = d.maker.Add(d.Main(), Maker::Point{{-20, 0}});
  ASSERT_TRUE(port) << port.reason;
  {
    VORMathPoint2D p;
    ModuleCalls::ShapeAccess(port.feature)->GetPosition(p);
    EXPECT_EQ(p.x, -20);
  }

  Maker::Made label = d.maker.Add(d.Main(), Maker::Text{"V-101", {0, -32}});
  ASSERT_TRUE(label) << label.reason;
  VORListValVORBaseUnknown_var texts;
  ModuleCalls::Representation(d.Main())->GetTexts(texts);
  // An ASSERT, because the next line reads the first entry of the list.
  ASSERT_EQ(texts.Size(), 1);
  EXPECT_EQ(ModuleCalls::FeatureId(texts[1]), "text-1");

  // Shapes appear in the order they were added, whether their id was given or made up. The text is
  // absent, as it belongs to the list of texts.
  EXPECT_EQ(d.Geometries(d.Main()),
            (std::vector<std::string>{"rectangle-1", "zigzag", "line-1", "arc-circle-1",
                                      "arc-ellipse-1", "point-1"}));
  // Listed with their representation's symbol, behind it.
  const std::vector<VORISpecObject*> listed = d.maker.Features(0);
  // The symbol itself accounts for five features (container, set, main and two complementary
  // representations), and seven shapes have been added since: 5 + 7 = 12.
  ASSERT_EQ(listed.size(), 12u);
  EXPECT_EQ(listed.back(), label.feature);
  // Saved and loaded, the document is what was made.
  const std::string saved = d.Saved();
  EXPECT_NE(saved.find("\"id\": \"zigzag\""), std::string::npos);
  EXPECT_NE(saved.find("\"text\": \"V-101\""), std::string::npos);
}

// An arc's end is reached from its start in the direction of growing
// angles, whatever turn either is given in; the box the module gives the
// stored angles is the box of that arc, sampled.
TEST(ShapeMakerTest, ArcAnglesAreStoredSoThatTheModulesBoxIsTheArcs) {
  LiveComponentsScope scope;
  Document d;
  const double pi = 3.14159265358979323846;
  // The sweep is written out by hand as the expected answer and not worked out from the two
  // angles. For 300 to 60 it is 120, through 0; for 0 to 720 it is 360, since two rounds cover the
  // same circle as one.
  struct Case {
    const char* label;
    double start, end;  // degrees
    double sweep;       // degrees, from the start towards growing angles
  } cases[] = {
      {"a quarter", 0, 90, 90},           {"through 180", 45, -45, 270},
      {"through 0", -45, 45, 90},         {"through 0, both positive", 300, 60, 120},
      {"a turn on", 370, 20, 10},         {"turns back", -720, -630, 90},
      {"the whole circle", 90, 450, 360}, {"the whole circle backwards", 30, -330, 360},
      {"twice round", 0, 720, 360},       {"ending on 0", 270, 360, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both kinds of arc go through the same angles, so a difference in how their angles are stored
    // would show.
    for (bool ellipse : {false, true}) {
      // The two arms of the conditional have different types, so each is turned into a
      // Maker::Shape explicitly to give the expression one type.
      Maker::Shape shape =
          ellipse ? Maker::Shape(Maker::ArcEllipse{{1, 2},
                                                   3,
                                                   1.5,
                                                   Angle::Degrees(0),
                                                   Angle::Degrees(c.start),
                                                   Angle::Degrees(c.end),
                                                   false})
                  : Maker::Shape(Maker::ArcCircle{
                        {1, 2}, 3, Angle::Degrees(c.start), Angle::Degrees(c.end), false});
      // No id is passed, so the repeated adds to one document get new ids and cannot clash.
      Maker::Made arc = d.maker.Add(d.Main(), shape);
      ASSERT_TRUE(arc) << arc.reason;
      const double ry = ellipse ? 1.5 : 3;
      double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
      // With 36000 steps the samples lie at most 0.01 degrees apart, so one falls within 0.005
      // degrees of an extreme. At radius 3 that misses the true bound by about 1e-8, well inside
      // the tolerance of 1e-6.
      for (int i = 0; i <= 36000; ++i) {
        // The angle runs on from the start as given, even past a full turn. Sine and cosine
        // repeat, so the expected box does not depend on how the maker normalises angles.
        const double t = (c.start + c.sweep * i / 36000.0) * pi / 180;
        xMin = std::min(xMin, 1 + 3 * std::cos(t));
        xMax = std::max(xMax, 1 + 3 * std::cos(t));
        yMin = std::min(yMin, 2 + ry * std::sin(t));
        yMax = std::max(yMax, 2 + ry * std::sin(t));
      }
      ExpectBox(BoxOf(arc.feature), {xMin, yMin, xMax, yMax}, 1e-6);
    }
  }
  double s = 0, e = 0;
  // A whole turn is stored as 0 to 2π wherever it started: -90 to 270 does not keep its start. The
  // comparison is exact, so the end has to be 2π itself.
  EXPECT_TRUE(Maker::StoredArcAngles(Angle::Degrees(-90), Angle::Degrees(270), s, e));
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, 2 * pi);
  // Equal angles are refused and not taken as a full circle. To get a circle the end must differ
  // from the start by a whole turn, as with -90 and 270.
  EXPECT_FALSE(Maker::StoredArcAngles(Angle::Degrees(10), Angle::Degrees(10), s, e));
  // 10 and 10 + 1e-12 are different doubles, so this shows that a tiny positive sweep also counts
  // as no length.
  EXPECT_FALSE(Maker::StoredArcAngles(Angle::Degrees(10), Angle::Degrees(10 + 1e-12), s, e));
}

TEST(ShapeMakerTest, ARefusedShapeLeavesNothingAndNamesTheShape) {
  LiveComponentsScope scope;
  Document d;
  // Occupies the id "body" for the case of a taken id, and serves later as a feature that is not a
  // representation.
  ASSERT_TRUE(d.maker.Add(d.Main(), Maker::Rectangle{{0, 0}, 4, 4}, "body"));
  // Closes the step of making "body" before the steps are counted, so a refused shape cannot hide
  // inside a step that is still open.
  d.history->CloseStep();
  const int count = d.document.Container()->CountFeatures();
  const std::size_t listed = d.document.Symbols()[0].features.size();
  const std::string saved = d.Saved();
  const int steps = d.history->CountUndoSteps();
  const double nan = std::nan("");
  struct Case {
    const char* label;
    Maker::Shape shape;
    std::string id;
    // The code can be the module's own result, not just E_INVALIDARG. S_FALSE is not negative and
    // so counts as success for HRESULT tests, yet the shape was refused: whether a shape was made
    // has to be read from the Made value, not from the sign of its code.
    HRESULT code;
    const char* reason;  // in the reason, after the shape's kind and id
  } cases[] = {
      {"a corner radius above half the smaller side, refused by the module",
       Maker::Rectangle{{0, 0}, 8, 4, Angle(), 2.5, false}, "r", E_UNEXPECTED,
       "rectangle r: a corner radius of 2.5 is more than half the smaller side (width 8, "
       "height 4)"},
      {"a negative width, refused by the module", Maker::Rectangle{{0, 0}, -3, 4}, "r", S_FALSE,
       "rectangle r: a width of -3 is negative"},
      {"a width that is no number", Maker::Rectangle{{0, 0}, nan, 4}, "r", E_INVALIDARG,
       "rectangle r: its width or height is not a finite number"},
      {"one vertex", Maker::Polyline{{{1, 1}}}, "p", E_INVALIDARG,
       "polyline p: a polyline needs two vertices or more, not 1"},
      {"an arc without length",
       Maker::ArcCircle{{0, 0}, 1, Angle::Degrees(30), Angle::Degrees(30), false}, "a",
       E_INVALIDARG, "arc-circle a: an arc from 30\xC2\xB0 to 30\xC2\xB0 has no length"},
      {"a negative radius",
       Maker::ArcEllipse{{0, 0}, 1, -1, Angle(), Angle(), Angle::Degrees(90), false}, "e",
       E_INVALIDARG, "arc-ellipse e: its y radius cannot be negative (-1)"},
      {"a taken id", Maker::Point{{0, 0}}, "body", E_INVALIDARG,
       "point body: the id \"body\" is taken by body, a DifRectangle"},
      {"no content", Maker::Text{"", {0, 0}}, "t", E_INVALIDARG, "text t: a text needs content"},
      // Each coordinate is a number, but the size between them is not.
      {"a line of ends too far apart", Maker::Line{{0, 1e308}, {1, -1e308}}, "l", E_INVALIDARG,
       "line l: its points lie too far apart for its size to be a finite number"},
      {"a polyline of vertices too far apart", Maker::Polyline{{{-1e308, 0}, {0, 1}, {1e308, 0}}},
       "p", E_INVALIDARG,
       "polyline p: its points lie too far apart for its size to be a finite number"},
  };
  // Capturing starts after the setup, so the count of errors below covers the refusals alone.
  VORLogCapture reports;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Maker::Made made = d.maker.Add(d.Main(), c.shape, c.id);
    EXPECT_FALSE(made);
    EXPECT_EQ(made.code, c.code);
    // rfind with position 0 can match nowhere but at the start, so the reason must begin with the
    // kind and id of the shape. The text after the expected part is left open.
    EXPECT_EQ(made.reason.rfind(c.reason, 0), 0u) << made.reason;
    EXPECT_EQ(d.document.Container()->CountFeatures(), count);
    EXPECT_EQ(d.document.Symbols()[0].features.size(), listed);
    EXPECT_EQ(d.Saved(), saved);
    EXPECT_EQ(d.history->CountUndoSteps(), steps);
    // A refused id must not be found afterwards. The exception is "body", which existed before and
    // must survive the refusal of a second feature of that id.
    EXPECT_EQ(d.document.Find(c.id) != nullptr, c.id == "body");
  }
  // Only the module's own check of the corner radius reported.
  EXPECT_EQ(reports.Errors().size(), 1u);

  // What is not a representation of the document takes no shape.
  VORISpecObject* body = d.document.Find("body");
  // The parent is checked as well as the shape: a rectangle is a feature of the document but
  // cannot hold shapes.
  Maker::Made made = d.maker.Add(body, Maker::Point{{0, 0}}, "p");
  EXPECT_EQ(made.code, E_INVALIDARG);
  EXPECT_EQ(made.reason, "point p: body, a DifRectangle is not a representation of the document");
  // A null representation is answered with a reason and not dereferenced.
  made = d.maker.Add(nullptr, Maker::Point{{0, 0}}, "p");
  EXPECT_EQ(made.reason, "point p: it is given no representation");
  EXPECT_EQ(d.document.Container()->CountFeatures(), count);

  // Coordinates whose sum is no number: the line is placed between them,
  // and the document saved.
  made = d.maker.Add(d.Main(), Maker::Line{{0, 1e308}, {1, 1e308}}, "far");
  // The sum 1e308 + 1e308 overflows a double, so a middle computed as half the sum would be
  // infinite. The size of this line, 1 by 0, is finite, unlike that of the refused line from 1e308
  // to -1e308.
  EXPECT_TRUE(made) << made.reason;
  EXPECT_NO_THROW(d.Saved());
}

TEST(ShapeMakerTest, ABatchIsOneUndoStepAndUndoneShapesAreNotSaved) {
  LiveComponentsScope scope;
  Document d;
  const std::string before = d.Saved();
  const int steps = d.history->CountUndoSteps();
  {
    // The batch lasts until the closing brace, and its end closes the step. The count of undo
    // steps is therefore read outside the block.
    Maker::Batch batch(d.document);
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(d.maker.Add(d.symbol.complementary[0], Maker::Point{{double(i), 0}}));
    // A refusal in the middle of a batch takes nothing else with it.
    EXPECT_FALSE(d.maker.Add(d.Main(), Maker::Polyline{}));
    // Added after the refusal to show that the batch is still usable. The step ends up holding
    // three points and this rectangle.
    ASSERT_TRUE(d.maker.Add(d.Main(), Maker::Rectangle{{0, 0}, 2, 2}));
  }
  EXPECT_EQ(d.history->CountUndoSteps(), steps + 1);
  const std::string after = d.Saved();
  EXPECT_NE(after, before);
  EXPECT_NE(after.find("\"id\": \"point-3\""), std::string::npos);

  // One Undo takes back the four shapes at once, including those in different representations.
  ASSERT_EQ(d.history->Undo(), S_OK);
  EXPECT_EQ(d.document.Find("point-1"), nullptr);
  EXPECT_EQ(d.Saved(), before) << "a shape whose making was undone is not saved";
  ASSERT_EQ(d.history->Redo(), S_OK);
  // The full text is compared, so shapes brought back by Redo must have the same ids and stand in
  // the same places as before.
  EXPECT_EQ(d.Saved(), after) << "ids, order and symbol as made";

  // Undone, then replaced by another change: the undone shapes are gone
  // for good, and still not saved.
  ASSERT_EQ(d.history->Undo(), S_OK);
  ASSERT_TRUE(d.maker.Add(d.Main(), Maker::Point{{7, 7}}, "late"));
  // A new change after an Undo drops what could have been redone, so the points can no longer come
  // back.
  EXPECT_EQ(d.history->CountRedoSteps(), 0);
  const std::string late = d.Saved();
  EXPECT_EQ(late.find("point-1"), std::string::npos);
  EXPECT_NE(late.find("\"id\": \"late\""), std::string::npos);
}

TEST(ShapeMakerTest, AStyleListsItsShapesInItsSymbolContainer) {
  LiveComponentsScope scope;
  Document d;
  Maker::Made line = d.maker.Add(d.Main(), Maker::Line{{0, 0}, {4, 0}}, "l");
  Maker::Made dot =
      d.maker.Add(d.Main(), Maker::ArcCircle{{0, 0}, 1, Angle(), Angle::Degrees(360), true}, "dot");
  ASSERT_TRUE(line && dot);
  // The style goes to the symbol container, while the shapes it applies to are passed as a list
  // and stay in their representation.
  Maker::Made stroke =
      d.maker.AddStyle(d.symbol.container, Maker::Style{2, "round", "bevel"}, {line.feature});
  Maker::Made none = d.maker.AddStyle(d.symbol.container, Maker::Style{0}, {dot.feature});
  ASSERT_TRUE(stroke && none) << stroke.reason << none.reason;
  // Style ids are built from the container's id. The first gets no number and the next gets "-2",
  // the same pattern as for the complementary representations.
  EXPECT_STREQ(stroke.feature->GetFeatureId(), "opamp.style");
  EXPECT_STREQ(none.feature->GetFeatureId(), "opamp.style-2");
  const std::string saved = d.Saved();
  std::map<std::string, nlohmann::json> features;
  // The parsed JSON is kept in a named variable because the loop below walks over a part of it. A
  // temporary parsed inside the loop header could be destroyed before the first pass.
  const nlohmann::json document = nlohmann::json::parse(saved);
  // Features are filed by id so that the checks do not depend on their order. One without
  // attributes is entered as null.
  for (const nlohmann::json& feature : document["symbols"][0]["features"])
    features[feature["id"].get<std::string>()] = feature.value("attributes", nlohmann::json());
  EXPECT_EQ(features["opamp"]["styles"],
            nlohmann::json::parse(R"([{"ref": "opamp.style"}, {"ref": "opamp.style-2"}])"));
  EXPECT_EQ(features["opamp.style"], nlohmann::json::parse(R"({
      "strokeWidth": 2, "strokeType": "solid", "shapes": [{"ref": "l"}],
      "lineCap": "round", "lineJoin": "bevel"})"));
  // A width of 0 is valid and means no stroke: it is saved as 0 together with the type "none",
  // whereas the width of 2 gave "solid". A negative width is refused below.
  EXPECT_EQ(features["opamp.style-2"]["strokeWidth"], 0);
  EXPECT_EQ(features["opamp.style-2"]["strokeType"], "none");

  const int count = d.document.Container()->CountFeatures();
  struct Case {
    const char* label;
    VORISpecObject* container;
    Maker::Style style;
    std::vector<VORISpecObject*> shapes;
    const char* reason;
  } cases[] = {
      {"a negative width",
       d.symbol.container,
       Maker::Style{-1},
       {},
       "its stroke width -1 is not a finite length of 0 or more"},
      {"an unknown cap",
       d.symbol.container,
       Maker::Style{1, "pointed"},
       {},
       "its line cap \"pointed\" is none of butt, round and square"},
      {"an unknown join",
       d.symbol.container,
       Maker::Style{1, "butt", "arcs"},
       {},
       "its line join \"arcs\" is none of miter, round and bevel"},
      {"not a container", d.Main(), Maker::Style{}, {}, "is not a symbol container"},
      {"not a shape", d.symbol.container, Maker::Style{}, {d.Main()}, "is not a shape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Maker::Made made = d.maker.AddStyle(c.container, c.style, c.shapes);
    EXPECT_FALSE(made);
    EXPECT_EQ(made.code, E_INVALIDARG);
    EXPECT_NE(made.reason.find(c.reason), std::string::npos) << made.reason;
    EXPECT_EQ(d.document.Container()->CountFeatures(), count);
  }
  // Compared with the text saved before the refusals, so neither a style nor a reference to one
  // has been left in the container.
  EXPECT_EQ(d.Saved(), saved);
}

TEST(ShapeMakerTest, WithoutAHistoryAShapeIsStillMadeWholeOrNotAtAll) {
  LiveComponentsScope scope;
  // EnableUndo is not called here, unlike in the Document fixture. A refused shape therefore has
  // to be removed without relying on a recorded step.
  SymbolDocument document("bare.json", VORFeatureContainer::New());
  Maker maker(document);
  Maker::MadeSymbol symbol = maker.MakeSymbol(Maker::Symbol{"s"});
  ASSERT_TRUE(symbol) << symbol.reason;
  const int count = document.Container()->CountFeatures();
  VORLogCapture reports;
  // Half the smaller side is 1, so a radius of 5 is refused and the count must stay as it was.
  EXPECT_FALSE(maker.Add(symbol.main, Maker::Rectangle{{0, 0}, 2, 2, Angle(), 5}));
  EXPECT_EQ(document.Container()->CountFeatures(), count);
  // A radius of exactly half the side is still allowed: the limit itself belongs to the valid
  // range.
  EXPECT_TRUE(maker.Add(symbol.main, Maker::Rectangle{{0, 0}, 2, 2, Angle(), 1}));
  EXPECT_EQ(document.Container()->CountFeatures(), count + 1);
}

TEST(ShapeMakerTest, APinIsALineFromItsConnectionPointWithAPointThereAndItsFields) {
  LiveComponentsScope scope;
  Document d;
  // The order of the points matters: the first is the connection point, the second the other end
  // of the line. The number and the name follow.
  Maker::Pin pin(VORMathPoint2D(-7.62, 2.54), VORMathPoint2D(-5.08, 2.54), "3", "+");
  pin.electricalType = "input";
  pin.hidden = true;
  Maker::Made made = d.maker.Add(d.Main(), pin, "in");
  ASSERT_TRUE(made) << made.reason;
  EXPECT_EQ(FeatureKinds::TypeOf(made.feature), "DifPin");
  // The module's line behaviour is the pin's: its box is its line.
  ExpectBox(BoxOf(made.feature), {-7.62, 2.54, -5.08, 2.54}, 1e-12);
  // Just the pin is listed as a geometry of the representation. Its connection point is reached
  // through the pin.
  EXPECT_EQ(d.Geometries(d.Main()), (std::vector<std::string>{"in"}));
  // The connection point's id is the pin's id with ".end" added, so a pin needs both ids to be
  // free.
  VORISpecObject* point = d.document.Find("in.end");
  ASSERT_NE(point, nullptr);
  VORMathPoint2D at;
  ASSERT_EQ(ModuleCalls::ShapeAccess(point)->GetPosition(at), S_OK);
  EXPECT_EQ(at.x, -7.62);
  EXPECT_EQ(at.y, 2.54);
  VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(point->GetParentFeature());
  EXPECT_EQ(parent.GetPointer(), made.feature) << "the pin aggregates its connection point";
  VORISpecAttrAccess_var access(made.feature);
  auto text = [&](const char* name) {
    VORISpecAttrKey_var key =
        VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
    // A null value is turned into an empty string, since building a std::string from null is
    // undefined. A missing field then fails the comparison instead of crashing the test.
    const char* value = access->ReadStringAttribute(key);
    return std::string(value ? value : "");
  };
  EXPECT_EQ(text("number"), "3");
  EXPECT_EQ(text("name"), "+");
  EXPECT_EQ(text("electricalType"), "input");
  // The style was not set on the pin above, so "line" is what the maker writes by default.
  EXPECT_EQ(text("pinStyle"), "line");
  VORISpecAttrKey_var hidden =
      VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey("hidden"));
  EXPECT_EQ(access->ReadBooleanAttribute(hidden, 0), 1);
  // The connection point is the line's first vertex.
  std::vector<double> vertices = SymbolDocument::Vertices(made.feature);
  ASSERT_EQ(vertices.size(), 4u);
  VORMathPoint2D position;
  ModuleCalls::ShapeAccess(made.feature)->GetPosition(position);
  // Vertices are relative to the position, so the two are added. The middle of the line is at x =
  // -6.35 and the first vertex at -1.27, together -7.62. The sum may round, hence the comparison
  // that allows for it.
  EXPECT_DOUBLE_EQ(position.x + vertices[0], -7.62);

  // A pin whose point cannot be made leaves nothing: its id is taken.
  ASSERT_TRUE(
      d.maker.Add(d.Main(), Maker::Line(VORMathPoint2D(0, 0), VORMathPoint2D(1, 0)), "taken.end"));
  // Counted after "taken.end" was added, so the refused pin has to bring the document back to
  // exactly this number.
  const int before = d.document.Container()->CountFeatures();
  Maker::Made refused =
      d.maker.Add(d.Main(), Maker::Pin(VORMathPoint2D(0, 0), VORMathPoint2D(0, 1)), "taken");
  EXPECT_FALSE(refused);
  // The id "taken" itself is free. The clash comes from the id derived for the connection point,
  // and the reason names that one.
  EXPECT_NE(refused.reason.find("\"taken.end\" is taken"), std::string::npos) << refused.reason;
  EXPECT_EQ(d.document.Container()->CountFeatures(), before);
}

TEST(ShapeMakerTest, ATypeDerivedFromTheShapesIsMadeAndAnyOtherRefused) {
  LiveComponentsScope scope;
  Document d;
  Maker::Made text =
      d.maker.Add(d.Main(), Maker::Text("+", VORMathPoint2D(1, 2)), "plus", "DifSymbolText");
  ASSERT_TRUE(text) << text.reason;
  EXPECT_EQ(FeatureKinds::TypeOf(text.feature), "DifSymbolText");
  Maker::Made box =
      d.maker.Add(d.Main(), Maker::Rectangle(VORMathPoint2D(0, 0), 4, 2), "note", "DifTextBox");
  ASSERT_TRUE(box) << box.reason;
  // The derived type is still measured as a rectangle: 4 by 2 about (0, 0) gives (-2, -1, 2, 1).
  ExpectBox(BoxOf(box.feature), {-2, -1, 2, 1}, 1e-12);
  const int before = d.document.Container()->CountFeatures();
  Maker::Made wrong =
      d.maker.Add(d.Main(), Maker::Rectangle(VORMathPoint2D(0, 0), 4, 2), "no", "DifPin");
  // A type name that is known is not enough; it must derive from the type of the shape given. A
  // DifPin is accepted for a pin but not for a rectangle.
  EXPECT_EQ(wrong.code, E_INVALIDARG);
  EXPECT_NE(wrong.reason.find("a DifPin is no kind of DifRectangle"), std::string::npos)
      << wrong.reason;
  EXPECT_EQ(d.document.Container()->CountFeatures(), before);

  Maker::Symbol symbol("R", "R", {"R:2:1"}, 0);
  // The type and the ids of the set and main representation are set on the request before
  // MakeSymbol. Ids given this way replace those built from the container's id, such as
  // "opamp.set".
  symbol.type = "DifLibrarySymbol";
  symbol.setId = "R:set";
  symbol.mainId = "R:1:1";
  Maker::MadeSymbol made = d.maker.MakeSymbol(symbol);
  ASSERT_TRUE(made) << made.reason;
  EXPECT_EQ(FeatureKinds::TypeOf(made.container), "DifLibrarySymbol");
  EXPECT_STREQ(made.set->GetFeatureId(), "R:set");
  EXPECT_STREQ(made.main->GetFeatureId(), "R:1:1");
  // Starts from a new request, so the ids given for "R" are not carried over. They are taken by
  // now and would be a second cause for refusal.
  symbol = Maker::Symbol("S");
  symbol.type = "DifGroup";
  EXPECT_EQ(d.maker.MakeSymbol(symbol).code, E_INVALIDARG) << "a group is no symbol container";
}

TEST(AngleTest, ReadsDegreesUnlessAUnitSaysOtherwise) {
  // The degrees are compared for valid texts alone; the 0 in the invalid rows is a filler.
  struct Case {
    const char* text;
    bool valid;
    double degrees;
  } cases[] = {
      {"90", true, 90},
      {"-22.5", true, -22.5},
      {"90deg", true, 90},
      {"90\xC2\xB0", true, 90},
      {"1rad", true, 57.29577951308232},
      {"0.5e1deg", true, 5},
      {"", false, 0},
      {"deg", false, 0},
      {"90 deg", false, 0},
      {"90grad", false, 0},
      {"inf", false, 0},
      {"nanrad", false, 0},
      {" 90", false, 0},
      {"1e999", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The whole text must be a number with an optional unit directly behind it. A space before the
    // number or the unit, an unknown unit, a unit alone, and values that are not finite, such as
    // "1e999", give no angle.
    std::optional<Angle> angle = Angle::Parse(c.text);
    // Stops the test on a mismatch, so the angle below is not read from an empty optional.
    ASSERT_EQ(angle.has_value(), c.valid);
    if (c.valid) {
      EXPECT_DOUBLE_EQ(angle->InDegrees(), c.degrees);
    }
  }
  // Degrees stored as radians read back as the degrees typed, where they
  // give back the same radians; others at full precision.
  for (double degrees : {30.0, 60.0, -15.0, 0.1, 359.5, 12.345678})
    EXPECT_EQ(Angle::Radians(Angle::Degrees(degrees).InRadians()).InDegrees(), degrees);
  EXPECT_EQ(Angle::Radians(1).InDegrees(), 57.295779513082323);
  // What was given is kept exactly, in its unit.
  EXPECT_EQ(Angle::Parse("30")->InDegrees(), 30.0);
  // Compared exactly: a value given in radians is not taken through degrees and back, which could
  // change its last digits.
  EXPECT_EQ(Angle::Parse("1.2rad")->InRadians(), 1.2);
  // The text keeps the unit the angle was given in and its sign, so -45 is not rewritten as 315.
  EXPECT_EQ(Angle::Degrees(-45).Text(), "-45\xC2\xB0");
}

}  // namespace
