// The module object, its registration table, and what each class row of
// the table makes.
#include "VORPelmorphModule.h"

#include "VORPelmorphClasses.h"

VORPelmorphClassTable(VORImplementTableRow)

// The registration table, in the order of VORPelmorphTable.h: a null
// entry, the class registrations, the interface registrations, a null
// entry. It is one array, so neither the link order of the sources
// nor link-time optimisation can move an entry; it is alone in its
// section, which .ci/check-module reads back entry by entry.
#define VORClassEntry(C, ...) &VORRegister##C,
#define VORInterfaceEntry(I) &VORRegisterInterface##I,
    static __attribute__((used, section("kvrom"))) VORRegistrationFunction vorKvrom[] = {
        nullptr,
        VORPelmorphClassTable(VORClassEntry) VORPelmorphInterfaceTable(VORInterfaceEntry) nullptr};
#undef VORClassEntry
#undef VORInterfaceEntry

constexpr std::size_t kVORKvromSlots = sizeof vorKvrom / sizeof vorKvrom[0];

static const VOROMModuleInfo kVORPelmorphModuleInfo = {&vorKvrom[0], &vorKvrom[kVORKvromSlots - 1]};
VOROMModule g_VORPelmorphModule(kVORPelmorphModuleInfo);

extern "C" ExportedByVORPelmorph int NORVALE_RKT2_INTERNAL_VORPelmorph() { return 1; }

VORMetaClass* VORCreateImplementationMeta(std::atomic<VORMetaClass*>& slot, const char* name,
                                          int typeOfClass, VORMetaClass* (*baseMeta)(),
                                          std::initializer_list<const char*> lateTypes,
                                          std::size_t instanceSize) {
  std::lock_guard<VORGuard> lock(om_guard);
  VORMetaClass* meta = slot.load(std::memory_order_relaxed);
  if (meta) return meta;
  const char* const* lateType = lateTypes.begin();
  meta = kvr::internal::fct_RetrieveMetaObject(name, typeOfClass, baseMeta(), *lateType, "Pelmorph",
                                               instanceSize);
  for (++lateType; lateType != lateTypes.end(); ++lateType)
    meta->SetExtensionOf(kvr::internal::fct_FindMetaObject(*lateType));
  slot.store(meta, std::memory_order_release);
  return meta;
}

VORMetaClass* VORCreateInterfaceMeta(std::atomic<VORMetaClass*>& slot, const IID* iid,
                                     const char* name) {
  std::lock_guard<VORGuard> lock(om_guard);
  VORMetaClass* meta = slot.load(std::memory_order_relaxed);
  if (meta) return meta;
  meta = new VORMetaClass(iid, name, VORBaseUnknown::MetaObject(), nullptr, VORTypeInterface);
  AddDictionary(iid, &CLSID_VORMetaClass, name, "MetaObject", nullptr, meta, nullptr, nullptr, 1, 0,
                2, nullptr);
  meta->SetFWname("Pelmorph");
  slot.store(meta, std::memory_order_release);
  return meta;
}
