// Allocation of components: small sizes come from per-thread free lists of
// fixed size classes, larger ones from the general allocator.
#pragma once

#include <cstddef>

#include "VORHostExport.h"

class ExportedByVORHost VORSmallObjectPool {
 public:
  static void* Allocate(std::size_t size);
  static void Free(void* p, std::size_t size) noexcept;
};
