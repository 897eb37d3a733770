// Allocation failures in journaled writes, in making features, in undo and
// redo, and in the cloning service: each operation is all or nothing, the
// failure reaches the caller as E_OUTOFMEMORY (or a null feature), the
// history stays consistent, and nothing leaks.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORAllocationFailure.h"
#include "VORDibServices.h"
#include "VORDocumentDump.h"
#include "VORKnowledge.h"
#include "VOROsmCloningService.h"

namespace {

using vortest::AllocationFailureSuspended;

/// A document with undo on, a representation holding a rectangle, a
/// polyline, a text and a representation set, and one step in its history.
struct Document {
  Document() {
    // Keeps the simulated failures out of the setup, so that each run begins with the same
    // complete document.
    AllocationFailureSuspended setUp;
    container = VORFeatureContainer::New();
    history = container;
    rep = MakeFeature(container, "DifRepresentation", "rep");
    shape = MakeFeature(container, "DifRectangle", "shape");
    line = MakeFeature(container, "DifPolyline", "line");
    text = MakeFeature(container, "DifText", "text");
    set = MakeFeature(container, "DifCompBaseRepresentation", "set");
    // Undo is turned on only after the features are made, so making them is not in the history and
    // undoing everything keeps them.
    history->EnableUndo(true);
    // Taken before the two writes that form the first step. Undoing the whole history has to lead
    // back to exactly this text.
    unchanged = DumpDocument(container);
    Append(rep, "geometries", shape);
    WriteReal(shape, "width", 3.0);
    history->CloseStep();
  }

  /// The document and its history, as text.
  std::string State() {
    // Building the text allocates memory too. Those allocations belong to the test and must not be
    // the ones that fail.
    AllocationFailureSuspended own;
    return DumpDocument(container) + "undo " + std::to_string(history->CountUndoSteps()) +
           ", redo " + std::to_string(history->CountRedoSteps());
  }

  VORIContainer_var container;
  VORIDibUndoHistory_var history;
  VORISpecObject_var rep, shape, line, text, set;
  std::string unchanged;  // before the first step
};

struct Operation {
  const char* label;
  std::function<HRESULT(Document&)> run;
};

HRESULT SetParameter(Document& d, double value) {
  // The lookup returns no error code, so an empty handle is reported as lack of memory, the only
  // failure expected here.
  VORIZulParm_var parameter = VORZul_GetParm(AccessOf(d.shape), "cornerRadius", 1);
  return !!parameter ? parameter->SetRealValue(value) : E_OUTOFMEMORY;
}

// Turns a returned pointer into a result code and gives back the reference that came with it, so
// the run does not end with a component left alive.
HRESULT Made(VORISpecObject* made) {
  if (!made) return E_OUTOFMEMORY;
  made->Release();
  return S_OK;
}

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"a real", [](Document& d) { return WriteReal(d.shape, "width", 5.0); }},
      {"a real again (merged)", [](Document& d) { return WriteReal(d.shape, "width", 6.0); }},
      {"a bounded list reset",
       [](Document& d) {
         return AccessOf(d.shape)->ResetListAttribute(KeyOf(d.shape, "position"));
       }},
      {"a bounded list element",
       [](Document& d) { return WriteReal(d.shape, "position", 2.0, 1); }},
      {"an unbounded list element",
       [](Document& d) { return WriteReal(d.line, "vertices", 7.0, 1); }},
      {"a boolean",
       [](Document& d) {
         return AccessOf(d.shape)->WriteBooleanAttribute(KeyOf(d.shape, "fill"), 1, 0);
       }},
      {"a text",
       [](Document& d) {
         return AccessOf(d.text)->WriteStringAttribute(KeyOf(d.text, "text"),
                                                       "a text too long for any small buffer");
       }},
      {"a feature appended", [](Document& d) { return Append(d.rep, "text", d.text); }},
      {"the same feature again", [](Document& d) { return Append(d.rep, "geometries", d.shape); }},
      {"a single feature",
       [](Document& d) {
         return AccessOf(d.set)->WriteComponentAttribute(KeyOf(d.set, "compRepresentation"), d.rep,
                                                         0, false);
       }},
      {"a list emptied",
       [](Document& d) { return AccessOf(d.rep)->UnsetAttribute(KeyOf(d.rep, "geometries")); }},
      {"a parameter", [](Document& d) { return SetParameter(d, 0.25); }},
      {"a rename",
       [](Document& d) { return d.line->SetFeatureId("a-polyline-with-a-much-longer-name"); }},
      {"a feature made",
       [](Document& d) { return Made(d.container->CreateFeature("DifLine", nullptr)); }},
      {"a feature of a type with a long name made",
       [](Document& d) {
         return Made(d.container->CreateFeature("DifCompBaseRepresentation", nullptr));
       }},
      {"an event",
       [](Document& d) {
         return VORDibModelerUndoRedoServices::DispatchDibModificationEvent(d.shape);
       }},
      {"a feature taken out of a list",
       [](Document& d) {
         return VORIContainerRemoval_var(d.container)
             ->RemoveFromAttribute(d.rep, KeyOf(d.rep, "text"), d.text);
       }},
      {"features removed, with what holds them",
       [](Document& d) {
         VORISpecObject* removed[] = {d.rep, d.line};
         return VORIContainerRemoval_var(d.container)->RemoveFeatures(removed, 2);
       }},
      {"undo", [](Document& d) { return d.history->Undo(); }},
      {"redo", [](Document& d) { return d.history->Redo(); }},
      {"undo again", [](Document& d) { return d.history->Undo(); }},
      {"undo the first step", [](Document& d) { return d.history->Undo(); }},
  };
  return operations;
}

// Every allocation of the whole sequence fails once in turn. A failed
// operation changed nothing; after the run the history still undoes the
// document back to where it started; every component goes.
TEST(VORFeatureAllocationFailureTest, JournaledWritesAreAllOrNothing) {
  const long start = VORLiveComponentCount();
  // Built here, before the runs begin, so that the allocations for the table itself are not among
  // those made to fail.
  const std::vector<Operation>& operations = Operations();
  long failures = 0;
  long runs = vortest::ForEachAllocationFailure(
      [&] {
        Document d;
        for (const Operation& op : operations) {
          // The state is taken anew before each operation, because those that succeeded earlier in
          // the run have already changed the document.
          const std::string before = d.State();
          HRESULT hr = S_OK;
          // Lack of memory has to arrive as a result code. An exception is therefore reported as
          // an error, and the run goes on with the next operation.
          try {
            hr = op.run(d);
          } catch (const std::exception& error) {
            AllocationFailureSuspended own;
            ADD_FAILURE() << op.label << " threw " << error.what();
            continue;
          }
          // Starts after the operation and ends with this pass of the loop, so the checks cannot
          // fail for lack of memory while the next operation is exposed again.
          AllocationFailureSuspended own;
          if (hr == E_OUTOFMEMORY) {
            ++failures;
            EXPECT_EQ(d.State(), before) << op.label << " failed, but changed something";
          } else {
            // Accepts any success code, since an operation with nothing left to do need not answer
            // S_OK. Any failure other than lack of memory is an error.
            EXPECT_TRUE(SUCCEEDED(hr)) << op.label << ": " << std::hex << hr;
          }
        }
        AllocationFailureSuspended own;
        // Goes to the end of the history before undoing all of it, so each recorded step is played
        // in both directions wherever the sequence stopped.
        while (d.history->Redo() == S_OK) {
        }
        while (d.history->Undo() == S_OK) {
        }
        EXPECT_EQ(DumpDocument(d.container), d.unchanged)
            << "the history no longer undoes to the start";
      },
      [&](long n, bool) { EXPECT_EQ(VORLiveComponentCount(), start) << "run " << n; });
  // Guards against a test that passes without testing: had no allocation been made to fail, the
  // checks above would hold trivially.
  EXPECT_GT(runs, 30);
  EXPECT_GT(failures, 20) << "the failures reached the operations";
}

// A clone that fails takes what it made out of the container again, with
// its journal entries: the target is as before, and nothing leaks.
TEST(VORFeatureAllocationFailureTest, AFailedCloneLeavesNothingBehind) {
  const long start = VORLiveComponentCount();
  long failedClones = 0;
  vortest::ForEachAllocationFailure(
      [&] {
        Document d;
        VORIContainer_var target;
        {
          AllocationFailureSuspended setUp;
          // With the text added, the representation holds two features, so a complete clone makes
          // three: the representation, the rectangle and the text.
          Append(d.rep, "text", d.text);
          target = VORFeatureContainer::New();
          VORIDibUndoHistory_var(target)->EnableUndo(true);
        }
        VORIDibUndoHistory_var targetHistory(target);
        // The lambda limits the suspension to this one dump. Without it, the cloning below would
        // be spared from failures as well.
        const std::string before = [&] {
          AllocationFailureSuspended own;
          return DumpDocument(target);
        }();
        VOROsmCloningService cloning;
        // The three calls depend on each other in this order. The first failure stays in hr and
        // skips the rest, so the checks see the original error.
        HRESULT hr = cloning.OpenTransaction(d.rep, target);
        if (SUCCEEDED(hr)) hr = cloning.AddFeatureToClone(d.rep, target);
        if (SUCCEEDED(hr)) hr = cloning.Clone();
        AllocationFailureSuspended own;
        if (FAILED(hr)) {
          ++failedClones;
          EXPECT_EQ(hr, E_OUTOFMEMORY);
          EXPECT_EQ(DumpDocument(target), before);
          // Closing the step turns any entries still waiting into a step that can be counted. A
          // count of 0 then shows that the failed clone left none.
          targetHistory->CloseStep();
          EXPECT_EQ(targetHistory->CountUndoSteps(), 0) << "journal entries of the clones remain";
        } else {
          EXPECT_EQ(target->CountFeatures(), 3);
          targetHistory->CloseStep();
          // A single undo has to remove all three clones, so a successful clone is one step in the
          // history of the target.
          ASSERT_EQ(targetHistory->Undo(), S_OK);
          EXPECT_EQ(DumpDocument(target), before);
        }
      },
      [&](long n, bool) { EXPECT_EQ(VORLiveComponentCount(), start) << "run " << n; });
  // Shows that the failures did strike inside the cloning calls, not only in places where no clone
  // was under way.
  EXPECT_GT(failedClones, 5);
}

}  // namespace

// Another thread makes a feature in the target while a clone is being
// made (at a chosen allocation of the clone), then the clone fails at a
// later one: its clones are taken out from around that feature, which is
// found by its id afterwards.
TEST(VORFeatureAllocationFailureTest, AFailedCloneTakesOutItsOwnFromAmongOtherFeatures) {
  const long start = VORLiveComponentCount();
  VORIContainer_var source = VORFeatureContainer::New();
  VORISpecObject_var representation = MakeFeature(source, "DifRepresentation");
  for (int i = 0; i < 40; ++i)
    ASSERT_EQ(Append(representation, "geometries", MakeFeature(source, "DifRectangle")), S_OK);
  auto clone = [&](VORIContainer* into) {
    VOROsmCloningService service;
    HRESULT hr = service.OpenTransaction(representation, into);
    if (SUCCEEDED(hr)) hr = service.AddFeatureToClone(representation, into);
    if (SUCCEEDED(hr)) hr = service.Clone();
    return hr;
  };
  vortest::FailNthAllocation(0);
  ASSERT_EQ(clone(VORFeatureContainer::New()), S_OK);
  const long allocations = vortest::AllocationsSinceArmed();

  // The other thread, asked by the clone's thread at one of its allocations.
  std::mutex mutex;
  std::condition_variable changed;
  VORIContainer* target = nullptr;
  bool asked = false, stop = false;
  VORISpecObject_var other;
  int before = 0;  // features in the target when the other one was made
  std::thread maker([&] {
    AllocationFailureSuspended own;
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return asked || stop; });
      if (stop) return;
      VORIContainer* into = target;
      lock.unlock();
      const int count = into->CountFeatures();
      VORISpecObject_var made = MakeFeature(into, "DifPoint", "other");
      lock.lock();
      before = count;
      other = made;
      asked = false;
      changed.notify_all();
    }
  });
  auto ask = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    asked = true;
    changed.notify_all();
    // Made at once, unless the clone's thread holds a lock the other one
    // needs: then right after it lets go.
    changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return !asked; });
  };
  int between = 0;  // runs whose other feature came after clones and before the failure
  for (long made = 1; made < allocations; ++made) {
    for (long failed = made + 1; failed <= allocations; ++failed) {
      VORIContainer_var into = VORFeatureContainer::New();
      {
        std::lock_guard<std::mutex> lock(mutex);
        target = into;
        other = VORISpecObject_var();
      }
      vortest::FailNthAllocation(failed);
      vortest::RunAtNthAllocation(made, ask);
      const HRESULT hr = clone(into);
      const bool injected = vortest::DisarmAllocationFailure();
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return !asked; });
      if (!injected || !other) continue;  // past the clone's end
      AllocationFailureSuspended own;
      EXPECT_EQ(hr, E_OUTOFMEMORY);
      const int count = into->CountFeatures();
      EXPECT_EQ(into->FindFeature("other"), other.GetPointer()) << made << ", " << failed;
      if (count == 1 && before > 0) ++between;
      EXPECT_TRUE(count == 1 || before == 0) << "clones left after " << made << ", " << failed;
    }
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
    other = VORISpecObject_var();
  }
  changed.notify_all();
  maker.join();
  EXPECT_GT(between, 0) << "no run made the other feature between clones";
  representation = VORISpecObject_var();
  source = VORIContainer_var();
  EXPECT_EQ(VORLiveComponentCount(), start);
}
