// The dictionary: meta classes by name and identifier, extension rows,
// and the log of registrations in the order the module tables ran them.
#include "VORDictionary.h"

#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <unordered_map>

#include "VORBaseUnknown.h"
#include "VORKeptExtensions.h"
#include "VORLogs.h"
#include "VORRegistrationBatch.h"
#include "VORTie.h"

VORGuard om_guard;

CLSID CLSID_VORMetaClass = {
    0x7a0b0002, 0x5e1f, 0x4c2a, {0x9b, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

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
  // Both entries or neither.
  auto at = d.byIid.end();
  bool inserted = false;
  if (iid) std::tie(at, inserted) = d.byIid.emplace(*iid, InterfaceEntry());
  if (name && meta) {
    try {
      d.byName[name] = meta;
    } catch (...) {
      if (inserted) d.byIid.erase(at);
      throw;
    }
  }
  if (iid) {
    at->second.meta = meta;
    ++at->second.count;
  }
}

namespace {

// Enters `rows` and `records`: all of them, or (std::bad_alloc thrown)
// none, so that a registration run again after a failure enters nothing
// twice.
void Enter(const std::vector<VORExtensionRow>& rows,
           std::vector<kvr::internal::RegistrationRecord>& records) {
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  d.log.reserve(d.log.size() + records.size());
  VORMetaClass::RegisterRows(rows);
  for (kvr::internal::RegistrationRecord& record : records) d.log.push_back(std::move(record));
  records.clear();
}

thread_local kvr::internal::RegistrationBatch* t_batch = nullptr;

// One registration: kept in the calling thread's batch while its table
// runs, else entered at once.
void Register(const VORExtensionRow* row, kvr::internal::RegistrationRecord&& record) {
  if (kvr::internal::RegistrationBatch* batch = t_batch) {
    batch->records.reserve(batch->records.size() + 1);
    if (row) batch->rows.push_back(*row);
    batch->records.push_back(std::move(record));  // room was made
    return;
  }
  std::vector<VORExtensionRow> rows;
  if (row) rows.push_back(*row);
  std::vector<kvr::internal::RegistrationRecord> records(1, std::move(record));
  Enter(rows, records);
}

}  // namespace

VORFillDictionary::VORFillDictionary(VORMetaClass* classMeta, VORMetaClass* interfaceMeta,
                                     VORExtensionCreator create, void*, int) {
  if (!classMeta || !interfaceMeta || !create) {
    VORSysLogError("VORFillDictionary: incomplete class registration ignored");
    return;
  }
  const VORExtensionRow row{interfaceMeta->GetClassId(), create, classMeta, interfaceMeta};
  Register(&row, kvr::internal::RegistrationRecord{kvr::internal::RegistrationRecord::Class,
                                                   classMeta->GetClassName(),
                                                   interfaceMeta->GetClassName()});
}

VORFillDictionary::VORFillDictionary(const IID* iid, const CLSID*, VORMetaClass* interfaceMeta,
                                     void*) {
  if (!iid || !interfaceMeta) {
    VORSysLogError("VORFillDictionary: incomplete interface registration ignored");
    return;
  }
  Register(nullptr, kvr::internal::RegistrationRecord{kvr::internal::RegistrationRecord::Interface,
                                                      interfaceMeta->GetClassName(),
                                                      interfaceMeta->GetClassName()});
}

VORFillDictionary::~VORFillDictionary() = default;

namespace kvr {
namespace internal {

RegistrationBatch::RegistrationBatch() : _outer(t_batch) { t_batch = this; }

RegistrationBatch::~RegistrationBatch() { t_batch = _outer; }

void RegistrationBatch::Commit() {
  Enter(rows, records);
  rows.clear();
}

RegistrationBatch* RegistrationBatch::Current() { return t_batch; }

VORMetaClass* fct_RetrieveMetaObject(const char* name, int typeOfClass, VORMetaClass* base,
                                     const char* lateType, const char* framework,
                                     std::size_t instanceSize) {
  if (!name) return nullptr;
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  auto it = d.byName.find(name);
  if (it != d.byName.end()) return it->second;
  // Made whole before it is entered: a name found later is complete.
  auto meta = std::make_unique<VORMetaClass>(nullptr, name, base, nullptr, typeOfClass);
  meta->SetFWname(framework);
  meta->SetInstanceSize(instanceSize);
  if (lateType) meta->SetExtensionOf(fct_FindMetaObject(lateType));
  VORMetaClass* raw = meta.get();
  d.owned.reserve(d.owned.size() + 1);
  d.byName[name] = raw;
  d.owned.push_back(std::move(meta));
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
  d.owned.reserve(d.owned.size() + 1);
  d.byName[name] = raw;
  d.owned.push_back(std::move(meta));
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
  if (VORKeepingComponent* keeper = KeeperOf(object)) {
    if (VORBaseUnknown* kept = keeper->FindKept(iid)) {
      *out = kept;
      return S_OK;
    }
  }
  return QueryExtensionRows(object, lateType, iid, out);
}

namespace {

// Makes the extension of `row` on `object`. Nothing thrown inside passes
// out of the query: no memory gives E_OUTOFMEMORY, and what was made is
// released again.
__attribute__((noinline)) HRESULT CreateExtension(VORBaseUnknown* object,
                                                  const VORExtensionRow& row, const IID& iid,
                                                  void** out) {
  using Outcome = TieConstruction::Outcome;
  TakeLastTieConstruction();
  VORBaseUnknown* created = nullptr;
  HRESULT failure = E_NOINTERFACE;
  try {
    created = row.create(object, nullptr);
  } catch (const std::bad_alloc&) {
    failure = E_OUTOFMEMORY;
  } catch (...) {
    failure = E_UNEXPECTED;
  }
  const TieConstruction made = TakeLastTieConstruction();
  if (created && made.tie == created) {
    if (made.outcome == Outcome::kFailed) {
      created->Release();
      created = nullptr;
      failure = E_OUTOFMEMORY;
    } else if (made.outcome == Outcome::kLostLink) {
      // Another thread linked its tie first: that one is the object's.
      created->Release();
      created = Tie_Link(object, nullptr, iid);
    }
  }
  if (!created) {
    if (made.outcome == Outcome::kFailed) failure = E_OUTOFMEMORY;  // an adapter not made
    return failure;
  }
  *out = created;
  return S_OK;
}

}  // namespace

HRESULT QueryExtensionRows(VORBaseUnknown* object, const VORMetaClass* lateType, const IID& iid,
                           void** out) {
  for (const VORMetaClass* m = lateType; m; m = m->GetBaseMetaObject()) {
    const VORExtensionRow* row = m->FindExtension(iid);
    if (row) return CreateExtension(object, *row, iid, out);
  }
  return E_NOINTERFACE;
}

std::vector<RegistrationRecord> GetRegistrationLog() {
  Dictionary& d = TheDictionary();
  std::lock_guard<std::recursive_mutex> lock(d.mutex);
  return d.log;
}

}  // namespace internal
}  // namespace kvr
