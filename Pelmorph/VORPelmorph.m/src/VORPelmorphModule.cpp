// The module object and the start of the registration table. This source
// is linked first, so its null entry opens the table; the last source's
// null entry closes it.
#include "VORPelmorphModule.h"

__attribute__((used, section("kvrom"), aligned(sizeof(void*))))
VORRegistrationFunction vorKvromFirst = nullptr;
extern VORRegistrationFunction vorKvromLast;

static const VOROMModuleInfo kVORPelmorphModuleInfo = {&vorKvromFirst, &vorKvromLast};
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
  meta = kvr::internal::fct_RetrieveMetaObject(name, typeOfClass, baseMeta(), *lateType,
                                               "Pelmorph", instanceSize);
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
