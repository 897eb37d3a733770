// Ties and basic object adapters.
#include "VORTie.h"

#include <string>

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLogs.h"
#include "VORSmallObjectPool.h"

namespace {

// Link of a tie on the component it is bound to; the component's
// TieLinks() heads a singly linked list of them.
// Links are made and freed with every tie, so they come from the
// components' small-object pool rather than the general allocator.
// The same list holds the basic object adapters the component keeps
// (adapterClass is then their class; it is null for a tie).
struct TieLink {
  const IID* iid;
  VORBaseUnknown* tie;
  TieLink* next;
  VORMetaClass* adapterClass;

  static void* operator new(std::size_t size) { return VORSmallObjectPool::Allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept {
    VORSmallObjectPool::Free(p, size);
  }
};

void Unlink(VORBaseUnknown* object, TieLink* link) {
  if (!object || !link) return;
  void** head = &object->TieLinks();
  while (*head) {
    TieLink* current = static_cast<TieLink*>(*head);
    if (current == link) {
      *head = current->next;
      delete current;
      return;
    }
    head = reinterpret_cast<void**>(&current->next);
  }
  VORSysLogError("Tie_Release: tie not linked on its component");
  delete link;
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
  if (classMeta) {
    for (TieLink* link = static_cast<TieLink*>(object->TieLinks()); link; link = link->next) {
      if (link->adapterClass == classMeta && link->tie->CountReferences() == 1) {
        link->tie->AddRef();
        link->tie->RetakeBindingReference();
        return link->tie;
      }
    }
  }
  VORBaseUnknown* adapter = creator();
  if (!adapter) return nullptr;
  adapter->SetImpl(object);
  if (classMeta) {
    // Kept by the object, with a reference of its own, until the object
    // goes; after its ties, which are asked for more often.
    void** end = &object->TieLinks();
    while (*end) end = reinterpret_cast<void**>(&static_cast<TieLink*>(*end)->next);
    *end = new TieLink{&iid, adapter, nullptr, classMeta};
    adapter->SetKeptByComponent(true);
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
  for (TieLink* link = static_cast<TieLink*>(object->TieLinks()); link; link = link->next) {
    if (!link->adapterClass && *link->iid == iid) {
      object->AddRef();  // a linked tie's reference is its object's
      return link->tie;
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
    TieLink* node = new TieLink{&tieMeta->GetClassId(), tie,
                                static_cast<TieLink*>(object->TieLinks()), nullptr};
    object->TieLinks() = node;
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

namespace {

// Takes the kept extension of `link` for a caller: a tie always, an adapter
// when it is idle.
VORBaseUnknown* TakeKept(TieLink* link) {
  VORBaseUnknown* extension = link->tie;
  if (!link->adapterClass) {
    // A linked tie's reference is its object's: taken there directly.
    extension->BoundComponent()->AddRef();
    return extension;
  }
  if (extension->CountReferences() != 1) return nullptr;
  extension->AddRef();
  extension->RetakeBindingReference();
  return extension;
}

}  // namespace

VORBaseUnknown* FindKeptExtension(VORBaseUnknown* object, const IID& iid) {
  TieLink* first = static_cast<TieLink*>(object->TieLinks());
  // Every query the object does not answer itself walks this list. Callers
  // pass the exported identifier the list was made with, so the addresses
  // are compared first; the values only when that finds nothing.
  for (TieLink* link = first; link; link = link->next)
    if (link->iid == &iid)
      if (VORBaseUnknown* extension = TakeKept(link)) return extension;
  for (TieLink* link = first; link; link = link->next)
    if (link->iid != &iid && *link->iid == iid)
      if (VORBaseUnknown* extension = TakeKept(link)) return extension;
  return nullptr;
}

void ReleaseLinkedTies(VORBaseUnknown* object) {
  while (TieLink* link = static_cast<TieLink*>(object->TieLinks())) {
    VORBaseUnknown* extension = link->tie;
    if (!link->adapterClass) {
      // A linked tie goes with its object; its destructor unlinks it.
      delete extension;
      continue;
    }
    object->TieLinks() = link->next;
    delete link;
    extension->SetKeptByComponent(false);
    if (extension->HoldsBindingReference()) {
      // An adapter in use holds its object, so the object cannot be going
      // unless it was destroyed with references outstanding. The adapter
      // is left alone.
      VORSysLogError("VORBaseUnknown: component destroyed while one of its adapters is in use");
      continue;
    }
    // An idle adapter: the object's reference is its last.
    extension->Release();
  }
}

}  // namespace internal
}  // namespace kvr

void Tie_StackCtx::RaiseUnbound() { VORBaseUnknown_var::ThrowErrorNullVar(); }
