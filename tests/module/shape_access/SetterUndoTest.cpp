// Every setter of the module is one undo step: undone, the document is
// exactly as before it; redone, exactly as after it. Run as a command is
// (in a transaction) and, for the setters that send one modification
// event, on their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORAllocationFailure.h"
#include "VORDibServices.h"
#include "VORDocumentDump.h"
#include "VORFeatureContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORLists.h"
#include "VORLogs.h"
#include "VORSymbolInterfaces.h"

namespace {

class SetterUndoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rectangle = Make("DifRectangle", "rectangle");
    circle = Make("DifArcCircle", "circle");
    ellipse = Make("DifArcEllipse", "ellipse");
    polyline = Make("DifPolyline", "polyline");
    ASSERT_EQ(VORIDif2DShapeAccess_var(rectangle)->SetWidth(10), S_OK);
    ASSERT_EQ(VORIDif2DShapeAccess_var(rectangle)->SetHeight(8), S_OK);
    history = container;
    history->EnableUndo(true);
  }

  VORBaseUnknown_var Make(const char* type, const char* id) {
    return MakeFeature(container, type, id);
  }

  struct Setter {
    const char* label;
    std::function<HRESULT()> call;
    bool oneEvent;  // sends exactly one modification event
  };

  std::vector<Setter> Setters() {
    VORIDif2DShapeAccess_var shape(rectangle);
    VORIDif2DShapeAccess_var arc(circle);
    VORIDifArcCircleAccess_var c(circle);
    VORIDifArcEllipseAccess_var e(ellipse);
    VORIDifRectangle_var corner(rectangle);
    VORIDifCompute2DShapeData_var data(polyline);
    return {
        {"position", [=] { return shape->SetPosition(VORMathPoint2D(3, -4)); }, true},
        {"width", [=] { return shape->SetWidth(12); }, true},
        {"height", [=] { return shape->SetHeight(9.5); }, true},
        {"angle", [=] { return shape->SetAngle(370); }, true},
        {"fill", [=] { return shape->Fill(); }, true},
        {"unfill", [=] { return shape->Unfill(); }, true},
        {"start angle", [=] { return c->SetStartAngle(0.25); }, true},
        {"end angle", [=] { return c->SetEndAngle(2.5); }, true},
        {"ellipse start angle", [=] { return e->SetStartAngle(-1); }, true},
        {"ellipse end angle", [=] { return e->SetEndAngle(3); }, true},
        {"radius", [=] { return c->SetRadius(6); }, false},
        {"x radius", [=] { return e->SetXRadius(4); }, false},
        {"y radius", [=] { return e->SetYRadius(1.5); }, false},
        {"corner radius", [=] { return corner->SetCornerRadius(2); }, false},
        {"vertices",
         [=] {
           VORRawColldouble vertices;
           for (double v : {0.0, 0.0, 4.0, 3.0, -1.0, 2.0}) vertices.Append(v);
           return data->Compute2DShapeData(vertices);
         },
         false},
        // A parameter (index 0 of the parameters) after a position (index 0
        // of the attributes), in one command: two changes, never one.
        {"position, then radius",
         [=] {
           HRESULT hr = arc->SetPosition(VORMathPoint2D(7, 7));
           return FAILED(hr) ? hr : c->SetRadius(2);
         },
         false},
    };
  }

  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history;
  VORBaseUnknown_var rectangle, circle, ellipse, polyline;
};

TEST_F(SetterUndoTest, EachCommandIsOneStepThatUndoesAndRedoesExactly) {
  const std::string start = DumpDocument(container);
  std::vector<std::string> states{start};
  for (const Setter& setter : Setters()) {
    SCOPED_TRACE(setter.label);
    const std::string before = DumpDocument(container);
    const int steps = history->CountUndoSteps();
    {
      VORUndoTransaction command(history);
      ASSERT_EQ(setter.call(), S_OK);
    }
    const std::string after = DumpDocument(container);
    ASSERT_NE(after, before) << "the setter changed nothing";
    ASSERT_EQ(history->CountUndoSteps(), steps + 1);
    ASSERT_EQ(history->Undo(), S_OK);
    EXPECT_EQ(DumpDocument(container), before);
    ASSERT_EQ(history->Redo(), S_OK);
    EXPECT_EQ(DumpDocument(container), after);
    states.push_back(after);
  }
  // The whole sequence, back and forth, passes through every state.
  ExpectHistoryGoesThrough(container, states);
}

// Without a transaction, a setter that sends one event closes one step
// with all it wrote: nothing of it is left in the open step.
TEST_F(SetterUndoTest, ASetterWithOneEventIsOneStepOnItsOwn) {
  for (const Setter& setter : Setters()) {
    if (!setter.oneEvent) continue;
    SCOPED_TRACE(setter.label);
    const std::string before = DumpDocument(container);
    const int steps = history->CountUndoSteps();
    ASSERT_EQ(setter.call(), S_OK);
    EXPECT_EQ(history->CountUndoSteps(), steps + 1);
    const std::string after = DumpDocument(container);
    ASSERT_EQ(history->Undo(), S_OK);
    EXPECT_EQ(DumpDocument(container), before);
    ASSERT_EQ(history->Redo(), S_OK);
    EXPECT_EQ(DumpDocument(container), after);
  }
}

// Without a transaction, a setter that sends no event (the corner radius)
// is a step of its own all the same: undoing the next setter leaves it.
TEST_F(SetterUndoTest, ASetterWithoutAnEventIsNotUndoneWithTheNextOne) {
  VORIDifRectangle_var corner(rectangle);
  VORIDif2DShapeAccess_var shape(rectangle);
  const std::string before = DumpDocument(container);
  ASSERT_EQ(corner->SetCornerRadius(2), S_OK);
  const std::string rounded = DumpDocument(container);
  ASSERT_EQ(shape->SetPosition(VORMathPoint2D(1, 2)), S_OK);
  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(DumpDocument(container), rounded);
  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(DumpDocument(container), before);
}

// Memory running out in each allocation of a setter in turn (its journal
// entry, a parameter): a setter that reports S_OK wrote its value and sent
// its event; one whose write did not happen reports E_UNEXPECTED (or, for
// a parameter its Part reaches without a test, raises the null-handle
// error), leaves the value as it was, whole, and sends no event.
TEST_F(SetterUndoTest, AWriteThatDidNotHappenIsReportedAndSendsNoEvent) {
  VORIDif2DShapeAccess_var shape(rectangle);
  VORIDifRectangle_var corner(rectangle);
  struct Case {
    const char* label;
    std::function<void()> prepare;  // the value before
    std::function<HRESULT()> change;
    bool event;  // sends a modification event when it succeeds
  };
  const Case cases[] = {
      {"fill", [=] { shape->Unfill(); }, [=] { return shape->Fill(); }, true},
      {"unfill", [=] { shape->Fill(); }, [=] { return shape->Unfill(); }, true},
      {"position", [=] { shape->SetPosition(VORMathPoint2D(1, 2)); },
       [=] { return shape->SetPosition(VORMathPoint2D(3, 4)); }, true},
      {"width", [=] { shape->SetWidth(10); }, [=] { return shape->SetWidth(11); }, true},
      {"corner radius", [=] { corner->SetCornerRadius(0); },
       [=] { return corner->SetCornerRadius(1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    VORLogCapture reports;  // a failed write is reported as a failed check
    std::string before, after;
    int events = 0;
    std::vector<std::string> problems;
    vortest::ForEachAllocationFailure(
        [&] {
          {
            vortest::AllocationFailureSuspended own;
            c.prepare();
            before = DumpDocument(container);
            events = VORDibModelerUndoRedoServices::CountModificationEvents(rectangle);
          }
          HRESULT hr = S_OK;
          try {
            hr = c.change();
          } catch (const VORNullHandleError&) {
            hr = E_UNEXPECTED;  // the parameter's handle, as the Part says
          }
          vortest::AllocationFailureSuspended own;
          const std::string now = DumpDocument(container);
          const int sent =
              VORDibModelerUndoRedoServices::CountModificationEvents(rectangle) - events;
          if (hr == S_OK) {
            after = now;
            if (now == before) problems.push_back("S_OK, but nothing written");
            if (sent != (c.event ? 1 : 0)) problems.push_back("S_OK, but not its one event");
          } else {
            if (hr != E_UNEXPECTED) problems.push_back("failed with another code");
            if (now != before) problems.push_back("failed, but the value changed:\n" + now);
            if (sent != 0) problems.push_back("failed, but an event went out");
          }
        },
        [&](long n, bool) {
          for (const std::string& p : problems) ADD_FAILURE() << "allocation " << n << ": " << p;
          problems.clear();
        });
    EXPECT_FALSE(after.empty()) << "the setter never succeeded";
  }
}

}  // namespace
