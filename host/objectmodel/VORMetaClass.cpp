// VORMetaClass: identity, kinds and extension tables of classes.
#include "VORMetaClass.h"

#include <cstdlib>
#include <cstring>
#include <new>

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
  std::free(const_cast<Table*>(_extensions.load()));
  for (const Table* t : _retiredTables) std::free(const_cast<Table*>(t));
}

void VORMetaClass::SetFWname(const char* framework) { _framework = framework ? framework : ""; }

int VORMetaClass::IsAKindOf(const char* name) const {
  if (!name) return 0;
  for (const VORMetaClass* m = this; m; m = m->_base) {
    if (m->_name == name) return 1;
    for (const VORMetaClass* t : m->_extendedTypes)
      for (const VORMetaClass* lt = t; lt; lt = lt->_base)
        if (lt->_name == name) return 1;
  }
  return 0;
}

void VORMetaClass::SetExtensionOf(VORMetaClass* lateType) {
  if (!lateType) {
    VORSysLogError("VORMetaClass::SetExtensionOf: no late type given");
    return;
  }
  for (VORMetaClass* t : _extendedTypes)
    if (t == lateType) return;
  _extendedTypes.push_back(lateType);
  for (const VORExtensionRow& row : registeredRows) lateType->AddExtensionRow(row);
}

void VORMetaClass::AddExtensionRow(const VORExtensionRow& row) {
  const Table* old = _extensions.load(std::memory_order_acquire);
  std::size_t count = old ? old->count : 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (old->rows[i].iid == row.iid) {
      std::string text = "dictionary: " + _name + " already has an extension for " +
                         (row.interfaceMeta ? row.interfaceMeta->GetClassName() : "?") +
                         " (" + (old->rows[i].classMeta ? old->rows[i].classMeta->GetClassName() : "?") +
                         "); " + (row.classMeta ? row.classMeta->GetClassName() : "?") + " ignored";
      VORSysLogError(text.c_str());
      return;
    }
  }
  std::size_t bytes = sizeof(Table) + (count + 1) * sizeof(VORExtensionRow);
  Table* table = static_cast<Table*>(std::malloc(bytes));
  if (!table) throw std::bad_alloc();
  VORExtensionRow* rows = reinterpret_cast<VORExtensionRow*>(table + 1);
  for (std::size_t i = 0; i < count; ++i) rows[i] = old->rows[i];
  rows[count] = row;
  table->count = count + 1;
  table->rows = rows;
  _extensions.store(table, std::memory_order_release);
  // Readers may still walk the old table: it is kept until the meta class goes.
  if (old) _retiredTables.push_back(old);
}
