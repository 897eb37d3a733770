// VORBaseUnknown: the base of every component of the runtime.
//
// A component answers interface queries, counts its references and knows
// its meta class. An extension (a basic object adapter, a tie, or the
// implementation object behind a tie) is bound to the component it extends;
// GetImpl(0) gives that component, and queries it cannot answer itself go to
// it, so from any interface of a feature every other one is reachable.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "VORTypes.h"

class VORMetaClass;

extern ExportedByVORHost IID IID_VORBaseUnknown;

class ExportedByVORHost VORBaseUnknown {
 public:
  VORBaseUnknown();
  VORBaseUnknown(const VORBaseUnknown& other);
  VORBaseUnknown& operator=(const VORBaseUnknown& other);

  // The 17 operations, in this vtable order.
  /// Gives the interface `iid` of this component in `*out`, with one
  /// reference for the caller. `*out` is null and E_NOINTERFACE is returned
  /// when the component lacks it.
  virtual HRESULT QueryInterface(const IID& iid, void** out);
  virtual ULONG AddRef();
  virtual ULONG Release();
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** info);
  virtual HRESULT GetIDsOfNames(const IID& iid, char** names, unsigned int count,
                                unsigned long locale, long* ids);
  virtual HRESULT Invoke(long id, const IID& iid, unsigned long locale, unsigned short flags,
                         void* params, void* result, void* exception, unsigned int* argError);
  /// Query by interface name, as the dictionary knows it.
  virtual HRESULT QueryInterface(const char* interfaceName, void** out);
  virtual ~VORBaseUnknown();
  virtual VORMetaClass* GetMetaObject() const;
  virtual const char* IsA() const;
  virtual int IsAKindOf(const char* className) const;
  /// The component this object extends, or the object itself when it
  /// extends nothing. No reference is added for the caller.
  virtual VORBaseUnknown* GetImpl(int level = 0) const;
  /// Binds this extension to `impl`, holding one reference on it.
  virtual void SetImpl(VORBaseUnknown* impl);
  virtual int IsNull() const;
  /// Non-zero when `other` denotes the same component as this object.
  virtual int IsEqual(VORBaseUnknown* other) const;
  virtual int ChangeComponentState(int state, int flags);

  static VORMetaClass* MetaObject();

  static void* operator new(std::size_t size);
  static void operator delete(void* p, std::size_t size) noexcept;
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

  /// The root component behind `p`: its GetImpl chain followed to the end.
  static VORBaseUnknown* Identity(const VORBaseUnknown* p);

  /// Runtime-private: head of the list of what this component keeps (its
  /// ties and adapters); in a kept adapter, the next entry of its
  /// component's list.
  void*& TieLinks() { return _vorTieLinks; }
  /// Runtime-private: binds this extension to `impl` without holding a
  /// reference on it. Used for an object whose life is bounded by another
  /// one that does hold `impl` (a tie's implementation object).
  void BindWithoutReference(VORBaseUnknown* impl);
  /// Runtime-private: lets go of the reference held on the bound component
  /// and keeps the binding; the component may be destroyed by this call, so
  /// the caller must not touch this object afterwards unless it knows
  /// better. No-op when no reference is held.
  void DropBindingReference();
  /// Runtime-private: takes a reference on the bound component again.
  void RetakeBindingReference();
  /// Runtime-private: whether a reference is held on the bound component.
  bool HoldsBindingReference() const { return _vorImplHeld; }
  /// Runtime-private: the bound component, or null (GetImpl without its
  /// virtual call and without answering this object for none).
  VORBaseUnknown* BoundComponent() const { return _vorImpl; }
  /// Runtime-private: marks an adapter that the component it extends keeps
  /// (with one reference) to serve again once no one else uses it. When its
  /// last other reference goes, it lets go of the component and goes idle.
  void SetKeptByComponent(bool kept, std::uint16_t kind = 0) {
    _vorKept = kept;
    _vorKeptKind = kind;
  }
  /// Runtime-private: whether this adapter is kept by its component, and
  /// the kind (class and interface) it was kept as.
  bool IsKeptByComponent() const { return _vorKept; }
  std::uint16_t KeptKind() const { return _vorKeptKind; }
  /// Runtime-private: the references this component counts in the base.
  ULONG CountReferences() const { return _vorRefCount.load(std::memory_order_acquire); }

 protected:
  /// Reference count shared by components that keep it in the base.
  std::atomic<ULONG> _vorRefCount;

 private:
  // Whether _vorImpl is held by a reference, and what a kept adapter is
  // kept as. The three sit in the padding after the count: no space.
  bool _vorImplHeld;
  bool _vorKept;
  std::uint16_t _vorKeptKind;
  VORBaseUnknown* _vorImpl;
  void* _vorTieLinks;
};

/// Number of components alive in the process (every VORBaseUnknown
/// constructed and not yet destroyed).
ExportedByVORHost long VORLiveComponentCount();
