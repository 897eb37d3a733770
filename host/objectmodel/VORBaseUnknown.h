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
namespace kvr {
namespace internal {
struct ComponentAccess;
}  // namespace internal
}  // namespace kvr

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

 protected:
  /// Takes one more reference unless the last one is already gone (for a
  /// component that others reach through a pointer that holds none).
  bool AddRefUnlessReleased();

 private:
  friend struct kvr::internal::ComponentAccess;
  /// Release's rare cases: the last reference, a kept adapter going idle,
  /// and misuse.
  ULONG ReleasedLast(ULONG before, bool kept);

  // The runtime's bookkeeping: the references, the component this one
  // extends and what the runtime knows of it (VORComponentAccess.h).
  std::atomic<ULONG> _vorRefCount;
  std::uint32_t _vorFlags;
  VORBaseUnknown* _vorImpl;
};

/// Number of components alive in the process (every VORBaseUnknown
/// constructed and not yet destroyed).
ExportedByVORHost long VORLiveComponentCount();
