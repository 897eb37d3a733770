// One document written from several threads, each thread its own features,
// and a document released while other threads still work on its features.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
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
// features too.
TEST(VORFeatureDocumentConcurrencyTest, ADocumentReleasedWhileARepresentationIsRead) {
  LiveComponentsScope scope;
  constexpr int kReaders = 8;
  constexpr int kShapes = 40;
  constexpr int kAttempts = 40 / kScale;
  int wrongLists = 0, wrongBoxes = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var(container)->EnableUndo(attempt % 2 == 1);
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

}  // namespace
