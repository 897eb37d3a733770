// The allocation-failure injection the failure-path tests rely on: each
// allocation of a scenario fails once, in both the throwing and the
// nothrow forms, and the run without failure ends the sweep.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "VORAllocationFailure.h"

TEST(AllocationFailure, EachAllocationOfAScenarioFailsOnceInTurn) {
  std::vector<long> failedAt;
  long runs = vortest::ForEachAllocationFailure(
      [&] {
        int step = 0;
        try {
          ::operator delete(::operator new(sizeof(int)));
          ++step;
          void* b = ::operator new(sizeof(int), std::nothrow);
          if (!b) {
            vortest::AllocationFailureSuspended own;
            failedAt.push_back(2);
            return;
          }
          ::operator delete(b);
          ++step;
          // A direct call, which the compiler may not elide as it may a new-expression.
          ::operator delete(::operator new(3 * sizeof(int)));
        } catch (const std::bad_alloc&) {
          vortest::AllocationFailureSuspended own;
          failedAt.push_back(step == 0 ? 1 : 3);
        }
      },
      [&](long n, bool injected) { EXPECT_EQ(injected, n <= 3) << "run " << n; });
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(failedAt, (std::vector<long>{1, 2, 3}));
}
