// The feature types the feature modeler knows, declared in one place
// (VORFeatureCatalog.cpp): for each type its attributes (name, kind,
// size, whether it aggregates), its knowledge parameters with their
// defaults, the base type it derives from and the host interfaces its
// features answer.
#pragma once

#include <string>
#include <vector>

#include "VORISpecAttrKey.h"

class VORMetaClass;
class VORAttributeKey;

/// Where and how one attribute's value lives in a feature's value block
/// (host-internal; filled when the type is declared). The block holds the
/// values, 8-aligned, then one count byte per bounded list, then a bit
/// array of flags: whether a value is set, and a boolean's value.
struct VORAttributeSlot {
  enum Storage : unsigned char {
    Real,             ///< double at `offset`, set flag `flag`
    BoundedRealList,  ///< maxSize doubles at `offset`, count byte at `count`
    RealList,         ///< std::vector<double>
    Boolean,          ///< set flag `flag`, value flag `flag + 1`; nothing at `offset`
    Component,        ///< one counted VORISpecObject*
    ComponentList,    ///< std::vector<VORISpecObject*>, each counted
    String            ///< std::string at `offset`, set flag `flag`
  };
  unsigned offset;  ///< byte offset of the value
  unsigned flag;    ///< bit offset of the first flag, from the block's start
  unsigned count;   ///< byte offset of a bounded list's count
  Storage storage;
};

/// Host interfaces a feature type's features answer besides attribute
/// access and the feature interface.
enum VORFeatureTrait : unsigned {
  VORTraitShape2D = 1u << 0,          ///< VORIDif2DShape
  VORTraitGroup = 1u << 1,            ///< VORIDifGroup
  VORTraitSymbolContainer = 1u << 2,  ///< VORIDifSymbolContainer
  VORTraitRedraw = 1u << 3,           ///< VORIRedrawEvent
  VORTraitActivation = 1u << 4,       ///< VORIDibComponentActivation
  VORTraitViewable = 1u << 5,         ///< VORIDibBuildPathFromView
  VORTraitStretchableParent =
      1u << 6  ///< its aggregated features answer VORIDifStretchableComponent
};

/// One attribute of a feature type.
///
/// The aggregation rule. A feature written into an aggregating attribute
/// gets the writing feature as its parent. A feature has at most one
/// parent: an aggregating attribute refuses (E_INVALIDARG, nothing
/// written) a feature that another feature aggregates, and a feature that
/// is the writing feature itself or one of its ancestors. Within its one
/// parent a feature may be held any number of times: listed twice in one
/// list, or held by two aggregating attributes of that parent. Writing
/// with index 0 appends to a list (sets a single value), index k replaces
/// element k; no write ever takes a feature out of another attribute. The
/// feature keeps its parent until the last place of the parent that holds
/// it lets it go. Non-aggregating attributes (references) accept any
/// feature and leave its parent alone.
struct VORAttributeDeclaration {
  std::string name;
  VORAttrKind kind;
  int maxSize;       ///< largest count of a list (0: unbounded); 1 for single values
  bool aggregating;  ///< component values are aggregated (their parent is the feature)
};

struct VORParameterDeclaration {
  std::string name;
  double defaultValue;
};

class ExportedByVORHost VORFeatureType {
 public:
  const std::string& Name() const { return _name; }
  const VORFeatureType* Base() const { return _base; }
  unsigned Traits() const { return _traits; }
  bool HasTrait(VORFeatureTrait t) const { return (_traits & t) != 0; }
  VORMetaClass* LateType() const { return _lateType; }

  /// Attributes, the base type's first.
  const std::vector<VORAttributeDeclaration>& Attributes() const { return _attributes; }
  const std::vector<VORParameterDeclaration>& Parameters() const { return _parameters; }
  /// Index of attribute `name`, or -1.
  int AttributeIndex(const char* name) const;
  /// Index of parameter `name`, or -1.
  int ParameterIndex(const char* name) const;
  /// The interned key of attribute `index` (no new reference).
  VORISpecAttrKey* Key(int index) const { return _keys[static_cast<std::size_t>(index)]; }

  /// Index of attribute `name` through the type's hash table, or -1. No
  /// allocation; this is what LookupAttributeKey runs on every call.
  int FindAttribute(const char* name) const;
  /// Index of `key` when it is one of this type's keys, else -1 (a null or
  /// foreign key).
  int KeyIndex(const VORISpecAttrKey* key) const;
  const VORAttributeSlot& Slot(int index) const { return _slots[static_cast<std::size_t>(index)]; }
  /// Offset of parameter `index`'s value (a double) in the value block.
  unsigned ParameterOffset(int index) const {
    return _parameterOffset + 8u * static_cast<unsigned>(index);
  }
  /// Bit offset of parameter `index`'s set flag in the value block.
  unsigned ParameterFlag(int index) const { return _parameterFlag + static_cast<unsigned>(index); }
  /// Byte offset of the counts and flags, which fill the value block from
  /// there to its end (all zero in a new feature).
  unsigned FlagBytesOffset() const { return _flagBytesOffset; }
  /// Bytes of a feature's value block.
  unsigned StorageSize() const { return _storageSize; }
  /// Whether any attribute holds components (features to unlink).
  bool HasComponents() const { return _hasComponents; }

 private:
  friend class VORFeatureCatalog;
  friend struct VORFeatureTypeBuilder;
  std::string _name;
  const VORFeatureType* _base = nullptr;
  unsigned _traits = 0;
  VORMetaClass* _lateType = nullptr;
  std::vector<VORAttributeDeclaration> _attributes;
  std::vector<VORParameterDeclaration> _parameters;
  std::vector<VORISpecAttrKey*> _keys;
  VORAttributeKey* _keyBlock = nullptr;  ///< the keys, contiguous (KeyIndex)
  std::vector<VORAttributeSlot> _slots;
  std::vector<int> _hashSlots;  ///< attribute index or -1, power-of-two size
  std::vector<unsigned> _hashCodes;
  unsigned _parameterOffset = 0;
  unsigned _parameterFlag = 0;
  unsigned _flagBytesOffset = 0;
  unsigned _storageSize = 0;
  bool _hasComponents = false;
};

class ExportedByVORHost VORFeatureCatalog {
 public:
  /// The type named `name`, or null. Allocates nothing.
  static const VORFeatureType* Find(const char* name);
  /// Every declared type, in declaration order.
  static std::vector<const VORFeatureType*> All();
  /// Declares a further type (tests and tools): attributes and parameters
  /// come after those of `baseName`'s type, traits are added to the base's.
  /// Returns null when the name is taken or the base is unknown.
  static const VORFeatureType* Declare(const char* name, const char* baseName, unsigned traits,
                                       const std::vector<VORAttributeDeclaration>& attributes,
                                       const std::vector<VORParameterDeclaration>& parameters);
};
