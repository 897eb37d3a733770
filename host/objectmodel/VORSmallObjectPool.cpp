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
// cached and the uncut rest of its chunk, which the next thread that needs
// new blocks cuts on. So memory freed on one thread serves the others: a
// thread that only frees what another one made (a consumer) does not
// hoard it, and short-lived threads leave at most a few hundred bytes each
// behind.
//
// Memory goes back to the system once whole chunks are free. The depot
// counts, for each chunk, the bytes of its blocks in its batches (counted
// as a batch comes in and goes out, while its blocks are at hand); a chunk
// no thread cuts from any more whose every block is there can go. Once
// such chunks add up to kTrimAtLeast bytes, and to a quarter of what the
// batches hold, their blocks are taken out of the batches, their pages
// go back to the system (madvise) and they are freed. What the threads'
// own lists hold (at most kMaxCached blocks a class) keeps its chunk, as
// does a thread still cutting; so after a document is released, all but
// those chunks and the last few megabytes go back.
//
// The depot lists every chunk, by address, so that they stay reachable
// for leak checkers and a trim finds a block's chunk. Under
// AddressSanitizer and ThreadSanitizer every block goes to the general
// allocator so that use-after-free, leaks and races stay
// visible. Allocation (chunks included) goes through operator new, so that
// its failures are those of the program's allocator.
#include "VORSmallObjectPool.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>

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
constexpr unsigned kBatch = 256;
constexpr unsigned kMaxCached = 2 * kBatch;
constexpr std::size_t kTrimAtLeast = 8 * 1024 * 1024;

struct FreeBlock {
  FreeBlock* next;       // within a list or a batch
  FreeBlock* nextBatch;  // in the depot, on a batch's first block
};

// The head of every chunk; its blocks follow. Changed under the depot's
// lock only.
struct Chunk {
  static constexpr std::size_t kCutting = ~std::size_t{0};
  Chunk* nextTail;      // the depot's list of uncut rests
  char* fresh;          // in that list: where the uncut rest begins
  Chunk* nextListed;    // the depot's list of chunks that may go
  std::size_t cut;      // bytes cut into blocks once no thread cuts on; else kCutting
  std::size_t inDepot;  // bytes of its blocks in the depot's batches
  bool listed;          // in the depot's list of chunks to go
  bool goes;            // listed, and all its blocks are in the batches
  char* Begin() { return reinterpret_cast<char*>(this) + kHeader; }
  char* End() { return reinterpret_cast<char*>(this) + kChunkBytes; }
  bool AllInDepot() const { return cut != kCutting && inDepot == cut; }
  static const std::size_t kHeader;
};
const std::size_t Chunk::kHeader = (sizeof(Chunk) + kGranule - 1) / kGranule * kGranule;

struct ThreadCache {
  FreeBlock* heads[kClasses] = {};
  unsigned counts[kClasses] = {};
  Chunk* chunk = nullptr;  // the chunk this thread cuts from
  char* fresh = nullptr;   // the part of it not cut yet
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

// What all threads share: batches of free blocks per class, every chunk,
// the uncut rests that ended threads left. Initialised before any code
// runs and never destroyed (blocks are freed until the very end of the
// process), so that reaching it can neither fail nor come too late.
struct Depot {
  std::mutex mutex;
  FreeBlock* batches[kClasses] = {};
  // How many batches each class has, readable without the lock: a thread
  // whose list ran dry looks at the depot only when it has some. A count
  // read while another thread changes it only sends this one to a new
  // block or to the lock.
  std::atomic<unsigned> batchCount[kClasses] = {};
  // Every chunk, by address: an array of the general allocator's, so that
  // the depot stays a plain object.
  Chunk** chunks = nullptr;
  std::size_t chunkCount = 0;
  std::size_t chunkRoom = 0;
  Chunk* tails = nullptr;
  Chunk* listed = nullptr;    // chunks that may go
  std::size_t freeBytes = 0;  // in the batches
  std::size_t freeChunkBytes = 0;
  pthread_key_t threadEnd{};
  bool keyTried = false;
  bool hasKey = false;
};
Depot g_depot;
static_assert(std::is_trivially_destructible<Depot>::value,
              "the depot serves frees until the process ends: it is never destroyed");

void GiveBackAll(void*);

Depot& TheDepot() { return g_depot; }

std::size_t BlockBytes(std::size_t cls) { return (cls + 1) * kGranule; }

// The chunk of the depot that holds `p`, or null.
Chunk* ChunkHolding(const Depot& d, const void* p) {
  Chunk* const* begin = d.chunks;
  Chunk* const* end = begin + d.chunkCount;
  Chunk* const* at =
      std::upper_bound(begin, end, p, [](const void* q, const Chunk* c) { return q < c; });
  if (at == begin) return nullptr;
  Chunk* c = *(at - 1);
  return p < static_cast<const void*>(c->End()) ? c : nullptr;
}

// Enters `c` in the depot's chunks, in address order; false when there is
// no memory for the room.
bool AddChunk(Depot& d, Chunk* c) {
  if (d.chunkCount == d.chunkRoom) {
    const std::size_t room = d.chunkRoom ? 2 * d.chunkRoom : 256;
    Chunk** grown = static_cast<Chunk**>(::operator new(room * sizeof(Chunk*), std::nothrow));
    if (!grown) return false;
    std::copy(d.chunks, d.chunks + d.chunkCount, grown);
    ::operator delete(d.chunks);
    d.chunks = grown;
    d.chunkRoom = room;
  }
  // Chunks come mostly at higher addresses: nearly always an append.
  Chunk** end = d.chunks + d.chunkCount;
  Chunk** at = std::upper_bound(d.chunks, end, c);
  std::copy_backward(at, end, end + 1);
  *at = c;
  ++d.chunkCount;
  return true;
}

// The chunks of blocks, looked up by address; blocks freed together
// mostly lie in one chunk, so the last one found is tried first.
class ChunkFinder {
 public:
  explicit ChunkFinder(const Depot& d) : _depot(d) {}
  Chunk* operator()(const void* block) {
    if (!_last || block < static_cast<const void*>(_last) ||
        block >= static_cast<const void*>(_last->End()))
      _last = ChunkHolding(_depot, block);
    return _last;
  }

 private:
  const Depot& _depot;
  Chunk* _last = nullptr;
};

// Lists `c` to go when all its blocks are in the depot, and counts it
// among the bytes that can go. With the lock held.
void ListIfFree(Depot& d, Chunk* c) {
  if (c->goes || !c->AllInDepot()) return;
  if (!c->listed) {
    c->nextListed = d.listed;
    d.listed = c;
    c->listed = true;
  }
  c->goes = true;
  d.freeChunkBytes += kChunkBytes;
}

// A listed chunk whose blocks are taken again no longer counts.
void UncountIfTaken(Depot& d, Chunk* c) {
  if (!c->goes || c->AllInDepot()) return;
  c->goes = false;
  d.freeChunkBytes -= kChunkBytes;
}

// Gives the listed chunks back to the system and takes their blocks out of
// the depot's batches. With the lock held. Costs a walk of the batches;
// each trim gives back at least a quarter of what they hold.
void Trim(Depot& d) {
  ChunkFinder chunkOf(d);
  // The blocks that stay, in batches of kBatch again.
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    FreeBlock* kept = nullptr;
    unsigned count = 0, batches = 0;
    FreeBlock* rebuilt = nullptr;
    FreeBlock* batch = d.batches[cls];
    while (batch) {
      FreeBlock* nextBatch = batch->nextBatch;
      for (FreeBlock* b = batch; b;) {
        FreeBlock* next = b->next;
        Chunk* c = chunkOf(b);
        if (c && c->goes) {
          d.freeBytes -= BlockBytes(cls);
        } else {
          b->next = kept;
          kept = b;
          if (++count == kBatch) {
            kept->nextBatch = rebuilt;
            rebuilt = kept;
            kept = nullptr;
            count = 0;
            ++batches;
          }
        }
        b = next;
      }
      batch = nextBatch;
    }
    if (kept) {
      kept->nextBatch = rebuilt;
      rebuilt = kept;
      ++batches;
    }
    d.batches[cls] = rebuilt;
    d.batchCount[cls].store(batches, std::memory_order_relaxed);
  }
  // The chunks leave the list, their pages go back, then the chunks
  // themselves (the first page, where the allocator keeps what it needs,
  // only then).
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (Chunk* c = d.listed; c; c = c->nextListed) {
    if (!c->goes) continue;
    const std::uintptr_t first =
        (reinterpret_cast<std::uintptr_t>(c->Begin()) + page - 1) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(c->End()) & ~(page - 1);
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
  }
  d.chunkCount = static_cast<std::size_t>(
      std::remove_if(d.chunks, d.chunks + d.chunkCount, [](const Chunk* c) { return c->goes; }) -
      d.chunks);
  for (Chunk* c = d.listed; c;) {
    Chunk* next = c->nextListed;
    if (c->goes)
      ::operator delete(c);
    else
      c->listed = false;  // partly taken again since: it stays
    c = next;
  }
  d.listed = nullptr;
  d.freeChunkBytes = 0;
}

// Counts the blocks of a batch (of class `cls`) coming in (`sign` +1) or
// going out (-1) on their chunks. With the lock held.
void CountOnChunks(Depot& d, std::size_t cls, FreeBlock* batch, int sign) {
  ChunkFinder chunkOf(d);
  Chunk* counting = nullptr;
  std::size_t bytes = 0;
  auto settle = [&] {
    if (!counting) return;
    if (sign > 0) {
      counting->inDepot += bytes;
      ListIfFree(d, counting);
    } else {
      counting->inDepot -= bytes;
      UncountIfTaken(d, counting);
    }
  };
  for (FreeBlock* b = batch; b; b = b->next) {
    Chunk* c = chunkOf(b);
    if (c != counting) {
      settle();
      counting = c;
      bytes = 0;
    }
    bytes += BlockBytes(cls);
  }
  settle();
}

// Puts a batch of `count` blocks of class `cls` in the depot, with the
// lock held.
void PutBatchLocked(Depot& d, std::size_t cls, FreeBlock* first, unsigned count) {
  first->nextBatch = d.batches[cls];
  d.batches[cls] = first;
  d.batchCount[cls].fetch_add(1, std::memory_order_relaxed);
  d.freeBytes += count * BlockBytes(cls);
  CountOnChunks(d, cls, first, +1);
}

void TrimIfWorth(Depot& d) {
  if (d.freeChunkBytes >= kTrimAtLeast && 4 * d.freeChunkBytes >= d.freeBytes) Trim(d);
}

void PutBatch(std::size_t cls, FreeBlock* first, unsigned count) {
  Depot& d = TheDepot();
  std::lock_guard<std::mutex> lock(d.mutex);
  PutBatchLocked(d, cls, first, count);
  TrimIfWorth(d);
}

// What this thread cut of its chunk is final: the chunk may go once all of
// it is free. With the lock held.
void RetireChunkLocked() {
  if (Chunk* c = t_cache.chunk) {
    c->cut = static_cast<std::size_t>(t_cache.fresh - c->Begin());
    ListIfFree(TheDepot(), c);
  }
  t_cache.chunk = nullptr;
  t_cache.fresh = t_cache.freshEnd = nullptr;
}

// The thread's end: every cached block goes to the depot, and the uncut
// rest of its chunk, when a block fits in it, to the next thread that
// needs new blocks.
void GiveBackAll(void*) {
  Depot& d = TheDepot();
  std::lock_guard<std::mutex> lock(d.mutex);
  for (std::size_t cls = 0; cls < kClasses; ++cls) {
    if (!t_cache.heads[cls]) continue;
    PutBatchLocked(d, cls, t_cache.heads[cls], t_cache.counts[cls]);
    t_cache.heads[cls] = nullptr;
    t_cache.counts[cls] = 0;
  }
  if (Chunk* c = t_cache.chunk) {
    if (static_cast<std::size_t>(t_cache.freshEnd - t_cache.fresh) >= kMaxSmall) {
      c->fresh = t_cache.fresh;
      c->nextTail = d.tails;
      d.tails = c;
      t_cache.chunk = nullptr;
      t_cache.fresh = t_cache.freshEnd = nullptr;
    } else {
      RetireChunkLocked();
    }
  }
  t_cache.registered = false;  // blocks freed later still find their way back
  TrimIfWorth(d);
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
  d.freeBytes -= count * BlockBytes(cls);
  CountOnChunks(d, cls, batch, -1);
  t_cache.heads[cls] = batch;
  t_cache.counts[cls] = count;
  return true;
}

// A new block of `blockSize` bytes cut from this thread's chunk; when the
// rest of it is too short, from an uncut rest an ended thread left, else
// from a new chunk. Null when there is no memory left.
void* CutFresh(std::size_t blockSize) {
  if (static_cast<std::size_t>(t_cache.freshEnd - t_cache.fresh) < blockSize) {
    Depot& d = TheDepot();
    Chunk* next = nullptr;
    {
      std::lock_guard<std::mutex> lock(d.mutex);
      RetireChunkLocked();
      if ((next = d.tails)) d.tails = next->nextTail;  // each holds kMaxSmall bytes or more
    }
    if (!next) {
      void* memory = ::operator new(kChunkBytes, std::nothrow);
      if (!memory) return nullptr;
      next = new (memory) Chunk{nullptr, nullptr, nullptr, Chunk::kCutting, 0, false, false};
      next->fresh = next->Begin();
      std::lock_guard<std::mutex> lock(d.mutex);
      if (!AddChunk(d, next)) {
        ::operator delete(memory);
        return nullptr;
      }
    }
    t_cache.chunk = next;
    t_cache.fresh = next->fresh;
    t_cache.freshEnd = next->End();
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
  PutBatch(cls, first, kBatch);
}

__attribute__((noinline)) void* AllocateSlowly(std::size_t size) noexcept {
  if (size == 0) size = 1;
  if (size > kMaxSmall) return ::operator new(size, std::nothrow);
  std::size_t cls = (size - 1) / kGranule;
  if (!t_cache.registered) RegisterThreadEnd();
  if (!t_cache.heads[cls] && !TakeBatch(cls)) return CutFresh(BlockBytes(cls));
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
