// Points through VORIDif2DShapeAccess: their position, a translation as
// matrix, a symbol container as only owner, and the refusal of every size,
// angle and fill operation.
#include <functional>

#include "ShapeFeatures.h"

namespace {

using PointShapeAccess = ShapeFeatures;

// The factors apply from right to left, so a point is turned about the origin first and moved
// afterwards. Place(10, 5, 90) sends (1, 0) to (0, 1) and then to (10, 6). Swapping the factors
// would turn the move as well.
VORMathTransformation2D Place(double tx, double ty, double degrees) {
  return VORMathTransformation2D::Translation(tx, ty) *
         VORMathTransformation2D::Rotation(degrees * VORDegreeToRadian);
}

}  // namespace

// Nine operations run in both stages, 18 calls on one point. Each must fail, report its own text
// once and leave the point without an event.
TEST_F(PointShapeAccess, RefusesSizeAngleAndFillWithItsTexts) {
  struct Row {
    const char* label;
    // The second parameter lets a getter write into a variable of the loop, where it can be
    // checked afterwards. Setters and fill calls ignore it.
    std::function<HRESULT(VORIDif2DShapeAccess*, double&)> call;
    const char* text;
  } rows[] = {
      {"GetWidth", [](VORIDif2DShapeAccess* s, double& out) { return s->GetWidth(out); },
       "DifPoint doesn't have width"},
      {"SetWidth", [](VORIDif2DShapeAccess* s, double&) { return s->SetWidth(3); },
       "DifPoint doesn't have width"},
      {"GetHeight", [](VORIDif2DShapeAccess* s, double& out) { return s->GetHeight(out); },
       "DifPoint doesn't have height"},
      {"SetHeight", [](VORIDif2DShapeAccess* s, double&) { return s->SetHeight(3); },
       "DifPoint doesn't have height"},
      {"GetAngle", [](VORIDif2DShapeAccess* s, double& out) { return s->GetAngle(out); },
       "DifPoint doesn't have angle"},
      {"SetAngle", [](VORIDif2DShapeAccess* s, double&) { return s->SetAngle(3); },
       "DifPoint doesn't have angle"},
      {"Fill", [](VORIDif2DShapeAccess* s, double&) { return s->Fill(); },
       "DifPoint can not be filled"},
      {"Unfill", [](VORIDif2DShapeAccess* s, double&) { return s->Unfill(); },
       "DifPoint can not be filled"},
      {"IsFilled", [](VORIDif2DShapeAccess* s, double&) { return s->IsFilled(); },
       "DifPoint can not be filled"},
  };
  VORBaseUnknown_var feature = NewFeature("DifPoint");
  VORIDif2DShapeAccess_var shape(feature);
  ASSERT_TRUE(!!shape);
  // The stage goes back to the environment's however the test ends.
  struct StageGuard {
    // A failing ASSERT returns from the test at once, so only a destructor covers every way out. A
    // stage left behind would redirect the reports of later tests in the same process.
    ~StageGuard() { VORSetDevelopmentStage(-1); }
  } guard;
  for (int stage : {0, 1}) {
    // The refusal is the same whether the runtime is in its development
    // stage (abend log) or not (error log).
    VORSetDevelopmentStage(stage);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.label) + (stage ? " (development stage)" : ""));
      logs.Clear();
      // 42 is a value no row sets, so any write by a refusing getter shows up.
      double out = 42.0;
      // A refused operation returns E_FAIL, unlike the E_UNEXPECTED of the failure paths further
      // down.
      EXPECT_EQ(row.call(shape, out), E_FAIL);
      EXPECT_EQ(out, 42.0);
      // Stage 1 sends the report to the abend log and stage 0 to the error log. The other log must
      // stay empty, so a report made to both would fail here.
      const std::vector<std::string>& lines = stage ? logs.Abends() : logs.Errors();
      EXPECT_TRUE((stage ? logs.Errors() : logs.Abends()).empty());
      const std::vector<VORTestReport> reports = ParseReports(lines);
      // This has to stop the test, because reports[0] and lines[0] are read below.
      ASSERT_EQ(reports.size(), 1u);
      // An assertion with its own text carries no kind letter. The pointer and boolean checks
      // appear as "P" and "B" in the other tests.
      EXPECT_EQ(reports[0].kind, "");
      EXPECT_EQ(reports[0].detail, row.text);
      EXPECT_EQ(reports[0].file, "VORDifPointExtI2DShapeAccess.cpp");
      // rfind with start position 0 can only match at the beginning, so a result of 0 means that
      // the line starts with this prefix. The file name and line number after it are left open.
      EXPECT_EQ(lines[0].rfind(std::string(">> ASSERTION FAILED : ") + row.text + " [File: ", 0),
                0u);
    }
  }
  EXPECT_EQ(Events(feature), 0);
}

TEST_F(PointShapeAccess, PositionIsWrittenWithOneEventAndNoNotification) {
  // Even in a stretching symbol reference, a point only sends the event.
  VORBaseUnknown_var reference = NewFeature(kStretchingReferenceType);
  VORBaseUnknown_var feature = NewFeature("DifPoint");
  // The parent is one that would be notified by a stretchable shape, so the zero below says
  // something about the point and not about a missing listener.
  Adopt(reference, feature);
  VORIDif2DShapeAccess_var shape(feature);
  // The reset comes after the arrangement, so that only SetPosition can add to the notification
  // count.
  VORTestSymbolReference::Reset(feature);
  ASSERT_EQ(shape->SetPosition({-4.5, 1e-3}), S_OK);
  EXPECT_EQ(Events(feature), 1);
  EXPECT_EQ(VORTestSymbolReference::Notifications(), 0);
  VORMathPoint2D read;
  ASSERT_EQ(shape->GetPosition(read), S_OK);
  EXPECT_TRUE(read == VORMathPoint2D(-4.5, 1e-3));
  // The stored attribute is indexed from 1: index 1 holds x and index 2 holds y.
  EXPECT_EQ(Real(feature, "position", 1), -4.5);
  EXPECT_EQ(Real(feature, "position", 2), 1e-3);
  // The recorder is static and outlives this test, so it must not be left set to this test's
  // feature.
  VORTestSymbolReference::Reset(nullptr);
  EXPECT_TRUE(logs.Errors().empty());
}

// GetMatrix reads its argument as well as writing it. A point has no angle, so the turn passed in
// survives and only the translation is replaced: Place(-7, 3, 30) at position (10, 5) becomes
// Place(10, 5, 30).
TEST_F(PointShapeAccess, MatrixKeepsTheGivenTurnAndTakesThePosition) {
  VORBaseUnknown_var feature = NewFeature("DifPoint");
  VORIDif2DShapeAccess_var shape(feature);
  ASSERT_EQ(shape->SetPosition({10, 5}), S_OK);
  struct Row {
    const char* label;
    VORMathTransformation2D given;
    VORMathTransformation2D expected;
  } rows[] = {
      {"identity given: a pure translation", VORMathTransformation2D(),
       VORMathTransformation2D::Translation(10, 5)},
      {"rotated and moved: the turn stays, the move is replaced", Place(-7, 3, 30),
       Place(10, 5, 30)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A fresh copy for each row, because GetMatrix changes the matrix it is given.
    VORMathTransformation2D matrix = row.given;
    ASSERT_EQ(shape->GetMatrix(matrix), S_OK);
    EXPECT_TRUE(matrix == row.expected);
  }
}

TEST_F(PointShapeAccess, OnlyASymbolContainerOwnsAPoint) {
  struct Row {
    const char* label;
    const char* parentType;  // null: no parent
    bool owned;
  } rows[] = {
      {"symbol container", kSymbolContainerType, true},
      {"group that is also a symbol container", kGroupAndContainerType, true},
      {"group", kGroupType, false},
      {"parent of no owner kind", kNoKindType, false},
      {"no parent", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // Without a parent type the handle stays null and the point is not adopted at all.
    VORBaseUnknown_var parent = row.parentType ? NewFeature(row.parentType) : VORBaseUnknown_var();
    VORBaseUnknown_var feature = NewFeature("DifPoint");
    if (row.parentType) Adopt(parent, feature);
    VORIDif2DShapeAccess_var shape(feature);
    logs.Clear();
    VORBaseUnknown_var owner = shape->GetOwner();
    if (row.owned) {
      ASSERT_TRUE(!!owner);
      // IsEqual compares components, so it holds whichever interface of the parent the owner
      // handle carries.
      EXPECT_TRUE(owner->IsEqual(parent));
      EXPECT_TRUE(!!VORIDifSymbolContainer_var(owner));
      EXPECT_TRUE(logs.Errors().empty());
      continue;
    }
    EXPECT_TRUE(!owner);
    // Taking the reports also removes them, so those of GetMatrixInView below are counted on their
    // own.
    EXPECT_EQ(TakeReportKinds(), "P");
    const VORMathTransformation2D given = Place(1, 2, 3);
    VORMathTransformation2D matrix = given;
    // Without an owner there is no placement to look up. The call makes one report more than
    // GetOwner alone and must not touch the matrix.
    EXPECT_EQ(shape->GetMatrixInView(matrix), E_UNEXPECTED);
    EXPECT_TRUE(matrix == given);
    std::vector<VORTestReport> reports = TakeReports();
    EXPECT_EQ(ReportKinds(reports), "P P");
    for (const VORTestReport& r : reports) EXPECT_EQ(r.file, "VORDifPointExtI2DShapeAccess.cpp");
  }
}

// Failure paths through a wrapper "DifPoint" in front of a real point (or
// of a group, which has no "position").
TEST_F(PointShapeAccess, FailuresReportAndLeaveOutputsAsTheyWere) {
  // Each value names what is missing or refused. All but NoPosition are set on the wrapper;
  // NoPosition is reached by choosing a real feature without that attribute.
  enum Arrange { NoAccess, NoPosition, WritesRefused, EventsRefused, NoShapeAccess };
  struct Row {
    const char* label;
    Arrange arrange;
    std::function<HRESULT(VORIDif2DShapeAccess*)> call;
    HRESULT result;
    // Kinds of the expected reports in the order they are made, separated by blanks.
    const char* reports;
  };
  // The output variable is local to the lambda, so the check that it is untouched has to be made
  // here and not in the loop.
  auto getPosition = [](VORIDif2DShapeAccess* s) {
    VORMathPoint2D p(42, 42);
    HRESULT hr = s->GetPosition(p);
    EXPECT_TRUE(p == VORMathPoint2D(42, 42));
    return hr;
  };
  auto getMatrix = [](VORIDif2DShapeAccess* s) {
    VORMathTransformation2D m = Place(1, 2, 3);
    HRESULT hr = s->GetMatrix(m);
    EXPECT_TRUE(m == Place(1, 2, 3));
    return hr;
  };
  auto setPosition = [](VORIDif2DShapeAccess* s) { return s->SetPosition({8, 9}); };
  // GetMatrix shows the "P" that GetPosition makes for the same fault, followed by a "B" of its
  // own. With the shape access hidden it ends after a single "P".
  const Row rows[] = {
      {"no access: GetPosition", NoAccess, getPosition, E_UNEXPECTED, "P"},
      {"no access: SetPosition", NoAccess, setPosition, E_UNEXPECTED, "P"},
      {"no access: GetMatrix", NoAccess, getMatrix, E_UNEXPECTED, "P B"},
      {"no position: GetPosition", NoPosition, getPosition, E_UNEXPECTED, "P"},
      {"no position: SetPosition", NoPosition, setPosition, E_UNEXPECTED, "P"},
      {"no position: GetMatrix", NoPosition, getMatrix, E_UNEXPECTED, "P B"},
      {"write refused: SetPosition", WritesRefused, setPosition, E_UNEXPECTED, "B"},
      {"event refused: SetPosition", EventsRefused, setPosition, E_UNEXPECTED, "B"},
      {"no shape access: GetMatrix", NoShapeAccess, getMatrix, E_UNEXPECTED, "P"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORBaseUnknown_var real = NewFeature(row.arrange == NoPosition ? kGroupType : "DifPoint");
    if (row.arrange != NoPosition) {
      // The start values 1 and 2 differ from the 8 and 9 that setPosition writes, so the read-back
      // below tells a kept position from a written one.
      SetReal(real, "position", 1.0, 1);
      SetReal(real, "position", 2.0, 2);
    }
    // The wrapper's type name selects the point's shape access, while the attributes live in the
    // real feature behind it.
    VORTestOwned<VORTestWrappedFeature> wrapper(VORTestWrappedFeature::Create("DifPoint", real));
    // The handle must be obtained before the switch below: once IID_VORIDif2DShapeAccess is
    // hidden, this query would yield null.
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
      case NoPosition:
        break;
    }
    logs.Clear();
    EXPECT_EQ(row.call(shape), row.result);
    std::vector<VORTestReport> reports = TakeReports();
    EXPECT_EQ(ReportKinds(reports), row.reports);
    for (const VORTestReport& r : reports) EXPECT_EQ(r.file, "VORDifPointExtI2DShapeAccess.cpp");
    // This holds for every row, since a refused event does not count as accepted.
    EXPECT_EQ(wrapper->acceptedEvents, 0);
    if (row.arrange == EventsRefused) {
      // Written before the event was refused, and not rolled back.
      EXPECT_EQ(Real(real, "position", 1), 8.0);
      EXPECT_EQ(Real(real, "position", 2), 9.0);
    } else if (row.arrange != NoPosition) {
      // Every other failure happens before anything is stored. NoPosition is left out because its
      // real feature has no position to read.
      EXPECT_EQ(Real(real, "position", 1), 1.0);
      EXPECT_EQ(Real(real, "position", 2), 2.0);
    }
  }
}
