// Many threads asking for a meta class for the first time at once get one
// meta class, entered in the dictionary once.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VORDictionary.h"
#include "VORIDif2DShapeAccess.h"

IID IID_ITestRaced = {0x7e570003, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 9}};

class ITestRaced : public VORBaseUnknown {
  VORDeclareInterface(ITestRaced);
};
VORDeclareHandle(, ITestRaced);
VORImplementInterface(ITestRaced, "Test")

namespace {

template <class Ask>
std::vector<VORMetaClass*> AskFromManyThreads(Ask ask) {
  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  std::vector<VORMetaClass*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      seen[static_cast<std::size_t>(t)] = ask();
    });
  }
  for (std::thread& t : threads) t.join();
  return seen;
}

}  // namespace

TEST(MetaObjectConcurrency, FirstCallsFromManyThreadsCreateOneMetaClass) {
  ASSERT_EQ(kvr::internal::CountDictionaryEntries(IID_ITestRaced), 0);
  std::vector<VORMetaClass*> seen = AskFromManyThreads([] { return ITestRaced::MetaObject(); });
  for (VORMetaClass* m : seen) EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(kvr::internal::CountDictionaryEntries(IID_ITestRaced), 1);
}

TEST(MetaObjectConcurrency, ImplementationMetaClassesAreRetrievedOnce) {
  std::vector<VORMetaClass*> seen = AskFromManyThreads([] {
    std::lock_guard<VORGuard> lock(om_guard);
    return kvr::internal::fct_RetrieveMetaObject("TestRacedImpl", VORTypeDataExtension,
                                                 ITestRaced::MetaObject(), "TestRacedType",
                                                 "Test", 16);
  });
  for (VORMetaClass* m : seen) EXPECT_EQ(m, seen[0]);
  EXPECT_EQ(seen[0]->CountExtendedTypes(), 1);
}

TEST(MetaObjectConcurrency, ModuleInterfacesAreReadFromManyThreads) {
  std::vector<VORMetaClass*> seen =
      AskFromManyThreads([] { return VORIDif2DShapeAccess::MetaObject(); });
  for (VORMetaClass* m : seen) EXPECT_EQ(m, seen[0]);
}
