// References to a feature's kept tie, taken and released from many threads
// at once: the tie counts on its feature, so the counts stay whole and the
// last release, from whichever thread, takes feature and tie together.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "PelmorphTestSupport.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORIDif2DShapeAccess.h"

TEST(KeptExtensionConcurrency, TieReferencesFromManyThreadsKeepTheirFeatureWhole) {
  LiveComponentsScope scope;
  constexpr int kThreads = 8;
  constexpr int kRounds = 20000;
  VORIContainer_var container = VORFeatureContainer::New();
  ASSERT_FALSE(!container);
  VORISpecObject* created = container->CreateFeature("DifRectangle", nullptr);
  ASSERT_NE(created, nullptr);
  void* out = nullptr;
  ASSERT_EQ(created->QueryInterface(IID_VORIDif2DShapeAccess, &out), S_OK);
  VORIDif2DShapeAccess* tie = static_cast<VORIDif2DShapeAccess*>(out);
  created->Release();
  container = VORIContainer_var();  // the document goes; the tie holds the feature

  // Each thread is handed one reference of its own, and its last act
  // releases it: one of them ends feature, tie and implementation.
  for (int t = 0; t < kThreads - 1; ++t) tie->AddRef();
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        tie->AddRef();
        double width = -1.0;
        tie->GetWidth(width);
        tie->Release();
      }
      tie->Release();
    });
  }
  for (std::thread& thread : threads) thread.join();
}
