// VORFeature: attribute storage checked against the type's declaration,
// aggregation with parents, journaling of changes, and the interfaces a
// feature answers.
#include "VORFeature.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <typeinfo>
#include <vector>

#include "VORAttributeKey.h"
#include "VORDictionary.h"
#include "VORFeatureDocument.h"
#include "VORFeatureTearOff.h"
#include "VORSymbolInterfaces.h"
#include "VORTie.h"

namespace {

typedef std::vector<double> RealVector;
typedef std::vector<VORISpecObject*> ComponentVector;

}  // namespace

// Journals one change of an attribute or parameter: the value before is
// taken as the scope opens, the value after as it closes. Costs nothing
// while the container journals nothing.
class VORFeature::ChangeScope {
 public:
  ChangeScope(VORFeature* feature, int index, bool parameter = false)
      : _feature(feature), _index(index), _parameter(parameter) {
    if (!feature->IsJournaling()) return;
    _before.emplace();
    if (_parameter)
      _feature->TakeParameterSnapshot(_index, *_before);
    else
      _feature->TakeSnapshot(_index, *_before);
  }
  ~ChangeScope() {
    if (!_before) return;
    VORAttributeSnapshot after;
    if (_parameter)
      _feature->TakeParameterSnapshot(_index, after);
    else
      _feature->TakeSnapshot(_index, after);
    _feature->_container->Journal(_feature, _index, _parameter, std::move(*_before),
                                  std::move(after));
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

 private:
  VORFeature* _feature;
  int _index;
  bool _parameter;
  std::optional<VORAttributeSnapshot> _before;  // made only while journaling
};

namespace {

// Identifiers longer than this are kept in a block of their own from the
// start, so that a feature's block stays small.
constexpr std::size_t kLongestIdInPlace = 239;

}  // namespace

// A feature, its value block (whose size its type decides) and the room
// for its identifier (at least a pointer's) are one allocation. It comes
// from the general allocator, not from the small-object pool: the pool
// keeps each size class in chunks of its own, so the features of a list of
// mixed shapes made in order would lie in several interleaved runs of
// memory, and walking such a list measured about 4 % slower than walking
// one run (list-box benchmark, 100,000 shapes). The size is rounded up to
// what the allocator's block holds (16-byte steps less its 8-byte header),
// the spare bytes going to the identifier, so that most renames stay in
// place.
VORFeature* VORFeature::Create(const VORFeatureType* type, VORFeatureDocument* container,
                               const char* id) {
  if (!type) return nullptr;
  if (!id) id = "";
  const std::size_t idSize = std::strlen(id) + 1;
  const std::size_t fixed = sizeof(VORFeature) + type->StorageSize();
  const std::size_t wanted = idSize <= kLongestIdInPlace + 1 ? idSize : sizeof(char*);
  const std::size_t total =
      ((fixed + std::max(wanted, sizeof(char*)) + 8 + 15) & ~std::size_t{15}) - 8;
  void* raw = std::malloc(total);
  if (!raw) throw std::bad_alloc();
  return new (raw) VORFeature(type, container, id, static_cast<unsigned>(total - fixed));
}

void VORFeature::AssignId(const char* id) {
  const std::size_t size = std::strlen(id) + 1;
  char* old = _idOnHeap ? const_cast<char*>(Id()) : nullptr;
  if (size <= _idRoom) {
    std::memmove(IdRoom(), id, size);
    _idOnHeap = false;
  } else {
    char* copy = new char[size];
    std::memcpy(copy, id, size);
    std::memcpy(IdRoom(), &copy, sizeof copy);
    _idOnHeap = true;
  }
  delete[] old;  // only now: `id` may have been it
}

void VORFeature::operator delete(void* p) noexcept { std::free(p); }

VORFeature* VORFeature::From(const VORBaseUnknown* component) {
  if (!component) return nullptr;
  // The class is final: its dynamic type is exactly VORFeature or not at
  // all, which typeid tells faster than a dynamic_cast.
  VORBaseUnknown* root = VORBaseUnknown::Identity(component);
  return root && typeid(*root) == typeid(VORFeature) ? static_cast<VORFeature*>(root) : nullptr;
}

VORFeature::VORFeature(const VORFeatureType* type, VORFeatureDocument* container, const char* id,
                       unsigned idRoom)
    : _type(type), _container(container), _idRoom(static_cast<unsigned short>(idRoom)) {
  AssignId(id);
  std::memset(Block() + type->FlagBytesOffset(), 0, type->StorageSize() - type->FlagBytesOffset());
  const std::vector<VORAttributeDeclaration>& attributes = type->Attributes();
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const VORAttributeSlot& s = type->Slot(static_cast<int>(i));
    unsigned char* p = Block() + s.offset;
    switch (s.storage) {
      case VORAttributeSlot::Real:
        new (p) double(0.0);
        break;
      case VORAttributeSlot::BoundedRealList:
        for (int k = 0; k < attributes[i].maxSize; ++k) new (p + 8 * k) double(0.0);
        break;
      case VORAttributeSlot::RealList:
        new (p) RealVector();
        break;
      case VORAttributeSlot::Boolean:
        break;  // flags only
      case VORAttributeSlot::Component:
        new (p) VORISpecObject*(nullptr);
        break;
      case VORAttributeSlot::ComponentList:
        new (p) ComponentVector();
        break;
      case VORAttributeSlot::String:
        new (p) std::string();
        break;
    }
  }
  const std::vector<VORParameterDeclaration>& parameters = type->Parameters();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    new (Block() + type->ParameterOffset(static_cast<int>(i))) double(parameters[i].defaultValue);
    SetFlag(type->ParameterFlag(static_cast<int>(i)), true);
  }
}

VORFeature::~VORFeature() {
  UnlinkComponents();
  for (std::size_t i = 0; i < _type->Attributes().size(); ++i) {
    const VORAttributeSlot& s = _type->Slot(static_cast<int>(i));
    switch (s.storage) {
      case VORAttributeSlot::RealList:
        At<RealVector>(s.offset).~RealVector();
        break;
      case VORAttributeSlot::ComponentList:
        At<ComponentVector>(s.offset).~ComponentVector();
        break;
      case VORAttributeSlot::String:
        At<std::string>(s.offset).~basic_string();
        break;
      default:
        break;  // trivially destructible
    }
  }
  if (_idOnHeap) delete[] Id();
}

void VORFeature::UnlinkComponents() {
  if (!_type->HasComponents()) return;
  for (std::size_t i = 0; i < _type->Attributes().size(); ++i) {
    int index = static_cast<int>(i);
    const VORAttributeSlot& s = _type->Slot(index);
    if (s.storage == VORAttributeSlot::Component) {
      VORISpecObject* value = At<VORISpecObject*>(s.offset);
      At<VORISpecObject*>(s.offset) = nullptr;
      if (value) ReleaseValue(index, value);
    } else if (s.storage == VORAttributeSlot::ComponentList) {
      ComponentVector values;
      values.swap(At<ComponentVector>(s.offset));
      for (VORISpecObject* value : values) ReleaseValue(index, value);
    }
  }
}

bool VORFeature::IsJournaling() const { return _container && _container->IsJournaling(); }

void VORFeature::ReleaseValue(int index, VORISpecObject* value) {
  if (Aggregates(index)) {
    VORFeature* child = From(value);
    if (child && child->_parent == this) child->_parent = nullptr;
  }
  value->Release();
}

VORMetaClass* VORFeature::GetMetaObject() const { return _type->LateType(); }

namespace {

// Bit of an identifier in the filter below: the top six bits of a
// multiplicative hash of its first field.
inline std::uint64_t InterfaceFilterBit(const IID& iid) {
  return std::uint64_t{1} << ((iid.Data1 * 0x9E3779B1u) >> 26);
}

// The interfaces a feature answers itself (its facets and the trait
// tear-offs), as a 64-bit filter. Most queries of a feature are for the
// extensions the dictionary holds; a query whose bit is clear skips the
// eleven comparisons with these and goes to the dictionary at once. A set
// bit only means "compare": the comparisons still decide. Computed when
// the library loads: the identifiers are constants, set before any code
// runs.
const std::uint64_t kOwnInterfaceFilter =
    InterfaceFilterBit(IID_VORISpecAttrAccess) | InterfaceFilterBit(IID_VORISpecObject) |
    InterfaceFilterBit(IID_VORIDibModificationRecorder) | InterfaceFilterBit(IID_VORBaseUnknown) |
    InterfaceFilterBit(IID_VORIDif2DShape) | InterfaceFilterBit(IID_VORIDifStretchableComponent) |
    InterfaceFilterBit(IID_VORIDifGroup) | InterfaceFilterBit(IID_VORIDifSymbolContainer) |
    InterfaceFilterBit(IID_VORIDibComponentActivation) | InterfaceFilterBit(IID_VORIRedrawEvent) |
    InterfaceFilterBit(IID_VORIDibBuildPathFromView);

}  // namespace

// The path to the dictionary is kept free of the registers and stack frame
// the comparisons below need.
HRESULT VORFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(kOwnInterfaceFilter & InterfaceFilterBit(iid))) {
    // Most queries find what the feature keeps, without the dictionary.
    if (TieLinks()) {
      if (VORBaseUnknown* kept = kvr::internal::FindKeptExtension(this, iid)) {
        *out = kept;
        return S_OK;
      }
    }
    return kvr::internal::QueryExtensionRows(this, _type->LateType(), iid, out);
  }
  return QueryOwnInterface(iid, out);
}

__attribute__((noinline)) HRESULT VORFeature::QueryOwnInterface(const IID& iid, void** out) {
  VORBaseUnknown* answer = nullptr;
  if (iid == IID_VORISpecAttrAccess)
    answer = &_attrAccess;
  else if (iid == IID_VORISpecObject)
    answer = &_specObject;
  else if (iid == IID_VORIDibModificationRecorder)
    answer = &_recorder;
  else if (iid == IID_VORBaseUnknown)
    answer = this;
  if (answer) {
    AddRef();
    *out = answer;
    return S_OK;
  }
  // Interfaces given by the type's traits: tear-offs, made per query.
  VORBaseUnknown* tearOff = nullptr;
  if (iid == IID_VORIDif2DShape) {
    if (_type->HasTrait(VORTraitShape2D)) tearOff = new VORFeatureTearOff<VORIDif2DShape>(this);
  } else if (iid == IID_VORIDifStretchableComponent) {
    if (_parent && _parent->_type->HasTrait(VORTraitStretchableParent))
      tearOff = new VORFeatureTearOff<VORIDifStretchableComponent>(this);
  } else if (iid == IID_VORIDifGroup) {
    if (_type->HasTrait(VORTraitGroup)) tearOff = new VORFeatureTearOff<VORIDifGroup>(this);
  } else if (iid == IID_VORIDifSymbolContainer) {
    if (_type->HasTrait(VORTraitSymbolContainer))
      tearOff = new VORFeatureTearOff<VORIDifSymbolContainer>(this);
  } else if (iid == IID_VORIDibComponentActivation) {
    if (_type->HasTrait(VORTraitActivation)) tearOff = new VORFeatureActivation(this);
  } else if (iid == IID_VORIRedrawEvent) {
    if (_type->HasTrait(VORTraitRedraw)) tearOff = new VORFeatureRedraw(this);
  } else if (iid == IID_VORIDibBuildPathFromView) {
    if (_type->HasTrait(VORTraitViewable)) tearOff = new VORFeaturePathFromView(this);
  }
  if (tearOff) {
    *out = tearOff;
    return S_OK;
  }
  // Everything else (and a trait interface the type lacks) comes from the
  // dictionary's extensions of the late type and its bases.
  return kvr::internal::QueryExtension(this, _type->LateType(), iid, out);
}

// --- attribute access -----------------------------------------------------

VORISpecAttrKey* VORFeature::LookupAttributeKey(const char* name) const {
  int index = _type->FindAttribute(name);
  return index < 0 ? nullptr : _type->Key(index);  // keys count no references
}

bool VORFeature::HasAttributeValue(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return false;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      return Flag(s.flag);
    case VORAttributeSlot::BoundedRealList:
      return Block()[s.count] > 0;
    case VORAttributeSlot::RealList:
      return !At<RealVector>(s.offset).empty();
    case VORAttributeSlot::Boolean:
      return Flag(s.flag);
    case VORAttributeSlot::Component:
      return At<VORISpecObject*>(s.offset) != nullptr;
    case VORAttributeSlot::ComponentList:
      return !At<ComponentVector>(s.offset).empty();
    case VORAttributeSlot::String:
      return Flag(s.flag);
  }
  return false;
}

HRESULT VORFeature::UnsetAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  ChangeScope change(this, a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      At<double>(s.offset) = 0.0;
      SetFlag(s.flag, false);
      break;
    case VORAttributeSlot::BoundedRealList:
      Block()[s.count] = 0;
      break;
    case VORAttributeSlot::RealList:
      At<RealVector>(s.offset).clear();
      break;
    case VORAttributeSlot::Boolean:
      SetFlag(s.flag, false);
      SetFlag(s.flag + 1, false);
      break;
    case VORAttributeSlot::Component: {
      VORISpecObject* value = At<VORISpecObject*>(s.offset);
      At<VORISpecObject*>(s.offset) = nullptr;
      if (value) ReleaseValue(a, value);
      break;
    }
    case VORAttributeSlot::ComponentList: {
      ComponentVector values;
      values.swap(At<ComponentVector>(s.offset));
      for (VORISpecObject* value : values) ReleaseValue(a, value);
      break;
    }
    case VORAttributeSlot::String:
      At<std::string>(s.offset).clear();
      SetFlag(s.flag, false);
      break;
  }
  return S_OK;
}

HRESULT VORFeature::WriteRealAttribute(VORISpecAttrKey* key, double value, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real: {
      if (index != 1) return E_INVALIDARG;
      ChangeScope change(this, a);
      At<double>(s.offset) = value;
      SetFlag(s.flag, true);
      return S_OK;
    }
    case VORAttributeSlot::BoundedRealList: {
      unsigned char& count = Block()[s.count];
      int maxSize = _type->Attributes()[static_cast<std::size_t>(a)].maxSize;
      if (index < 1 || index > count + 1 || index > maxSize) return E_INVALIDARG;
      ChangeScope change(this, a);
      At<double>(s.offset + 8u * static_cast<unsigned>(index - 1)) = value;
      if (index == count + 1) ++count;
      return S_OK;
    }
    case VORAttributeSlot::RealList: {
      RealVector& values = At<RealVector>(s.offset);
      int count = static_cast<int>(values.size());
      int maxSize = _type->Attributes()[static_cast<std::size_t>(a)].maxSize;
      if (index < 1 || index > count + 1 || (maxSize > 0 && index > maxSize)) return E_INVALIDARG;
      ChangeScope change(this, a);
      if (index == count + 1)
        values.push_back(value);
      else
        values[static_cast<std::size_t>(index - 1)] = value;
      return S_OK;
    }
    default:
      return E_INVALIDARG;
  }
}

HRESULT VORFeature::WriteBooleanAttribute(VORISpecAttrKey* key, int value, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0 || index != 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::Boolean) return E_INVALIDARG;
  ChangeScope change(this, a);
  SetFlag(s.flag, true);
  SetFlag(s.flag + 1, value != 0);
  return S_OK;
}

void VORFeature::RemoveAggregated(VORFeature* child) {
  VORISpecObject* value = child->AsSpecObject();
  for (std::size_t i = 0; i < _type->Attributes().size(); ++i) {
    int index = static_cast<int>(i);
    if (!Aggregates(index)) continue;
    const VORAttributeSlot& s = _type->Slot(index);
    if (s.storage == VORAttributeSlot::Component) {
      if (At<VORISpecObject*>(s.offset) != value) continue;
      ChangeScope change(this, index);
      At<VORISpecObject*>(s.offset) = nullptr;
      ReleaseValue(index, value);
    } else if (s.storage == VORAttributeSlot::ComponentList) {
      ComponentVector& values = At<ComponentVector>(s.offset);
      std::size_t n = static_cast<std::size_t>(std::count(values.begin(), values.end(), value));
      if (n == 0) continue;
      ChangeScope change(this, index);
      values.erase(std::remove(values.begin(), values.end(), value), values.end());
      for (std::size_t k = 0; k < n; ++k) ReleaseValue(index, value);
    }
  }
}

// Walks up from this feature and, in turns, down through the features
// `child` aggregates, one value per step: the first walk that ends decides.
// The cost is the smaller of this feature's depth and the size of `child`'s
// subtree, so building a chain of any depth, from the top or from the
// bottom, costs time linear in its length (walking up alone would make a
// chain built from the top quadratic). Without memory for the walk down it
// walks up alone.
bool VORFeature::WouldAggregateAncestor(const VORFeature* child) const {
  if (child == this) return true;
  if (!child->_type->HasComponents()) return false;  // aggregates nothing, so no ancestor
  try {
    return WouldAggregateAncestorBothWays(child);
  } catch (const std::bad_alloc&) {
    for (const VORFeature* p = _parent; p; p = p->_parent)
      if (p == child) return true;
    return false;
  }
}

bool VORFeature::WouldAggregateAncestorBothWays(const VORFeature* child) const {
  struct Cursor {
    const VORFeature* feature;
    std::size_t attribute;
    std::size_t value;
  };
  std::vector<Cursor> down{{child, 0, 0}};
  const VORFeature* up = _parent;
  for (;;) {
    if (!up) return false;
    if (up == child) return true;
    up = up->_parent;
    // One value of the subtree below `child`, depth first.
    const VORISpecObject* value = nullptr;
    while (!value) {
      if (down.empty()) return false;  // the whole subtree seen: this feature is not in it
      Cursor& at = down.back();
      const VORFeatureType* type = at.feature->_type;
      if (at.attribute >= type->Attributes().size()) {
        down.pop_back();
        continue;
      }
      const int index = static_cast<int>(at.attribute);
      const VORAttributeSlot& s = type->Slot(index);
      const bool aggregates = at.feature->Aggregates(index);
      if (aggregates && s.storage == VORAttributeSlot::Component && at.value == 0) {
        value = at.feature->At<VORISpecObject*>(s.offset);
        at.value = 1;
      } else if (aggregates && s.storage == VORAttributeSlot::ComponentList &&
                 at.value < at.feature->At<ComponentVector>(s.offset).size()) {
        value = at.feature->At<ComponentVector>(s.offset)[at.value++];
      } else {
        ++at.attribute;
        at.value = 0;
      }
    }
    const VORFeature* below = From(value);
    if (below == this) return true;
    if (below && below->_type->HasComponents()) down.push_back(Cursor{below, 0, 0});
  }
}

HRESULT VORFeature::WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature,
                                            int index, bool flag) {
  int a = _type->KeyIndex(key);
  if (a < 0 || !feature || flag) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage == VORAttributeSlot::Component) {
    if (index != 0) return E_INVALIDARG;
  } else if (s.storage == VORAttributeSlot::ComponentList) {
    int count = static_cast<int>(At<ComponentVector>(s.offset).size());
    if (index < 0 || index > count) return E_INVALIDARG;
  } else {
    return E_INVALIDARG;
  }
  // A host feature is always stored as its own feature interface, so that
  // one feature is one value whichever interface of it was passed.
  VORFeature* child = From(feature);
  VORISpecObject* value = child ? child->AsSpecObject() : feature;
  bool aggregating = Aggregates(a);
  if (aggregating && child && WouldAggregateAncestor(child))
    return E_INVALIDARG;  // would aggregate itself or an ancestor
  if (s.storage == VORAttributeSlot::ComponentList && index > 0 &&
      At<ComponentVector>(s.offset)[static_cast<std::size_t>(index - 1)] == value)
    return S_OK;    // already there: moving it first would shift the list under the index
  value->AddRef();  // the reference the attribute keeps; also holds it while it moves
  if (aggregating && child && child->_parent) {
    if (s.storage == VORAttributeSlot::Component && At<VORISpecObject*>(s.offset) == value) {
      value->Release();
      return S_OK;  // already aggregated here
    }
    if (child->_parent == this && s.storage == VORAttributeSlot::ComponentList && index > 0) {
      // Moving within this list: the element the index names moves up by
      // one once the feature is taken out in front of it.
      const ComponentVector& values = At<ComponentVector>(s.offset);
      auto at = std::find(values.begin(), values.end(), value);
      if (at != values.end() && at - values.begin() < index - 1) --index;
    }
    child->_parent->RemoveAggregated(child);
  }
  ChangeScope change(this, a);
  if (s.storage == VORAttributeSlot::Component) {
    VORISpecObject* old = At<VORISpecObject*>(s.offset);
    At<VORISpecObject*>(s.offset) = value;
    if (old) ReleaseValue(a, old);
  } else {
    ComponentVector& values = At<ComponentVector>(s.offset);
    if (index == 0) {
      values.push_back(value);
    } else {
      VORISpecObject* old = values[static_cast<std::size_t>(index - 1)];
      values[static_cast<std::size_t>(index - 1)] = value;
      ReleaseValue(a, old);
    }
  }
  if (aggregating && child) child->_parent = this;
  return S_OK;
}

double VORFeature::ReadRealAttribute(VORISpecAttrKey* key, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return 0.0;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      return index == 1 && Flag(s.flag) ? At<double>(s.offset) : 0.0;
    case VORAttributeSlot::BoundedRealList:
      if (index < 1 || index > Block()[s.count]) return 0.0;
      return At<double>(s.offset + 8u * static_cast<unsigned>(index - 1));
    case VORAttributeSlot::RealList: {
      const RealVector& values = At<RealVector>(s.offset);
      if (index < 1 || index > static_cast<int>(values.size())) return 0.0;
      return values[static_cast<std::size_t>(index - 1)];
    }
    default:
      return 0.0;
  }
}

int VORFeature::ReadBooleanAttribute(VORISpecAttrKey* key, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0 || index != 0) return 0;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::Boolean) return 0;
  return Flag(s.flag + 1) ? 1 : 0;
}

VORISpecObject* VORFeature::ReadComponentAttribute(VORISpecAttrKey* key, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return nullptr;
  const VORAttributeSlot& s = _type->Slot(a);
  VORISpecObject* value = nullptr;
  if (s.storage == VORAttributeSlot::Component) {
    if (index == 0 || index == 1) value = At<VORISpecObject*>(s.offset);
  } else if (s.storage == VORAttributeSlot::ComponentList) {
    const ComponentVector& values = At<ComponentVector>(s.offset);
    if (index >= 1 && index <= static_cast<int>(values.size()))
      value = values[static_cast<std::size_t>(index - 1)];
  }
  if (value) value->AddRef();
  return value;
}

int VORFeature::CountListAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return 0;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::BoundedRealList:
      return Block()[s.count];
    case VORAttributeSlot::RealList:
      return static_cast<int>(At<RealVector>(s.offset).size());
    case VORAttributeSlot::ComponentList:
      return static_cast<int>(At<ComponentVector>(s.offset).size());
    default:
      return HasAttributeValue(key) ? 1 : 0;
  }
}

HRESULT VORFeature::ResetListAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  VORAttributeSlot::Storage storage = _type->Slot(a).storage;
  if (storage != VORAttributeSlot::BoundedRealList && storage != VORAttributeSlot::RealList &&
      storage != VORAttributeSlot::ComponentList)
    return E_INVALIDARG;
  return UnsetAttribute(key);
}

HRESULT VORFeature::WriteStringAttribute(VORISpecAttrKey* key, const char* value) {
  int a = _type->KeyIndex(key);
  if (a < 0 || !value) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::String) return E_INVALIDARG;
  ChangeScope change(this, a);
  At<std::string>(s.offset) = value;
  SetFlag(s.flag, true);
  return S_OK;
}

const char* VORFeature::ReadStringAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return nullptr;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::String) return nullptr;
  return Flag(s.flag) ? At<std::string>(s.offset).c_str() : nullptr;
}

// --- parameters -----------------------------------------------------------

bool VORFeature::HasParameterValue(int index) const { return Flag(_type->ParameterFlag(index)); }

double VORFeature::ParameterValue(int index) const {
  return HasParameterValue(index) ? At<double>(_type->ParameterOffset(index)) : 0.0;
}

void VORFeature::SetParameter(int index, bool set, double value) {
  ChangeScope change(this, index, true);
  At<double>(_type->ParameterOffset(index)) = set ? value : 0.0;
  SetFlag(_type->ParameterFlag(index), set);
}

// --- whole values ---------------------------------------------------------

void VORFeature::TakeSnapshot(int index, VORAttributeSnapshot& out) const {
  const VORAttributeSlot& s = _type->Slot(index);
  out.reals.clear();
  out.components.clear();
  out.text.clear();
  out.set = false;
  switch (s.storage) {
    case VORAttributeSlot::Real:
      out.set = Flag(s.flag);
      if (out.set) out.reals.push_back(At<double>(s.offset));
      break;
    case VORAttributeSlot::BoundedRealList: {
      int count = Block()[s.count];
      for (int k = 0; k < count; ++k)
        out.reals.push_back(At<double>(s.offset + 8u * static_cast<unsigned>(k)));
      out.set = count > 0;
      break;
    }
    case VORAttributeSlot::RealList:
      out.reals = At<RealVector>(s.offset);
      out.set = !out.reals.empty();
      break;
    case VORAttributeSlot::Boolean:
      out.set = Flag(s.flag);
      if (out.set) out.reals.push_back(Flag(s.flag + 1) ? 1 : 0);
      break;
    case VORAttributeSlot::Component:
      if (VORISpecObject* v = At<VORISpecObject*>(s.offset)) {
        out.components.emplace_back(v);
        out.set = true;
      }
      break;
    case VORAttributeSlot::ComponentList:
      for (VORISpecObject* v : At<ComponentVector>(s.offset)) out.components.emplace_back(v);
      out.set = !out.components.empty();
      break;
    case VORAttributeSlot::String:
      out.set = Flag(s.flag);
      out.text = At<std::string>(s.offset);
      break;
  }
}

void VORFeature::RestoreSnapshot(int index, const VORAttributeSnapshot& in) {
  const VORAttributeSlot& s = _type->Slot(index);
  int maxSize = _type->Attributes()[static_cast<std::size_t>(index)].maxSize;
  switch (s.storage) {
    case VORAttributeSlot::Real: {
      const bool set = in.set && !in.reals.empty();
      At<double>(s.offset) = set ? in.reals[0] : 0.0;
      SetFlag(s.flag, set);
      break;
    }
    case VORAttributeSlot::BoundedRealList: {
      int count = std::min(static_cast<int>(in.reals.size()), maxSize);
      for (int k = 0; k < count; ++k)
        At<double>(s.offset + 8u * static_cast<unsigned>(k)) =
            in.reals[static_cast<std::size_t>(k)];
      Block()[s.count] = static_cast<unsigned char>(count);
      break;
    }
    case VORAttributeSlot::RealList:
      At<RealVector>(s.offset) = in.reals;
      break;
    case VORAttributeSlot::Boolean: {
      const bool set = in.set && !in.reals.empty();
      SetFlag(s.flag, set);
      SetFlag(s.flag + 1, set && in.reals[0] != 0.0);
      break;
    }
    case VORAttributeSlot::Component:
    case VORAttributeSlot::ComponentList: {
      // Take the new references first, so that a value in both the old and
      // the new content never drops to no reference in between.
      ComponentVector incoming;
      for (const VORBaseUnknown_var& v : in.components) {
        VORISpecObject* value = static_cast<VORISpecObject*>(v.GetPointer());
        if (!value) continue;
        value->AddRef();
        incoming.push_back(value);
      }
      if (s.storage == VORAttributeSlot::Component && incoming.size() > 1) {
        for (std::size_t k = 1; k < incoming.size(); ++k) incoming[k]->Release();
        incoming.resize(1);
      }
      ComponentVector outgoing;
      if (s.storage == VORAttributeSlot::Component) {
        if (VORISpecObject* old = At<VORISpecObject*>(s.offset)) outgoing.push_back(old);
        At<VORISpecObject*>(s.offset) = incoming.empty() ? nullptr : incoming[0];
      } else {
        outgoing.swap(At<ComponentVector>(s.offset));
        At<ComponentVector>(s.offset) = incoming;
      }
      for (VORISpecObject* old : outgoing) ReleaseValue(index, old);
      if (Aggregates(index))
        for (VORISpecObject* value : incoming)
          if (VORFeature* child = From(value)) child->_parent = this;
      break;
    }
    case VORAttributeSlot::String:
      At<std::string>(s.offset) = in.set ? in.text : std::string();
      SetFlag(s.flag, in.set);
      break;
  }
}

void VORFeature::TakeParameterSnapshot(int index, VORAttributeSnapshot& out) const {
  out.reals.assign(1, At<double>(_type->ParameterOffset(index)));
  out.set = HasParameterValue(index);
}

void VORFeature::RestoreParameterSnapshot(int index, const VORAttributeSnapshot& in) {
  At<double>(_type->ParameterOffset(index)) = in.reals.empty() ? 0.0 : in.reals[0];
  SetFlag(_type->ParameterFlag(index), in.set);
}

// --- facets ---------------------------------------------------------------

VORISpecObject* VORFeature::SpecObjectFacet::GetParentFeature() {
  VORFeature* parent = TheOwner()->_parent;
  if (!parent) return nullptr;
  parent->AddRef();
  return parent->AsSpecObject();
}

VORIContainer* VORFeature::SpecObjectFacet::GetContainer() {
  VORFeatureDocument* container = TheOwner()->_container;
  if (!container) return nullptr;
  container->AddRef();
  return container;
}

HRESULT VORFeature::SpecObjectFacet::SetFeatureId(const char* id) {
  if (!id || !*id) return E_INVALIDARG;
  VORFeature* feature = TheOwner();
  if (feature->_container) return feature->_container->RenameFeature(feature, id);
  feature->AssignId(id);
  return S_OK;
}

HRESULT VORFeature::RecorderFacet::RecordModification(VORBaseUnknown* feature) {
  // The feature is nearly always the recorder's own; only another one needs
  // the cast.
  VORFeature* own = TheOwner();
  VORFeature* target = feature == own ? own : From(feature);
  if (!target) return E_INVALIDARG;
  target->AddModification();
  if (target->_container) target->_container->CloseStep();
  return S_OK;
}

int VORFeature::RecorderFacet::CountRecordedModifications(VORBaseUnknown* feature) {
  VORFeature* target = From(feature);
  return target ? target->CountModifications() : 0;
}
