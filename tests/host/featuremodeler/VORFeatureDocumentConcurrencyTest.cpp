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
#include "VORKnowledge.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRounds = 300;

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
      for (int round = 0; round < kRounds; ++round) {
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

}  // namespace
