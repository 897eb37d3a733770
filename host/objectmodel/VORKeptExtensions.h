// VORKeepingComponent: a root component that keeps the extensions made on
// it (its ties and the basic object adapters it handed out) for its whole
// life, so that a query finds them again instead of making new ones.
//
// What it keeps is a list that only grows while the component lives: ties
// are put at its front, adapters at its end, each by one compare-and-swap,
// and it is read without a lock. So any number of threads may query the
// component and use and release what they got at the same time:
//
// - a tie is kept once per interface whatever the race: of two threads
//   making the first tie of one interface at once, one links its tie and
//   the other's query gets that one (Tie_Construct, QueryExtensionRows);
// - an idle adapter (one that nobody but the component holds) is claimed by
//   one compare-and-swap of its count, so it goes to exactly one holder.
//
// A linked tie counts its references on the component; an adapter holds
// the component while someone holds the adapter. Nothing kept keeps the
// component alive: it goes with its last outside reference and destroys
// what it keeps then.
#pragma once

#include <atomic>
#include <cstdint>

#include "VORBaseUnknown.h"
#include "VORMetaClass.h"

namespace kvr {
namespace internal {
struct KeptEntry;
struct KeptExtensions;
}  // namespace internal
}  // namespace kvr

class ExportedByVORHost VORKeepingComponent : public VORBaseUnknown {
 public:
  VORKeepingComponent();
  /// A copy is a new component and keeps nothing yet.
  VORKeepingComponent(const VORKeepingComponent& other);
  VORKeepingComponent& operator=(const VORKeepingComponent&) { return *this; }
  /// Destroys the ties and the idle adapters it keeps.
  ~VORKeepingComponent() override;

 public:
  /// The tie of `iid` it keeps, or an idle adapter of `iid` now claimed,
  /// with one more reference (on this component); null when there is none.
  /// Takes no lock and allocates nothing.
  VORBaseUnknown* FindKept(const IID& iid) {
    return FindKept(iid, VORMetaClass::InterfaceHash(iid));
  }
  /// The same, given VORMetaClass::InterfaceHash(iid).
  VORBaseUnknown* FindKept(const IID& iid, std::uint32_t hash) {
    return (_keptBits.load(std::memory_order_relaxed) & KeptBit(hash)) ? FindKeptEntry(iid)
                                                                       : nullptr;
  }

 private:
  friend struct kvr::internal::KeptExtensions;
  VORBaseUnknown* FindKeptEntry(const IID& iid);
  /// One of 32 bits for an identifier of hash `hash`: its top five.
  static std::uint32_t KeptBit(std::uint32_t hash) { return std::uint32_t{1} << (hash >> 27); }

  std::atomic<kvr::internal::KeptEntry*> _kept;
  /// KeptBit of every identifier in the list, each set before its entry is
  /// put in: a query whose bit is clear has nothing kept and skips the walk.
  /// An entry being put in by another thread at that moment may be missed,
  /// as it would be if the query came first: the query then goes to the
  /// dictionary, whose tie loses its link to the kept one (a query gets the
  /// kept tie all the same), or makes an adapter of its own.
  std::atomic<std::uint32_t> _keptBits;
};

namespace kvr {
namespace internal {

/// The keeping component `object` is, or null when it keeps nothing.
ExportedByVORHost VORKeepingComponent* KeeperOf(VORBaseUnknown* object);

}  // namespace internal
}  // namespace kvr
