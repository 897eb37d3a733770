// VORBaseUnknown: reference counting, queries and identity of components.
#include "VORBaseUnknown.h"

#include <cstdlib>
#include <memory>
#include <new>

#include "VORComponentAccess.h"
#include "VORDictionary.h"
#include "VORLogs.h"
#include "VORSmallObjectPool.h"

IID IID_VORBaseUnknown = {
    0x7a0b0001, 0x5e1f, 0x4c2a, {0x9b, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

namespace {

std::atomic<long> g_liveComponents{0};
std::atomic<VORMetaClass*> g_baseMeta{nullptr};
typedef kvr::internal::ComponentAccess Access;

}  // namespace

long VORLiveComponentCount() { return g_liveComponents.load(std::memory_order_relaxed); }

VORBaseUnknown::VORBaseUnknown() : _vorRefCount(1), _vorFlags(0), _vorImpl(nullptr) {
  g_liveComponents.fetch_add(1, std::memory_order_relaxed);
}

// A copy is a new component: it has its own single reference and extends
// nothing.
VORBaseUnknown::VORBaseUnknown(const VORBaseUnknown&) : VORBaseUnknown() {}

// Assignment keeps the identity, references and binding of the target.
VORBaseUnknown& VORBaseUnknown::operator=(const VORBaseUnknown&) { return *this; }

VORBaseUnknown::~VORBaseUnknown() {
  if (_vorImpl) {
    VORBaseUnknown* impl = _vorImpl;
    const bool held = (_vorFlags & Access::kBindingHeld) != 0;
    _vorImpl = nullptr;
    _vorFlags &= ~static_cast<std::uint32_t>(Access::kBindingHeld);
    if (held) impl->Release();
  }
  g_liveComponents.fetch_sub(1, std::memory_order_relaxed);
}

HRESULT VORBaseUnknown::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  VORMetaClass* meta = nullptr;
  try {
    meta = GetMetaObject();  // may create a meta class on its first call
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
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
  // down, another thread may destroy it. Set before the object was handed
  // out.
  const bool kept = (_vorFlags & Access::kKeptAdapter) != 0;
  const ULONG before = Access::TakeReference(this);
  // The common case is a leaf: a reference that leaves others.
  if (__builtin_expect(before > 2 || (before == 2 && !kept), 1)) return before - 1;
  return ReleasedLast(before, kept);
}

__attribute__((noinline)) ULONG VORBaseUnknown::ReleasedLast(ULONG before, bool kept) {
  if (before == 1 && !kept) {
    delete this;
    return 0;
  }
  if (before == 2) {
    // A kept adapter whose keeper's reference alone is left: it goes idle
    // and lets go of the component it extends. That may destroy the
    // component, and this adapter with it, so nothing is touched
    // afterwards.
    _vorImpl->Release();
    return 1;
  }
  Access::RestoreReference(this);
  if (before == 0) {
    kvr::internal::ReportMisuse("VORBaseUnknown: release of a component that holds no reference");
    return 0;
  }
  // A kept adapter's last reference is its keeper's: only the keeper gives
  // it up.
  kvr::internal::ReportMisuse(
      "VORBaseUnknown: release of a kept adapter past its idle reference (it is not destroyed)");
  return 1;
}

bool VORBaseUnknown::AddRefUnlessReleased() {
  ULONG count = _vorRefCount.load(std::memory_order_relaxed);
  while (count != 0) {
    if (_vorRefCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel,
                                           std::memory_order_relaxed))
      return true;
  }
  return false;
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
  VORMetaClass* meta = nullptr;
  try {
    meta = kvr::internal::LookupMetaObject(interfaceName);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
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
  const bool oldHeld = (_vorFlags & Access::kBindingHeld) != 0;
  _vorImpl = impl;
  Access::Set(this, Access::kBindingHeld, impl != nullptr);
  if (old && oldHeld) old->Release();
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
  return VORMetaObjectOnce(g_baseMeta, [] {
    std::unique_ptr<VORMetaClass> made(new VORMetaClass(&IID_VORBaseUnknown, "VORBaseUnknown",
                                                        nullptr, nullptr, VORTypeComponent));
    made->SetFWname("System");
    AddDictionary(&IID_VORBaseUnknown, &CLSID_VORMetaClass, "VORBaseUnknown", "MetaObject", nullptr,
                  made.get(), nullptr, nullptr, 1, 0, 2, nullptr);
    return made.release();  // the dictionary names it from now on
  });
}

void* VORBaseUnknown::operator new(std::size_t size) { return VORSmallObjectPool::Allocate(size); }

void VORBaseUnknown::operator delete(void* p, std::size_t size) noexcept {
  VORSmallObjectPool::Free(p, size);
}
