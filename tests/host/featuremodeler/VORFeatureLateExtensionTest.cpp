// Extensions registered while features live: a query that missed finds the
// extension once it is registered, from one thread and from many at once,
// and an interface that shares every filter bit with a registered one
// still misses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDictionary.h"
#include "VORFeatureCatalog.h"
#include "VORTie.h"

namespace {

IID IID_TestLateProbe = {0x7a0bf101, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0, 0, 0, 0, 0xf1, 0x01}};
// The same first field as the probe: the same bit in every filter.
IID IID_TestLateTwin = {0x7a0bf101, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0, 0, 0, 0, 0xf1, 0x02}};
IID IID_TestLateRaced = {0x7a0bf102, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0, 0, 0, 0, 0xf1, 0x03}};

}  // namespace

class TestLateProbe : public VORBaseUnknown {
  VORDeclareInterface(TestLateProbe);
};
VORDeclareHandle(, TestLateProbe);
class TestLateRaced : public VORBaseUnknown {
  VORDeclareInterface(TestLateRaced);
};
VORDeclareHandle(, TestLateRaced);

namespace {

// A kept adapter of interface `Interface` for the features of `LateType`
// and the types derived from it.
template <class Interface, const IID* Iid>
class LateAdapter : public Interface {
 public:
  VORMetaClass* GetMetaObject() const override { return Meta(); }
  static VORMetaClass* Meta(const char* name = nullptr, const char* lateType = nullptr) {
    static VORMetaClass* meta =
        kvr::internal::fct_RetrieveMetaObject(name, VORTypeDataExtension, Interface::MetaObject(),
                                              lateType, "Tests", sizeof(LateAdapter));
    return meta;
  }
  static VORBaseUnknown* Make() { return new LateAdapter; }
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), *Iid, &Make);
  }
  /// Enters the adapter's row in the dictionary, for `lateType`.
  static void Register(const char* name, const char* lateType) {
    VORFillDictionary fill(Meta(name, lateType), Interface::MetaObject(), &Create, nullptr, 0);
  }
};
typedef LateAdapter<TestLateProbe, &IID_TestLateProbe> ProbeAdapter;
typedef LateAdapter<TestLateRaced, &IID_TestLateRaced> RacedAdapter;

// Declared once, before any test counts live components (their keys live
// as long as the process).
void DeclareTestTypes() {
  static const bool declared = [] {
    VORFeatureCatalog::Declare("TestLateBase", nullptr, 0, {{"size", VORAttrKind::Real, 1, false}},
                               {});
    VORFeatureCatalog::Declare("TestLateDerived", "TestLateBase", 0, {}, {});
    VORFeatureCatalog::Declare("TestLateOther", nullptr, 0, {}, {});
    VORFeatureCatalog::Declare("TestLateRacedType", nullptr, 0, {}, {});
    return true;
  }();
  (void)declared;
}

// The query's result and what it answered, released.
HRESULT Query(const VORBaseUnknown_var& feature, const IID& iid,
              VORBaseUnknown** answer = nullptr) {
  void* out = nullptr;
  const HRESULT hr = feature->QueryInterface(iid, &out);
  if (answer) *answer = static_cast<VORBaseUnknown*>(out);
  if (out) static_cast<VORBaseUnknown*>(out)->Release();
  return hr;
}

// One thread: features that missed an interface find it once it is
// registered on their type's base, and an interface of the same filter
// bits stays a miss, in the dictionary and among what a feature keeps.
TEST(VORFeatureLateExtensionTest, AMissBecomesAHitOnceRegistered) {
  DeclareTestTypes();
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var derived = MakeFeature(container, "TestLateDerived");
  VORISpecObject_var other = MakeFeature(container, "TestLateOther");
  ASSERT_FALSE(!derived);
  ASSERT_FALSE(!other);
  EXPECT_EQ(Query(derived, IID_TestLateProbe), E_NOINTERFACE);
  EXPECT_EQ(Query(derived, IID_TestLateTwin), E_NOINTERFACE);

  ProbeAdapter::Register("TestLateProbeAdapter", "TestLateBase");

  VORBaseUnknown* first = nullptr;
  VORBaseUnknown* again = nullptr;
  EXPECT_EQ(Query(derived, IID_TestLateProbe, &first), S_OK);
  EXPECT_EQ(Query(derived, IID_TestLateProbe, &again), S_OK);
  EXPECT_EQ(again, first) << "the idle adapter is kept and found again";
  void* held = nullptr;
  ASSERT_EQ(derived->QueryInterface(IID_TestLateProbe, &held), S_OK);
  EXPECT_EQ(VORBaseUnknown::Identity(static_cast<VORBaseUnknown*>(held)),
            VORBaseUnknown::Identity(derived));
  static_cast<VORBaseUnknown*>(held)->Release();
  // Kept, so its bit is set among what the feature keeps: the twin is
  // compared, not taken for it.
  EXPECT_EQ(Query(derived, IID_TestLateTwin), E_NOINTERFACE);
  EXPECT_EQ(Query(other, IID_TestLateProbe), E_NOINTERFACE);
  VORISpecObject_var later = MakeFeature(container, "TestLateBase");
  EXPECT_EQ(Query(later, IID_TestLateProbe), S_OK);
  EXPECT_EQ(Query(later, IID_TestLateTwin), E_NOINTERFACE);
}

// Threads that keep asking one feature for an interface, while another
// registers it: every thread gets it once it is registered, and from then
// on every time.
TEST(VORFeatureLateExtensionTest, ThreadsQueryingWhileItIsRegisteredAllFindIt) {
  DeclareTestTypes();
  constexpr int kThreads = 4;
  constexpr int kHitsAfter = 200;
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var feature = MakeFeature(container, "TestLateRacedType");
  ASSERT_FALSE(!feature);

  std::atomic<int> missedOnce{0};
  std::vector<int> found(kThreads, 0);
  std::vector<int> missedAfterHit(kThreads, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      bool counted = false;
      while (std::chrono::steady_clock::now() < deadline) {
        if (Query(feature, IID_TestLateRaced) == S_OK) break;
        if (!counted) missedOnce.fetch_add(1);
        counted = true;
      }
      for (int i = 0; i < kHitsAfter; ++i) {
        if (Query(feature, IID_TestLateRaced) == S_OK)
          ++found[t];
        else
          ++missedAfterHit[t];
      }
    });
  while (missedOnce.load() < kThreads && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_EQ(missedOnce.load(), kThreads) << "each thread missed before the registration";
  RacedAdapter::Register("TestLateRacedAdapter", "TestLateRacedType");
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(found[t], kHitsAfter) << "thread " << t;
    EXPECT_EQ(missedAfterHit[t], 0) << "thread " << t;
  }
}

}  // namespace

// clang-format off
VORImplementInterface(TestLateProbe, "Tests");
VORImplementInterface(TestLateRaced, "Tests");
