// Helpers shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include "VORBaseUnknown.h"
#include "VORLogs.h"

/// Checks that every component created in the scope is released again.
class LiveComponentsScope {
 public:
  LiveComponentsScope() : _start(VORLiveComponentCount()) {}
  ~LiveComponentsScope() { EXPECT_EQ(VORLiveComponentCount(), _start) << "components leaked"; }

 private:
  long _start;
};
