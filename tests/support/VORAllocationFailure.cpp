// Replacement of the global allocation functions with one armed failure.
// Linked into a test binary only when the binary uses the injection (this
// object file is pulled from the support library by those references).
#include "VORAllocationFailure.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

namespace {

std::atomic<long> g_failAt{0};  // 0: disarmed
std::atomic<long> g_count{0};
std::atomic<bool> g_injected{false};
std::atomic<long> g_runAt{0};  // 0: nothing to run
std::function<void()> g_work;  // set before g_runAt, taken by the one allocation it names
// A depth rather than a flag, so suspensions can nest; thread-local, so that other threads go on
// being counted while this one is suspended.
thread_local int t_suspended = 0;

// True when this allocation is the one to fail.
bool ShouldFail() {
  // Leaving before the count moves keeps suspended allocations from shifting the number of the one
  // chosen to fail.
  if (t_suspended) return false;
  // fetch_add returns the old value, so adding 1 makes the numbers start at 1 and gives each
  // counted allocation its own, even when threads race.
  long n = g_count.fetch_add(1, std::memory_order_relaxed) + 1;
  long runAt = n;
  // The acquire load pairs with the release store in RunAtNthAllocation, which makes g_work
  // visible here. The exchange then claims the work: either this thread or DisarmAllocationFailure
  // gets the nonzero number, so the two cannot both touch g_work.
  if (g_runAt.load(std::memory_order_acquire) == n &&
      g_runAt.compare_exchange_strong(runAt, 0, std::memory_order_acq_rel)) {
    // The work may allocate, which would come back into this function and be counted.
    ++t_suspended;
    std::function<void()> work;
    work.swap(g_work);
    work();
    --t_suspended;
  }
  // Read after the work has run, so work that disarms the injection also spares the allocation
  // that triggered it.
  long at = g_failAt.load(std::memory_order_relaxed);
  if (at == 0 || n != at) return false;
  g_injected.store(true, std::memory_order_relaxed);
  return true;
}

void* AllocateOrNull(std::size_t size) {
  if (ShouldFail()) return nullptr;
  // malloc(0) may return null, which callers would take for a failure, so an empty request asks
  // for one byte.
  return std::malloc(size ? size : 1);
}

void* AllocateAlignedOrNull(std::size_t size, std::align_val_t align) {
  if (ShouldFail()) return nullptr;
  std::size_t a = static_cast<std::size_t>(align);
  // posix_memalign rejects alignments below the size of a pointer; with 8-byte pointers, a request
  // for 4 is raised to 8.
  if (a < sizeof(void*)) a = sizeof(void*);
  void* p = nullptr;
  if (posix_memalign(&p, a, size ? size : 1) != 0) return nullptr;
  return p;
}

}  // namespace

namespace vortest {

// Clears the result and the count before storing the new number, so numbering restarts with each
// arming. Work set by RunAtNthAllocation is left alone.
void FailNthAllocation(long n) {
  g_injected.store(false, std::memory_order_relaxed);
  g_count.store(0, std::memory_order_relaxed);
  g_failAt.store(n, std::memory_order_seq_cst);
}

bool DisarmAllocationFailure() {
  g_failAt.store(0, std::memory_order_seq_cst);
  // Taking the number first means that a nonzero result makes this thread the owner of g_work,
  // which it may then clear. The count is kept, so AllocationsSinceArmed can still be read
  // afterwards.
  long pending = g_runAt.exchange(0, std::memory_order_acq_rel);
  if (pending) {
    ++t_suspended;
    g_work = nullptr;
    --t_suspended;
  }
  return g_injected.load(std::memory_order_relaxed);
}

long AllocationsSinceArmed() { return g_count.load(std::memory_order_relaxed); }

// The number is published last, once g_work is complete. Only the move in here is suspended: if
// turning a callable into the std::function allocates, that happens in the caller and is counted.
void RunAtNthAllocation(long n, std::function<void()> work) {
  ++t_suspended;
  g_work = std::move(work);
  --t_suspended;
  g_runAt.store(n, std::memory_order_release);
}

AllocationFailureSuspended::AllocationFailureSuspended() { ++t_suspended; }
AllocationFailureSuspended::~AllocationFailureSuspended() { --t_suspended; }

// A scenario making three allocations runs four times: n = 1, 2 and 3 inject a failure, n = 4 does
// not, and 4 is returned. Nothing is caught here, so the scenario must handle std::bad_alloc
// itself.
long ForEachAllocationFailure(const std::function<void()>& scenario,
                              const std::function<void(long n, bool injected)>& check, long limit) {
  for (long n = 1; n <= limit; ++n) {
    FailNthAllocation(n);
    scenario();
    bool injected = DisarmAllocationFailure();
    check(n, injected);
    if (!injected) return n;
  }
  return limit;
}

}  // namespace vortest

// The replaced allocation functions. The throwing forms throw
// std::bad_alloc on the injected failure, as a real exhaustion would.
void* operator new(std::size_t size) {
  if (void* p = AllocateOrNull(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = AllocateOrNull(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  if (void* p = AllocateAlignedOrNull(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
  if (void* p = AllocateAlignedOrNull(size, align)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAlignedOrNull(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return AllocateAlignedOrNull(size, align);
}

// Every form can end in free because both malloc and posix_memalign memory is released that way;
// the size and alignment arguments are not needed.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
