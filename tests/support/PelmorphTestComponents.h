// Test components bound through the runtime like the module's own classes,
// and small helpers around features and reports.
//
// A test adapter is a basic object adapter class of the tests implementing
// one interface; it is registered with the dictionary and bound to the late
// types (feature types) a test declares, so that a query of such a feature
// reaches it exactly as it would reach a class of the module.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORFeatureCatalog.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORISpecObject.h"
#include "VORLogs.h"
#include "VORMetaClass.h"
#include "VORTestReports.h"
#include "VORTie.h"

/// Base of test adapter class C implementing interface I. C names itself
/// with `static constexpr const char* kName`.
template <class C, class I>
class TestAdapter : public I {
 public:
  static VORMetaClass* Meta() {
    static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
        C::kName, VORTypeDataExtension, I::MetaObject(), nullptr, "PelmorphTests", sizeof(C));
    return meta;
  }
  VORMetaClass* GetMetaObject() const override { return Meta(); }
  const char* IsA() const override { return C::kName; }

  /// Registers C for I (once) and binds it to `lateType`.
  static void BindTo(const char* lateType) {
    static bool registered =
        (VORFillDictionary(Meta(), I::MetaObject(), &Create, nullptr, 1), true);
    (void)registered;
    Meta()->SetExtensionOf(kvr::internal::fct_FindMetaObject(lateType));
  }

 private:
  static VORBaseUnknown* Creator() { return new C(); }
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), I::ClassId(), &Creator);
  }
};

/// Makes the features of `lateType` lack interface I, even where a base
/// type's class would answer it: the row found first creates nothing.
template <class I>
void HideInterfaceOn(const char* lateType) {
  static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
      (std::string("TestHidden") + I::ClassName()).c_str(), VORTypeDataExtension, I::MetaObject(),
      nullptr, "PelmorphTests", sizeof(I));
  static bool registered =
      (VORFillDictionary(
           meta, I::MetaObject(),
           [](VORBaseUnknown*, VORBaseUnknown*) -> VORBaseUnknown* { return nullptr; }, nullptr, 1),
       true);
  (void)registered;
  meta->SetExtensionOf(kvr::internal::fct_FindMetaObject(lateType));
}

/// Declares test feature type `name` deriving from `base` (once per
/// process; later calls find it).
inline void DeclareTestType(const char* name, const char* base, unsigned traits = 0) {
  if (!VORFeatureCatalog::Find(name)) {
    ASSERT_NE(VORFeatureCatalog::Declare(name, base, traits, {}, {}), nullptr) << name;
  }
}
