// VORBaseUnknown: reference counting, queries and identity of components.
#include "VORBaseUnknown.h"

#include <cstdlib>
#include <new>

#include "VORDictionary.h"
#include "VORLogs.h"
#include "VORSmallObjectPool.h"
#include "VORTie.h"

IID IID_VORBaseUnknown = {
    0x7a0b0001, 0x5e1f, 0x4c2a, {0x9b, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

namespace {

std::atomic<long> g_liveComponents{0};
std::atomic<VORMetaClass*> g_baseMeta{nullptr};

}  // namespace

long VORLiveComponentCount() { return g_liveComponents.load(std::memory_order_relaxed); }

VORBaseUnknown::VORBaseUnknown()
    : _vorRefCount(1),
      _vorImplHeld(false),
      _vorKept(false),
      _vorKeptKind(0),
      _vorImpl(nullptr),
      _vorTieLinks(nullptr) {
  g_liveComponents.fetch_add(1, std::memory_order_relaxed);
}

// A copy is a new component: it has its own single reference and extends
// nothing.
VORBaseUnknown::VORBaseUnknown(const VORBaseUnknown&) : VORBaseUnknown() {}

// Assignment keeps the identity, references and binding of the target.
VORBaseUnknown& VORBaseUnknown::operator=(const VORBaseUnknown&) { return *this; }

VORBaseUnknown::~VORBaseUnknown() {
  // The ties kept on this component go with it.
  // (A kept adapter's own field holds the next entry of its component's
  // list: it has nothing of its own there.)
  if (_vorTieLinks && !_vorKept) kvr::internal::ReleaseLinkedTies(this);
  if (_vorImpl) {
    VORBaseUnknown* impl = _vorImpl;
    const bool held = _vorImplHeld;
    _vorImpl = nullptr;
    _vorImplHeld = false;
    if (held) impl->Release();
  }
  g_liveComponents.fetch_sub(1, std::memory_order_relaxed);
}

HRESULT VORBaseUnknown::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  VORMetaClass* meta = GetMetaObject();
  if (meta && meta->FindInterfaceInChain(iid)) {
    AddRef();
    *out = this;
    return S_OK;
  }
  VORBaseUnknown* impl = GetImpl(0);
  if (impl && impl != this) return impl->QueryInterface(iid, out);
  if (iid == IID_VORBaseUnknown) {
    AddRef();
    *out = this;
    return S_OK;
  }
  return kvr::internal::QueryExtension(this, meta, iid, out);
}

ULONG VORBaseUnknown::AddRef() { return _vorRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG VORBaseUnknown::Release() {
  // Read while this caller's reference keeps the object: once the count is
  // down, another thread may destroy it.
  const bool kept = _vorKept;
  ULONG before = _vorRefCount.fetch_sub(1, std::memory_order_acq_rel);
  if (before == 0) {
    _vorRefCount.store(0, std::memory_order_relaxed);
    VORSysLogError("VORBaseUnknown: release of a component that holds no reference");
    return 0;
  }
  if (before == 1) {
    delete this;
    return 0;
  }
  if (before == 2 && kept) {
    // Only the reference of the component that keeps this adapter is
    // left: go idle. This may destroy the component, and this adapter with
    // it, so nothing is touched afterwards.
    DropBindingReference();
    return 1;
  }
  return before - 1;
}

HRESULT VORBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  if (count) *count = 0;
  return E_NOTIMPL;
}
HRESULT VORBaseUnknown::GetTypeInfo(unsigned int, unsigned long, void** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}
HRESULT VORBaseUnknown::GetIDsOfNames(const IID&, char**, unsigned int, unsigned long, long*) {
  return E_NOTIMPL;
}
HRESULT VORBaseUnknown::Invoke(long, const IID&, unsigned long, unsigned short, void*, void*, void*,
                               unsigned int*) {
  return E_NOTIMPL;
}

HRESULT VORBaseUnknown::QueryInterface(const char* interfaceName, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!interfaceName) return E_INVALIDARG;
  VORMetaClass* meta = kvr::internal::LookupMetaObject(interfaceName);
  if (!meta || meta->GetTypeOfClass() != VORTypeInterface) return E_NOINTERFACE;
  return QueryInterface(meta->GetClassId(), out);
}

VORMetaClass* VORBaseUnknown::GetMetaObject() const { return MetaObject(); }

const char* VORBaseUnknown::IsA() const {
  VORMetaClass* meta = GetMetaObject();
  return meta ? meta->GetClassName() : "";
}

int VORBaseUnknown::IsAKindOf(const char* className) const {
  VORMetaClass* meta = GetMetaObject();
  return meta ? meta->IsAKindOf(className) : 0;
}

VORBaseUnknown* VORBaseUnknown::GetImpl(int) const {
  return _vorImpl ? _vorImpl : const_cast<VORBaseUnknown*>(this);
}

void VORBaseUnknown::SetImpl(VORBaseUnknown* impl) {
  if (impl == this) impl = nullptr;
  if (impl) impl->AddRef();
  VORBaseUnknown* old = _vorImpl;
  const bool oldHeld = _vorImplHeld;
  _vorImpl = impl;
  _vorImplHeld = impl != nullptr;
  if (old && oldHeld) old->Release();
}

void VORBaseUnknown::BindWithoutReference(VORBaseUnknown* impl) {
  if (impl == this) impl = nullptr;
  VORBaseUnknown* old = _vorImpl;
  const bool oldHeld = _vorImplHeld;
  _vorImpl = impl;
  _vorImplHeld = false;
  if (old && oldHeld) old->Release();
}

void VORBaseUnknown::DropBindingReference() {
  if (!_vorImpl || !_vorImplHeld) return;
  _vorImplHeld = false;
  _vorImpl->Release();  // last: it may destroy this object
}

void VORBaseUnknown::RetakeBindingReference() {
  if (!_vorImpl || _vorImplHeld) return;
  _vorImpl->AddRef();
  _vorImplHeld = true;
}

int VORBaseUnknown::IsNull() const { return 0; }

int VORBaseUnknown::IsEqual(VORBaseUnknown* other) const {
  if (!other) return 0;
  return Identity(this) == Identity(other) ? 1 : 0;
}

int VORBaseUnknown::ChangeComponentState(int, int) { return 0; }

VORBaseUnknown* VORBaseUnknown::Identity(const VORBaseUnknown* p) {
  VORBaseUnknown* current = const_cast<VORBaseUnknown*>(p);
  // Extensions chain at most a few levels; the bound stops a faulty cycle.
  for (int depth = 0; current && depth < 32; ++depth) {
    VORBaseUnknown* next = current->GetImpl(0);
    if (!next || next == current) return current;
    current = next;
  }
  return current;
}

VORMetaClass* VORBaseUnknown::MetaObject() {
  VORMetaClass* meta = g_baseMeta.load(std::memory_order_acquire);
  if (meta) return meta;
  std::lock_guard<VORGuard> lock(om_guard);
  meta = g_baseMeta.load(std::memory_order_relaxed);
  if (meta) return meta;
  meta =
      new VORMetaClass(&IID_VORBaseUnknown, "VORBaseUnknown", nullptr, nullptr, VORTypeComponent);
  meta->SetFWname("System");
  AddDictionary(&IID_VORBaseUnknown, &CLSID_VORMetaClass, "VORBaseUnknown", "MetaObject", nullptr,
                meta, nullptr, nullptr, 1, 0, 2, nullptr);
  g_baseMeta.store(meta, std::memory_order_release);
  return meta;
}

void* VORBaseUnknown::operator new(std::size_t size) { return VORSmallObjectPool::Allocate(size); }

void VORBaseUnknown::operator delete(void* p, std::size_t size) noexcept {
  VORSmallObjectPool::Free(p, size);
}
