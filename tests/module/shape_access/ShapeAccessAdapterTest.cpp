// Placement and fill of rectangles, polylines, lines and arcs through
// VORIDif2DShapeAccess: values stored as passed, one modification event per
// change, the local matrix, the owner kinds, the stretchable-owner
// notification, and every failure path with the reports it makes.
#include <cmath>
#include <functional>
#include <limits>

#include "ShapeFeatures.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORViewNode.h"

namespace {

using ShapeAccessAdapter = ShapeFeatures;

// Each of these types goes through the table tests for setters, fill, matrix, owner kinds and
// stretching. A type added here must therefore have position, width, height, angle and fill, start
// unfilled, and accept a width of 0 while newly made. For a rectangle that means a corner radius
// that does not ask for a wider side.
const char* const kAdapterShapes[] = {"DifRectangle", "DifPolyline", "DifLine", "DifArcCircle",
                                      "DifArcEllipse"};

// The factors apply from right to left: a point is turned about the origin first and moved
// afterwards. Swapped, the translation itself would be turned, and Place(10, 5, 90) would move the
// origin to (-5, 10) instead of (10, 5).
VORMathTransformation2D Place(double tx, double ty, double degrees) {
  return VORMathTransformation2D::Translation(tx, ty) *
         VORMathTransformation2D::Rotation(degrees * VORDegreeToRadian);
}

// The tolerance is absolute and covers rounding in the sines and cosines: the cosine of a quarter
// turn comes out near 6e-17, not 0. It suits the small coordinates used here. Near 2e6,
// neighbouring doubles are already about 2e-10 apart, so such placements would need a wider one.
void ExpectNear(const VORMathTransformation2D& actual, const VORMathTransformation2D& expected) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual.Coef(i), expected.Coef(i), 1e-12) << "coef " << i;
}

}  // namespace

// The rows run in order on one feature that is not reset between them. "Same width again" relies
// on the row before it to show that an unchanged value is still written and still sends an event,
// and the getters at the end read what the last row for each attribute left.
TEST_F(ShapeAccessAdapter, SettersStoreExactlyAndSendOneEventEach) {
  struct Row {
    const char* label;
    std::function<HRESULT(VORIDif2DShapeAccess*)> set;
    const char* attribute;
    int index;
    double stored;
  };
  // Stored as it is, a NaN shows that the height setter puts no range check in the way, for
  // rectangles too.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {"position x",
       [](VORIDif2DShapeAccess* s) {
         return s->SetPosition({-1.5, 2e6});
       },
       "position", 1, -1.5},
      {"position y",
       [](VORIDif2DShapeAccess* s) {
         return s->SetPosition({-1.5, 2e6});
       },
       "position", 2, 2e6},
      {"zero width", [](VORIDif2DShapeAccess* s) { return s->SetWidth(0.0); }, "width", 1, 0.0},
      {"same width again", [](VORIDif2DShapeAccess* s) { return s->SetWidth(0.0); }, "width", 1,
       0.0},
      {"height", [](VORIDif2DShapeAccess* s) { return s->SetHeight(12.25); }, "height", 1, 12.25},
      {"angle past a turn", [](VORIDif2DShapeAccess* s) { return s->SetAngle(370.0); }, "angle", 1,
       370.0},
      {"negative angle", [](VORIDif2DShapeAccess* s) { return s->SetAngle(-90.0); }, "angle", 1,
       -90.0},
      {"NaN height", [&](VORIDif2DShapeAccess* s) { return s->SetHeight(nan); }, "height", 1, nan},
  };
  for (const char* type : kAdapterShapes) {
    VORBaseUnknown_var feature = NewFeature(type);
    VORIDif2DShapeAccess_var shape(feature);
    ASSERT_TRUE(!!shape);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(type) + ": " + row.label);
      // Events are compared with the count just before the call, because the feature keeps
      // counting over all rows.
      const int before = Events(feature);
      EXPECT_EQ(row.set(shape), S_OK);
      EXPECT_EQ(Events(feature), before + 1);
      const double stored = Real(feature, row.attribute, row.index);
      // NaN is unequal to itself, so an equality check would fail even when the right value was
      // stored.
      if (std::isnan(row.stored)) {
        EXPECT_TRUE(std::isnan(stored));
      } else {
        EXPECT_EQ(stored, row.stored);
      }
    }
    // The getters read back what the setters stored.
    SCOPED_TRACE(type);
    VORMathPoint2D position;
    // Both start at a value that differs from the expected 0 and -90. Starting the width at 0
    // would let a getter pass that returns S_OK without writing.
    double width = 1, angle = 1;
    ASSERT_EQ(shape->GetPosition(position), S_OK);
    ASSERT_EQ(shape->GetWidth(width), S_OK);
    ASSERT_EQ(shape->GetAngle(angle), S_OK);
    EXPECT_TRUE(position == VORMathPoint2D(-1.5, 2e6));
    EXPECT_EQ(width, 0.0);
    // The last angle set was -90. It comes back as -90 and not as 270, so angles are not brought
    // into one turn on the way in or out.
    EXPECT_EQ(angle, -90.0);
  }
  // Negative sizes are stored too, except on rectangles (their corner rule).
  for (const char* type : {"DifPolyline", "DifLine", "DifArcCircle"}) {
    SCOPED_TRACE(type);
    VORBaseUnknown_var feature = NewFeature(type);
    VORIDif2DShapeAccess_var shape(feature);
    EXPECT_EQ(shape->SetWidth(-3.0), S_OK);
    EXPECT_EQ(shape->SetHeight(-4.0), S_OK);
    EXPECT_EQ(Real(feature, "width"), -3.0);
    EXPECT_EQ(Real(feature, "height"), -4.0);
  }
  // The test does not clear the log on the way, so this one check speaks for the setters and
  // getters of all the shapes above.
  EXPECT_TRUE(logs.Errors().empty());
}

// The four steps form one chain, each starting from the state the previous one left. S_FALSE means
// the shape was already in the wanted state: nothing is written and no event goes out. This
// differs from the size setters, which send an event even for an equal value.
TEST_F(ShapeAccessAdapter, FillChangesOnlyWhenNeededWithOneEvent) {
  struct Step {
    const char* label;
    HRESULT (VORIDif2DShapeAccess::*op)();
    HRESULT result;
    int events;
    int filled;
  } steps[] = {
      {"unfill an unfilled shape", &VORIDif2DShapeAccess::Unfill, S_FALSE, 0, 0},
      {"fill", &VORIDif2DShapeAccess::Fill, S_OK, 1, 1},
      {"fill a filled shape", &VORIDif2DShapeAccess::Fill, S_FALSE, 0, 1},
      {"unfill", &VORIDif2DShapeAccess::Unfill, S_OK, 1, 0},
  };
  for (const char* type : kAdapterShapes) {
    VORBaseUnknown_var feature = NewFeature(type);
    VORIDif2DShapeAccess_var shape(feature);
    // The first step expects S_FALSE from Unfill, which holds only if a new shape starts unfilled.
    ASSERT_EQ(Boolean(feature, "fill"), 0);
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(type) + ": " + step.label);
      const int before = Events(feature);
      // The operation is a pointer to a member function, so the handle is turned into a plain
      // interface pointer before ->* is applied to it.
      EXPECT_EQ((static_cast<VORIDif2DShapeAccess*>(shape)->*step.op)(), step.result);
      EXPECT_EQ(Events(feature), before + step.events);
      EXPECT_EQ(Boolean(feature, "fill"), step.filled);
      // IsFilled answers 1 or 0, not a success code. Taken as an HRESULT, a filled shape would
      // read as S_FALSE and an unfilled one as S_OK, so callers must compare the number. Failure
      // shows as a negative value.
      EXPECT_EQ(shape->IsFilled(), step.filled);
    }
  }
  EXPECT_TRUE(logs.Errors().empty());
}

TEST_F(ShapeAccessAdapter, MatrixTurnsByTheAngleAndMovesToThePosition) {
  struct Row {
    const char* label;
    double x, y, degrees;
    // What the caller's matrix holds before the call. GetMatrix replaces it and does not multiply
    // into it: the second row starts from another placement and must end with the same matrix as
    // the first.
    VORMathTransformation2D given;
  } rows[] = {
      {"(10, 5) turned 90 degrees, identity given", 10, 5, 90, VORMathTransformation2D()},
      {"(10, 5) turned 90 degrees, a placement given", 10, 5, 90, Place(-7, 3, 45)},
      {"angle of 370 degrees is 10", -2, 0, 370, VORMathTransformation2D()},
  };
  for (const char* type : kAdapterShapes) {
    VORBaseUnknown_var feature = NewFeature(type);
    VORIDif2DShapeAccess_var shape(feature);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(type) + ": " + row.label);
      // Position and angle are both set again in each row, so no row depends on the placement the
      // previous one left.
      ASSERT_EQ(shape->SetPosition({row.x, row.y}), S_OK);
      ASSERT_EQ(shape->SetAngle(row.degrees), S_OK);
      ASSERT_EQ(shape->SetWidth(7), S_OK);  // plays no part
      VORMathTransformation2D matrix = row.given;
      ASSERT_EQ(shape->GetMatrix(matrix), S_OK);
      ExpectNear(matrix, Place(row.x, row.y, row.degrees));
    }
    // A quarter turn sends the local x axis along y.
    VORMathTransformation2D matrix;
    ASSERT_EQ(shape->SetPosition({10, 5}), S_OK);
    ASSERT_EQ(shape->SetAngle(90), S_OK);
    ASSERT_EQ(shape->GetMatrix(matrix), S_OK);
    // Worked through: (1, 0) turned by 90 degrees is (0, 1), and moved by (10, 5) it is (10, 6).
    // Were the move applied before the turn, the result would be (-5, 11).
    VORMathPoint2D mapped = matrix * VORMathPoint2D(1, 0);
    EXPECT_NEAR(mapped.x, 10, 1e-12);
    EXPECT_NEAR(mapped.y, 6, 1e-12);
  }
}

TEST_F(ShapeAccessAdapter, OwnerIsTheGroupOrSymbolContainerThatHoldsTheShape) {
  struct Row {
    const char* parentType;
    const IID* ownerInterface;
  } rows[] = {
      {kGroupType, &IID_VORIDifGroup},
      {kSymbolContainerType, &IID_VORIDifSymbolContainer},
      {kGroupAndContainerType, &IID_VORIDifGroup},  // the group is asked first
  };
  for (const Row& row : rows) {
    for (const char* type : kAdapterShapes) {
      SCOPED_TRACE(std::string(type) + " in a " + row.parentType);
      VORBaseUnknown_var parent = NewFeature(row.parentType);
      VORBaseUnknown_var feature = NewFeature(type);
      Adopt(parent, feature);
      VORBaseUnknown_var owner = VORIDif2DShapeAccess_var(feature)->GetOwner();
      ASSERT_TRUE(!!owner);
      EXPECT_TRUE(owner->IsEqual(parent));
      // The handle holds the owner's interface of that kind.
      void* asked = nullptr;
      // IsEqual above compares components and would accept any interface of the parent. Comparing
      // this pointer with the handle's own shows which interface GetOwner chose.
      ASSERT_EQ(owner->QueryInterface(*row.ownerInterface, &asked), S_OK);
      EXPECT_EQ(asked, static_cast<void*>(owner.GetPointer()));
      // A successful QueryInterface hands out a reference of its own. It sits in a raw pointer
      // here, so no handle gives it back.
      static_cast<VORBaseUnknown*>(asked)->Release();
      // This matters for the parent that answers both interfaces: the owner must not be its symbol
      // container pointer. For a parent without that interface the handle is null and the check
      // holds trivially.
      if (row.ownerInterface == &IID_VORIDifGroup) {
        EXPECT_NE(owner.GetPointer(), VORIDifSymbolContainer_var(parent).GetPointer());
      }
    }
  }
  EXPECT_TRUE(logs.Errors().empty());
}

// Three levels are built: set, representation, line. GetOwner passes over the direct parent, which
// is only a representation, and answers with the component that holds it.
TEST_F(ShapeAccessAdapter, ShapeInARepresentationBelongsToTheRepresentationSet) {
  VORBaseUnknown_var representationSet = NewFeature("DifCompBaseRepresentation");
  VORBaseUnknown_var representation = NewFeature("DifRepresentation");
  // Both features must answer their interfaces before anything is wired, so that a missing one is
  // not mistaken for a wrong owner later.
  ASSERT_TRUE(!!VORIDifRepresentationAccess_var(representation));
  ASSERT_TRUE(!!VORIDifRepresentationSetAccess_var(representationSet));
  // Wired through the attributes, as the representation classes store it.
  Adopt(representationSet, representation);
  VORBaseUnknown_var feature = NewFeature("DifLine");
  Adopt(representation, feature);
  VORBaseUnknown_var owner = VORIDif2DShapeAccess_var(feature)->GetOwner();
  ASSERT_TRUE(!!owner);
  EXPECT_TRUE(owner->IsEqual(representationSet));
  EXPECT_FALSE(owner->IsEqual(representation));
  void* asked = nullptr;
  ASSERT_EQ(owner->QueryInterface(IID_VORIDifRepresentationSetAccess, &asked), S_OK);
  EXPECT_EQ(asked, static_cast<void*>(owner.GetPointer()));
  static_cast<VORBaseUnknown*>(asked)->Release();
}

TEST_F(ShapeAccessAdapter, WithoutAnOwnerKindMatrixInViewFailsAfterTwoReports) {
  struct Row {
    const char* label;
    const char* parentType;  // null: no parent
  } rows[] = {{"parent of no owner kind", kNoKindType}, {"no parent", nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var feature = NewFeature("DifLine");
    if (row.parentType) Adopt(NewFeature(row.parentType), feature);
    VORIDif2DShapeAccess_var shape(feature);
    // Cleared in each row after the features are made, so that only reports from the two calls
    // below are counted.
    logs.Clear();
    EXPECT_TRUE(!shape->GetOwner());
    // In the report kinds, P is a failed pointer check and B a failed boolean check. GetOwner
    // alone makes one P. GetMatrixInView makes that one through its owner lookup and a second for
    // the null owner it got back.
    EXPECT_EQ(TakeReportKinds(), "P");
    // A placement other than the identity, so that a matrix reset on failure would be noticed as
    // well as one that was computed.
    const VORMathTransformation2D given = Place(1, 2, 3);
    VORMathTransformation2D matrix = given;
    EXPECT_EQ(shape->GetMatrixInView(matrix), E_UNEXPECTED);
    EXPECT_TRUE(matrix == given);
    std::vector<VORTestReport> reports = TakeReports();
    EXPECT_EQ(ReportKinds(reports), "P P");
    // Stops here on a wrong count, because the lines below index both reports.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].file, "VORDif2DShapeAccessAdapter.cpp");
    EXPECT_EQ(reports[1].file, "VORDif2DShapeAccessAdapter.cpp");
    // Two different lines prove two separate checks, not one check reached twice.
    EXPECT_NE(reports[0].line, reports[1].line);
  }
}

TEST_F(ShapeAccessAdapter, MatrixInViewIsTheOwnersPlacementInTheView) {
  VORBaseUnknown* top = VORViewNode::CreateTop("view", false, 1.0);
  VORBaseUnknown* node = VORViewNode::CreateChild(top, "node", Place(100, 0, 90));
  VORBaseUnknown_var group = NewFeature(kGroupType);
  VORBaseUnknown_var feature = NewFeature("DifRectangle");
  Adopt(group, feature);
  // The group has a placement in the view only once it is shown under the node, so this comes
  // before the query.
  ASSERT_TRUE(VORViewNode::Show(node, group, Place(3, 4, 30)));
  VORIDif2DShapeAccess_var shape(feature);
  ASSERT_EQ(shape->SetPosition({50, 60}), S_OK);  // the shape's own placement is not in it
  VORMathTransformation2D matrix;
  EXPECT_EQ(shape->GetMatrixInView(matrix), S_OK);
  // The node's placement is applied last. The group's offset (3, 4), turned by 90 degrees, is (-4,
  // 3), and moved by (100, 0) it is (96, 3). The angles add up to 120 degrees. The shape's (50,
  // 60) appears nowhere.
  ExpectNear(matrix, Place(100, 0, 90) * Place(3, 4, 30));
  EXPECT_TRUE(logs.Errors().empty());
  // Taken down in the reverse order of the setup: the group leaves the node first, then the child
  // is released, then the top. Both nodes are raw pointers, so the test has to release them
  // itself.
  VORViewNode::Hide(group);
  node->Release();
  top->Release();
}

// Changes of placement or size tell the symbol reference once, and changes of fill tell it
// nothing, though all six send their modification event. Fill stands before Unfill in the table
// because the shape starts unfilled: the other way round, Unfill would change nothing and the
// expected event would be missing.
TEST_F(ShapeAccessAdapter, StretchableShapeNotifiesItsReferenceBeforeTheEvent) {
  struct Row {
    const char* label;
    std::function<HRESULT(VORIDif2DShapeAccess*)> call;
    int notifications;
  } rows[] = {
      {"SetPosition",
       [](VORIDif2DShapeAccess* s) {
         return s->SetPosition({1, 2});
       },
       1},
      {"SetWidth", [](VORIDif2DShapeAccess* s) { return s->SetWidth(20); }, 1},
      {"SetHeight", [](VORIDif2DShapeAccess* s) { return s->SetHeight(30); }, 1},
      {"SetAngle", [](VORIDif2DShapeAccess* s) { return s->SetAngle(45); }, 1},
      {"Fill", [](VORIDif2DShapeAccess* s) { return s->Fill(); }, 0},
      {"Unfill", [](VORIDif2DShapeAccess* s) { return s->Unfill(); }, 0},
  };
  for (const char* type : kAdapterShapes) {
    VORBaseUnknown_var reference = NewFeature(kStretchingReferenceType);
    VORBaseUnknown_var feature = NewFeature(type);
    Adopt(reference, feature);
    ASSERT_TRUE(!!VORIDifStretchableComponent_var(feature));
    ASSERT_TRUE(!!VORIDifSymbolReferenceAccess_var(reference));
    VORIDif2DShapeAccess_var shape(feature);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(type) + ": " + row.label);
      // The notification record is static and shared by all features, so it is started afresh for
      // each row. Otherwise the expected count of 1 would hold for the first row only.
      VORTestSymbolReference::Reset(feature);
      const int before = Events(feature);
      EXPECT_EQ(row.call(shape), S_OK);
      EXPECT_EQ(Events(feature), before + 1);
      EXPECT_EQ(VORTestSymbolReference::Notifications(), row.notifications);
      // Notified while the event was not yet recorded.
      if (row.notifications) {
        EXPECT_EQ(VORTestSymbolReference::EventsAtLastNotification(), before);
      }
    }
  }
  // A shape that is not a stretchable component notifies nobody, even in
  // a symbol reference's reach.
  VORBaseUnknown_var feature = NewFeature("DifLine");
  Adopt(NewFeature(kSymbolContainerType), feature);
  VORTestSymbolReference::Reset(feature);
  EXPECT_EQ(VORIDif2DShapeAccess_var(feature)->SetWidth(2), S_OK);
  EXPECT_EQ(VORTestSymbolReference::Notifications(), 0);
  // The record outlives this test, so it is not left set to a feature made here.
  VORTestSymbolReference::Reset(nullptr);
  EXPECT_TRUE(logs.Errors().empty());
}

// Failure paths through a wrapper feature in front of a real line (or a
// real point, which has no size, angle or fill).
TEST_F(ShapeAccessAdapter, FailuresReportAndLeaveOutputsAsTheyWere) {
  // Four of these hide one interface of the wrapper or set one of its refusal flags per row to
  // make a single step fail. NoSizeAttributes works differently: it puts a point behind the
  // wrapper, so every interface answers but the attributes are missing.
  enum Arrange {
    NoAccess,
    NoSizeAttributes,
    WritesRefused,
    EventsRefused,
    NoShapeAccess,
    NoFeature
  };
  struct Row {
    const char* label;
    Arrange arrange;
    std::function<HRESULT(VORIDif2DShapeAccess*)> call;
    HRESULT result;
    // Kinds of the reports in the order they are made, P for a pointer check and B for a boolean
    // one. The order shows how far the call got and which of its callers noticed the failure.
    const char* reports;
    // Events the wrapper accepted. A refused event does not count, so the rows with refused events
    // expect 0 as well.
    int events;
    // What the real feature holds afterwards.
    std::function<void(const VORBaseUnknown_var&)> check;
  };
  // The features below hold 1, 2, 5 and 30, so an output that is still 42 can only be the caller's
  // own value.
  const double untouched = 42.0;
  auto expectOut = [](double value) { EXPECT_EQ(value, 42.0); };
  auto none = [](const VORBaseUnknown_var&) {};
  const Row rows[] = {
      {"no access: GetPosition", NoAccess,
       [](VORIDif2DShapeAccess* s) {
         VORMathPoint2D p(42, 42);
         HRESULT hr = s->GetPosition(p);
         EXPECT_TRUE(p == VORMathPoint2D(42, 42));
         return hr;
       },
       E_UNEXPECTED, "P", 0, none},
      {"no access: SetPosition", NoAccess,
       [](VORIDif2DShapeAccess* s) {
         // The write does not reach the real line, whose x stays at the 1 it was given during
         // setup.
         return s->SetPosition({8, 9});
       },
       E_UNEXPECTED, "P", 0,
       [](const VORBaseUnknown_var& f) { EXPECT_EQ(Real(f, "position", 1), 1.0); }},
      {"no access: GetWidth", NoAccess,
       [&](VORIDif2DShapeAccess* s) {
         // Without attribute access the read stops at its first check and makes one P. With access
         // but no such attribute, as in the later width row, a B follows.
         double w = untouched;
         HRESULT hr = s->GetWidth(w);
         expectOut(w);
         return hr;
       },
       E_UNEXPECTED, "P", 0, none},
      {"no access: SetAngle", NoAccess, [](VORIDif2DShapeAccess* s) { return s->SetAngle(1); },
       E_UNEXPECTED, "P", 0,
       [](const VORBaseUnknown_var& f) { EXPECT_EQ(Real(f, "angle"), 30.0); }},
      {"no access: Fill", NoAccess, [](VORIDif2DShapeAccess* s) { return s->Fill(); }, E_UNEXPECTED,
       "P", 0, [](const VORBaseUnknown_var& f) { EXPECT_EQ(Boolean(f, "fill"), 0); }},
      {"no access: Unfill", NoAccess, [](VORIDif2DShapeAccess* s) { return s->Unfill(); },
       E_UNEXPECTED, "P", 0, none},
      {"no access: IsFilled", NoAccess, [](VORIDif2DShapeAccess* s) { return s->IsFilled(); },
       E_UNEXPECTED, "P", 0, none},
      {"no access: GetMatrix", NoAccess,
       [](VORIDif2DShapeAccess* s) {
         // The failed read makes the P, and GetMatrix adds a B when it gives up. The matrix is
         // written only after position and angle have both been read.
         VORMathTransformation2D m = Place(1, 2, 3);
         HRESULT hr = s->GetMatrix(m);
         EXPECT_TRUE(m == Place(1, 2, 3));
         return hr;
       },
       E_UNEXPECTED, "P B", 0, none},
      {"no width: GetWidth", NoSizeAttributes,
       [&](VORIDif2DShapeAccess* s) {
         double w = untouched;
         HRESULT hr = s->GetWidth(w);
         expectOut(w);
         return hr;
       },
       E_UNEXPECTED, "P B", 0, none},
      {"no height: SetHeight", NoSizeAttributes,
       [](VORIDif2DShapeAccess* s) { return s->SetHeight(3); }, E_UNEXPECTED, "P B", 0, none},
      {"no fill: Fill", NoSizeAttributes, [](VORIDif2DShapeAccess* s) { return s->Fill(); },
       E_UNEXPECTED, "P", 0, none},
      {"no fill: IsFilled is negative", NoSizeAttributes,
       [](VORIDif2DShapeAccess* s) { return s->IsFilled(); }, E_UNEXPECTED, "P", 0, none},
      {"no angle: GetMatrix", NoSizeAttributes,
       [](VORIDif2DShapeAccess* s) {
         // A point has a position, so the failure comes from the angle. A missing attribute makes
         // P B, as for the width, and GetMatrix adds the last B.
         VORMathTransformation2D m = Place(1, 2, 3);
         HRESULT hr = s->GetMatrix(m);
         EXPECT_TRUE(m == Place(1, 2, 3));
         return hr;
       },
       E_UNEXPECTED, "P B B", 0, none},
      {"write refused: SetWidth", WritesRefused,
       [](VORIDif2DShapeAccess* s) { return s->SetWidth(8); }, E_UNEXPECTED, "B B", 0,
       [](const VORBaseUnknown_var& f) { EXPECT_EQ(Real(f, "width"), 5.0); }},
      // A refused position write is a failure: no event, the point stays.
      {"write refused: SetPosition", WritesRefused,
       [](VORIDif2DShapeAccess* s) {
         return s->SetPosition({8, 9});
       },
       E_UNEXPECTED, "B", 0,
       [](const VORBaseUnknown_var& f) {
         EXPECT_EQ(Real(f, "position", 1), 1.0);
         EXPECT_EQ(Real(f, "position", 2), 2.0);
       }},
      {"event refused: SetWidth", EventsRefused,
       [](VORIDif2DShapeAccess* s) { return s->SetWidth(8); }, E_UNEXPECTED, "B", 0,
       [](const VORBaseUnknown_var& f) { EXPECT_EQ(Real(f, "width"), 8.0); }},
      {"event refused: SetPosition", EventsRefused,
       [](VORIDif2DShapeAccess* s) {
         // The value is written before the event is sent, and a refused event does not take it
         // back. The caller gets E_UNEXPECTED while y is already 9, so a failure code alone does
         // not mean that nothing changed.
         return s->SetPosition({8, 9});
       },
       E_UNEXPECTED, "B", 0,
       [](const VORBaseUnknown_var& f) { EXPECT_EQ(Real(f, "position", 2), 9.0); }},
      {"event refused: Fill", EventsRefused, [](VORIDif2DShapeAccess* s) { return s->Fill(); },
       E_UNEXPECTED, "B", 0, [](const VORBaseUnknown_var& f) { EXPECT_EQ(Boolean(f, "fill"), 1); }},
      {"no shape access: SetHeight", NoShapeAccess,
       [](VORIDif2DShapeAccess* s) { return s->SetHeight(9); }, E_UNEXPECTED, "P B", 0,
       [](const VORBaseUnknown_var& f) { EXPECT_EQ(Real(f, "height"), 9.0); }},
      {"no shape access: GetMatrix", NoShapeAccess,
       [](VORIDif2DShapeAccess* s) {
         // The handle was obtained before the interface was hidden, so the call itself still
         // arrives. GetMatrix then fails on the null handle from its own request for the
         // interface, with no second report.
         VORMathTransformation2D m = Place(1, 2, 3);
         HRESULT hr = s->GetMatrix(m);
         EXPECT_TRUE(m == Place(1, 2, 3));
         return hr;
       },
       E_UNEXPECTED, "P", 0, none},
      {"no feature: GetMatrixInView", NoFeature,
       [](VORIDif2DShapeAccess* s) {
         // The real line does lie in a group, but without the hidden interface the owner cannot be
         // looked up. The reports are the same two as for a shape with no owner.
         VORMathTransformation2D m = Place(1, 2, 3);
         HRESULT hr = s->GetMatrixInView(m);
         EXPECT_TRUE(m == Place(1, 2, 3));
         return hr;
       },
       E_UNEXPECTED, "P P", 0, none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var real = NewFeature(row.arrange == NoSizeAttributes ? "DifPoint" : "DifLine");
    // With a proper owner in place, GetMatrixInView can fail only because of what the row takes
    // away.
    Adopt(NewFeature(kGroupType), real);
    // These starting values differ from the ones the rows try to write (8, 9, and 1 for the
    // angle), so each check can tell a kept value from a new one. The last argument is the index,
    // which counts from 1.
    SetReal(real, "position", 1.0, 1);
    SetReal(real, "position", 2.0, 2);
    // A point has no width or angle to prepare.
    if (row.arrange != NoSizeAttributes) {
      SetReal(real, "width", 5.0);
      SetReal(real, "angle", 30.0);
    }
    // The wrapper goes by the name DifLine whichever feature is behind it, so the line's shape
    // access is in use even in front of a point.
    VORTestOwned<VORTestWrappedFeature> wrapper(VORTestWrappedFeature::Create("DifLine", real));
    // Taken before anything is hidden: in the NoShapeAccess rows, asking afterwards would give a
    // null handle and there would be nothing to call.
    VORIDif2DShapeAccess_var shape(static_cast<VORBaseUnknown*>(wrapper));
    ASSERT_TRUE(!!shape);
    switch (row.arrange) {
      case NoAccess:
        wrapper->Hide(IID_VORISpecAttrAccess);
        break;
      case WritesRefused:
        wrapper->refuseAttributeWrites = true;
        break;
      case EventsRefused:
        wrapper->refuseModificationEvents = true;
        break;
      case NoShapeAccess:
        wrapper->Hide(IID_VORIDif2DShapeAccess);
        break;
      case NoFeature:
        wrapper->Hide(IID_VORISpecObject);
        break;
      // The point chosen above is the whole arrangement.
      case NoSizeAttributes:
        break;
    }
    // Reports made while arranging the row must not be counted with those of the call.
    logs.Clear();
    EXPECT_EQ(row.call(shape), row.result);
    std::vector<VORTestReport> reports = TakeReports();
    EXPECT_EQ(ReportKinds(reports), row.reports);
    for (const VORTestReport& r : reports) EXPECT_EQ(r.file, "VORDif2DShapeAccessAdapter.cpp");
    EXPECT_EQ(wrapper->acceptedEvents, row.events);
    row.check(real);
  }
}

// The two reports of a read of a missing attribute, as the error log
// receives them: the source file as the build names it (relative to the
// source tree) and each check's own line.
TEST_F(ShapeAccessAdapter, ReportMessagesAreExact) {
  VORBaseUnknown_var real = NewFeature("DifPoint");
  VORTestOwned<VORTestWrappedFeature> wrapper(VORTestWrappedFeature::Create("DifLine", real));
  VORIDif2DShapeAccess_var shape(static_cast<VORBaseUnknown*>(wrapper));
  double width = 0;
  logs.Clear();
  ASSERT_EQ(shape->GetWidth(width), E_UNEXPECTED);
  // The numbers 43 and 77 are the lines of the two checks in the adapter's source. An edit there
  // that moves either check needs the same change here, even when behaviour stays the same. Two
  // spaces stand before each number, and the boolean check has an empty message, hence the two
  // spaces after its colon.
  const std::vector<std::string> expected = {
      ">> ASSERTION FAILED ON POINTER : NULL handler "
      "[File: Pelmorph/VORPelmorph.m/src/VORDif2DShapeAccessAdapter.cpp:  43].<<\n",
      ">> ASSERTION FAILED BOOL IS FALSE:  "
      "[File: Pelmorph/VORPelmorph.m/src/VORDif2DShapeAccessAdapter.cpp:  77].<<\n",
  };
  EXPECT_EQ(logs.Errors(), expected);
  EXPECT_EQ(width, 0.0);
  EXPECT_TRUE(logs.Abends().empty());
}
