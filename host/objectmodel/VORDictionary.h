// The interface dictionary and the object-model guard.
//
// Meta classes are entered by name and, for interfaces, by identifier.
// Extension rows bind (late type, interface) to a creation function. The
// guard `om_guard` serialises the one-time creation of meta classes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "VORBaseUnknown.h"
#include "VORMetaClass.h"

/// The object-model guard: a recursive lock, since creating one meta class
/// may create the meta classes it builds on.
class ExportedByVORHost VORGuard {
 public:
  VORGuard();
  ~VORGuard();
  VORGuard(const VORGuard&) = delete;
  VORGuard& operator=(const VORGuard&) = delete;
  void lock();
  void unlock();

 private:
  std::recursive_mutex _mutex;
};

extern ExportedByVORHost VORGuard om_guard;

/// Class identifier of meta classes, as passed to AddDictionary.
extern ExportedByVORHost CLSID CLSID_VORMetaClass;

/// Enters a meta object in the dictionary under `iid` and `name`.
ExportedByVORHost void AddDictionary(const IID* iid, const CLSID* clsid, const char* name,
                                     const char* function, void* reserved1, VORMetaClass* meta,
                                     void* reserved2, void* reserved3, int mode, int flags,
                                     int kind, void* reserved4);

/// A registration made when a module's table runs: an extension class for
/// an interface (first form) or an interface (second form).
class ExportedByVORHost VORFillDictionary {
 public:
  VORFillDictionary(VORMetaClass* classMeta, VORMetaClass* interfaceMeta,
                    VORExtensionCreator create, void* reserved, int mode);
  VORFillDictionary(const IID* iid, const CLSID* clsid, VORMetaClass* interfaceMeta,
                    void* reserved);
  ~VORFillDictionary();
};

namespace kvr {
namespace internal {

/// Meta class of an implementation class named `name`, created once with
/// the given base, first late type, framework and instance size.
ExportedByVORHost VORMetaClass* fct_RetrieveMetaObject(const char* name, int typeOfClass,
                                                       VORMetaClass* base, const char* lateType,
                                                       const char* framework,
                                                       std::size_t instanceSize);

/// Meta class entered under `name`. A name never seen before is taken as a
/// late type and gets a late-type meta class.
ExportedByVORHost VORMetaClass* fct_FindMetaObject(const char* name);

/// Meta class entered under `name`, or null; creates nothing.
ExportedByVORHost VORMetaClass* LookupMetaObject(const char* name);

/// Interface meta class entered under `iid`, or null.
ExportedByVORHost VORMetaClass* LookupInterface(const IID& iid);

/// Number of times `iid` was entered with AddDictionary.
ExportedByVORHost int CountDictionaryEntries(const IID& iid);

/// Answers a query of root component `object` of late type `lateType` for
/// `iid` through the extension rows of the type and of its base types.
ExportedByVORHost HRESULT QueryExtension(VORBaseUnknown* object, const VORMetaClass* lateType,
                                         const IID& iid, void** out);
/// QueryExtension without first asking what `object` keeps: the rows of
/// the dictionary only.
ExportedByVORHost HRESULT QueryExtensionRows(VORBaseUnknown* object, const VORMetaClass* lateType,
                                             const IID& iid, void** out);

/// One registration, in the order the tables ran them.
struct RegistrationRecord {
  enum Kind { Class, Interface } kind;
  std::string className;      ///< class name, or interface name
  std::string interfaceName;  ///< the interface the class implements
};
ExportedByVORHost std::vector<RegistrationRecord> GetRegistrationLog();

}  // namespace internal
}  // namespace kvr

/// The meta class `slot` holds, made by `make()` the first time it is asked
/// for: under om_guard, so that of threads asking at once one makes it and
/// the others get that one; afterwards read without the guard. A `make`
/// that throws leaves the slot empty, and the next call tries again.
template <class Make>
VORMetaClass* VORMetaObjectOnce(std::atomic<VORMetaClass*>& slot, Make make) {
  VORMetaClass* meta = slot.load(std::memory_order_acquire);
  if (meta) return meta;
  std::lock_guard<VORGuard> lock(om_guard);
  meta = slot.load(std::memory_order_relaxed);
  if (meta) return meta;
  meta = make();
  slot.store(meta, std::memory_order_release);
  return meta;
}

/// The meta class of interface `I`, made once through the runtime's
/// contract alone: the VORMetaClass constructor (identifier `iid`, name
/// `name`, base VORBaseUnknown, type code 8), AddDictionary, and the
/// framework name `framework`, in that order. Host and modules make their
/// interfaces' meta classes alike. A meta class that AddDictionary could
/// not enter (no memory) is not freed: the interface's code may run in a
/// module, which does not destroy meta classes.
template <class I>
VORMetaClass* VORInterfaceMetaObject(const IID* iid, const char* name, const char* framework) {
  static std::atomic<VORMetaClass*> slot{nullptr};
  return VORMetaObjectOnce(slot, [&] {
    VORMetaClass* meta =
        new VORMetaClass(iid, name, VORBaseUnknown::MetaObject(), nullptr, VORTypeInterface);
    AddDictionary(iid, &CLSID_VORMetaClass, name, "MetaObject", nullptr, meta, nullptr, nullptr, 1,
                  0, 2, nullptr);
    meta->SetFWname(framework);
    return meta;
  });
}

/// Declares the statics and special members every interface has.
#define VORDeclareInterface(I)    \
 public:                          \
  I();                            \
  I(const I&);                    \
  I& operator=(const I&);         \
  ~I() override;                  \
  static const IID& ClassId();    \
  static const char* ClassName(); \
  static VORMetaClass* MetaObject()

/// Defines them for interface `I` of framework `Framework`, beside its
/// identifier IID_<I>, and its handle's cast (VORImplementHandle). Written
/// at namespace scope and followed by a semicolon.
#define VORImplementInterface(I, Framework)                                                    \
  I::I() {}                                                                                    \
  I::I(const I& other) : VORBaseUnknown(other) {}                                              \
  I& I::operator=(const I& other) {                                                            \
    VORBaseUnknown::operator=(other);                                                          \
    return *this;                                                                              \
  }                                                                                            \
  I::~I() {}                                                                                   \
  VORMetaClass* I::MetaObject() { return VORInterfaceMetaObject<I>(&IID_##I, #I, Framework); } \
  const IID& I::ClassId() { return MetaObject()->GetClassId(); }                               \
  const char* I::ClassName() { return MetaObject()->GetClassName(); }                          \
  VORImplementHandle(I)
