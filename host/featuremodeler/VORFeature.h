// VORFeature: a feature of the host's feature modeler (host-internal).
//
// A feature is a root component whose meta class is its type's late type,
// so the dictionary's extensions of the type (and of its base types) answer
// the interfaces it does not answer itself. It keeps its attribute values
// and knowledge parameters in a value block allocated with it, laid out by
// its type's declaration, and after that its identifier, when it fits
// there (features exist by the hundred thousand, so their bytes count).
// Attribute access, the feature interface and the modification recorder
// are facets inside the feature (their references are the feature's); the
// rarely used interfaces its traits give are tear-offs made per query.
// Component values hold a reference; the parent of an aggregated feature
// is a weak pointer that the parent clears when it lets the feature go.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "VORAttributeSnapshot.h"
#include "VORDibServices.h"
#include "VORFacet.h"
#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"

class VORFeatureDocument;

class VORFeature final : public VORBaseUnknown {
 public:
  /// A new feature of `type` with one reference for the caller, held (not
  /// counted) by `container`, which may be null.
  static VORFeature* Create(const VORFeatureType* type, VORFeatureDocument* container,
                            const char* id);
  /// The host feature behind any interface of it, or null for a component
  /// that is no host feature.
  static VORFeature* From(const VORBaseUnknown* component);

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;
  VORMetaClass* GetMetaObject() const override;

  const VORFeatureType* Type() const { return _type; }
  VORISpecObject* AsSpecObject() { return &_specObject; }
  VORISpecAttrAccess* AsAttrAccess() { return &_attrAccess; }
  VORFeature* Parent() const { return _parent; }
  VORFeatureDocument* Container() const { return _container; }
  /// The identifier, valid until the feature is renamed or goes.
  const char* Id() const {
    if (!_idOnHeap) return reinterpret_cast<const char*>(IdRoom());
    const char* id;
    std::memcpy(&id, IdRoom(), sizeof id);
    return id;
  }
  /// Host-internal: the container checked uniqueness. `id` may be the
  /// feature's own.
  void AssignId(const char* id);
  /// Called by a container that goes away before the feature.
  void DetachFromContainer() { _container = nullptr; }
  /// Releases every component value (and unlinks aggregated features), so
  /// that features referencing each other can be freed.
  void UnlinkComponents();

  int CountModifications() const { return _modifications; }
  void AddModification() { ++_modifications; }
  int CountActivations() const { return _activations; }
  void AddActivation() { ++_activations; }
  int CountRedraws() const { return _redraws; }
  void AddRedraw() { ++_redraws; }

  // Attribute access, as VORISpecAttrAccess states it.
  VORISpecAttrKey* LookupAttributeKey(const char* name) const;
  bool HasAttributeValue(VORISpecAttrKey* key);
  HRESULT UnsetAttribute(VORISpecAttrKey* key);
  HRESULT WriteRealAttribute(VORISpecAttrKey* key, double value, int index);
  HRESULT WriteBooleanAttribute(VORISpecAttrKey* key, int value, int index);
  HRESULT WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature, int index,
                                  bool flag);
  double ReadRealAttribute(VORISpecAttrKey* key, int index);
  int ReadBooleanAttribute(VORISpecAttrKey* key, int index);
  VORISpecObject* ReadComponentAttribute(VORISpecAttrKey* key, int index);
  int CountListAttribute(VORISpecAttrKey* key);
  HRESULT ResetListAttribute(VORISpecAttrKey* key);
  HRESULT WriteStringAttribute(VORISpecAttrKey* key, const char* value);
  const char* ReadStringAttribute(VORISpecAttrKey* key);

  // Knowledge parameters, by index in the type's declaration.
  bool HasParameterValue(int index) const;
  double ParameterValue(int index) const;
  /// Sets (or, with `set` false, empties) parameter `index`, journaled.
  void SetParameter(int index, bool set, double value);

  // Whole values, for the undo history and the cloning service. Restoring
  // is not journaled and does not move aggregated features from elsewhere.
  void TakeSnapshot(int index, VORAttributeSnapshot& out) const;
  void RestoreSnapshot(int index, const VORAttributeSnapshot& in);
  void TakeParameterSnapshot(int index, VORAttributeSnapshot& out) const;
  void RestoreParameterSnapshot(int index, const VORAttributeSnapshot& in);

  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
  static void operator delete(void* p) noexcept;

 private:
  class SpecObjectFacet final
      : public VOREmbeddedFacet<VORISpecObject, SpecObjectFacet, VORFeature> {
   public:
    static VORFeature* OwnerOf(const SpecObjectFacet* facet);
    VORMetaClass* GetMetaObject() const override { return TheOwner()->GetMetaObject(); }
    VORISpecObject* GetParentFeature() override;
    VORIContainer* GetContainer() override;
    const char* GetFeatureTypeName() override { return TheOwner()->_type->Name().c_str(); }
    const char* GetFeatureId() override { return TheOwner()->Id(); }
    HRESULT SetFeatureId(const char* id) override;
  };

  class AttrAccessFacet final
      : public VOREmbeddedFacet<VORISpecAttrAccess, AttrAccessFacet, VORFeature> {
   public:
    static VORFeature* OwnerOf(const AttrAccessFacet* facet);
    VORMetaClass* GetMetaObject() const override { return TheOwner()->GetMetaObject(); }
    VORISpecAttrKey* LookupAttributeKey(const char* name) override {
      return TheOwner()->LookupAttributeKey(name);
    }
    bool HasAttributeValue(VORISpecAttrKey* key) override {
      return TheOwner()->HasAttributeValue(key);
    }
    HRESULT UnsetAttribute(VORISpecAttrKey* key) override {
      return TheOwner()->UnsetAttribute(key);
    }
    HRESULT WriteRealAttribute(VORISpecAttrKey* key, double value, int index) override {
      return TheOwner()->WriteRealAttribute(key, value, index);
    }
    HRESULT WriteBooleanAttribute(VORISpecAttrKey* key, int value, int index) override {
      return TheOwner()->WriteBooleanAttribute(key, value, index);
    }
    HRESULT WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature, int index,
                                    bool flag) override {
      return TheOwner()->WriteComponentAttribute(key, feature, index, flag);
    }
    double ReadRealAttribute(VORISpecAttrKey* key, int index) override {
      return TheOwner()->ReadRealAttribute(key, index);
    }
    int ReadBooleanAttribute(VORISpecAttrKey* key, int index) override {
      return TheOwner()->ReadBooleanAttribute(key, index);
    }
    VORISpecObject* ReadComponentAttribute(VORISpecAttrKey* key, int index) override {
      return TheOwner()->ReadComponentAttribute(key, index);
    }
    int CountListAttribute(VORISpecAttrKey* key) override {
      return TheOwner()->CountListAttribute(key);
    }
    HRESULT ResetListAttribute(VORISpecAttrKey* key) override {
      return TheOwner()->ResetListAttribute(key);
    }
    HRESULT WriteStringAttribute(VORISpecAttrKey* key, const char* value) override {
      return TheOwner()->WriteStringAttribute(key, value);
    }
    const char* ReadStringAttribute(VORISpecAttrKey* key) override {
      return TheOwner()->ReadStringAttribute(key);
    }
  };

  class RecorderFacet final
      : public VOREmbeddedFacet<VORIDibModificationRecorder, RecorderFacet, VORFeature> {
   public:
    static VORFeature* OwnerOf(const RecorderFacet* facet);
    VORMetaClass* GetMetaObject() const override { return TheOwner()->GetMetaObject(); }
    HRESULT RecordModification(VORBaseUnknown* feature) override;
    int CountRecordedModifications(VORBaseUnknown* feature) override;
  };

  class ChangeScope;

  /// The interfaces the feature answers itself; QueryInterface's slow path.
  HRESULT QueryOwnInterface(const IID& iid, void** out);

  VORFeature(const VORFeatureType* type, VORFeatureDocument* container, const char* id,
             unsigned idRoom);
  ~VORFeature() override;
  /// The room for the identifier after the value block: its characters
  /// when they fit, else a pointer to them.
  unsigned char* IdRoom() { return Block() + _type->StorageSize(); }
  const unsigned char* IdRoom() const { return Block() + _type->StorageSize(); }

  unsigned char* Block() { return reinterpret_cast<unsigned char*>(this + 1); }
  const unsigned char* Block() const { return reinterpret_cast<const unsigned char*>(this + 1); }
  template <typename T>
  T& At(unsigned offset) {
    return *reinterpret_cast<T*>(Block() + offset);
  }
  template <typename T>
  const T& At(unsigned offset) const {
    return *reinterpret_cast<const T*>(Block() + offset);
  }
  /// Flag bit `bit` of the value block (see VORAttributeSlot).
  bool Flag(unsigned bit) const { return (Block()[bit >> 3] >> (bit & 7u)) & 1u; }
  void SetFlag(unsigned bit, bool on) {
    const unsigned char mask = static_cast<unsigned char>(1u << (bit & 7u));
    unsigned char& byte = Block()[bit >> 3];
    byte = static_cast<unsigned char>(on ? byte | mask : byte & ~mask);
  }
  bool IsJournaling() const;
  bool Aggregates(int index) const {
    return _type->Attributes()[static_cast<std::size_t>(index)].aggregating;
  }
  /// The feature whose member at `offset` is `facet`.
  static VORFeature* AtFacet(const void* facet, std::size_t offset) {
    return reinterpret_cast<VORFeature*>(static_cast<char*>(const_cast<void*>(facet)) - offset);
  }
  /// Lets go of component value `value` of attribute `index`.
  void ReleaseValue(int index, VORISpecObject* value);
  /// Removes `child` from whichever aggregating attribute holds it.
  void RemoveAggregated(VORFeature* child);
  /// Whether aggregating `child` here would close a cycle: `child` is this
  /// feature or one of its ancestors.
  bool WouldAggregateAncestor(const VORFeature* child) const;
  bool WouldAggregateAncestorBothWays(const VORFeature* child) const;

  SpecObjectFacet _specObject;
  AttrAccessFacet _attrAccess;
  RecorderFacet _recorder;
  const VORFeatureType* _type;
  VORFeatureDocument* _container;
  VORFeature* _parent = nullptr;
  int _modifications = 0;
  int _activations = 0;
  int _redraws = 0;
  unsigned short _idRoom;  // bytes after the value block, at least a pointer's
  bool _idOnHeap = false;  // the room holds a pointer to the identifier
};

// Each facet is a member of its feature at a fixed offset (the feature has
// no virtual base), so it finds the feature by stepping back from its own
// address instead of keeping a pointer to it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline VORFeature* VORFeature::SpecObjectFacet::OwnerOf(const SpecObjectFacet* facet) {
  return AtFacet(facet, offsetof(VORFeature, _specObject));
}
inline VORFeature* VORFeature::AttrAccessFacet::OwnerOf(const AttrAccessFacet* facet) {
  return AtFacet(facet, offsetof(VORFeature, _attrAccess));
}
inline VORFeature* VORFeature::RecorderFacet::OwnerOf(const RecorderFacet* facet) {
  return AtFacet(facet, offsetof(VORFeature, _recorder));
}
#pragma GCC diagnostic pop
