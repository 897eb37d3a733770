// What a keeping component keeps: a list that only grows while the
// component lives, read without a lock.
#include "VORKeptExtensions.h"

#include <new>

#include "VORComponentAccess.h"
#include "VORKeptEntries.h"
#include "VORLogs.h"
#include "VORSmallObjectPool.h"

namespace kvr {
namespace internal {

namespace {

inline bool SameIid(const IID* held, const IID& wanted) {
  return held == &wanted || *held == wanted;
}

}  // namespace

KeptEntry* KeptEntry::New(const IID* iid, VORBaseUnknown* extension,
                          const VORMetaClass* classMeta) noexcept {
  void* memory = VORSmallObjectPool::TryAllocate(sizeof(KeptEntry));
  if (!memory) return nullptr;
  KeptEntry* entry = new (memory) KeptEntry;
  entry->iid = iid;
  entry->extension = extension;
  entry->classMeta = classMeta;
  return entry;
}

void KeptEntry::Delete(KeptEntry* entry) noexcept {
  if (!entry) return;
  entry->~KeptEntry();
  VORSmallObjectPool::Free(entry, sizeof(KeptEntry));
}

VORBaseUnknown* KeptExtensions::FindTie(VORKeepingComponent* keeper, const IID& iid) {
  // Ties stand in front of the adapters.
  for (KeptEntry* e = keeper->_kept.load(std::memory_order_acquire); e && !e->classMeta;
       e = e->next.load(std::memory_order_acquire))
    if (e->extension && SameIid(e->iid, iid)) return e->extension;
  return nullptr;
}

VORBaseUnknown* KeptExtensions::LinkTie(VORKeepingComponent* keeper, KeptEntry* entry) {
  keeper->_keptBits.fetch_or(VORKeepingComponent::KeptBit(VORMetaClass::InterfaceHash(*entry->iid)),
                             std::memory_order_relaxed);
  KeptEntry* head = keeper->_kept.load(std::memory_order_acquire);
  for (;;) {
    // Whatever was put in front since the last look is looked at again.
    if (VORBaseUnknown* first = FindTie(keeper, *entry->iid)) return first;
    entry->next.store(head, std::memory_order_relaxed);
    if (keeper->_kept.compare_exchange_weak(head, entry, std::memory_order_release,
                                            std::memory_order_acquire))
      return nullptr;
  }
}

VORBaseUnknown* KeptExtensions::ClaimAdapter(VORKeepingComponent* keeper,
                                             const VORMetaClass* classMeta, const IID& iid) {
  for (KeptEntry* e = keeper->_kept.load(std::memory_order_acquire); e;
       e = e->next.load(std::memory_order_acquire))
    if (e->classMeta == classMeta && SameIid(e->iid, iid) &&
        ComponentAccess::ClaimIdle(e->extension))
      return e->extension;
  return nullptr;
}

void KeptExtensions::KeepAdapter(VORKeepingComponent* keeper, KeptEntry* entry) {
  keeper->_keptBits.fetch_or(VORKeepingComponent::KeptBit(VORMetaClass::InterfaceHash(*entry->iid)),
                             std::memory_order_relaxed);
  std::atomic<KeptEntry*>* at = &keeper->_kept;
  for (;;) {
    KeptEntry* last = at->load(std::memory_order_acquire);
    if (last) {
      at = &last->next;
      continue;
    }
    if (at->compare_exchange_weak(last, entry, std::memory_order_release,
                                  std::memory_order_acquire))
      return;
  }
}

VORKeepingComponent* KeeperOf(VORBaseUnknown* object) {
  return object && ComponentAccess::Has(object, ComponentAccess::kKeepsExtensions)
             ? static_cast<VORKeepingComponent*>(object)
             : nullptr;
}

}  // namespace internal
}  // namespace kvr

using kvr::internal::ComponentAccess;
using kvr::internal::KeptEntry;

VORKeepingComponent::VORKeepingComponent() : _kept(nullptr), _keptBits(0) {
  ComponentAccess::Set(this, ComponentAccess::kKeepsExtensions, true);
}

VORKeepingComponent::VORKeepingComponent(const VORKeepingComponent& other)
    : VORBaseUnknown(other), _kept(nullptr), _keptBits(0) {
  ComponentAccess::Set(this, ComponentAccess::kKeepsExtensions, true);
}

VORBaseUnknown* VORKeepingComponent::FindKeptEntry(const IID& iid) {
  for (KeptEntry* e = _kept.load(std::memory_order_acquire); e;
       e = e->next.load(std::memory_order_acquire)) {
    if (!kvr::internal::SameIid(e->iid, iid)) continue;
    VORBaseUnknown* extension = e->extension;
    if (!extension) continue;
    // A tie's references are this component's; a claimed adapter holds it.
    if (e->classMeta && !ComponentAccess::ClaimIdle(extension)) continue;
    AddRef();
    return extension;
  }
  return nullptr;
}

VORKeepingComponent::~VORKeepingComponent() {
  // Nobody else holds this component, so nobody else reads the list.
  KeptEntry* e = _kept.exchange(nullptr, std::memory_order_acquire);
  while (e) {
    KeptEntry* next = e->next.load(std::memory_order_relaxed);
    VORBaseUnknown* extension = e->extension;
    e->extension = nullptr;  // a tie's destruction finds its entry empty
    if (extension && !e->classMeta) {
      delete extension;  // a linked tie goes with its component
    } else if (extension) {
      ComponentAccess::Set(extension, ComponentAccess::kKeptAdapter, false);
      if (ComponentAccess::Count(extension) != 1) {
        // An adapter in use holds this component, which so cannot be going
        // unless it was destroyed with references outstanding. The adapter
        // is left to its holder, bound to nothing.
        kvr::internal::ReportMisuse(
            "VORKeepingComponent: component destroyed while one of its adapters is in use");
        ComponentAccess::Unbind(extension);
      }
      extension->Release();  // this component's reference on it
    }
    KeptEntry::Delete(e);
    e = next;
  }
}
