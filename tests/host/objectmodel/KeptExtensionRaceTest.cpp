// Many threads reading one feature at once: the ties and adapters it keeps
// are found, made and claimed without a lock, and the counts stay whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "PelmorphTestSupport.h"
#include "RuntimeTestSupport.h"
#include "VORDictionary.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORTie.h"

using runtimetest::Arc;
using runtimetest::kScale;
using runtimetest::RunRounds;

namespace {

bool SameBox(const VORMathPoint2D (&a)[4], const VORMathPoint2D (&b)[4]) {
  for (int i = 0; i < 4; ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

}  // namespace

TEST(KeptExtensionRace, TwoThreadsAskOneArcForItsBoxAndLeaveNothingBehind) {
  LiveComponentsScope live;
  const int calls = 20000 / kScale;
  int wrong = 0;
  {
    Arc arc;
    VORMathPoint2D expected[4];
    ASSERT_TRUE(runtimetest::BoxOf(arc.feature, expected));  // ties and adapters made here
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 2; ++t)
      readers.emplace_back([&] {
        for (int i = 0; i < calls; ++i) {
          VORMathPoint2D corners[4];
          if (!runtimetest::BoxOf(arc.feature, corners) || !SameBox(corners, expected))
            mismatches.fetch_add(1);
        }
      });
    for (std::thread& t : readers) t.join();
    wrong = mismatches.load();
  }
  EXPECT_EQ(wrong, 0);
}

TEST(KeptExtensionRace, TheFirstQueryOfATieFromFourThreadsMakesOneTie) {
  LiveComponentsScope live;
  constexpr int kThreads = 4;
  const int rounds = 3000 / kScale;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var feature;
  std::vector<void*> got(kThreads);
  int split = 0;
  RunRounds(
      kThreads, rounds,
      [&](int) {
        feature =
            VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
      },
      [&](int, int t) {
        void* out = nullptr;
        feature->QueryInterface(IID_VORIDif2DShapeAccess, &out);
        got[static_cast<std::size_t>(t)] = out;
      },
      [&](int) {
        if (std::set<void*>(got.begin(), got.end()).size() != 1 || !got[0]) ++split;
        for (void* p : got)
          if (p) static_cast<VORBaseUnknown*>(p)->Release();
        // Every thread's query found the one tie again.
        void* again = nullptr;
        feature->QueryInterface(IID_VORIDif2DShapeAccess, &again);
        if (again != got[0]) ++split;
        if (again) static_cast<VORBaseUnknown*>(again)->Release();
      });
  EXPECT_EQ(split, 0) << "rounds in which the threads got different ties";
}

TEST(KeptExtensionRace, AnIdleAdapterAskedForByFourThreadsGoesToOneOfThem) {
  LiveComponentsScope live;
  constexpr int kThreads = 4;
  const int rounds = 3000 / kScale;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var feature;
  void* idle = nullptr;
  std::vector<void*> got(kThreads);
  int twice = 0, unclaimed = 0;
  RunRounds(
      kThreads, rounds,
      [&](int) {
        feature =
            VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
        // One adapter, made and released: idle, kept by the feature.
        ASSERT_EQ(feature->QueryInterface(IID_VORIDifBoundingBoxAccess, &idle), S_OK);
        static_cast<VORBaseUnknown*>(idle)->Release();
      },
      [&](int, int t) {
        void* out = nullptr;
        feature->QueryInterface(IID_VORIDifBoundingBoxAccess, &out);
        got[static_cast<std::size_t>(t)] = out;
      },
      [&](int) {
        const long holders = std::count(got.begin(), got.end(), idle);
        if (holders > 1) ++twice;
        if (holders == 0) ++unclaimed;
        if (std::set<void*>(got.begin(), got.end()).size() != got.size()) ++twice;
        for (void* p : got)
          if (p) static_cast<VORBaseUnknown*>(p)->Release();
      });
  EXPECT_EQ(twice, 0) << "rounds in which one adapter went to two holders";
  EXPECT_EQ(unclaimed, 0) << "rounds in which nobody got the idle adapter";
}

namespace {

class BareComponent : public VORKeepingComponent {};

VORBaseUnknown* NewImplementation() { return new BareComponent; }

}  // namespace

TEST(KeptExtensionRace, TheFirstTiesOfOneClassOnTwoThreadsSetItsSlotOnce) {
  LiveComponentsScope live;
  // A tie class is what Tie_Construct is given: its meta class and the
  // address of its slot; each round stands for a class whose first ties
  // are made on two threads at once.
  {
    VORIContainer_var container = VORFeatureContainer::New();
    VORIDif2DShapeAccess_var shape =
        VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
    ASSERT_FALSE(!shape);  // its tie class has a meta class from now on
  }
  VORMetaClass* tieMeta =
      kvr::internal::LookupMetaObject("TIEVORIDif2DShapeAccessVORDifRectangleExtIDif2DShapeAccess");
  ASSERT_NE(tieMeta, nullptr);
  constexpr int kThreads = 2;
  const int rounds = 2000 / kScale;
  void* slot = nullptr;
  std::vector<BareComponent*> objects(kThreads);
  int wrong = 0;
  RunRounds(
      kThreads, rounds,
      [&](int) {
        slot = nullptr;
        for (BareComponent*& o : objects) o = new BareComponent;
      },
      [&](int, int t) {
        // A tie object of the test's own: a component with the three slots.
        struct Slots {
          VORBaseUnknown* impl = nullptr;
          void* last = nullptr;
        } slots;
        VORBaseUnknown* tie = new BareComponent;
        Tie_Construct(tie, tieMeta, &slots.impl, 0, objects[static_cast<std::size_t>(t)],
                      tieMeta->GetClassId(), VORTypeTieImplementation, &slot, &NewImplementation,
                      nullptr, &slots.last);
        Tie_Destruct(tie, tieMeta, &slots.impl, &slots.last);
        tie->Release();
      },
      [&](int) {
        if (slot != tieMeta) ++wrong;
        for (BareComponent* o : objects) o->Release();
      });
  EXPECT_EQ(wrong, 0);
}

// A tie is found in what its feature keeps as soon as it is linked there:
// a thread that finds it and releases it at once, while the thread that
// made it is still finishing it, must count on the feature, never on the
// tie itself (which would then delete itself under its maker).
TEST(KeptExtensionRace, AFirstTieFoundAndReleasedByOthersWhileItIsLinkedStaysWhole) {
  LiveComponentsScope live;
  constexpr int kThreads = 4;
  const int rounds = 3000 / kScale;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var feature;
  std::vector<void*> got(kThreads);
  int wrong = 0, found = 0;
  RunRounds(
      kThreads, rounds,
      [&](int) {
        feature =
            VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
      },
      [&](int, int t) {
        if (t == 0) {
          void* out = nullptr;
          feature->QueryInterface(IID_VORIDif2DShapeAccess, &out);
          got[0] = out;
          return;
        }
        // The others look for the kept tie until it is there, each taking
        // and releasing it at once.
        VORBaseUnknown* root = VORBaseUnknown::Identity(feature);
        void* out = nullptr;
        for (int tries = 0; tries < 100000 && !out; ++tries)
          out = kvr::internal::FindKeptExtension(root, IID_VORIDif2DShapeAccess);
        if (out) static_cast<VORBaseUnknown*>(out)->Release();
        got[static_cast<std::size_t>(t)] = out;
      },
      [&](int) {
        for (void* p : got)
          if (p && p != got[0]) ++wrong;
        for (int k = 1; k < kThreads; ++k)
          if (got[static_cast<std::size_t>(k)]) ++found;
        // The feature still keeps the tie, and the tie still answers.
        VORIDif2DShapeAccess_var again(feature);
        if (static_cast<void*>(static_cast<VORBaseUnknown*>(again)) != got[0]) ++wrong;
        VORMathPoint2D position;
        if (!again || again->GetPosition(position) != S_OK) ++wrong;
        if (got[0]) static_cast<VORBaseUnknown*>(got[0])->Release();
        std::fill(got.begin(), got.end(), nullptr);
      });
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(found, 0) << "no other thread found the tie: nothing was raced";
}
