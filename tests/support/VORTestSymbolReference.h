// VORTestSymbolReference: the tests' own VORIDifSymbolReferenceAccess on
// "DifSymbolReference" features, registered through the runtime as any
// module registers a basic object adapter. It counts the calls of
// NotifyComponentModified and, at each, takes the number of modification
// events recorded so far for a feature the test watches, so a test can
// tell whether the notification came before or after an event.
#pragma once

#include "VORIDifSymbolReferenceAccess.h"

class VORTestSymbolReference : public VORIDifSymbolReferenceAccess {
 public:
  /// Enters the class in the dictionary for "DifSymbolReference" (once).
  static void Register();
  /// Clears the counts and watches `feature` (may be null).
  static void Reset(VORBaseUnknown* watched);
  static int Notifications();
  /// Modification events of the watched feature at the last notification,
  /// or -1 when there was none.
  static int EventsAtLastNotification();

  VORTestSymbolReference();
  ~VORTestSymbolReference() override;
  VORMetaClass* GetMetaObject() const override;

#define VOR_TEST_RESERVED(Result, Name, Params, Args) \
  Result Name Params override { return E_NOTIMPL; }
  VOR_TEST_RESERVED(HRESULT, Reserved01, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved02, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved03, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved04, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved05, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved06, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved07, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved08, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved09, (), ())
  VOR_TEST_RESERVED(HRESULT, Reserved10, (), ())
#undef VOR_TEST_RESERVED
  HRESULT NotifyComponentModified() override;
};
