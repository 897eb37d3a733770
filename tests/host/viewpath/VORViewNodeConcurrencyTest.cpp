// View paths built while other threads show, hide and release: every path
// a reader gets is one of the views' valid paths, and nothing is left.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DiagramTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

namespace {
constexpr int kReaders = 4;
constexpr int kRounds = 2000;
}  // namespace

TEST(VORViewNodeConcurrency, ReadersSeeOnlyWholePathsWhileFeaturesMove) {
  const int shownBefore = VORViewNode::CountShownFeatures();
  LiveComponentsScope scope;
  VORBaseUnknown_var top = Adopt(VORViewNode::CreateTop("top", true, 1.0));
  VORBaseUnknown_var n1 = Adopt(VORViewNode::CreateChild(top, "n1", {}));
  VORBaseUnknown_var f = Adopt(new TestFeature("f"));
  VORBaseUnknown_var g = Adopt(new TestFeature("g", f));

  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        VORPathElement path;
        if (FAILED(VORViewNode::BuildPathOf(g, path))) continue;
        // Shown at the top: top, f, g; at n1: top, n1, f, g.
        const int size = path.GetSize();
        if ((size != 3 && size != 4) || path[0] != top.GetPointer() ||
            path[size - 1] != g.GetPointer() || path[size - 2] != f.GetPointer())
          wrong.fetch_add(1);
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    VORViewNode::Show(round % 2 ? n1 : top, f, VORMathTransformation2D::Translation(round, 0.0));
    if (round % 3 == 0) VORViewNode::Hide(f);
  }
  done.store(true);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  VORViewNode::Hide(f);
  EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore);
}

TEST(VORViewNodeConcurrency, NodesReleasedWhileReadersFindThem) {
  const int shownBefore = VORViewNode::CountShownFeatures();
  LiveComponentsScope scope;
  VORBaseUnknown_var f = Adopt(new TestFeature("f"));
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        VORPathElement path;
        if (FAILED(VORViewNode::BuildPathOf(f, path))) continue;
        if (path.GetSize() != 2 || path[1] != f.GetPointer()) wrong.fetch_add(1);
      }
    });
  }
  // Each top is released while shown: its last reference may go while a
  // reader has just found it, or the reader's reference may be the last.
  for (int round = 0; round < kRounds; ++round) {
    VORBaseUnknown* top = VORViewNode::CreateTop("top", false, 1.0);
    VORViewNode::Show(top, f, {});
    top->Release();
  }
  done.store(true);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(VORViewNode::CountShownFeatures(), shownBefore);
}
