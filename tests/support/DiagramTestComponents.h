// Small components of the diagram tests' own: a feature with a parent, an
// extension bound to a component, features that record modifications (or
// refuse to), and a feature with one list of features as its attribute.
#pragma once

#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "VORDibServices.h"
#include "VORFeatureContainer.h"
#include "VORISpecAttrAccess.h"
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
  /// Gives the feature another parent (a test may close a cycle of
  /// parents that no feature modeler would make).
  void SetParentForTest(const VORBaseUnknown_var& parent) { _parent = parent; }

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

/// The key of a test attribute.
class TestAttributeKey : public VORISpecAttrKey {
 public:
  TestAttributeKey(const char* name, VORAttrKind kind) : _name(name), _kind(kind) {}
  const char* GetAttributeName() const override { return _name.c_str(); }
  VORAttrKind GetAttributeKind() const override { return _kind; }
  int GetMaxSize() const override { return 0; }

 private:
  std::string _name;
  VORAttrKind _kind;
};

/// A feature whose only attribute is the feature list "items"; its
/// component writes answer `writeResult` when that is a failure code.
/// Reading at an index past the end gives null.
class TestListFeature : public VORISpecAttrAccess {
 public:
  explicit TestListFeature(HRESULT writeResult = S_OK);
  ~TestListFeature() override;
  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;
  VORISpecAttrKey* LookupAttributeKey(const char* name) override;
  bool HasAttributeValue(VORISpecAttrKey* key) override;
  HRESULT UnsetAttribute(VORISpecAttrKey* key) override;
  HRESULT WriteRealAttribute(VORISpecAttrKey*, double, int) override { return E_INVALIDARG; }
  HRESULT WriteBooleanAttribute(VORISpecAttrKey*, int, int) override { return E_INVALIDARG; }
  HRESULT WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature, int index,
                                  bool flag) override;
  double ReadRealAttribute(VORISpecAttrKey*, int) override { return 0.0; }
  int ReadBooleanAttribute(VORISpecAttrKey*, int) override { return 0; }
  VORISpecObject* ReadComponentAttribute(VORISpecAttrKey* key, int index) override;
  int CountListAttribute(VORISpecAttrKey* key) override;
  HRESULT ResetListAttribute(VORISpecAttrKey* key) override;
  HRESULT WriteStringAttribute(VORISpecAttrKey*, const char*) override { return E_INVALIDARG; }
  const char* ReadStringAttribute(VORISpecAttrKey*) override { return ""; }

  /// Leaves a hole at the end of the list (a null element).
  void AppendHole() { _items.emplace_back(); }

 private:
  bool IsItems(VORISpecAttrKey* key) const { return key && key == _key; }
  HRESULT _writeResult;
  VORISpecAttrKey* _key;  // one reference
  std::vector<VORBaseUnknown_var> _items;
};

/// Takes over the one reference a creation function handed out.
inline VORBaseUnknown_var Adopt(VORBaseUnknown* created) {
  VORBaseUnknown_var handle(created);
  if (created) created->Release();
  return handle;
}
