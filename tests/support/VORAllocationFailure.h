// Allocation-failure injection for tests.
//
// A test binary that calls anything declared here links the replacement of
// the global allocation functions (operator new and delete in all their
// forms) that lives beside it. Armed, the replacement makes exactly one
// allocation fail: the Nth one counted from the arming, on any thread. The
// throwing forms then throw std::bad_alloc, the nothrow forms return null.
// Code that allocates raw memory must do so through operator new for its
// failures to be injected here.
#pragma once

#include <functional>

namespace vortest {

/// Arms the injection: the `n`th allocation from now on (1-based, counted on
/// every thread) fails. `n` = 0 disarms it.
void FailNthAllocation(long n);

/// Disarms the injection and tells whether an allocation failed since it
/// was last armed.
bool DisarmAllocationFailure();

/// The allocations counted since the last arming (armed or not).
long AllocationsSinceArmed();

/// Runs `work` once, just before the `n`th allocation counted since the
/// last arming (call it after FailNthAllocation), on the thread that makes
/// it, whose allocations are not counted meanwhile: a change that comes in
/// at a chosen moment of the work under test, as another thread's could.
/// Disarming drops it if it has not run.
void RunAtNthAllocation(long n, std::function<void()> work);

/// Allocations made on this thread while an object of this class lives are
/// neither counted nor failed: for the test's own bookkeeping (assertion
/// messages, expected values) inside an armed region.
class AllocationFailureSuspended {
 public:
  AllocationFailureSuspended();
  ~AllocationFailureSuspended();
  AllocationFailureSuspended(const AllocationFailureSuspended&) = delete;
  AllocationFailureSuspended& operator=(const AllocationFailureSuspended&) = delete;
};

/// Runs `scenario` once with the 1st allocation failing, once with the 2nd,
/// and so on, until a run completes without any failure injected; after
/// each run calls `check(n, injected)` with the injection disarmed. Returns
/// the number of runs (the last one being the run without failure).
/// `limit` bounds the runs in case a scenario never stops allocating.
long ForEachAllocationFailure(const std::function<void()>& scenario,
                              const std::function<void(long n, bool injected)>& check,
                              long limit = 100000);

}  // namespace vortest
