// Small-object allocation for components.
//
// Sizes up to kMaxSmall bytes are rounded to 16-byte classes. Each thread
// keeps a free list per class, taken from and given to without a lock;
// freed blocks go to the freeing thread's list. New blocks of every class
// are cut one at a time from one chunk per thread, in the order they are
// asked for, so that what is made together (a feature's tie, its
// implementation object, its kept adapters and their entries) lies
// together and is read with few cache lines. A list that grows past
// kMaxCached blocks gives a batch of kBatch blocks to a depot shared by all
// threads, a list that runs dry takes a batch from the depot before it
// cuts a new block, and a thread that ends gives the depot everything it
// cached (the uncut rest of its chunk stays unused). So memory freed on
// one thread serves the others: a thread that only frees what another one
// made (a consumer) does not hoard it, and short-lived threads do not each
// leave their blocks behind.
//
// Chunks live as long as the process, linked in one list so that they stay
// reachable for leak checkers. Under AddressSanitizer and ThreadSanitizer
// every block goes to the general allocator so that use-after-free, leaks
// and races stay visible. Allocation (chunks included) goes through
// operator new, so that its failures are those of the program's allocator.
#include "VORSmallObjectPool.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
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
constexpr std::size_t kMaxSmall = 512;
constexpr std::size_t kClasses = kMaxSmall / kGranule;
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr std::size_t kChunkHeader = 16;  // the link to the next chunk, kept 16-aligned
constexpr unsigned kBatch = 256;
constexpr unsigned kMaxCached = 2 * kBatch;

struct FreeBlock {
  FreeBlock* next;       // within a list or a batch
  FreeBlock* nextBatch;  // in the depot, on a batch's first block
};

struct ThreadCache {
  FreeBlock* heads[kClasses] = {};
  unsigned counts[kClasses] = {};
  char* fresh = nullptr;  // the part of this thread's chunk not cut yet
  char* freshEnd = nullptr;
  bool registered = false;  // the thread's end hands its lists to the depot
};

// Initial-exec: the host library is loaded with the program, so its
// thread-local block is static and reached without a call to
// __tls_get_addr on every allocation and free. Trivially destructible, so
// reaching it needs no guard; the thread's end is seen through a pthread
// key instead, whose destructors run after those of thread_local objects
// (which may still free blocks).
__attribute__((tls_model("initial-exec"))) thread_local ThreadCache t_cache;

// What all threads share: batches of free blocks per class, and the list
// of every chunk carved. Initialised before any code runs and never
// destroyed (blocks are freed until the very end of the process), so that
// reaching it can neither fail nor come too late.
struct Depot {
  std::mutex mutex;
  FreeBlock* batches[kClasses] = {};
  // How many batches each class has, readable without the lock: a thread
  // whose list ran dry looks at the depot only when it has some. A count
  // read while another thread changes it only sends this one to a new
  // block or to the lock.
  std::atomic<unsigned> batchCount[kClasses] = {};
  void* chunks = nullptr;
  pthread_key_t threadEnd{};
  bool keyTried = false;
  bool hasKey = false;
};
Depot g_depot;

void GiveBackAll(void*);

Depot& TheDepot() { return g_depot; }

void PutBatch(std::size_t cls, FreeBlock* first) {
  Depot& d = TheDepot();
  std::lock_guard<std::mutex> lock(d.mutex);
  first->nextBatch = d.batches[cls];
  d.batches[cls] = first;
  d.batchCount[cls].fetch_add(1, std::memory_order_relaxed);
}

// The thread's end: every cached block goes to the depot.
void GiveBackAll(void*) {
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    if (!t_cache.heads[cls]) continue;
    PutBatch(cls, t_cache.heads[cls]);
    t_cache.heads[cls] = nullptr;
    t_cache.counts[cls] = 0;
  }
  t_cache.fresh = t_cache.freshEnd = nullptr;  // the chunk's uncut rest stays unused
  t_cache.registered = false;                  // blocks freed later still find their way back
}

void RegisterThreadEnd() {
  Depot& d = TheDepot();
  {
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.keyTried) {
      d.keyTried = true;
      d.hasKey = pthread_key_create(&d.threadEnd, &GiveBackAll) == 0;
    }
  }
  if (d.hasKey && pthread_setspecific(d.threadEnd, &t_cache) == 0) t_cache.registered = true;
}

// Refills this thread's empty list of class `cls` with a batch from the
// depot; false when the depot has none.
bool TakeBatch(std::size_t cls) {
  Depot& d = TheDepot();
  if (d.batchCount[cls].load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard<std::mutex> lock(d.mutex);
  FreeBlock* batch = d.batches[cls];
  if (!batch) return false;
  d.batches[cls] = batch->nextBatch;
  d.batchCount[cls].fetch_sub(1, std::memory_order_relaxed);
  unsigned count = 0;
  for (FreeBlock* b = batch; b; b = b->next) ++count;
  t_cache.heads[cls] = batch;
  t_cache.counts[cls] = count;
  return true;
}

// A new block of `blockSize` bytes cut from this thread's chunk, after a
// new chunk when the rest of the current one is too short; null when
// there is no memory left.
void* CutFresh(std::size_t blockSize) {
  if (static_cast<std::size_t>(t_cache.freshEnd - t_cache.fresh) < blockSize) {
    char* chunk = static_cast<char*>(::operator new(kChunkBytes, std::nothrow));
    if (!chunk) return nullptr;
    Depot& d = TheDepot();
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      *reinterpret_cast<void**>(chunk) = d.chunks;
      d.chunks = chunk;
    }
    t_cache.fresh = chunk + kChunkHeader;
    t_cache.freshEnd = chunk + kChunkBytes;
  }
  void* block = t_cache.fresh;
  t_cache.fresh += blockSize;
  return block;
}

// This thread's list of class `cls` grew past kMaxCached: a batch of its
// blocks goes to the depot.
__attribute__((noinline)) void Overflow(std::size_t cls) {
  if (!t_cache.registered) RegisterThreadEnd();
  FreeBlock* first = t_cache.heads[cls];
  FreeBlock* last = first;
  for (unsigned i = 1; i < kBatch; ++i) last = last->next;
  t_cache.heads[cls] = last->next;
  t_cache.counts[cls] -= kBatch;
  last->next = nullptr;
  PutBatch(cls, first);
}

__attribute__((noinline)) void* AllocateSlowly(std::size_t size) noexcept {
  if (size == 0) size = 1;
  if (size > kMaxSmall) return ::operator new(size, std::nothrow);
  std::size_t cls = (size - 1) / kGranule;
  if (!t_cache.registered) RegisterThreadEnd();
  if (!t_cache.heads[cls] && !TakeBatch(cls)) return CutFresh((cls + 1) * kGranule);
  FreeBlock* b = t_cache.heads[cls];
  t_cache.heads[cls] = b->next;
  --t_cache.counts[cls];
  return b;
}
#endif

}  // namespace

void* VORSmallObjectPool::TryAllocate(std::size_t size) noexcept {
#if defined(VOR_POOL_DISABLED)
  return ::operator new(size ? size : 1, std::nothrow);
#else
  // The common case, a block on this thread's list, is a leaf without a
  // stack frame; everything else takes the call below.
  if (size - 1 < kMaxSmall) {  // 1..kMaxSmall; 0 wraps round and goes below
    std::size_t cls = (size - 1) / kGranule;
    FreeBlock* b = t_cache.heads[cls];
    if (b) {
      t_cache.heads[cls] = b->next;
      --t_cache.counts[cls];
      return b;
    }
  }
  return AllocateSlowly(size);
#endif
}

void* VORSmallObjectPool::Allocate(std::size_t size) {
  void* p = TryAllocate(size);
  if (!p) throw std::bad_alloc();
  return p;
}

void VORSmallObjectPool::Free(void* p, std::size_t size) noexcept {
  if (!p) return;
#if defined(VOR_POOL_DISABLED)
  (void)size;
  ::operator delete(p);
#else
  if (size == 0) size = 1;
  if (size > kMaxSmall) {
    ::operator delete(p);
    return;
  }
  std::size_t cls = (size - 1) / kGranule;
  FreeBlock* b = static_cast<FreeBlock*>(p);
  b->next = t_cache.heads[cls];
  t_cache.heads[cls] = b;
  if (++t_cache.counts[cls] > kMaxCached) Overflow(cls);
#endif
}
