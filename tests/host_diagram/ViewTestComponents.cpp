// Small components of the diagram tests' own.
#include "ViewTestComponents.h"

TestFeature::TestFeature(const char* id, VORBaseUnknown* parent) : _id(id), _parent(parent) {}

HRESULT TestFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_VORISpecObject && iid != IID_VORBaseUnknown) return E_NOINTERFACE;
  // The caller receives a reference of its own and must release it.
  AddRef();
  *out = static_cast<VORISpecObject*>(this);
  return S_OK;
}

// Returns a new reference that the caller must release, or null when there is no parent or the
// parent does not answer VORISpecObject.
VORISpecObject* TestFeature::GetParentFeature() {
  if (!_parent) return nullptr;
  void* parent = nullptr;
  _parent->QueryInterface(IID_VORISpecObject, &parent);
  return static_cast<VORISpecObject*>(parent);
}

HRESULT TestFeature::SetFeatureId(const char* id) {
  if (!id) return E_INVALIDARG;
  _id = id;
  return S_OK;
}

HRESULT TestRecordingFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_VORIDibModificationRecorder && iid != IID_VORBaseUnknown) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<VORIDibModificationRecorder*>(this);
  return S_OK;
}

HRESULT TestRecordingFeature::RecordModification(VORBaseUnknown* feature) {
  // Noted before the refusal, so a test sees the refused feature too; no reference is taken.
  lastRecorded = feature;
  if (FAILED(_refusal)) return _refusal;
  ++_count;
  return S_OK;
}

// The argument is ignored: this is the total of accepted records, whatever the feature.
int TestRecordingFeature::CountRecordedModifications(VORBaseUnknown*) { return _count; }
