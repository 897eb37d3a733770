// Ties and basic object adapters.
#include "VORTie.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "VORBaseUnknown_var.h"
#include "VORComponentAccess.h"
#include "VORDictionary.h"
#include "VORKeptEntries.h"
#include "VORLogs.h"

namespace {

typedef kvr::internal::ComponentAccess Access;
using kvr::internal::KeptEntry;
using kvr::internal::KeptExtensions;

// How the last Tie_Construct on this thread ended, for the query that
// called the creation function (QueryExtensionRows): a tie that lost the
// race to be linked, or one without its implementation, is not the one
// the query hands out.
thread_local kvr::internal::TieConstruction t_lastConstruction;

void ConstructionEnded(VORBaseUnknown* tie, kvr::internal::TieConstruction::Outcome outcome) {
  t_lastConstruction.tie = tie;
  t_lastConstruction.outcome = outcome;
}

}  // namespace

VORBaseUnknown* ToCreateBOA(VORBaseUnknown* object, VORBaseUnknown*, VORMetaClass* classMeta,
                            const IID& iid, VORImplementationCreator creator) {
  if (!object || !creator) return nullptr;
  if (classMeta && !classMeta->FindInterfaceInChain(iid)) {
    try {
      std::string text = std::string("ToCreateBOA: ") + classMeta->GetClassName() +
                         " does not derive from the interface it is registered for";
      kvr::internal::ReportMisuse(text.c_str());
    } catch (const std::bad_alloc&) {
      kvr::internal::ReportMisuse("ToCreateBOA: a class does not derive from its interface");
    }
    return nullptr;
  }
  VORKeepingComponent* keeper = classMeta ? kvr::internal::KeeperOf(object) : nullptr;
  if (keeper) {
    // An idle adapter of this class that the object keeps serves again:
    // adapters hold no state of their own, so it is as good as a new one.
    if (VORBaseUnknown* adapter = KeptExtensions::ClaimAdapter(keeper, classMeta, iid)) {
      object->AddRef();  // the claimed adapter holds its object again
      return adapter;
    }
  }
  VORBaseUnknown* adapter = nullptr;
  try {
    adapter = creator();
  } catch (const std::bad_alloc&) {
    ConstructionEnded(nullptr, kvr::internal::TieConstruction::Outcome::kFailed);
    return nullptr;  // the query that asked says why
  } catch (...) {
    return nullptr;  // a creator that failed: no adapter
  }
  if (!adapter) return nullptr;
  adapter->SetImpl(object);
  if (!keeper) return adapter;
  KeptEntry* entry = KeptEntry::New(&iid, adapter, classMeta);
  if (!entry) return adapter;  // served, just not kept
  // Kept by the object, with a reference of its own, until the object goes;
  // from now on it holds the object exactly while someone else holds it
  // (the reference SetImpl took is that one).
  Access::Set(adapter, Access::kBindingHeld, false);
  Access::Set(adapter, Access::kKeptAdapter, true);
  adapter->AddRef();
  KeptExtensions::KeepAdapter(keeper, entry);
  return adapter;
}

VORMetaClass* Tie_InitMetaObject(const IID& iid, const char* interfaceName,
                                 VORMetaClass* interfaceMeta, VORMetaClass* implementationMeta,
                                 int typeOfClass) {
  // Nothing is entered unless all of it could be made.
  std::string name = std::string("TIE") + (interfaceName ? interfaceName : "") +
                     (implementationMeta ? implementationMeta->GetClassName() : "");
  std::unique_ptr<VORMetaClass> meta(
      new VORMetaClass(interfaceMeta ? &interfaceMeta->GetClassId() : &iid, name.c_str(),
                       interfaceMeta, implementationMeta, typeOfClass));
  if (implementationMeta) meta->SetFWname(implementationMeta->GetFWname());
  AddDictionary(nullptr, &CLSID_VORMetaClass, name.c_str(), "MetaObject", nullptr, meta.get(),
                nullptr, nullptr, 1, 0, 2, nullptr);
  return meta.release();  // named by the dictionary from now on
}

VORBaseUnknown* Tie_Link(VORBaseUnknown* object, VORBaseUnknown*, const IID& iid) {
  VORKeepingComponent* keeper = kvr::internal::KeeperOf(object);
  if (!keeper) return nullptr;
  VORBaseUnknown* tie = KeptExtensions::FindTie(keeper, iid);
  if (tie) object->AddRef();  // a linked tie's reference is its object's
  return tie;
}

void Tie_Construct(VORBaseUnknown* tie, VORMetaClass* tieMeta, VORBaseUnknown** implementationSlot,
                   int link, VORBaseUnknown* object, const IID&, int, void** classSlot,
                   VORImplementationCreator creator, VORBaseUnknown*, void** lastSlot) {
  using Outcome = kvr::internal::TieConstruction::Outcome;
  if (!tie) return;
  if (!tieMeta || !implementationSlot || !object || !creator) {
    VORSysLogError("Tie_Construct: incomplete tie");
    ConstructionEnded(tie, Outcome::kFailed);
    return;
  }
  if (classSlot) {
    // Set once, by whichever tie of the class comes first.
    void* expected = nullptr;
    __atomic_compare_exchange_n(classSlot, &expected, static_cast<void*>(tieMeta), false,
                                __ATOMIC_RELEASE, __ATOMIC_RELAXED);
  }
  // Until it is linked, a tie holds its object and counts its own
  // references, so that it can always be released alone.
  tie->SetImpl(object);
  VORBaseUnknown* impl = nullptr;
  try {
    impl = creator();
  } catch (...) {
    impl = nullptr;
  }
  if (!impl) {
    ConstructionEnded(tie, Outcome::kFailed);
    return;
  }
  // The implementation object lives exactly as long as its tie, which
  // reaches the object for both of them.
  Access::BindWithoutReference(impl, object);
  *implementationSlot = impl;
  VORKeepingComponent* keeper = link && lastSlot ? kvr::internal::KeeperOf(object) : nullptr;
  if (!keeper) {
    ConstructionEnded(tie, Outcome::kUnlinked);
    return;
  }
  KeptEntry* entry = KeptEntry::New(&tieMeta->GetClassId(), tie, nullptr);
  if (!entry) {
    ConstructionEnded(tie, Outcome::kUnlinked);  // served, just not kept
    return;
  }
  // Made a linked tie before it is published: once it is in the list,
  // another thread may find it and release it at once, and that release
  // must count on the object. A linked tie lives as long as its object and
  // its references are the object's (the creator's one included), so it
  // holds no reference of its own and the two do not keep each other.
  *lastSlot = entry;
  object->AddRef();
  Access::BindWithoutReference(tie, object);
  if (KeptExtensions::LinkTie(keeper, entry)) {
    // Another thread linked its tie of this interface first; nobody else
    // saw this one, which holds its object and counts its own references
    // again.
    *lastSlot = nullptr;
    tie->SetImpl(object);
    object->Release();
    KeptEntry::Delete(entry);
    ConstructionEnded(tie, Outcome::kLostLink);
    return;
  }
  ConstructionEnded(tie, Outcome::kLinked);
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
  VORBaseUnknown* object = Access::Bound(tie);
  return object && !Access::Has(tie, Access::kBindingHeld) ? object : nullptr;
}

}  // namespace

ULONG Tie_AddRef(VORBaseUnknown* tie, VORTieRefCount* refSlot) {
  if (VORBaseUnknown* object = CountingObject(tie)) return object->AddRef();
  return refSlot->fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG Tie_Release(VORBaseUnknown* tie, VORTieRefCount* refSlot, void**) {
  if (VORBaseUnknown* object = CountingObject(tie)) {
    // The object's last release takes the tie with it, so the tie must not
    // delete itself again.
    ULONG left = object->Release();
    return left != 0 ? left : 1;
  }
  ULONG before = refSlot->fetch_sub(1, std::memory_order_acq_rel);
  if (before == 0) {
    refSlot->fetch_add(1, std::memory_order_relaxed);
    kvr::internal::ReportMisuse("Tie_Release: release of a tie that holds no reference");
    return 1;  // not deleted again
  }
  return before - 1;
}

void Tie_Destruct(VORBaseUnknown* tie, VORMetaClass*, VORBaseUnknown** implementationSlot,
                  void** lastSlot) {
  if (lastSlot && *lastSlot) {
    KeptEntry* entry = static_cast<KeptEntry*>(*lastSlot);
    *lastSlot = nullptr;
    // Its object empties the entry before it destroys the tie; a linked tie
    // destroyed otherwise leaves it empty, so that no query finds it.
    if (entry->extension == tie) {
      entry->extension = nullptr;
      kvr::internal::ReportMisuse("Tie_Destruct: a linked tie destroyed before its component");
    }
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
  VORKeepingComponent* keeper = KeeperOf(object);
  return keeper ? keeper->FindKept(iid) : nullptr;
}

TieConstruction TakeLastTieConstruction() {
  TieConstruction last = t_lastConstruction;
  t_lastConstruction = TieConstruction();
  return last;
}

}  // namespace internal
}  // namespace kvr

void Tie_StackCtx::RaiseUnbound() { VORBaseUnknown_var::ThrowErrorNullVar(); }
