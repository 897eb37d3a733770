// Small components of the diagram tests' own.
#include "DiagramTestComponents.h"

// Each QueryInterface here clears the output, compares the identifier with the class's one
// interface and VORBaseUnknown, and adds a reference for the caller on a match. Failure codes
// given at construction let a test drive the refusal paths of code that records or appends. The
// list feature knows its attribute by the address of a single key object, so callers first get
// that key from LookupAttributeKey and then pass it to the reads and writes.
TestFeature::TestFeature(const char* id, VORBaseUnknown* parent) : _id(id), _parent(parent) {}

HRESULT TestFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_VORISpecObject && iid != IID_VORBaseUnknown) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<VORISpecObject*>(this);
  return S_OK;
}

VORISpecObject* TestFeature::GetParentFeature() {
  if (!_parent) return nullptr;
  // Starts null so that a refused query yields null. On success the reference added by the query
  // passes to the caller, who releases it.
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
  // Noted before the refusal is tested, so lastRecorded changes even when the call fails, while
  // _count grows on success only. The pointer holds no reference.
  lastRecorded = feature;
  if (FAILED(_refusal)) return _refusal;
  ++_count;
  return S_OK;
}

// The count covers all features together: after one record for A and one for B, asking about
// either gives 2.
int TestRecordingFeature::CountRecordedModifications(VORBaseUnknown*) { return _count; }

TestListFeature::TestListFeature(HRESULT writeResult)
    : _writeResult(writeResult), _key(new TestAttributeKey("items", VORAttrKind::ComponentList)) {}

TestListFeature::~TestListFeature() { _key->Release(); }

HRESULT TestListFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid != IID_VORISpecAttrAccess && iid != IID_VORBaseUnknown) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<VORISpecAttrAccess*>(this);
  return S_OK;
}

VORISpecAttrKey* TestListFeature::LookupAttributeKey(const char* name) {
  if (!name || std::string(name) != "items") return nullptr;
  _key->AddRef();
  return _key;
}

bool TestListFeature::HasAttributeValue(VORISpecAttrKey* key) {
  return IsItems(key) && !_items.empty();
}

HRESULT TestListFeature::UnsetAttribute(VORISpecAttrKey* key) { return ResetListAttribute(key); }

HRESULT TestListFeature::WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature,
                                                 int index, bool flag) {
  // Index 0 with a false flag means append, the one write accepted. Bad arguments are tested
  // first, so they give E_INVALIDARG even when _writeResult is a failure.
  if (!IsItems(key) || !feature || index != 0 || flag) return E_INVALIDARG;
  if (FAILED(_writeResult)) return _writeResult;
  _items.emplace_back(feature);
  return S_OK;
}

VORISpecObject* TestListFeature::ReadComponentAttribute(VORISpecAttrKey* key, int index) {
  // Indexes are 1-based: with two items, 1 and 2 read slots 0 and 1, while 0 and 3 give null.
  if (!IsItems(key) || index < 1 || index > static_cast<int>(_items.size())) return nullptr;
  VORBaseUnknown* item = _items[static_cast<std::size_t>(index - 1)];
  // A hole still counts in CountListAttribute but reads as null.
  if (!item) return nullptr;
  void* asFeature = nullptr;
  item->QueryInterface(IID_VORISpecObject, &asFeature);
  return static_cast<VORISpecObject*>(asFeature);
}

int TestListFeature::CountListAttribute(VORISpecAttrKey* key) {
  return IsItems(key) ? static_cast<int>(_items.size()) : 0;
}

HRESULT TestListFeature::ResetListAttribute(VORISpecAttrKey* key) {
  if (!IsItems(key)) return E_INVALIDARG;
  _items.clear();
  return S_OK;
}
