// VORMetaClass: identity, kinds and extension tables of classes.
#include "VORMetaClass.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "VORLogs.h"

namespace {

// An identifier made from a name, for meta classes created without one:
// two FNV-1a hashes of the name, so that the same name gives the same
// identifier in every run.
IID IdentifierFromName(const char* name) {
  uint64_t h1 = 0xcbf29ce484222325ull, h2 = 0x84222325cbf29ce4ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    h1 = (h1 ^ *p) * 0x100000001b3ull;
    h2 = (h2 ^ *p) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
  }
  IID id;
  id.Data1 = static_cast<uint32_t>(h1 >> 32);
  id.Data2 = static_cast<uint16_t>(h1 >> 16);
  id.Data3 = static_cast<uint16_t>(h1);
  for (int i = 0; i < 8; ++i) id.Data4[i] = static_cast<uint8_t>(h2 >> (8 * i));
  return id;
}

}  // namespace

VORMetaClass::VORMetaClass(const IID* id, const char* name, VORMetaClass* base,
                           VORMetaClass* second, int typeOfClass)
    : _ownId(IdentifierFromName(name ? name : "")),
      _id(id ? id : &_ownId),
      _name(name ? name : ""),
      _base(base),
      _second(second),
      _typeOfClass(typeOfClass) {}

VORMetaClass::~VORMetaClass() {
  FreeTable(_extensions.load());
  for (const Table* t : _retiredTables) FreeTable(t);
}

void VORMetaClass::SetFWname(const char* framework) { _framework = framework ? framework : ""; }

namespace {

// Serialises the writers of extension tables (readers of the tables take
// no lock) and the list of late types a class extends with its readers.
std::mutex& TableWriters() {
  static std::mutex* m = new std::mutex;  // never destroyed: tables outlive static destruction
  return *m;
}

}  // namespace

int VORMetaClass::IsAKindOf(const char* name) const {
  if (!name) return 0;
  // The late types a class extends grow while modules load, perhaps on
  // another thread.
  std::lock_guard<std::mutex> lock(TableWriters());
  for (const VORMetaClass* m = this; m; m = m->_base) {
    if (m->_name == name) return 1;
    for (const VORMetaClass* t : m->_extendedTypes)
      for (const VORMetaClass* lt = t; lt; lt = lt->_base)
        if (lt->_name == name) return 1;
  }
  return 0;
}

int VORMetaClass::CountExtendedTypes() const {
  std::lock_guard<std::mutex> lock(TableWriters());
  return static_cast<int>(_extendedTypes.size());
}

VORMetaClass* VORMetaClass::GetExtendedType(int i) const {
  std::lock_guard<std::mutex> lock(TableWriters());
  const std::size_t at = static_cast<std::size_t>(i);
  return i >= 0 && at < _extendedTypes.size() ? _extendedTypes[at] : nullptr;
}

void VORMetaClass::SetExtensionOf(VORMetaClass* lateType) {
  if (!lateType) {
    VORSysLogError("VORMetaClass::SetExtensionOf: no late type given");
    return;
  }
  std::lock_guard<std::mutex> lock(TableWriters());
  for (VORMetaClass* t : _extendedTypes)
    if (t == lateType) return;
  std::unique_ptr<const Table, void (*)(const Table*)> table(lateType->PrepareTable(registeredRows),
                                                             &FreeTable);
  _extendedTypes.reserve(_extendedTypes.size() + 1);
  lateType->_retiredTables.reserve(lateType->_retiredTables.size() + 1);
  // Nothing below allocates.
  if (table) lateType->PublishTable(table.release());
  _extendedTypes.push_back(lateType);
}

void VORMetaClass::RegisterRow(const VORExtensionRow& row) {
  RegisterRows(std::vector<VORExtensionRow>(1, row));
}

void VORMetaClass::RegisterRows(const std::vector<VORExtensionRow>& rows) {
  std::lock_guard<std::mutex> lock(TableWriters());
  // The rows each late type gets, in order; then one new table per late
  // type and room for everything, before anything is published.
  std::vector<std::pair<VORMetaClass*, std::vector<VORExtensionRow>>> byType;
  for (const VORExtensionRow& row : rows) {
    for (VORMetaClass* type : row.classMeta->_extendedTypes) {
      auto at = std::find_if(byType.begin(), byType.end(),
                             [type](const auto& entry) { return entry.first == type; });
      if (at == byType.end()) at = byType.insert(byType.end(), {type, {}});
      at->second.push_back(row);
    }
  }
  std::vector<std::unique_ptr<const Table, void (*)(const Table*)>> tables;
  tables.reserve(byType.size());
  for (auto& entry : byType) {
    tables.emplace_back(entry.first->PrepareTable(entry.second), &FreeTable);
    entry.first->_retiredTables.reserve(entry.first->_retiredTables.size() + 1);
  }
  std::vector<VORMetaClass*> learning;  // the class of each row it does not know yet
  for (const VORExtensionRow& row : rows) {
    VORMetaClass* c = row.classMeta;
    bool known = false;
    for (const VORExtensionRow& r : c->registeredRows) known = known || r.iid == row.iid;
    for (std::size_t k = 0; k < learning.size() && !known; ++k)
      known = learning[k] == c && rows[k].iid == row.iid;
    learning.push_back(known ? nullptr : c);
  }
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (VORMetaClass* c = learning[k])
      c->registeredRows.reserve(c->registeredRows.size() + rows.size());
  // Nothing below allocates.
  for (std::size_t i = 0; i < tables.size(); ++i)
    if (tables[i]) byType[i].first->PublishTable(tables[i].release());
  for (std::size_t k = 0; k < rows.size(); ++k)
    if (VORMetaClass* c = learning[k]) c->registeredRows.push_back(rows[k]);
}

const VORMetaClass::Table* VORMetaClass::PrepareTable(
    const std::vector<VORExtensionRow>& rows) const {
  const Table* old = _extensions.load(std::memory_order_acquire);
  const std::size_t count = old ? old->count : 0;
  std::vector<const VORExtensionRow*> added;
  added.reserve(rows.size());
  for (const VORExtensionRow& row : rows) {
    // The row entered before, or one added a moment ago from the same rows.
    const VORExtensionRow* present = nullptr;
    for (std::size_t i = 0; i < count && !present; ++i)
      if (old->rows[i].iid == row.iid) present = &old->rows[i];
    for (std::size_t k = 0; k < added.size() && !present; ++k)
      if (added[k]->iid == row.iid) present = added[k];
    if (!present) {
      added.push_back(&row);
      continue;
    }
    if (present->classMeta == row.classMeta) continue;  // entered before: nothing to do
    std::string text = "dictionary: " + _name + " already has an extension for " +
                       (row.interfaceMeta ? row.interfaceMeta->GetClassName() : "?") + " (" +
                       (present->classMeta ? present->classMeta->GetClassName() : "?") + "); " +
                       (row.classMeta ? row.classMeta->GetClassName() : "?") + " ignored";
    VORSysLogError(text.c_str());
  }
  if (added.empty()) return nullptr;
  const std::size_t total = count + added.size();
  void* memory = ::operator new(sizeof(Table) + total * sizeof(VORExtensionRow));
  Table* table = static_cast<Table*>(memory);
  VORExtensionRow* out = reinterpret_cast<VORExtensionRow*>(table + 1);
  std::uint64_t filter = 0;
  for (std::size_t i = 0; i < count; ++i) out[i] = old->rows[i];
  for (std::size_t k = 0; k < added.size(); ++k) out[count + k] = *added[k];
  for (std::size_t i = 0; i < total; ++i) filter |= InterfaceBit(out[i].iid);
  table->count = total;
  table->filter = filter;
  table->rows = out;
  return table;
}

void VORMetaClass::PublishTable(const Table* table) noexcept {
  const Table* old = _extensions.exchange(table, std::memory_order_acq_rel);
  // Readers may still walk the old table: it is kept until the meta class goes.
  if (old) _retiredTables.push_back(old);
}

void VORMetaClass::FreeTable(const Table* table) noexcept {
  ::operator delete(const_cast<Table*>(table));
}
