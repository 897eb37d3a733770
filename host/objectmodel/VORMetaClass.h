// VORMetaClass: what the runtime knows of a class, an interface or a late
// type (a feature type known by its name).
//
// A meta class has an identifier, a name, a base meta class, a type-of-class
// code and a framework name. An implementation class's meta class also
// lists the late types it extends; a late type's meta class holds the table
// of extensions registered for it, read without locks once published.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "VORTypes.h"

class VORBaseUnknown;
class VORMetaClass;

/// Creation function of an extension, as registered in the dictionary:
/// given the extended object and a second pointer of the runtime, returns
/// the interface object with one reference for the caller, or null.
typedef VORBaseUnknown* (*VORExtensionCreator)(VORBaseUnknown* object, VORBaseUnknown* second);

/// One row of a late type's extension table.
struct VORExtensionRow {
  IID iid;
  VORExtensionCreator create;
  VORMetaClass* classMeta;
  VORMetaClass* interfaceMeta;
};

class ExportedByVORHost VORMetaClass {
 public:
  /// `id` may be null: the meta class then carries an identifier made from
  /// its name.
  VORMetaClass(const IID* id, const char* name, VORMetaClass* base, VORMetaClass* second,
               int typeOfClass);
  ~VORMetaClass();
  VORMetaClass(const VORMetaClass&) = delete;
  VORMetaClass& operator=(const VORMetaClass&) = delete;

  void SetFWname(const char* framework);
  const char* GetFWname() const { return _framework.c_str(); }

  const IID& GetClassId() const { return *_id; }
  const char* GetClassName() const { return _name.c_str(); }
  int GetTypeOfClass() const { return _typeOfClass; }
  VORMetaClass* GetBaseMetaObject() const { return _base; }
  VORMetaClass* GetSecondMetaObject() const { return _second; }
  /// Sets the base of a late type (the feature type it derives from).
  void SetBaseMetaObject(VORMetaClass* base) { _base = base; }
  std::size_t GetInstanceSize() const { return _instanceSize; }
  void SetInstanceSize(std::size_t size) { _instanceSize = size; }

  /// Non-zero when `name` is this class's name or that of a base, or of a
  /// late type this class extends.
  int IsAKindOf(const char* name) const;

  /// Declares that this implementation class also extends `lateType`.
  /// Rows already registered for the class are entered for it as well.
  /// All or nothing: when memory runs out it throws std::bad_alloc and
  /// changes nothing.
  void SetExtensionOf(VORMetaClass* lateType);
  int CountExtendedTypes() const;
  /// The `i`th late type this class extends (0-based), or null past the count.
  VORMetaClass* GetExtendedType(int i) const;

  /// Registers `row` for this implementation class: enters it in the table
  /// of every late type the class extends. All or nothing, as above. A row
  /// the same class already has there is not entered again; one that
  /// another class has there is reported and not entered.
  void RegisterRow(const VORExtensionRow& row);
  /// RegisterRow for each of `rows` (each for its own `classMeta`), all of
  /// them or (std::bad_alloc thrown) none.
  static void RegisterRows(const std::vector<VORExtensionRow>& rows);

  /// Interface meta class `iid` in this class's base chain, or null.
  const VORMetaClass* FindInterfaceInChain(const IID& iid) const {
    for (const VORMetaClass* m = this; m; m = m->_base)
      if (m->_typeOfClass == VORTypeInterface && *m->_id == iid) return m;
    return nullptr;
  }

  /// Extension row registered on this late type for `iid`, or null.
  /// Lock-free: reads the last published table.
  const VORExtensionRow* FindExtension(const IID& iid) const {
    return FindExtension(iid, InterfaceBit(iid));
  }
  /// The same, given InterfaceBit(iid).
  const VORExtensionRow* FindExtension(const IID& iid, std::uint64_t bit) const {
    const Table* t = _extensions.load(std::memory_order_acquire);
    if (!t || !(t->filter & bit)) return nullptr;
    for (std::size_t i = 0; i < t->count; ++i)
      if (t->rows[i].iid.Data1 == iid.Data1 && t->rows[i].iid == iid) return &t->rows[i];
    return nullptr;
  }
  /// Whether this late type or one of its bases has a row for `iid`, given
  /// InterfaceBit(iid).
  bool HasExtensionInChain(const IID& iid, std::uint64_t bit) const {
    for (const VORMetaClass* m = this; m; m = m->_base)
      if (m->FindExtension(iid, bit)) return true;
    return false;
  }

  /// A multiplicative hash of an interface identifier's first field. The
  /// filters of the extension tables (and of the interfaces a component
  /// answers or keeps) are made of bits its top bits choose. A clear bit in
  /// a filter means "not there"; a set one only "compare".
  static std::uint32_t InterfaceHash(const IID& iid) { return iid.Data1 * 0x9E3779B1u; }
  /// One of 64 bits for an interface identifier: the top six of its hash.
  static std::uint64_t InterfaceBit(const IID& iid) {
    return std::uint64_t{1} << (InterfaceHash(iid) >> 26);
  }

  /// Rows this implementation class was registered with (for SetExtensionOf
  /// after registration).
  std::vector<VORExtensionRow> registeredRows;

 private:
  struct Table {
    std::size_t count;
    /// InterfaceBit of every row's identifier: a query whose bit is clear
    /// has no row here, and most queries that miss stop at it.
    std::uint64_t filter;
    const VORExtensionRow* rows;  // stored right behind the table
  };
  IID _ownId;
  const IID* _id;
  std::string _name;
  std::string _framework;
  VORMetaClass* _base;
  VORMetaClass* _second;
  int _typeOfClass;
  std::size_t _instanceSize = 0;
  std::vector<VORMetaClass*> _extendedTypes;
  /// A new table of this late type with `rows` added (those it does not
  /// have yet), made but not yet published; null when nothing is to add.
  const Table* PrepareTable(const std::vector<VORExtensionRow>& rows) const;
  /// Publishes a prepared table; its room in _retiredTables was reserved.
  void PublishTable(const Table* table) noexcept;
  static void FreeTable(const Table* table) noexcept;

  std::atomic<const Table*> _extensions{nullptr};
  std::vector<const Table*> _retiredTables;  // freed with the meta class
};
