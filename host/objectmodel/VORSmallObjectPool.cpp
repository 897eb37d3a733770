// Small-object allocation for components.
//
// Sizes up to kMaxSmall bytes are rounded to 16-byte classes. Each thread
// keeps a free list per class; freed blocks go to the freeing thread's
// list. Blocks are carved from chunks that live as long as the process.
// Under AddressSanitizer every block goes to the general allocator so that
// use-after-free and leaks stay visible.
#include "VORSmallObjectPool.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VOR_POOL_DISABLED 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VOR_POOL_DISABLED 1
#endif
#endif

namespace {

#if !defined(VOR_POOL_DISABLED)
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxSmall = 256;
constexpr std::size_t kClasses = kMaxSmall / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct ThreadCache {
  FreeBlock* heads[kClasses] = {};
};

// Initial-exec: the host library is loaded with the program, so its
// thread-local block is static and reached without a call to
// __tls_get_addr on every allocation and free.
__attribute__((tls_model("initial-exec"))) thread_local ThreadCache t_cache;

void Refill(std::size_t cls) {
  std::size_t blockSize = (cls + 1) * kGranule;
  char* chunk = static_cast<char*>(std::malloc(kChunkBytes));
  if (!chunk) throw std::bad_alloc();
  std::size_t count = kChunkBytes / blockSize;
  FreeBlock* head = t_cache.heads[cls];
  for (std::size_t i = count; i-- > 0;) {
    FreeBlock* b = reinterpret_cast<FreeBlock*>(chunk + i * blockSize);
    b->next = head;
    head = b;
  }
  t_cache.heads[cls] = head;
}
#endif

#if !defined(VOR_POOL_DISABLED)
void* AllocateSlowly(std::size_t size);
#endif

}  // namespace

void* VORSmallObjectPool::Allocate(std::size_t size) {
#if defined(VOR_POOL_DISABLED)
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
#else
  // The common case, a block on this thread's list, is a leaf without a
  // stack frame; everything else takes the call below.
  if (size - 1 < kMaxSmall) {  // 1..kMaxSmall; 0 wraps round and goes below
    std::size_t cls = (size - 1) / kGranule;
    FreeBlock* b = t_cache.heads[cls];
    if (b) {
      t_cache.heads[cls] = b->next;
      return b;
    }
  }
  return AllocateSlowly(size);
#endif
}

#if !defined(VOR_POOL_DISABLED)
namespace {
__attribute__((noinline)) void* AllocateSlowly(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kMaxSmall) {
    void* p = std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
  }
  std::size_t cls = (size - 1) / kGranule;
  if (!t_cache.heads[cls]) Refill(cls);
  FreeBlock* b = t_cache.heads[cls];
  t_cache.heads[cls] = b->next;
  return b;
}
}  // namespace
#endif

void VORSmallObjectPool::Free(void* p, std::size_t size) noexcept {
  if (!p) return;
#if defined(VOR_POOL_DISABLED)
  (void)size;
  std::free(p);
#else
  if (size == 0) size = 1;
  if (size > kMaxSmall) {
    std::free(p);
    return;
  }
  std::size_t cls = (size - 1) / kGranule;
  FreeBlock* b = static_cast<FreeBlock*>(p);
  b->next = t_cache.heads[cls];
  t_cache.heads[cls] = b;
#endif
}
