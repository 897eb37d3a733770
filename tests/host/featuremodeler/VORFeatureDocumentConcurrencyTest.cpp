// One document written from several threads, each thread its own features,
// and a document released while other threads still work on its features.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORDocumentDump.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifRepresentationAccess.h"
#include "VORKnowledge.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 300;

/// Fewer repetitions where a sanitizer makes each many times slower.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kScale = 4;
#else
constexpr int kScale = 1;
#endif

/// Starts `count` threads running `body(thread)` together and joins them.
template <class Body>
void RunTogether(int count, Body body) {
  std::atomic<int> waiting{count};
  std::vector<std::thread> threads;
  for (int t = 0; t < count; ++t)
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      body(t);
    });
  for (std::thread& thread : threads) thread.join();
}

// With undo on, each thread makes its own features, writes them, renames
// them and sends their events: the journal and the list of features stay
// whole, and the history undoes and redoes all of it.
TEST(VORFeatureDocumentConcurrencyTest, ThreadsWriteTheirOwnFeaturesOfOneDocument) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var group = MakeFeature(container, "DifGroup");
  VORIDibUndoHistory_var history(container);
  history->EnableUndo(true);
  std::vector<std::vector<VORISpecObject_var>> made(kThreads);

  RunTogether(kThreads, [&](int t) {
    for (int round = 0; round < kRounds; ++round) {
      VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
      ASSERT_TRUE(!!shape);
      ASSERT_EQ(WriteReal(shape, "width", round + 1.0), S_OK);
      ASSERT_EQ(VORZul_GetParm(AccessOf(shape), "cornerRadius", 1)->SetRealValue(0.5), S_OK);
      const std::string id = "t" + std::to_string(t) + "." + std::to_string(round);
      ASSERT_EQ(shape->SetFeatureId(id.c_str()), S_OK);
      ASSERT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(shape), S_OK);
      made[t].push_back(shape);
    }
  });
  history->CloseStep();
  ASSERT_EQ(container->CountFeatures(), 1 + kThreads * kRounds);
  for (int t = 0; t < kThreads; ++t)
    for (int round = 0; round < kRounds; ++round) {
      const std::string id = "t" + std::to_string(t) + "." + std::to_string(round);
      ASSERT_EQ(container->FindFeature(id.c_str()), made[t][round].GetPointer()) << id;
      ASSERT_EQ(ReadReal(made[t][round], "width"), round + 1.0);
    }

  while (history->Undo() == S_OK) {
  }
  EXPECT_EQ(container->CountFeatures(), 1) << "every feature made was taken out again";
  while (history->Redo() == S_OK) {
  }
  EXPECT_EQ(container->CountFeatures(), 1 + kThreads * kRounds);
  EXPECT_EQ(ReadReal(made[2][7], "width"), 8.0);
  EXPECT_EQ(container->FindFeature("t3.11"), made[3][11].GetPointer());
}

// The last reference to the document goes while other threads write its
// features (through the module's ties, which journal and send events) and
// ask them for their container: nothing crashes, the features stay usable
// and go with their last references.
TEST(VORFeatureDocumentConcurrencyTest, ADocumentReleasedWhileItsFeaturesAreWritten) {
  LiveComponentsScope scope;
  for (int attempt = 0; attempt < 20; ++attempt) {
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var(container)->EnableUndo(attempt % 2 == 0);
    std::vector<VORIDif2DShapeAccess_var> shapes;
    for (int t = 0; t < kThreads; ++t) {
      VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
      shapes.emplace_back(shape);
      ASSERT_TRUE(!!shapes.back());
    }
    std::atomic<int> written{0};
    RunTogether(kThreads + 1, [&](int t) {
      if (t == kThreads) {
        // Let the writers get going, then let the document go.
        while (written.load() < kThreads * 20) std::this_thread::yield();
        container = VORIContainer_var();
        return;
      }
      VORIDif2DShapeAccess_var& shape = shapes[static_cast<std::size_t>(t)];
      for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(shape->SetWidth(round + 10.0), S_OK);
        VORIContainer_var home =
            VORTakeHandedOut<VORIContainer_var>(VORISpecObject_var(shape)->GetContainer());
        if (!!home) {
          EXPECT_EQ(home->CountFeatures(), kThreads);
        }
        written.fetch_add(1);
      }
      double width = 0.0;
      EXPECT_EQ(shape->GetWidth(width), S_OK);
      EXPECT_EQ(width, 209.0);
    });
    EXPECT_FALSE(container);
    for (VORIDif2DShapeAccess_var& shape : shapes)
      EXPECT_EQ(VORISpecObject_var(shape)->GetContainer(), nullptr);
  }
}

// Two threads aggregate at once what only one of them may: one rectangle
// into two representations, or two groups each into the other. The check
// and the write are one step: exactly one write succeeds, and the feature
// has one parent (or the groups no cycle), with undo on or off.
TEST(VORFeatureDocumentConcurrencyTest, TwoWritesThatExcludeEachOtherNeverBothSucceed) {
  LiveComponentsScope scope;
  struct Case {
    const char* label;
    const char* parentType;
    const char* attribute;
    bool cycle;  // each thread writes the other's parent into its own
  };
  const Case cases[] = {
      {"one rectangle into two representations", "DifRepresentation", "geometries", false},
      {"two groups into each other", "DifGroup", "members", true},
  };
  for (const Case& c : cases) {
    for (bool undo : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (undo ? ", undo on" : ", undo off"));
      int bothWritten = 0, noneWritten = 0, wrongParents = 0;
      for (int round = 0; round < kRounds / kScale; ++round) {
        VORIContainer_var container = VORFeatureContainer::New();
        VORIDibUndoHistory_var(container)->EnableUndo(undo);
        VORISpecObject_var parents[2] = {MakeFeature(container, c.parentType),
                                         MakeFeature(container, c.parentType)};
        VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
        HRESULT results[2] = {E_FAIL, E_FAIL};
        RunTogether(2, [&](int t) {
          const VORISpecObject_var& child = c.cycle ? parents[1 - t] : shape;
          results[t] = Append(parents[t], c.attribute, child);
        });
        const bool written[2] = {results[0] == S_OK, results[1] == S_OK};
        if (written[0] && written[1]) ++bothWritten;
        if (!written[0] && !written[1]) ++noneWritten;
        for (int t = 0; t < 2; ++t) {
          const VORISpecObject_var& child = c.cycle ? parents[1 - t] : shape;
          const int listed =
              AccessOf(parents[t])->CountListAttribute(KeyOf(parents[t], c.attribute));
          if (listed != (written[t] ? 1 : 0)) ++wrongParents;
          if (written[t] && ParentOf(child) != parents[t]) ++wrongParents;
        }
      }
      EXPECT_EQ(bothWritten, 0) << "rounds in which both writes succeeded";
      EXPECT_EQ(noneWritten, 0) << "rounds in which both were refused";
      EXPECT_EQ(wrongParents, 0) << "lists or parents that disagree with the results";
    }
  }
}

// A transaction is its thread's: what another thread writes while it is
// open is that thread's own step, and the other thread cannot end it.
TEST(VORFeatureDocumentConcurrencyTest, AnotherThreadsWriteIsNotPartOfAnOpenTransaction) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var mine = MakeFeature(container, "DifRectangle");
  VORISpecObject_var theirs = MakeFeature(container, "DifRectangle");
  VORIDibUndoHistory_var history(container);
  history->EnableUndo(true);
  ASSERT_EQ(history->BeginTransaction(), S_OK);
  ASSERT_EQ(WriteReal(mine, "width", 1.0), S_OK);
  std::thread other([&] {
    EXPECT_EQ(history->CountOpenTransactions(), 0) << "none of this thread's";
    EXPECT_EQ(history->EndTransaction(), E_UNEXPECTED) << "not this thread's to end";
    EXPECT_EQ(WriteReal(theirs, "width", 7.0), S_OK);
    EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(theirs), S_OK);
  });
  other.join();
  ASSERT_EQ(WriteReal(mine, "height", 2.0), S_OK);
  EXPECT_EQ(history->CountUndoSteps(), 1) << "the other thread's write, on its own";
  ASSERT_EQ(history->EndTransaction(), S_OK);
  ASSERT_EQ(history->CountUndoSteps(), 2);

  ASSERT_EQ(history->Undo(), S_OK);  // the transaction, whole
  EXPECT_EQ(ReadReal(mine, "width"), 0.0);
  EXPECT_EQ(ReadReal(mine, "height"), 0.0);
  EXPECT_EQ(ReadReal(theirs, "width"), 7.0);
  ASSERT_EQ(history->Undo(), S_OK);  // the other thread's write
  EXPECT_EQ(ReadReal(theirs, "width"), 0.0);
}

// One thread makes transactions of two writes while another moves a shape
// through the module (a position reset and written coordinate by
// coordinate, then an event). However the two interleave, every state the
// history goes back through has both writes of each transaction or
// neither, and each move whole.
TEST(VORFeatureDocumentConcurrencyTest, NoStepHoldsPartOfAnotherThreadsChange) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var sized = MakeFeature(container, "DifRectangle");
  VORISpecObject_var moved = MakeFeature(container, "DifRectangle");
  VORIDif2DShapeAccess_var shape(moved);
  ASSERT_TRUE(!!shape);
  VORIDibUndoHistory_var history(container);
  history->EnableUndo(true);
  RunTogether(2, [&](int t) {
    for (int round = 1; round <= kRounds; ++round) {
      if (t == 0) {
        VORUndoTransaction transaction(history);
        EXPECT_EQ(WriteReal(sized, "width", round), S_OK);
        EXPECT_EQ(WriteReal(sized, "height", round), S_OK);
      } else {
        EXPECT_EQ(shape->SetPosition(VORMathPoint2D(round, round)), S_OK);
      }
    }
  });
  EXPECT_EQ(history->CountUndoSteps(), 2 * kRounds);
  VORISpecAttrKey_var position = KeyOf(moved, "position");
  int split = 0, states = 0;
  do {
    ++states;
    if (ReadReal(sized, "width") != ReadReal(sized, "height")) ++split;
    const int count = AccessOf(moved)->CountListAttribute(position);
    if (count != 0 &&
        (count != 2 || ReadReal(moved, "position", 1) != ReadReal(moved, "position", 2)))
      ++split;
  } while (history->Undo() == S_OK);
  EXPECT_EQ(split, 0) << "of " << states << " states, some held half a change";
  EXPECT_EQ(ReadReal(sized, "width"), 0.0);
  EXPECT_EQ(AccessOf(moved)->CountListAttribute(position), 0);
}

// The last reference to a document goes while eight threads read one of
// its representations through its adapter alone, and ask it for its
// parent: they see the lists whole (or the parent gone, which the
// document's end lets go), never freed memory, and everything goes with
// the readers' last references. With undo on, the history holds the
// features too; the representation may have been removed before, with its
// set and everything they aggregate (held by the history alone with undo
// on, by nothing but the readers' adapters with undo off).
TEST(VORFeatureDocumentConcurrencyTest, ADocumentReleasedWhileARepresentationIsRead) {
  LiveComponentsScope scope;
  constexpr int kReaders = 8;
  constexpr int kShapes = 40;
  constexpr int kAttempts = 40 / kScale;
  int wrongLists = 0, wrongBoxes = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var(container)->EnableUndo(attempt % 2 == 1);
    const bool removed = attempt % 4 >= 2;
    std::vector<VORIDifRepresentationAccess_var> readers;
    {
      VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
      VORISpecObject_var rep = MakeFeature(container, "DifRepresentation");
      ASSERT_EQ(Append(set, "compRepresentation", rep), S_OK);
      ASSERT_EQ(Append(set, "currentRepresentation", rep), S_OK);  // a reference besides
      VORIDifRepresentationAccess_var access(rep);
      ASSERT_TRUE(!!access);
      for (int i = 0; i < kShapes; ++i) {
        VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
        VORIDif2DShapeAccess_var placed(shape);
        ASSERT_EQ(placed->SetPosition(VORMathPoint2D(i, i)), S_OK);
        ASSERT_EQ(placed->SetWidth(2.0), S_OK);
        ASSERT_EQ(placed->SetHeight(2.0), S_OK);
        ASSERT_EQ(access->AddGeometry(shape), S_OK);
        ASSERT_EQ(access->AddText(MakeFeature(container, "DifText")), S_OK);
      }
      for (int t = 0; t < kReaders; ++t) readers.emplace_back(rep);  // an adapter each
      if (removed) {
        VORISpecObject* gone[] = {set};
        ASSERT_EQ(VORIContainerRemoval_var(container)->RemoveFeatures(gone, 1), S_OK);
        ASSERT_EQ(container->CountFeatures(), 0);
      }
    }
    std::atomic<int> reading{0};
    RunTogether(kReaders + 1, [&](int t) {
      if (t == kReaders) {
        while (reading.load() < kReaders) std::this_thread::yield();
        container = VORIContainer_var();  // the document's last reference
        return;
      }
      VORIDifRepresentationAccess_var& access = readers[static_cast<std::size_t>(t)];
      for (int round = 0; round < 100 / kScale; ++round) {
        if (round == 1) reading.fetch_add(1);
        VORListValVORBaseUnknown_var geometries, texts;
        const HRESULT hr = access->GetGeometries(geometries);
        if (hr == S_OK ? geometries.Size() != kShapes : hr != E_UNEXPECTED || geometries.Size())
          ++wrongLists;
        if (access->GetTexts(texts) == S_OK && texts.Size() != kShapes) ++wrongLists;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        access->GetBoundingBoxLimits(xMin, xMax, yMin, yMax, 0);
        if (xMin != -1.0 || xMax != kShapes || yMin != -1.0 || yMax != kShapes) ++wrongBoxes;
        VORISpecObject_var parent = ParentOf(VORISpecObject_var(access));
        if (!!parent) ReadComponent(parent, "compRepresentation", 0);
      }
    });
    EXPECT_FALSE(container);
  }
  EXPECT_EQ(wrongLists, 0);
  EXPECT_EQ(wrongBoxes, 0);
}

/// A thread that runs the tasks it is given one at a time, each to its
/// end, and waits for the next: a transaction it opens in one task stays
/// its own in the next.
class Worker {
 public:
  Worker() : _thread([this] { Serve(); }) {}
  ~Worker() {
    Run(nullptr);
    _thread.join();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  /// Runs `task` on the worker's thread and waits for it; null ends it.
  void Run(std::function<void()> task) {
    std::unique_lock<std::mutex> lock(_mutex);
    _task = std::move(task);
    _stop = !_task;
    _given = true;
    _changed.notify_all();
    _changed.wait(lock, [this] { return !_given; });
  }

 private:
  void Serve() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
      _changed.wait(lock, [this] { return _given; });
      if (_stop) break;
      _task();
      _given = false;
      _changed.notify_all();
    }
    _given = false;
    _changed.notify_all();
  }

  std::mutex _mutex;
  std::condition_variable _changed;
  std::function<void()> _task;
  bool _given = false;
  bool _stop = false;
  std::thread _thread;
};

// One thread removes every other shape of a representation in a
// transaction, a call at a time, while another writes its own rectangle, a
// step each time. The other thread's steps come first in the history and
// the transaction after them, whole: undoing it puts each shape back at its
// place among the features and in the representation, the other thread's
// last width staying; the history goes back to the start and forth again.
TEST(VORFeatureDocumentConcurrencyTest, ARemovalInOneThreadsTransactionWhileAnotherWrites) {
  LiveComponentsScope scope;
  constexpr int kShapes = 24;
  const int writes = kRounds / kScale;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history(container);
  VORIContainerRemoval_var removal(container);
  VORISpecObject_var rep = MakeFeature(container, "DifRepresentation", "rep");
  std::vector<VORISpecObject_var> shapes;
  for (int i = 0; i < kShapes; ++i) {
    shapes.push_back(MakeFeature(container, "DifRectangle", ("s" + std::to_string(i)).c_str()));
    ASSERT_EQ(Append(rep, "geometries", shapes.back()), S_OK);
  }
  VORISpecObject_var theirs = MakeFeature(container, "DifRectangle", "theirs");
  history->EnableUndo(true);
  const std::string start = DumpDocument(container);
  std::atomic<bool> open{false}, written{false};
  RunTogether(2, [&](int t) {
    if (t == 0) {
      VORUndoTransaction transaction(history);
      open = true;
      for (int i = 0; i < kShapes; i += 2) {
        VORISpecObject* one[] = {shapes[static_cast<std::size_t>(i)]};
        EXPECT_EQ(removal->RemoveFeatures(one, 1), S_OK);
        std::this_thread::yield();
      }
      while (!written.load()) std::this_thread::yield();  // its step after all of theirs
    } else {
      while (!open.load()) std::this_thread::yield();
      for (int round = 1; round <= writes; ++round) {
        EXPECT_EQ(WriteReal(theirs, "width", round), S_OK);
        history->CloseStep();
      }
      written = true;
    }
  });
  ASSERT_EQ(history->CountUndoSteps(), writes + 1);
  const std::string removed = DumpDocument(container);
  EXPECT_EQ(container->CountFeatures(), kShapes / 2 + 2);
  EXPECT_EQ(AccessOf(rep)->CountListAttribute(KeyOf(rep, "geometries")), kShapes / 2);

  ASSERT_EQ(history->Undo(), S_OK);  // the transaction, whole
  EXPECT_EQ(container->CountFeatures(), kShapes + 2);
  for (int i = 0; i < kShapes; ++i) {
    SCOPED_TRACE(i);
    const VORISpecObject* shape = shapes[static_cast<std::size_t>(i)];
    EXPECT_EQ(container->GetFeature(i + 2), shape) << "its place among the features";
    EXPECT_EQ(ReadComponent(rep, "geometries", i + 1).GetPointer(), shape)
        << "its place in the representation";
    EXPECT_EQ(ParentOf(shapes[static_cast<std::size_t>(i)]).GetPointer(), rep.GetPointer());
  }
  EXPECT_EQ(ReadReal(theirs, "width"), writes);
  for (int round = 0; round < writes; ++round) ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(DumpDocument(container), start);
  while (history->Redo() == S_OK) {
  }
  EXPECT_EQ(DumpDocument(container), removed);
}

// Two threads each take one shape out of the representation that holds it
// and put it into a representation of their own, at once. The look-up and
// the write of the removal are one step, as are the one-parent check and
// the write that aggregates: one thread takes the shape out (the other
// finds it gone), exactly one puts it in, and the shape has that one
// parent, listed once, with undo on or off.
TEST(VORFeatureDocumentConcurrencyTest, TwoThreadsMovingOneShapeLeaveItOneParent) {
  LiveComponentsScope scope;
  for (bool undo : {false, true}) {
    SCOPED_TRACE(undo ? "undo on" : "undo off");
    int wrongRemovals = 0, wrongWrites = 0, wrongParents = 0;
    for (int round = 0; round < kRounds / kScale; ++round) {
      VORIContainer_var container = VORFeatureContainer::New();
      VORIDibUndoHistory_var(container)->EnableUndo(undo);
      VORIContainerRemoval_var removal(container);
      VORISpecObject_var from = MakeFeature(container, "DifRepresentation");
      VORISpecObject_var to[2] = {MakeFeature(container, "DifRepresentation"),
                                  MakeFeature(container, "DifRepresentation")};
      VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
      ASSERT_EQ(Append(from, "geometries", shape), S_OK);
      VORISpecAttrKey_var geometries = KeyOf(from, "geometries");
      HRESULT taken[2] = {E_FAIL, E_FAIL}, put[2] = {E_FAIL, E_FAIL};
      RunTogether(2, [&](int t) {
        taken[t] = removal->RemoveFromAttribute(from, geometries, shape);
        put[t] = Append(to[t], "geometries", shape);
      });
      if ((taken[0] == S_OK) == (taken[1] == S_OK) || (taken[0] != S_FALSE && taken[1] != S_FALSE))
        ++wrongRemovals;
      if ((put[0] == S_OK) == (put[1] == S_OK)) ++wrongWrites;
      if (AccessOf(from)->CountListAttribute(geometries) != 0) ++wrongParents;
      for (int t = 0; t < 2; ++t) {
        const int listed = AccessOf(to[t])->CountListAttribute(geometries);
        if (listed != (put[t] == S_OK ? 1 : 0)) ++wrongParents;
        if (put[t] == S_OK && ParentOf(shape) != to[t]) ++wrongParents;
      }
    }
    EXPECT_EQ(wrongRemovals, 0) << "rounds in which not exactly one removal took the shape out";
    EXPECT_EQ(wrongWrites, 0) << "rounds in which not exactly one write put it in";
    EXPECT_EQ(wrongParents, 0) << "lists or parents that disagree with the results";
  }
}

/// Whether every feature of `container` is found by its id, and no two
/// features share a place.
bool Whole(VORIContainer* container) {
  std::vector<const VORISpecObject*> seen;
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    if (!feature || container->FindFeature(feature->GetFeatureId()) != feature) return false;
    if (std::find(seen.begin(), seen.end(), feature) != seen.end()) return false;
    seen.push_back(feature);
  }
  return true;
}

// A transaction's step reaches the history when it ends, after the steps
// other threads made meanwhile, and those may have changed what it needs:
// taken the id of a feature it removed, taken that feature out already, or
// taken out the features before it. A replay that would then bring a
// feature in twice, or give two features one id, is refused whole
// (E_FAIL), the document and the history as they were; features only
// moved are put back where there is room.
TEST(VORFeatureDocumentConcurrencyTest, AStepThatAnotherThreadsChangesNoLongerFitIsRefusedWhole) {
  LiveComponentsScope scope;
  auto makePoints = [](VORIContainer* container) {
    for (const char* id : {"p0", "p1", "p2", "p3", "p4", "p5"})
      MakeFeature(container, "DifPoint", id);
  };
  auto remove = [](VORIContainer* container, std::vector<const char*> ids) {
    std::vector<VORISpecObject*> features;
    for (const char* id : ids) features.push_back(container->FindFeature(id));
    return VORIContainerRemoval_var(container)->RemoveFeatures(features.data(),
                                                               static_cast<int>(features.size()));
  };
  Worker worker;

  {
    SCOPED_TRACE("its id taken meanwhile");
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var history(container);
    makePoints(container);
    history->EnableUndo(true);
    worker.Run([&] {
      ASSERT_EQ(history->BeginTransaction(), S_OK);
      ASSERT_EQ(remove(container, {"p3"}), S_OK);
    });
    ASSERT_TRUE(!!MakeFeature(container, "DifRectangle", "p3"));  // a step of this thread's
    worker.Run([&] { ASSERT_EQ(history->EndTransaction(), S_OK); });
    const std::string before = DumpDocument(container);
    EXPECT_EQ(history->Undo(), E_FAIL);
    EXPECT_EQ(DumpDocument(container), before);
    EXPECT_EQ(history->CountUndoSteps(), 2);
    EXPECT_EQ(history->CountRedoSteps(), 0);
    EXPECT_TRUE(Whole(container));
  }
  {
    SCOPED_TRACE("taken out meanwhile");
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var history(container);
    history->EnableUndo(true);
    ASSERT_TRUE(!!MakeFeature(container, "DifPoint", "made"));  // a step of its own
    worker.Run([&] {
      ASSERT_EQ(history->BeginTransaction(), S_OK);
      ASSERT_EQ(remove(container, {"made"}), S_OK);
    });
    const std::string before = DumpDocument(container);
    EXPECT_EQ(history->Undo(), E_FAIL) << "its making: it is out already";
    EXPECT_EQ(DumpDocument(container), before);
    worker.Run([&] { ASSERT_EQ(history->EndTransaction(), S_OK); });
    ASSERT_EQ(history->Undo(), S_OK);  // the removal
    EXPECT_NE(container->FindFeature("made"), nullptr);
    ASSERT_EQ(history->Undo(), S_OK);  // the making
    EXPECT_EQ(container->CountFeatures(), 0);
    ASSERT_EQ(history->Redo(), S_OK);
    ASSERT_EQ(history->Redo(), S_OK);
    EXPECT_EQ(container->CountFeatures(), 0);
    EXPECT_TRUE(Whole(container));
  }
  {
    SCOPED_TRACE("the features before it taken out meanwhile");
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var history(container);
    makePoints(container);
    history->EnableUndo(true);
    worker.Run([&] {
      ASSERT_EQ(history->BeginTransaction(), S_OK);
      ASSERT_EQ(remove(container, {"p4"}), S_OK);  // the fifth place
    });
    ASSERT_EQ(remove(container, {"p0", "p1", "p2", "p3"}), S_OK);  // a step of this thread's
    worker.Run([&] { ASSERT_EQ(history->EndTransaction(), S_OK); });
    ASSERT_EQ(container->CountFeatures(), 1);
    ASSERT_EQ(history->Undo(), S_OK);  // p4 comes back after p5, the end of the list
    EXPECT_EQ(container->CountFeatures(), 2);
    EXPECT_TRUE(Whole(container));
    ASSERT_EQ(history->Undo(), S_OK);
    EXPECT_EQ(container->CountFeatures(), 6);
    EXPECT_TRUE(Whole(container));
    const std::string all = DumpDocument(container);
    ASSERT_EQ(history->Redo(), S_OK);
    ASSERT_EQ(history->Redo(), S_OK);
    ASSERT_EQ(container->CountFeatures(), 1);
    EXPECT_STREQ(container->GetFeature(1)->GetFeatureId(), "p5");
    ASSERT_EQ(history->Undo(), S_OK);
    ASSERT_EQ(history->Undo(), S_OK);
    EXPECT_EQ(DumpDocument(container), all);
  }
}

}  // namespace
