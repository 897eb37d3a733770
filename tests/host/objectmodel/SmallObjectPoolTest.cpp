// The small-object pool: blocks up to its largest small size are cut from
// chunks (so that what is made together lies together), larger ones come
// from the general allocator.
#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

#include "VORAllocationFailure.h"
#include "VORSmallObjectPool.h"

// Under the sanitizers the pool is off on purpose: every block is the
// general allocator's, so that use-after-free, leaks and races stay
// visible.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define POOL_OFF 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define POOL_OFF 1
#endif
#endif
#if defined(POOL_OFF)
constexpr bool kPoolOff = true;
#else
constexpr bool kPoolOff = false;
#endif

TEST(SmallObjectPool, BlocksUpToTheLargestSmallSizeAreCutFromChunks) {
  constexpr int kBlocks = 256;
  const struct {
    std::size_t size;
    bool pooled;
  } rows[] = {{1, true},   {16, true},  {17, true},   {256, true},
              {511, true}, {512, true}, {513, false}, {4096, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size);
    long calls = -1;
    // A thread of its own starts with nothing cached.
    std::thread([&] {
      std::vector<void*> blocks;
      blocks.reserve(kBlocks);
      vortest::FailNthAllocation(0);  // counts, fails nothing
      for (int i = 0; i < kBlocks; ++i) blocks.push_back(VORSmallObjectPool::Allocate(row.size));
      calls = vortest::AllocationsSinceArmed();
      for (void* block : blocks) VORSmallObjectPool::Free(block, row.size);
    }).join();
    // A 64 KiB chunk holds 127 blocks of 512 bytes.
    if (row.pooled && !kPoolOff)
      EXPECT_LE(calls, 4) << "one call of the general allocator per chunk";
    else
      EXPECT_EQ(calls, kBlocks);
  }
}
