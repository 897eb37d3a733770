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
// is a weak pointer that the parent clears when it lets the feature go,
// under the feature's document lock, under which it is also read.
//
// Aggregation: a feature has at most one parent. An aggregating attribute
// of its parent may list it any number of times, and several aggregating
// attributes of that parent may hold it; the feature counts those places
// and keeps its parent until the last one lets it go. Writing a feature
// that another feature aggregates into an aggregating attribute is
// refused (E_INVALIDARG), as is a write that would make a feature its own
// ancestor; nothing is ever taken out of one attribute to be put into
// another. The checks and the write are one step under the document's
// lock (both documents' when the feature is another document's), so that
// two threads writing at once cannot both pass them.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VORAttributeSnapshot.h"
#include "VORDibServices.h"
#include "VORFacet.h"
#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"
#include "VORKeptExtensions.h"

class VORDocumentAnchor;
class VORFeatureDocument;

class VORFeature final : public VORKeepingComponent {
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
  /// A release that would end a feature its document still holds, or that
  /// its document's history holds for a redo, is reported and refused: the
  /// document's own reference goes only when the document does, the
  /// history's when the history drops the step.
  ULONG Release() override;
  VORMetaClass* GetMetaObject() const override;

  const VORFeatureType* Type() const { return _type; }
  VORISpecObject* AsSpecObject() { return &_specObject; }
  VORISpecAttrAccess* AsAttrAccess() { return &_attrAccess; }
  VORFeature* Parent() const { return _parent; }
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
  /// A new identifier in two steps, for callers that must not fail once
  /// they began changing: PrepareId makes the room `id` needs (throws
  /// std::bad_alloc, nothing changed), InstallId puts it in place.
  struct IdSpace {
    std::unique_ptr<char[]> heap;  ///< null when the identifier fits in place
  };
  void PrepareId(const char* id, IdSpace& room) const;
  void InstallId(const char* id, IdSpace& room) noexcept;
  /// Host-internal: where the feature stands in its document. Read and
  /// changed under the document's lock.
  enum Place : unsigned char {
    kInDocument,  ///< one of its document's features, which holds it
    kInHistory,   ///< taken out by an undo or a removal; the history holds it
                  ///< for the redo or the undo that puts it back
    kOut          ///< neither: it goes with its last reference
  };
  bool InDocument() const { return _place == kInDocument; }
  void SetPlace(Place place) { _place = place; }
  /// Releases every component value (and unlinks aggregated features), so
  /// that features referencing each other can be freed.
  void UnlinkComponents() noexcept;
  /// Calls `visit(value)` for every component value the feature holds.
  template <class Visit>
  void VisitComponents(Visit visit) const {
    if (!_type->HasComponents()) return;
    for (std::size_t i = 0; i < _type->Attributes().size(); ++i) {
      const VORAttributeSlot& s = _type->Slot(static_cast<int>(i));
      if (s.storage == VORAttributeSlot::Component) {
        if (VORISpecObject* value = At<VORISpecObject*>(s.offset)) visit(value);
      } else if (s.storage == VORAttributeSlot::ComponentList) {
        for (VORISpecObject* value : At<std::vector<VORISpecObject*>>(s.offset)) visit(value);
      }
    }
  }
  /// The anchor of the feature's document (null for a feature of none).
  VORDocumentAnchor* Anchor() const { return _anchor; }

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
  /// S_OK, or E_OUTOFMEMORY with nothing changed.
  HRESULT SetParameter(int index, bool set, double value);

  // Whole values, for the undo history and the cloning service. Restoring
  // is not journaled; an aggregated feature whose parent is another
  // feature is left out of a restored value (it cannot have two parents).
  // Taking and restoring throw std::bad_alloc; restoring then changes
  // nothing.
  void TakeSnapshot(int index, VORAttributeSnapshot& out) const;
  /// The same, with each component value `v` taken as `map(context, v)`
  /// (the cloning service points values at clones as it takes them).
  using ComponentMap = VORISpecObject* (*)(void* context, VORISpecObject* value);
  void TakeSnapshot(int index, VORAttributeSnapshot& out, ComponentMap map, void* context) const;
  void RestoreSnapshot(int index, const VORAttributeSnapshot& in);
  void TakeParameterSnapshot(int index, VORAttributeSnapshot& out) const;
  void RestoreParameterSnapshot(int index, const VORAttributeSnapshot& in);

  /// A whole value of attribute (or parameter) `index` in the form the
  /// value block holds it, made ready (copied, its features counted) so
  /// that putting it in place allocates nothing and cannot fail.
  class PreparedValue {
   public:
    PreparedValue() = default;
    ~PreparedValue();
    PreparedValue(const PreparedValue&) = delete;
    PreparedValue& operator=(const PreparedValue&) = delete;

   private:
    friend class VORFeature;
    static constexpr int kInlineReals = 8;  ///< a bounded list's largest size
    int index = -1;                         ///< -1: nothing prepared
    bool parameter = false;
    bool set = false;
    int count = 0;                            ///< reals held in `inlineReals`
    double inlineReals[kInlineReals];         ///< a real, a boolean, a parameter, a bounded list
    std::vector<double> reals;                ///< an unbounded list
    std::vector<VORISpecObject*> components;  ///< one reference each
    std::string text;
  };
  /// Prepares `in` for attribute (or parameter) `index`. Throws
  /// std::bad_alloc; nothing changed then.
  void PrepareValue(int index, bool parameter, const VORAttributeSnapshot& in,
                    PreparedValue& out) const;
  /// Puts a prepared value in place (what was there is let go); `value`
  /// is used up. Nothing when nothing was prepared.
  void InstallValue(PreparedValue& value) noexcept;

  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}

 private:
  /// Features end through Destroy (from their last release) only: this is
  /// what a delete through a base pointer reaches, and it reports misuse.
  static void operator delete(void* p) noexcept;

  class SpecObjectFacet final : public VOREmbeddedFacet<VORISpecObject, VORFeature> {
   public:
    using VOREmbeddedFacet::VOREmbeddedFacet;
    VORMetaClass* GetMetaObject() const override { return TheOwner()->GetMetaObject(); }
    VORISpecObject* GetParentFeature() override;
    VORIContainer* GetContainer() override;
    const char* GetFeatureTypeName() override { return TheOwner()->_type->Name().c_str(); }
    const char* GetFeatureId() override { return TheOwner()->Id(); }
    HRESULT SetFeatureId(const char* id) override;
  };

  class AttrAccessFacet final : public VOREmbeddedFacet<VORISpecAttrAccess, VORFeature> {
   public:
    using VOREmbeddedFacet::VOREmbeddedFacet;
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

  class RecorderFacet final : public VOREmbeddedFacet<VORIDibModificationRecorder, VORFeature> {
   public:
    using VOREmbeddedFacet::VOREmbeddedFacet;
    VORMetaClass* GetMetaObject() const override { return TheOwner()->GetMetaObject(); }
    HRESULT RecordModification(VORBaseUnknown* feature) override;
    int CountRecordedModifications(VORBaseUnknown* feature) override;
  };

  class ChangeScope;
  class ListEditScope;
  /// The value block's forms of an unbounded list of reals and of a list
  /// of components.
  typedef std::vector<double> RealVector;
  typedef std::vector<VORISpecObject*> ComponentVector;

  /// Release's rare cases: the last reference, or one not held.
  __attribute__((noinline)) ULONG ReleasedLast(ULONG before);
  /// A query of what the type's extension rows give, `bit` the
  /// identifier's VORMetaClass::InterfaceBit.
  HRESULT QueryExtensionRows(const IID& iid, std::uint64_t bit, void** out);
  /// The interfaces the feature answers itself; QueryInterface's slow path.
  HRESULT QueryOwnInterface(const IID& iid, void** out);

  VORFeature(const VORFeatureType* type, VORFeatureDocument* container, const char* id,
             unsigned idRoom);
  ~VORFeature() override;
  /// Bytes of the block of a feature of `type` with `idRoom` bytes for its
  /// identifier: the feature, its value block, the identifier's room.
  static std::size_t BlockSize(const VORFeatureType* type, std::size_t idRoom) {
    return sizeof(VORFeature) + type->StorageSize() + idRoom;
  }
  /// Destroys the feature and gives its block back.
  void Destroy() noexcept;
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
  bool Aggregates(int index) const {
    return _type->Attributes()[static_cast<std::size_t>(index)].aggregating;
  }
  /// Lets go of component value `value` of attribute `index`.
  void ReleaseValue(int index, VORISpecObject* value) noexcept;
  /// Records one more place of an aggregating attribute of this feature
  /// that holds `value` (its parent becomes this feature).
  void LinkAggregated(int index, VORISpecObject* value) noexcept;
  /// Whether `value`, put into aggregating attribute `index`, would have
  /// a second parent or become its own ancestor.
  bool RefusesAggregation(int index, VORISpecObject* value) const;
  /// Whether the feature has a parent whose type has `trait`.
  bool ParentHasTrait(VORFeatureTrait trait) const;
  /// Whether aggregating `child` here would close a cycle: `child` is this
  /// feature or one of its ancestors.
  bool WouldAggregateAncestor(const VORFeature* child) const;
  bool WouldAggregateAncestorBothWays(const VORFeature* child) const;
  /// Attribute access with allocation failures given as E_OUTOFMEMORY.
  template <class Write>
  HRESULT Guarded(Write write);

  // The three small members come first, so that they fill the 4 bytes the
  // keeping component leaves free at its end (a feature of 152 bytes, not
  // 160). They change only when the feature is renamed or leaves its
  // document.
  unsigned short _idRoom;  // bytes after the value block, at least a pointer's
  bool _idOnHeap = false;  // the room holds a pointer to the identifier
  Place _place = kInDocument;
  SpecObjectFacet _specObject;
  AttrAccessFacet _attrAccess;
  RecorderFacet _recorder;
  const VORFeatureType* _type;
  VORDocumentAnchor* _anchor;  // counted; null for a feature of no document
  VORFeature* _parent = nullptr;
  int _modifications = 0;
  int _activations = 0;
  int _redraws = 0;
  unsigned _parentLinks = 0;  // places of _parent's aggregating attributes that hold this
};
