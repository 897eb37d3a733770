// VORTestSymbolReference: a counting symbol reference, registered on the
// late type "DifSymbolReference" with fct_RetrieveMetaObject and
// VORFillDictionary.
#include "VORTestSymbolReference.h"

#include <mutex>

#include "VORDibServices.h"
#include "VORDictionary.h"
#include "VORTie.h"

namespace {
// The counts live outside the class because the adapters are made through Creator, while a test
// reads them through static methods.
int g_notifications = 0;
int g_eventsAtLastNotification = -1;
// Held without a reference: the test keeps the watched feature alive until the last notification,
// or calls Reset again.
VORBaseUnknown* g_watched = nullptr;

VORMetaClass* ClassMeta() {
  static VORMetaClass* meta = [] {
    // The lock covers the retrieval only; later calls return the stored pointer without locking.
    std::lock_guard<VORGuard> lock(om_guard);
    return kvr::internal::fct_RetrieveMetaObject(
        "VORTestSymbolReference", VORTypeDataExtension, VORIDifSymbolReferenceAccess::MetaObject(),
        "DifSymbolReference", "PelmorphTests", sizeof(VORTestSymbolReference));
  }();
  return meta;
}

VORBaseUnknown* Creator() { return new VORTestSymbolReference(); }

VORBaseUnknown* CreateBOA(VORBaseUnknown* object, VORBaseUnknown* second) {
  return ToCreateBOA(object, second, ClassMeta(), IID_VORIDifSymbolReferenceAccess, &Creator);
}
}  // namespace

void VORTestSymbolReference::Register() {
  static std::once_flag once;
  // Tests may call Register repeatedly; call_once keeps that to one dictionary entry.
  std::call_once(once, [] {
    VORFillDictionary entry(ClassMeta(), VORIDifSymbolReferenceAccess::MetaObject(), &CreateBOA,
                            nullptr, 1);
  });
}

void VORTestSymbolReference::Reset(VORBaseUnknown* watched) {
  g_notifications = 0;
  g_eventsAtLastNotification = -1;
  g_watched = watched;
}
int VORTestSymbolReference::Notifications() { return g_notifications; }
int VORTestSymbolReference::EventsAtLastNotification() { return g_eventsAtLastNotification; }

VORTestSymbolReference::VORTestSymbolReference() {}
VORTestSymbolReference::~VORTestSymbolReference() {}
VORMetaClass* VORTestSymbolReference::GetMetaObject() const { return ClassMeta(); }

HRESULT VORTestSymbolReference::NotifyComponentModified() {
  ++g_notifications;
  // With one event in the test, 1 means that the event was recorded before this notification and 0
  // that it had yet to come. Each notification overwrites the value, so only the last is kept.
  g_eventsAtLastNotification =
      g_watched ? VORDibModelerUndoRedoServices::CountModificationEvents(g_watched) : -1;
  return S_OK;
}
