// Ties and basic object adapters.
#include "VORTie.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLogs.h"
#include "VORSmallObjectPool.h"

namespace {

// What a component keeps, in one singly linked list headed by its
// TieLinks(). An entry is a tagged word: a tie's link node, or (low bit
// set) a kept adapter itself, whose own TieLinks() field, unused by an
// adapter, holds the next entry; an adapter so costs its component no
// memory beyond itself. Link nodes come from the small-object pool.
typedef std::uintptr_t Entry;
constexpr Entry kAdapterTag = 1;

struct TieLink {
  const IID* iid;
  VORBaseUnknown* tie;
  void* next;  // the next entry

  static void* operator new(std::size_t size) { return VORSmallObjectPool::Allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept {
    VORSmallObjectPool::Free(p, size);
  }
};

inline bool IsAdapter(Entry e) { return (e & kAdapterTag) != 0; }
inline TieLink* AsLink(Entry e) { return reinterpret_cast<TieLink*>(e); }
inline VORBaseUnknown* AsAdapter(Entry e) {
  return reinterpret_cast<VORBaseUnknown*>(e & ~kAdapterTag);
}
inline Entry OfLink(TieLink* link) { return reinterpret_cast<Entry>(link); }
inline Entry OfAdapter(VORBaseUnknown* adapter) {
  return reinterpret_cast<Entry>(adapter) | kAdapterTag;
}

// The places that hold entries: a component's head, and the successor of
// each entry. Entries are stored there as pointers.
typedef void** Slot;
inline Slot Head(VORBaseUnknown* object) { return &object->TieLinks(); }
inline Slot NextOf(Entry e) {
  if (IsAdapter(e)) return &AsAdapter(e)->TieLinks();
  return &AsLink(e)->next;
}
inline Entry At(Slot slot) { return reinterpret_cast<Entry>(*slot); }
inline void Put(Slot slot, Entry e) { *slot = reinterpret_cast<void*>(e); }

// The kinds of kept adapters: a class and the interface it was made for,
// entered once each and never moved, so that an adapter names its kind in
// the two bytes it has spare and the list is read without a lock.
struct AdapterKind {
  const VORMetaClass* classMeta;
  const IID* iid;
};
constexpr int kAdapterKinds = 4096;
AdapterKind g_adapterKinds[kAdapterKinds];
std::atomic<int> g_adapterKindCount{0};
std::mutex g_adapterKindMutex;

// The kind of (classMeta, iid), entered when new; -1 when the table is
// full (the adapter is then not kept).
int AdapterKindOf(const VORMetaClass* classMeta, const IID& iid) {
  std::lock_guard<std::mutex> lock(g_adapterKindMutex);
  const int count = g_adapterKindCount.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i)
    if (g_adapterKinds[i].classMeta == classMeta && *g_adapterKinds[i].iid == iid) return i;
  if (count == kAdapterKinds) return -1;
  g_adapterKinds[count] = AdapterKind{classMeta, &iid};
  g_adapterKindCount.store(count + 1, std::memory_order_release);
  return count;
}

inline const AdapterKind& KindOf(const VORBaseUnknown* adapter) {
  return g_adapterKinds[adapter->KeptKind()];
}

inline bool SameIid(const IID* held, const IID& wanted) {
  return held == &wanted || *held == wanted;
}

void Unlink(VORBaseUnknown* object, TieLink* link) {
  if (!object || !link) return;
  for (Slot at = Head(object); At(at); at = NextOf(At(at))) {
    if (At(at) == OfLink(link)) {
      *at = link->next;
      delete link;
      return;
    }
  }
  VORSysLogError("Tie_Release: tie not linked on its component");
  delete link;
}

// Takes an idle kept adapter for a caller: it holds its object again.
inline VORBaseUnknown* TakeIdle(VORBaseUnknown* adapter) {
  if (adapter->CountReferences() != 1) return nullptr;
  adapter->AddRef();
  adapter->RetakeBindingReference();
  return adapter;
}

}  // namespace

VORBaseUnknown* ToCreateBOA(VORBaseUnknown* object, VORBaseUnknown*, VORMetaClass* classMeta,
                            const IID& iid, VORImplementationCreator creator) {
  if (!object || !creator) return nullptr;
  if (classMeta && !classMeta->FindInterfaceInChain(iid)) {
    std::string text = std::string("ToCreateBOA: ") + classMeta->GetClassName() +
                       " does not derive from the interface it is registered for";
    VORSysLogError(text.c_str());
    return nullptr;
  }
  // An idle adapter of this class that the object keeps serves again:
  // adapters hold no state of their own, so it is as good as a new one.
  Slot end = Head(object);
  for (; At(end); end = NextOf(At(end))) {
    if (!IsAdapter(At(end))) continue;
    VORBaseUnknown* kept = AsAdapter(At(end));
    if (classMeta && KindOf(kept).classMeta == classMeta && SameIid(KindOf(kept).iid, iid))
      if (VORBaseUnknown* adapter = TakeIdle(kept)) return adapter;
  }
  VORBaseUnknown* adapter = creator();
  if (!adapter) return nullptr;
  adapter->SetImpl(object);
  const int kind = classMeta ? AdapterKindOf(classMeta, iid) : -1;
  if (kind >= 0) {
    // Kept by the object, with a reference of its own, until the object
    // goes; at the end of the list, after its ties, which are asked for
    // more often.
    adapter->SetKeptByComponent(true, static_cast<std::uint16_t>(kind));
    adapter->TieLinks() = nullptr;
    Put(end, OfAdapter(adapter));
    adapter->AddRef();
  }
  return adapter;
}

VORMetaClass* Tie_InitMetaObject(const IID& iid, const char* interfaceName,
                                 VORMetaClass* interfaceMeta, VORMetaClass* implementationMeta,
                                 int typeOfClass) {
  std::string name = std::string("TIE") + (interfaceName ? interfaceName : "") +
                     (implementationMeta ? implementationMeta->GetClassName() : "");
  VORMetaClass* meta = new VORMetaClass(interfaceMeta ? &interfaceMeta->GetClassId() : &iid,
                                        name.c_str(), interfaceMeta, implementationMeta,
                                        typeOfClass);
  if (implementationMeta) meta->SetFWname(implementationMeta->GetFWname());
  AddDictionary(nullptr, &CLSID_VORMetaClass, name.c_str(), "MetaObject", nullptr, meta, nullptr,
                nullptr, 1, 0, 2, nullptr);
  return meta;
}

VORBaseUnknown* Tie_Link(VORBaseUnknown* object, VORBaseUnknown*, const IID& iid) {
  if (!object) return nullptr;
  for (Entry e = At(Head(object)); e; e = At(NextOf(e))) {
    if (!IsAdapter(e) && *AsLink(e)->iid == iid) {
      object->AddRef();  // a linked tie's reference is its object's
      return AsLink(e)->tie;
    }
  }
  return nullptr;
}

void Tie_Construct(VORBaseUnknown* tie, VORMetaClass* tieMeta, VORBaseUnknown** implementationSlot,
                   int link, VORBaseUnknown* object, const IID&, int, void** classSlot,
                   VORImplementationCreator creator, VORBaseUnknown*, void** lastSlot) {
  if (!tie || !tieMeta || !implementationSlot || !object || !creator) {
    VORSysLogError("Tie_Construct: incomplete tie");
    return;
  }
  if (classSlot && !*classSlot) *classSlot = tieMeta;
  const bool linked = link && lastSlot;
  // A linked tie lives as long as its object, and its references are the
  // object's: it is bound without a reference of its own, so that the two
  // do not keep each other.
  if (linked)
    tie->BindWithoutReference(object);
  else
    tie->SetImpl(object);
  // The implementation object lives exactly as long as its tie, which
  // reaches the object for both of them.
  VORBaseUnknown* impl = creator();
  if (impl) impl->BindWithoutReference(object);
  *implementationSlot = impl;
  if (linked) {
    TieLink* node = new TieLink{&tieMeta->GetClassId(), tie, *Head(object)};
    Put(Head(object), OfLink(node));
    *lastSlot = node;
    object->AddRef();  // the creator's reference on the new tie
  }
}

HRESULT Tie_Query(VORBaseUnknown* tie, VORMetaClass* tieMeta, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (tieMeta && tieMeta->GetClassId() == iid) {
    tie->AddRef();
    *out = tie;
    return S_OK;
  }
  VORBaseUnknown* object = tie->GetImpl(0);
  if (!object || object == tie) return E_NOINTERFACE;
  return object->QueryInterface(iid, out);
}

namespace {

// The object whose references a linked tie counts, or null for a tie that
// counts its own.
inline VORBaseUnknown* CountingObject(const VORBaseUnknown* tie) {
  VORBaseUnknown* object = tie->BoundComponent();
  return object && !tie->HoldsBindingReference() ? object : nullptr;
}

}  // namespace

ULONG Tie_AddRef(VORBaseUnknown* tie, VORTieRefCount* refSlot) {
  if (VORBaseUnknown* object = CountingObject(tie)) return object->AddRef();
  return refSlot->fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG Tie_Release(VORBaseUnknown* tie, VORTieRefCount* refSlot, void** lastSlot) {
  if (VORBaseUnknown* object = CountingObject(tie)) {
    // The object's last release takes the tie with it, so the tie must not
    // delete itself again.
    ULONG left = object->Release();
    return left != 0 ? left : 1;
  }
  // Read while this caller's reference keeps the tie.
  const bool linked = lastSlot && *lastSlot;
  ULONG before = refSlot->fetch_sub(1, std::memory_order_acq_rel);
  if (before == 0) {
    refSlot->store(0, std::memory_order_relaxed);
    VORSysLogError("Tie_Release: release of a tie that holds no reference");
    return 1;  // not deleted again
  }
  if (before == 1 && linked) {
    Unlink(tie->GetImpl(0), static_cast<TieLink*>(*lastSlot));
    *lastSlot = nullptr;
  }
  return before - 1;
}

void Tie_Destruct(VORBaseUnknown* tie, VORMetaClass*, VORBaseUnknown** implementationSlot,
                  void** lastSlot) {
  if (lastSlot && *lastSlot) {
    Unlink(tie->GetImpl(0), static_cast<TieLink*>(*lastSlot));
    *lastSlot = nullptr;
  }
  if (implementationSlot && *implementationSlot) {
    VORBaseUnknown* impl = *implementationSlot;
    *implementationSlot = nullptr;
    impl->Release();
  }
}

namespace kvr {
namespace internal {

VORBaseUnknown* FindKeptExtension(VORBaseUnknown* object, const IID& iid) {
  // Every query the object does not answer itself walks this list.
  for (Entry e = At(Head(object)); e; e = At(NextOf(e))) {
    if (!IsAdapter(e)) {
      TieLink* link = AsLink(e);
      if (!SameIid(link->iid, iid)) continue;
      object->AddRef();  // a linked tie's reference is its object's
      return link->tie;
    }
    VORBaseUnknown* adapter = AsAdapter(e);
    if (SameIid(KindOf(adapter).iid, iid))
      if (VORBaseUnknown* taken = TakeIdle(adapter)) return taken;
  }
  return nullptr;
}

void ReleaseLinkedTies(VORBaseUnknown* object) {
  while (Entry e = At(Head(object))) {
    if (!IsAdapter(e)) {
      // A linked tie goes with its object; its destructor unlinks it.
      delete AsLink(e)->tie;
      continue;
    }
    VORBaseUnknown* adapter = AsAdapter(e);
    *Head(object) = *NextOf(e);
    adapter->TieLinks() = nullptr;
    adapter->SetKeptByComponent(false);
    if (adapter->HoldsBindingReference()) {
      // An adapter in use holds its object, so the object cannot be going
      // unless it was destroyed with references outstanding. The adapter
      // is left alone.
      VORSysLogError("VORBaseUnknown: component destroyed while one of its adapters is in use");
      continue;
    }
    // An idle adapter: the object's reference is its last.
    adapter->Release();
  }
}

}  // namespace internal
}  // namespace kvr

void Tie_StackCtx::RaiseUnbound() { VORBaseUnknown_var::ThrowErrorNullVar(); }
