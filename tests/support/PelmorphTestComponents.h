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

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORFeatureCatalog.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORISpecObject.h"
#include "VORLogs.h"
#include "VORMetaClass.h"
#include "VORTie.h"

/// A new feature of `type` in `container`, or a null handle.
inline VORISpecObject_var NewFeature(const VORIContainer_var& container, const char* type) {
  return VORTakeHandedOut<VORISpecObject_var>(container->CreateFeature(type, nullptr));
}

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

/// Whether `message` is the report of a failed check of `kind` with
/// `detail`, made in source file `file` (its name, without the folders).
inline ::testing::AssertionResult IsReport(const std::string& message, const std::string& kind,
                                           const std::string& detail, const std::string& file) {
  const std::string head = ">> ASSERTION FAILED " + kind + ": " + detail + " [File: ";
  const std::string tail = "].<<\n";
  bool ok = message.compare(0, head.size(), head) == 0 &&
            message.size() > head.size() + tail.size() &&
            message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
  if (ok) {
    // "<path>/<file>:<line>" between head and tail, the line right-aligned
    // in four positions.
    const std::string where =
        message.substr(head.size(), message.size() - head.size() - tail.size());
    const std::size_t colon = where.rfind(':');
    ok = colon != std::string::npos && colon >= file.size() &&
         where.compare(colon - file.size(), file.size(), file) == 0 &&
         (colon == file.size() || where[colon - file.size() - 1] == '/');
    if (ok) {
      const std::string line = where.substr(colon + 1);
      ok = line.size() >= 4 && line.find_first_not_of(' ') != std::string::npos &&
           line.find_first_not_of("0123456789", line.find_first_not_of(' ')) == std::string::npos;
    }
  }
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "not a \"" << kind << "\" / \"" << detail << "\" report of " << file << ": " << message;
}

/// The reports a capture saw, for messages on failure.
inline std::string Joined(const std::vector<std::string>& messages) {
  std::string all;
  for (const std::string& m : messages) all += m;
  return all.empty() ? "(no report)" : all;
}

/// What the capture saw in either log (the development stage decides
/// which one a report goes to).
inline std::vector<std::string> Reports(const VORLogCapture& capture) {
  std::vector<std::string> all = capture.Errors();
  all.insert(all.end(), capture.Abends().begin(), capture.Abends().end());
  return all;
}

/// The capture saw `count` reports, each of `kind` / `detail` from `file`.
inline void ExpectReports(const VORLogCapture& capture, std::size_t count, const std::string& kind,
                          const std::string& detail, const std::string& file) {
  const std::vector<std::string> all = Reports(capture);
  ASSERT_EQ(all.size(), count) << Joined(all);
  for (const std::string& message : all) EXPECT_TRUE(IsReport(message, kind, detail, file));
}
