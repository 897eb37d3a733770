// Small components of the diagram tests' own: a feature with a parent, an
// extension bound to a component, and features that record modifications
// (or refuse to).
#pragma once

#include <string>

#include "VORDibServices.h"
#include "VORISpecObject.h"

/// A feature that answers VORISpecObject only; it holds a reference on
/// its parent feature.
class TestFeature : public VORISpecObject {
 public:
  /// One reference for the caller.
  explicit TestFeature(const char* id, VORBaseUnknown* parent = nullptr);
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;
  VORISpecObject* GetParentFeature() override;
  VORIContainer* GetContainer() override { return nullptr; }
  const char* GetFeatureTypeName() override { return "TestFeature"; }
  const char* GetFeatureId() override { return _id.c_str(); }
  HRESULT SetFeatureId(const char* id) override;

 private:
  std::string _id;
  VORBaseUnknown_var _parent;
};

/// An extension bound to a component: its identity is that component and
/// every query goes there.
class TestExtension : public VORBaseUnknown {
 public:
  explicit TestExtension(VORBaseUnknown* extended) { SetImpl(extended); }
};

/// A feature that records its modifications, or refuses them with
/// `refusal` when that is a failure code.
class TestRecordingFeature : public VORIDibModificationRecorder {
 public:
  explicit TestRecordingFeature(HRESULT refusal = S_OK) : _refusal(refusal) {}
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;
  HRESULT RecordModification(VORBaseUnknown* feature) override;
  int CountRecordedModifications(VORBaseUnknown* feature) override;
  /// The feature last passed to RecordModification.
  VORBaseUnknown* lastRecorded = nullptr;

 private:
  HRESULT _refusal;
  int _count = 0;
};

/// Takes over the one reference a creation function handed out.
inline VORBaseUnknown_var Adopt(VORBaseUnknown* created) {
  VORBaseUnknown_var handle(created);
  if (created) created->Release();
  return handle;
}
