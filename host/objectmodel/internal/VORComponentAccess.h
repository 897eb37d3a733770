// The runtime's own access to the bookkeeping every component carries
// (host-internal): its reference count, the component it extends, and
// what the runtime knows of it. Components themselves never touch these
// fields; the runtime reaches them only through the functions below.
#pragma once

#include <atomic>
#include <cstdint>

#include "VORBaseUnknown.h"

namespace kvr {
namespace internal {

struct ComponentAccess {
  enum Flag : std::uint32_t {
    /// The component holds a reference on the component it extends.
    kBindingHeld = 1u,
    /// An adapter kept by the component it extends (VORKeptExtensions.h):
    /// its last reference is the keeper's, and it holds the component it
    /// extends exactly while someone else holds it.
    kKeptAdapter = 2u,
    /// The component derives from VORKeepingComponent.
    kKeepsExtensions = 4u,
  };

  static bool Has(const VORBaseUnknown* c, Flag flag) { return (c->_vorFlags & flag) != 0; }
  static void Set(VORBaseUnknown* c, Flag flag, bool on) {
    c->_vorFlags = on ? (c->_vorFlags | flag) : (c->_vorFlags & ~static_cast<std::uint32_t>(flag));
  }

  /// The bound component, or null (GetImpl without its virtual call and
  /// without answering the component itself for none).
  static VORBaseUnknown* Bound(const VORBaseUnknown* c) { return c->_vorImpl; }
  /// Binds `c` to `impl` without holding a reference on it, for an object
  /// whose life is bounded by another one that does hold `impl` (a tie's
  /// implementation object, a facet) or that counts on `impl` (a linked
  /// tie). A reference held on the previous binding is released.
  static void BindWithoutReference(VORBaseUnknown* c, VORBaseUnknown* impl) {
    if (impl == c) impl = nullptr;
    VORBaseUnknown* old = c->_vorImpl;
    const bool held = Has(c, kBindingHeld);
    c->_vorImpl = impl;
    Set(c, kBindingHeld, false);
    if (old && held) old->Release();
  }
  /// Forgets the binding without releasing anything (the bound component
  /// is gone).
  static void Unbind(VORBaseUnknown* c) {
    c->_vorImpl = nullptr;
    Set(c, kBindingHeld, false);
  }

  static ULONG Count(const VORBaseUnknown* c) {
    return c->_vorRefCount.load(std::memory_order_acquire);
  }
  /// Claims an idle kept adapter: its count goes from 1 (the keeper's
  /// reference alone) to 2 in one step, so that of several threads asking
  /// at once exactly one gets it.
  static bool ClaimIdle(VORBaseUnknown* adapter) {
    ULONG idle = 1;
    return adapter->_vorRefCount.compare_exchange_strong(idle, 2, std::memory_order_acq_rel,
                                                         std::memory_order_relaxed);
  }
  /// Takes one reference away and returns the count before, whatever it
  /// was (a caller that finds 0 gives it back with RestoreReference).
  static ULONG TakeReference(VORBaseUnknown* c) {
    return c->_vorRefCount.fetch_sub(1, std::memory_order_acq_rel);
  }
  /// Gives back a reference taken by mistake.
  static void RestoreReference(VORBaseUnknown* c) {
    c->_vorRefCount.fetch_add(1, std::memory_order_relaxed);
  }
};

}  // namespace internal
}  // namespace kvr
