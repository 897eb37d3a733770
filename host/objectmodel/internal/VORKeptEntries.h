// The entries of what a keeping component keeps, and the operations the
// runtime's ties and adapters use on them (host-internal; see
// VORKeptExtensions.h for the rules).
#pragma once

#include <atomic>

#include "VORKeptExtensions.h"
#include "VORTypes.h"

class VORMetaClass;

namespace kvr {
namespace internal {

/// One kept tie or adapter. Entries are made before they are published and
/// never change or go while their component lives, except that a tie
/// destroyed out of turn leaves its entry empty.
struct KeptEntry {
  std::atomic<KeptEntry*> next{nullptr};
  const IID* iid = nullptr;
  VORBaseUnknown* extension = nullptr;
  /// The adapter's class; null for a tie.
  const VORMetaClass* classMeta = nullptr;

  /// Null when there is no memory left (the extension is then not kept).
  static KeptEntry* New(const IID* iid, VORBaseUnknown* extension,
                        const VORMetaClass* classMeta) noexcept;
  static void Delete(KeptEntry* entry) noexcept;
};

struct KeptExtensions {
  /// The tie of `iid` that `keeper` keeps, or null; adds no reference.
  static VORBaseUnknown* FindTie(VORKeepingComponent* keeper, const IID& iid);
  /// Links `entry`'s tie unless a tie of the same interface was linked
  /// first: null when linked, else that first tie (and `entry` is left to
  /// the caller).
  static VORBaseUnknown* LinkTie(VORKeepingComponent* keeper, KeptEntry* entry);
  /// Claims an idle adapter of `classMeta` made for `iid`; null if none is
  /// idle. The caller takes the reference the adapter holds on `keeper`.
  static VORBaseUnknown* ClaimAdapter(VORKeepingComponent* keeper, const VORMetaClass* classMeta,
                                      const IID& iid);
  /// Keeps `entry`'s adapter, at the end of the list.
  static void KeepAdapter(VORKeepingComponent* keeper, KeptEntry* entry);
};

}  // namespace internal
}  // namespace kvr
