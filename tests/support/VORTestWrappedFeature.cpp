// VORTestWrappedFeature: a root component of a real late type in front of a
// real feature, with interfaces hidden, writes or events refused on demand.
#include "VORTestWrappedFeature.h"

#include "VORDictionary.h"
#include "VORFacet.h"

// The attribute access the wrapper answers itself: lookups and reads go to
// the real feature's, writes fail when the wrapper says so. Its references
// are the wrapper's, and it is bound to the wrapper (GetImpl), so a service
// that asks the access for its feature finds the wrapper.
class VORTestWrappedFeature::AttrAccessFacet
    : public VORFacet<VORISpecAttrAccess, VORTestWrappedFeature> {
 public:
  using VORFacet::VORFacet;

  VORISpecAttrKey* LookupAttributeKey(const char* name) override {
    return Real()->LookupAttributeKey(name);
  }
  bool HasAttributeValue(VORISpecAttrKey* key) override { return Real()->HasAttributeValue(key); }
  HRESULT UnsetAttribute(VORISpecAttrKey* key) override {
    return Refused() ? E_ACCESSDENIED : Real()->UnsetAttribute(key);
  }
  HRESULT WriteRealAttribute(VORISpecAttrKey* key, double value, int index) override {
    return Refused() ? E_ACCESSDENIED : Real()->WriteRealAttribute(key, value, index);
  }
  HRESULT WriteBooleanAttribute(VORISpecAttrKey* key, int value, int index) override {
    return Refused() ? E_ACCESSDENIED : Real()->WriteBooleanAttribute(key, value, index);
  }
  HRESULT WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature, int index,
                                  bool flag) override {
    return Refused() ? E_ACCESSDENIED : Real()->WriteComponentAttribute(key, feature, index, flag);
  }
  double ReadRealAttribute(VORISpecAttrKey* key, int index) override {
    return Real()->ReadRealAttribute(key, index);
  }
  int ReadBooleanAttribute(VORISpecAttrKey* key, int index) override {
    return Real()->ReadBooleanAttribute(key, index);
  }
  VORISpecObject* ReadComponentAttribute(VORISpecAttrKey* key, int index) override {
    return Real()->ReadComponentAttribute(key, index);
  }
  int CountListAttribute(VORISpecAttrKey* key) override { return Real()->CountListAttribute(key); }
  HRESULT ResetListAttribute(VORISpecAttrKey* key) override {
    return Refused() ? E_ACCESSDENIED : Real()->ResetListAttribute(key);
  }
  HRESULT WriteStringAttribute(VORISpecAttrKey* key, const char* value) override {
    return Refused() ? E_ACCESSDENIED : Real()->WriteStringAttribute(key, value);
  }
  const char* ReadStringAttribute(VORISpecAttrKey* key) override {
    return Real()->ReadStringAttribute(key);
  }

 private:
  // The real feature's access; a wrapper that forwards none raises the
  // null-handle error, which no test expects.
  VORISpecAttrAccess_var Real() const { return VORISpecAttrAccess_var(_owner->_real); }
  bool Refused() const {
    if (!_owner->refuseAttributeWrites) return false;
    ++_owner->refusedWrites;
    return true;
  }
};

// The wrapper's own recorder of modification events.
class VORTestWrappedFeature::RecorderFacet
    : public VORFacet<VORIDibModificationRecorder, VORTestWrappedFeature> {
 public:
  using VORFacet::VORFacet;

  HRESULT RecordModification(VORBaseUnknown*) override {
    if (_owner->refuseModificationEvents) return E_FAIL;
    ++_owner->acceptedEvents;
    return S_OK;
  }
  int CountRecordedModifications(VORBaseUnknown*) override { return _owner->acceptedEvents; }
};

VORTestWrappedFeature* VORTestWrappedFeature::Create(const char* lateType, VORBaseUnknown* real) {
  return new VORTestWrappedFeature(lateType, real);
}

VORTestWrappedFeature::VORTestWrappedFeature(const char* lateType, VORBaseUnknown* real)
    : _lateType(kvr::internal::fct_FindMetaObject(lateType)),
      _real(real),
      _attrAccess(new AttrAccessFacet(this)),
      _recorder(new RecorderFacet(this)) {}

VORTestWrappedFeature::~VORTestWrappedFeature() {
  // The facets share the wrapper's references: they go with it, deleted
  // directly rather than released.
  delete _attrAccess;
  delete _recorder;
}

HRESULT VORTestWrappedFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (_hidden.count(Key(iid))) return E_NOINTERFACE;
  if (iid == IID_VORIDibModificationRecorder) {
    AddRef();
    *out = static_cast<VORBaseUnknown*>(_recorder);
    return S_OK;
  }
  if (iid == IID_VORISpecAttrAccess && !!_real) {
    AddRef();
    *out = static_cast<VORBaseUnknown*>(_attrAccess);
    return S_OK;
  }
  // The module's extensions of the late type first, then the real feature.
  if (VORBaseUnknown::QueryInterface(iid, out) == S_OK) return S_OK;
  if (!_real) return E_NOINTERFACE;
  return _real->QueryInterface(iid, out);
}
