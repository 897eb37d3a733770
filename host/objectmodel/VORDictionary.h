// The interface dictionary and the object-model guard.
//
// Meta classes are entered by name and, for interfaces, by identifier.
// Extension rows bind (late type, interface) to a creation function. The
// guard `om_guard` serialises the one-time creation of meta classes.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "VORMetaClass.h"

class VORBaseUnknown;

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

/// Meta class of an interface, created once under om_guard as the runtime
/// expects of every interface: identifier, name, base VORBaseUnknown, code
/// 8, entered with AddDictionary, framework name set.
ExportedByVORHost VORMetaClass* CreateInterfaceMetaObject(std::atomic<VORMetaClass*>& slot,
                                                          const IID* iid, const char* name,
                                                          const char* framework);

}  // namespace internal
}  // namespace kvr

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

/// Defines them: the meta class is created on first use, under om_guard.
#define VORImplementInterface(I, Framework)                                                    \
  static std::atomic<VORMetaClass*> vorMetaSlot_##I{nullptr};                                  \
  I::I() {}                                                                                    \
  I::I(const I& other) : VORBaseUnknown(other) {}                                              \
  I& I::operator=(const I& other) {                                                            \
    VORBaseUnknown::operator=(other);                                                          \
    return *this;                                                                              \
  }                                                                                            \
  I::~I() {}                                                                                   \
  VORMetaClass* I::MetaObject() {                                                              \
    VORMetaClass* meta = vorMetaSlot_##I.load(std::memory_order_acquire);                      \
    if (meta) return meta;                                                                     \
    return kvr::internal::CreateInterfaceMetaObject(vorMetaSlot_##I, &IID_##I, #I, Framework); \
  }                                                                                            \
  const IID& I::ClassId() { return MetaObject()->GetClassId(); }                               \
  const char* I::ClassName() { return MetaObject()->GetClassName(); }                          \
  VORImplementHandle(I)
