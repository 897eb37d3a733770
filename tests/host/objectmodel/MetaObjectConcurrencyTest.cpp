// Many threads asking for a meta class for the first time at once get one
// meta class, entered in the dictionary once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "VORDictionary.h"
#include "VORIDif2DShapeAccess.h"

// Races meta class lookups against each other, and one class's readers against its writer.
// AskFromManyThreads gathers the pointer each thread got, and three tests require them all to be
// equal; the last test reads a class while types are added to it. The tests share the process-wide
// dictionary: the first needs ITestRaced to have no entry yet, so it has to run before the others
// that ask for that meta class.
IID IID_ITestRaced = {0x7e570003, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 9}};

class ITestRaced : public VORBaseUnknown {
  VORDeclareInterface(ITestRaced);
};
VORDeclareHandle(, ITestRaced);
VORImplementInterface(ITestRaced, "Test");

namespace {
template <class Ask>
std::vector<VORMetaClass*> AskFromManyThreads(Ask ask) {
  constexpr int kThreads = 16;
  std::atomic<int> ready{0};
  std::vector<VORMetaClass*> seen(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Each thread counts itself in and spins until all 16 have, so that the calls to ask overlap
      // instead of following thread start-up.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // Needs no lock: the vector has its full size beforehand and each thread writes only its own
      // element, read after the joins.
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
                                                 ITestRaced::MetaObject(), "TestRacedType", "Test",
                                                 16);
  });
  for (VORMetaClass* m : seen) EXPECT_EQ(m, seen[0]);
  // Sixteen retrievals naming the same extended type leave one entry, not sixteen.
  EXPECT_EQ(seen[0]->CountExtendedTypes(), 1);
}

TEST(MetaObjectConcurrency, ModuleInterfacesAreReadFromManyThreads) {
  std::vector<VORMetaClass*> seen =
      AskFromManyThreads([] { return VORIDif2DShapeAccess::MetaObject(); });
  for (VORMetaClass* m : seen) EXPECT_EQ(m, seen[0]);
}

// A class asked what it is while another thread makes it the extension of
// more late types (as loading a module does).
TEST(MetaObjectConcurrency, KindsAreAskedWhileTheClassExtendsMoreTypes) {
  VORMetaClass* implementation;
  {
    // Held only for the retrieval; the block ends before the reader starts, so reads and additions
    // below run without this guard.
    std::lock_guard<VORGuard> lock(om_guard);
    implementation = kvr::internal::fct_RetrieveMetaObject("TestGrowingImpl", VORTypeDataExtension,
                                                           ITestRaced::MetaObject(),
                                                           "TestGrowingType0", "Test", 16);
  }
  constexpr int kTypes = 200;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done.load()) {
      EXPECT_EQ(implementation->IsAKindOf("TestGrowingType0"), 1);
      EXPECT_EQ(implementation->IsAKindOf("NoSuchType"), 0);
      // At least 1, from TestGrowingType0. Types are only added here, so count - 1 stays a valid
      // index even if the list grows before the next call.
      const int count = implementation->CountExtendedTypes();
      EXPECT_NE(implementation->GetExtendedType(count - 1), nullptr);
    }
  });
  for (int i = 1; i <= kTypes; ++i) {
    const std::string name = "TestGrowingType" + std::to_string(i);
    // Meta classes live as long as the process, as the runtime's do.
    implementation->SetExtensionOf(
        new VORMetaClass(nullptr, name.c_str(), nullptr, nullptr, VORTypeLateType));
  }
  done.store(true);
  reader.join();
  // Type 0 plus 200 added makes 201, at indexes 0 to 200; index 201 is the first past the end and
  // gives null.
  EXPECT_EQ(implementation->CountExtendedTypes(), kTypes + 1);
  EXPECT_EQ(implementation->IsAKindOf(("TestGrowingType" + std::to_string(kTypes)).c_str()), 1);
  EXPECT_EQ(implementation->GetExtendedType(kTypes + 1), nullptr);
}
