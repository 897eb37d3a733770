// Allocation of components: small sizes come from per-thread free lists of
// fixed size classes, backed by a depot shared by all threads; larger ones
// from the general allocator.
#pragma once

#include <cstddef>

#include "VORHostExport.h"

class ExportedByVORHost VORSmallObjectPool {
 public:
  /// A block of `size` bytes; throws std::bad_alloc when there is no memory.
  static void* Allocate(std::size_t size);
  /// A block of `size` bytes, or null when there is no memory.
  static void* TryAllocate(std::size_t size) noexcept;
  /// Frees a block of `size` bytes from Allocate or TryAllocate, on any
  /// thread.
  static void Free(void* p, std::size_t size) noexcept;
};
