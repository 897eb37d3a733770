// The dictionary: meta classes by name and identifier, extension rows,
// and the log of registrations in the order the module tables ran them.
#include "VORDictionary.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "VORBaseUnknown.h"
#include "VORLogs.h"
#include "VORTie.h"

VORGuard om_guard;

CLSID CLSID_VORMetaClass = {0x7a0b0002, 0x5e1f, 0x4c2a, {0x9b, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

VORGuard::VORGuard() = default;
VORGuard::~VORGuard() = default;
void VORGuard::lock() { _mutex.lock(); }
void VORGuard::unlock() { _mutex.unlock(); }

namespace {

struct GuidLess {
  bool operator()(const IID& a, const IID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

struct InterfaceEntry {
  VORMetaClass* meta = nullptr;
  int count = 0;
};

// Everything the dictionary holds. Writes are serialised by `mutex`; the
// extension rows that queries read live in the late types' meta classes
// and are read without it.
struct Dictionary {
  std::recursive_mutex mutex;
  std::unordered_map<std::string, VORMetaClass*> byName;
  std::map<IID, InterfaceEntry, GuidLess> byIid;
  std::vector<kvr::internal::RegistrationRecord> log;
  std::vector<std::unique_ptr<VORMetaClass>> owned;
};

Dictionary& TheDictionary() {
  // Never destroyed: meta classes live as long as the process, and
  // components released during shutdown may still ask for them.
  static Dictionary* d = new Dictionary;
  return *d;
}

}  // namespace

void AddDictionary(const IID* iid, const CLSID*, const char* name, const char*, void*,
                   VORMetaClass* meta, void*, void*, int, int, int, void*) {
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  if (iid) {
    InterfaceEntry& e = d.byIid[*iid];
    e.meta = meta;
    ++e.count;
  }
  if (name && meta) d.byName[name] = meta;
}

VORFillDictionary::VORFillDictionary(VORMetaClass* classMeta, VORMetaClass* interfaceMeta,
                                     VORExtensionCreator create, void*, int) {
  if (!classMeta || !interfaceMeta || !create) {
    VORSysLogError("VORFillDictionary: incomplete class registration ignored");
    return;
  }
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  VORExtensionRow row{interfaceMeta->GetClassId(), create, classMeta, interfaceMeta};
  classMeta->registeredRows.push_back(row);
  for (int i = 0; i < classMeta->CountExtendedTypes(); ++i)
    classMeta->GetExtendedType(i)->AddExtensionRow(row);
  d.log.push_back({kvr::internal::RegistrationRecord::Class, classMeta->GetClassName(),
                   interfaceMeta->GetClassName()});
}

VORFillDictionary::VORFillDictionary(const IID* iid, const CLSID*, VORMetaClass* interfaceMeta,
                                     void*) {
  if (!iid || !interfaceMeta) {
    VORSysLogError("VORFillDictionary: incomplete interface registration ignored");
    return;
  }
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  d.log.push_back({kvr::internal::RegistrationRecord::Interface, interfaceMeta->GetClassName(),
                   interfaceMeta->GetClassName()});
}

VORFillDictionary::~VORFillDictionary() = default;

namespace kvr {
namespace internal {

VORMetaClass* fct_RetrieveMetaObject(const char* name, int typeOfClass, VORMetaClass* base,
                                     const char* lateType, const char* framework,
                                     std::size_t instanceSize) {
  if (!name) return nullptr;
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  auto it = d.byName.find(name);
  if (it != d.byName.end()) return it->second;
  auto meta = std::make_unique<VORMetaClass>(nullptr, name, base, nullptr, typeOfClass);
  meta->SetFWname(framework);
  meta->SetInstanceSize(instanceSize);
  VORMetaClass* raw = meta.get();
  d.owned.push_back(std::move(meta));
  d.byName[name] = raw;
  if (lateType) raw->SetExtensionOf(fct_FindMetaObject(lateType));
  return raw;
}

VORMetaClass* fct_FindMetaObject(const char* name) {
  if (!name || !*name) return nullptr;
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  auto it = d.byName.find(name);
  if (it != d.byName.end()) return it->second;
  auto meta = std::make_unique<VORMetaClass>(nullptr, name, nullptr, nullptr, VORTypeLateType);
  VORMetaClass* raw = meta.get();
  d.owned.push_back(std::move(meta));
  d.byName[name] = raw;
  return raw;
}

VORMetaClass* LookupMetaObject(const char* name) {
  if (!name) return nullptr;
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  auto it = d.byName.find(name);
  return it == d.byName.end() ? nullptr : it->second;
}

VORMetaClass* LookupInterface(const IID& iid) {
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  auto it = d.byIid.find(iid);
  return it == d.byIid.end() ? nullptr : it->second.meta;
}

int CountDictionaryEntries(const IID& iid) {
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  auto it = d.byIid.find(iid);
  return it == d.byIid.end() ? 0 : it->second.count;
}

HRESULT QueryExtension(VORBaseUnknown* object, const VORMetaClass* lateType, const IID& iid,
                       void** out) {
  // A tie, or an idle adapter, that the object keeps for `iid` is what the
  // extension's creation function would give: finding it first skips the
  // dictionary.
  if (object->TieLinks()) {
    if (VORBaseUnknown* kept = FindKeptExtension(object, iid)) {
      *out = kept;
      return S_OK;
    }
  }
  return QueryExtensionRows(object, lateType, iid, out);
}

HRESULT QueryExtensionRows(VORBaseUnknown* object, const VORMetaClass* lateType, const IID& iid,
                           void** out) {
  for (const VORMetaClass* m = lateType; m; m = m->GetBaseMetaObject()) {
    const VORExtensionRow* row = m->FindExtension(iid);
    if (!row) continue;
    VORBaseUnknown* created = row->create(object, nullptr);
    if (!created) return E_NOINTERFACE;
    *out = created;
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::vector<RegistrationRecord> GetRegistrationLog() {
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  return d.log;
}

VORMetaClass* CreateInterfaceMetaObject(std::atomic<VORMetaClass*>& slot, const IID* iid,
                                        const char* name, const char* framework) {
  std::lock_guard<VORGuard> lock(om_guard);
  VORMetaClass* meta = slot.load(std::memory_order_acquire);
  if (meta) return meta;
  meta = new VORMetaClass(iid, name, VORBaseUnknown::MetaObject(), nullptr, VORTypeInterface);
  AddDictionary(iid, &CLSID_VORMetaClass, name, "MetaObject", nullptr, meta, nullptr, nullptr,
                1, 0, 2, nullptr);
  meta->SetFWname(framework);
  slot.store(meta, std::memory_order_release);
  return meta;
}

}  // namespace internal
}  // namespace kvr
