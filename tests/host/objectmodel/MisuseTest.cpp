// Misuse of references is reported and refused, never a silent use after
// free; in the development stage the report stops the process, shown once.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "PelmorphTestSupport.h"
#include "RuntimeTestSupport.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORISpecObject.h"
#include "VORLogs.h"
#include "VORPelmorphAssertion.h"

using runtimetest::RunInChild;

namespace {

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

TEST(Misuse, AReleaseOfAKeptAdapterPastItsIdleReferenceIsReportedAndRefused) {
  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var feature =
      VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
  void* out = nullptr;
  ASSERT_EQ(feature->QueryInterface(IID_VORIDifBoundingBoxAccess, &out), S_OK);
  // Kept as a raw pointer, since a handle would release once more by itself and upset the counts
  // below.
  VORBaseUnknown* adapter = static_cast<VORBaseUnknown*>(out);
  EXPECT_EQ(adapter->Release(), 1u) << "idle: the feature's reference is left";
  {
    // The capture covers only the surplus release, so the single error it finds must come from
    // that call.
    VORLogCapture capture;
    EXPECT_EQ(adapter->Release(), 1u) << "one too many: refused";
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("past its idle reference"), std::string::npos);
  }
  // The adapter is whole and serves the next query.
  VORIDifBoundingBoxAccess_var again(feature);
  // The same address coming back shows that the refused release neither destroyed nor replaced the
  // adapter.
  EXPECT_EQ(static_cast<VORBaseUnknown*>(again), adapter);
}

TEST(Misuse, AReleaseOfTheReferenceADocumentHoldsIsReportedAndTheFeatureStays) {
  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
  // The raw pointer carries one reference for the caller, next to the one the document holds. The
  // test gives up the first and then tries to give up the second.
  VORISpecObject* feature = container->CreateFeature("DifRectangle", "kept");
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->Release(), 1u) << "the caller's reference";
  {
    VORLogCapture capture;
    EXPECT_EQ(feature->Release(), 1u) << "the document's: refused";
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("its document holds"), std::string::npos);
  }
  // Still the document's, and still usable until the document goes.
  EXPECT_EQ(container->FindFeature("kept"), feature);
  EXPECT_STREQ(feature->GetFeatureId(), "kept");
}

// A feature that the document's history alone holds, its making undone or
// taken out by a removal, is kept until a step puts it back: that
// reference is kept as the document's is.
TEST(Misuse, AReleaseOfTheReferenceTheHistoryHoldsIsReportedAndTheStepFindsTheFeature) {
  struct Case {
    const char* label;
    bool removed;  // else its making is undone
  } cases[] = {{"its making undone", false}, {"removed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LiveComponentsScope live;
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDibUndoHistory_var history(container);
    VORIContainerRemoval_var removal(container);
    // Made while undo is off, the removal's is the history's one hold.
    history->EnableUndo(!c.removed);
    VORISpecObject* feature = container->CreateFeature("DifRectangle", "held");
    ASSERT_NE(feature, nullptr);
    history->EnableUndo(true);
    // Out of the document, then back in by the step that does the other.
    auto takeOut = [&] {
      return c.removed ? removal->RemoveFeatures(&feature, 1) : history->Undo();
    };
    auto putBack = [&] { return c.removed ? history->Undo() : history->Redo(); };
    ASSERT_EQ(takeOut(), S_OK);
    ASSERT_EQ(container->FindFeature("held"), nullptr);
    EXPECT_EQ(feature->Release(), 1u) << "the caller's reference";
    {
      VORLogCapture capture;
      EXPECT_EQ(feature->Release(), 1u) << "the history's: refused";
      ASSERT_EQ(capture.Errors().size(), 1u);
      EXPECT_NE(capture.Errors()[0].find("history holds"), std::string::npos)
          << capture.Errors()[0];
    }
    ASSERT_EQ(putBack(), S_OK);
    EXPECT_EQ(container->FindFeature("held"), feature);
    EXPECT_STREQ(feature->GetFeatureId(), "held");
    // Out again and dropped from the history for good, it goes with its
    // last reference.
    ASSERT_EQ(c.removed ? history->Redo() : history->Undo(), S_OK);
    history->EnableUndo(false);
  }
}

TEST(Misuse, InTheDevelopmentStageAMisuseIsLoggedOnceAndStopsTheProcess) {
  // Runs in a child process because the expected abort would otherwise end the whole test program.
  const runtimetest::ChildResult child = RunInChild([] {
    VORSetDevelopmentStage(1);
    VORIContainer_var container = VORFeatureContainer::New();
    VORISpecObject* feature = container->CreateFeature("DifRectangle", nullptr);
    feature->Release();
    feature->Release();  // the document's
    std::printf("went on\n");
  });
  // Asserted first, because WTERMSIG has a meaning only for a process that a signal ended.
  ASSERT_TRUE(WIFSIGNALED(child.status)) << child.out << child.err;
  EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
  EXPECT_EQ(Occurrences(child.err, "its document holds"), 1u) << child.err;
  EXPECT_EQ(child.out, "");
}

TEST(Misuse, InTheDevelopmentStageAFailedCheckIsPrintedOnceThenAborts) {
  // Also under a capture, as a tool that shows reports itself has one.
  for (bool captured : {false, true}) {
    SCOPED_TRACE(captured ? "captured" : "not captured");
    const runtimetest::ChildResult child = RunInChild([captured] {
      VORSetDevelopmentStage(1);
      // A pointer lets the same code run with and without a capture; deleting null does nothing.
      VORLogCapture* capture = captured ? new VORLogCapture : nullptr;
      ReportAssertionFailure("BOOL IS FALSE", "", "x.cpp", 12);
      std::printf("went on\n");
      delete capture;
    });
    ASSERT_TRUE(WIFSIGNALED(child.status)) << child.out << child.err;
    EXPECT_EQ(WTERMSIG(child.status), SIGABRT);
    // Comparing the whole output shows that the report came once and that nothing was printed
    // after it.
    EXPECT_EQ(child.out, ">> ASSERTION FAILED BOOL IS FALSE:  [File: x.cpp:  12].<<\n");
    // The report goes to standard output, so a match here would be a second copy of it.
    EXPECT_EQ(Occurrences(child.err, "ASSERTION FAILED"), 0u) << child.err;
  }
}

TEST(Misuse, OutsideTheDevelopmentStageAMisuseGoesToTheErrorLogOnly) {
  const runtimetest::ChildResult child = RunInChild([] {
    // Set explicitly, so the outcome does not depend on the stage the child starts in.
    VORSetDevelopmentStage(0);
    VORIContainer_var container = VORFeatureContainer::New();
    VORISpecObject* feature = container->CreateFeature("DifRectangle", nullptr);
    feature->Release();
    // The caller's reference went with the release above, so this one aims at the document's. It
    // is refused and the process carries on to the print.
    feature->Release();
    std::printf("went on\n");
  });
  ASSERT_TRUE(WIFEXITED(child.status));
  EXPECT_EQ(child.out, "went on\n");
  EXPECT_EQ(Occurrences(child.err, "its document holds"), 1u) << child.err;
}
