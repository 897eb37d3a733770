// The undo history's journal of unbounded lists (a representation's
// geometries, a polyline's vertices): each write journals what it changed,
// and undo and redo give back every state exactly, however the writes of
// one list join into one change and mix with writes of whole values.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORDocumentDump.h"

namespace {

struct Document {
  Document() {
    container = VORFeatureContainer::New();
    history = container;
    rep = MakeFeature(container, "DifRepresentation", "rep");
    line = MakeFeature(container, "DifPolyline", "line");
    for (int i = 0; i < 4; ++i)
      shapes.push_back(MakeFeature(container, "DifRectangle", ("s" + std::to_string(i)).c_str()));
    history->EnableUndo(true);
  }
  HRESULT Vertex(double value, int index) { return WriteReal(line, "vertices", value, index); }
  HRESULT Shape(int i, int index = 0) {
    return AccessOf(rep)->WriteComponentAttribute(KeyOf(rep, "geometries"), shapes[i], index,
                                                  false);
  }
  HRESULT Unset(const VORISpecObject_var& feature, const char* name) {
    return AccessOf(feature)->UnsetAttribute(KeyOf(feature, name));
  }
  void CloseStep() { history->CloseStep(); }

  VORIContainer_var container;
  VORIDibUndoHistory_var history;
  VORISpecObject_var rep, line;
  std::vector<VORISpecObject_var> shapes;
};

// Steps of list writes, each as the history is to keep it; the document is
// dumped after every step, then undone back through every state and redone
// forward through them again.
TEST(VORFeatureListJournalTest, UndoAndRedoGoBackThroughEveryStateOfTheLists) {
  LiveComponentsScope live;
  struct Case {
    const char* label;
    std::function<void(Document&)> step;
  } cases[] = {
      {"values appended one by one join into one change",
       [](Document& d) {
         for (int i = 1; i <= 5; ++i) d.Vertex(i, i);
       }},
      {"a value in the middle replaced", [](Document& d) { d.Vertex(-3.0, 3); }},
      {"a NaN written, then replaced in the same change",
       [](Document& d) {
         d.Vertex(std::nan(""), 2);
         d.Vertex(2.5, 2);
       }},
      {"the list reset and written anew, as the module writes it",
       [](Document& d) {
         AccessOf(d.line)->ResetListAttribute(KeyOf(d.line, "vertices"));
         for (int i = 1; i <= 3; ++i) d.Vertex(10.0 * i, i);
       }},
      {"twelve values appended in one change, more than a snapshot holds in place",
       [](Document& d) {
         for (int i = 4; i <= 15; ++i) EXPECT_EQ(d.Vertex(0.5 * i, i), S_OK);
       }},
      {"nine values replaced one by one in the middle of the long list",
       [](Document& d) {
         for (int i = 5; i <= 13; ++i) EXPECT_EQ(d.Vertex(-1.0 * i, i), S_OK);
       }},
      {"features appended, one listed twice",
       [](Document& d) {
         d.Shape(0);
         d.Shape(1);
         d.Shape(0);
       }},
      {"a feature replaced by one not listed yet", [](Document& d) { d.Shape(2, 2); }},
      {"a feature taken out between two appends, in one transaction",
       [](Document& d) {
         VORUndoTransaction transaction(d.history);
         d.Shape(3);
         VORIContainerRemoval_var(d.container)
             ->RemoveFromAttribute(d.rep, KeyOf(d.rep, "geometries"), d.shapes[0]);
         d.Shape(0);
         d.Vertex(99.0, 4);
       }},
      {"both lists emptied",
       [](Document& d) {
         VORUndoTransaction transaction(d.history);
         d.Unset(d.rep, "geometries");
         d.Unset(d.line, "vertices");
       }},
      {"filled again after they were emptied",
       [](Document& d) {
         d.Shape(1);
         d.CloseStep();
         d.Vertex(7.0, 1);
       }},
  };
  Document d;
  std::vector<std::string> states{DumpDocument(d.container)};
  for (const Case& c : cases) {
    const int before = d.history->CountUndoSteps();
    c.step(d);
    d.CloseStep();
    states.push_back(DumpDocument(d.container));
    EXPECT_GT(d.history->CountUndoSteps(), before) << c.label;
  }
  const int steps = d.history->CountUndoSteps();
  std::vector<std::string> back{states.back()};
  while (d.history->Undo() == S_OK) back.push_back(DumpDocument(d.container));
  ASSERT_EQ(static_cast<int>(back.size()), steps + 1);
  EXPECT_EQ(back.back(), states.front()) << "undone to the start";
  std::vector<std::string> forward{back.back()};
  while (d.history->Redo() == S_OK) forward.push_back(DumpDocument(d.container));
  EXPECT_EQ(std::vector<std::string>(forward.rbegin(), forward.rend()), back)
      << "redo goes through the states undo went through";
  EXPECT_EQ(forward.back(), states.back());
  // Every state the steps made is one the history went back through.
  for (std::size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "the start" : cases[i - 1].label);
    EXPECT_NE(std::find(back.begin(), back.end(), states[i]), back.end());
  }
  EXPECT_EQ(ParentOf(d.shapes[1]), d.rep) << "aggregated again by the redo";
}

// A transaction's step follows the steps other threads made while it was
// open. Undone first, its append comes out of the list whatever the other
// thread appended behind it; the other thread's append, undone next, no
// longer stands where it was made: that step is refused whole, as a step
// that no longer fits is, and the list keeps the other thread's shape. A
// redo of the transaction puts its shape back where it was made, in front.
TEST(VORFeatureListJournalTest, AnAppendOfAnotherThreadsListThatMovedIsRefusedNotLost) {
  LiveComponentsScope live;
  Document d;
  ASSERT_EQ(d.history->BeginTransaction(), S_OK);
  ASSERT_EQ(d.Shape(0), S_OK);
  std::thread other([&] { EXPECT_EQ(d.Shape(1), S_OK); });
  other.join();
  ASSERT_EQ(d.history->EndTransaction(), S_OK);
  ASSERT_EQ(d.history->CountUndoSteps(), 2);
  VORISpecAttrKey_var geometries = KeyOf(d.rep, "geometries");

  ASSERT_EQ(d.history->Undo(), S_OK);  // the transaction
  ASSERT_EQ(AccessOf(d.rep)->CountListAttribute(geometries), 1);
  EXPECT_EQ(ReadComponent(d.rep, "geometries", 1), d.shapes[1]);
  EXPECT_FALSE(ParentOf(d.shapes[0]));
  EXPECT_EQ(d.history->Undo(), E_FAIL);  // the other thread's append, made at place 2
  EXPECT_EQ(d.history->CountUndoSteps(), 1);
  EXPECT_EQ(ReadComponent(d.rep, "geometries", 1), d.shapes[1]);
  ASSERT_EQ(d.history->Redo(), S_OK);  // the transaction again
  EXPECT_EQ(ReadComponent(d.rep, "geometries", 1), d.shapes[0]);
  EXPECT_EQ(ReadComponent(d.rep, "geometries", 2), d.shapes[1]);
  EXPECT_EQ(ParentOf(d.shapes[0]), d.rep);
}

}  // namespace
