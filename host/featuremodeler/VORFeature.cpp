// VORFeature: attribute storage checked against the type's declaration,
// aggregation with parents, journaling of changes, and the interfaces a
// feature answers.
//
// Every write is all or nothing: an allocation failure anywhere in it (its
// journal entry included) leaves the value and the history as they were and
// gives E_OUTOFMEMORY.
#include "VORFeature.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "VORAttributeKey.h"
#include "VORComponentAccess.h"
#include "VORDictionary.h"
#include "VORFeatureDocument.h"
#include "VORFeatureTearOff.h"
#include "VORLogs.h"
#include "VORSymbolInterfaces.h"
#include "VORTie.h"

namespace {

typedef std::vector<double> RealVector;
typedef std::vector<VORISpecObject*> ComponentVector;

}  // namespace

// Journals one change of an attribute or parameter. While the feature's
// document journals, the scope holds the document's lock from before the
// change until it is journaled, and takes, before the change, the value
// before, the same value ready to be put back, and room in the journal;
// Commit, after the change, takes the value after and journals. Each step
// that may fail comes before the change or puts the value back: a throw
// leaves value and journal as they were. Costs one atomic load while the
// document journals nothing.
class VORFeature::ChangeScope {
 public:
  ChangeScope(VORFeature* feature, int index, bool parameter = false)
      : _feature(feature), _index(index), _parameter(parameter) {
    VORDocumentAnchor* anchor = feature->_anchor;
    if (!anchor || !anchor->MayJournal()) return;
    std::unique_lock<std::recursive_mutex> lock(anchor->Mutex());
    VORFeatureDocument* document = anchor->Document();
    if (!document || !document->IsJournaling() || !feature->InDocument()) return;
    Journaling& j = _journaling.emplace();
    Take(j.before);
    _feature->PrepareValue(_index, _parameter, j.before, j.revert);
    document->ReserveChange();
    j.lock = std::move(lock);
    j.document = document;
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

  /// Journals the change made since the scope opened. On an allocation
  /// failure the value is put back first, then std::bad_alloc is thrown.
  void Commit() {
    if (!_journaling) return;
    Journaling& j = *_journaling;
    VORAttributeSnapshot after;
    try {
      Take(after);
    } catch (...) {
      _feature->InstallValue(j.revert);
      throw;
    }
    j.document->Journal(_feature, _index, _parameter, std::move(j.before), std::move(after));
    _journaling.reset();
  }

 private:
  /// What a journaled change holds, from before it until it is journaled.
  struct Journaling {
    Journaling() : document(nullptr) {}
    std::unique_lock<std::recursive_mutex> lock;
    VORFeatureDocument* document;
    VORAttributeSnapshot before;
    PreparedValue revert;
  };

  void Take(VORAttributeSnapshot& out) const {
    if (_parameter)
      _feature->TakeParameterSnapshot(_index, out);
    else
      _feature->TakeSnapshot(_index, out);
  }

  VORFeature* _feature;
  int _index;
  bool _parameter;
  std::optional<Journaling> _journaling;  // made only while the document journals
};

template <class Write>
HRESULT VORFeature::Guarded(Write write) {
  try {
    return write();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

namespace {

// Identifiers longer than this are kept in a block of their own from the
// start, so that a feature's block stays small.
constexpr std::size_t kLongestIdInPlace = 239;

}  // namespace

// A feature, its value block (whose size its type decides) and the room
// for its identifier (at least a pointer's) are one block of the
// runtime's allocator for components (its small-object pool), where the
// ties and adapters the feature keeps are cut next to it. The block's size
// follows from the type and the identifier's room, so the feature's end
// (Destroy) gives the block back without a header that would say it.
// Features exist by the hundred thousand: a member added or moved that
// grows them shows here first.
static_assert(sizeof(void*) != 8 || sizeof(VORFeature) == 152,
              "a feature's small members fill the end of its keeping component");

VORFeature* VORFeature::Create(const VORFeatureType* type, VORFeatureDocument* container,
                               const char* id) {
  if (!type) return nullptr;
  if (!id) id = "";
  const std::size_t idSize = std::strlen(id) + 1;
  const std::size_t room =
      std::max(idSize <= kLongestIdInPlace + 1 ? idSize : sizeof(char*), sizeof(char*));
  const std::size_t size = BlockSize(type, room);
  // std::bad_alloc when there is no memory
  void* raw = VORBaseUnknown::operator new(size);
  try {
    return new (raw) VORFeature(type, container, id, static_cast<unsigned>(room));
  } catch (...) {
    VORBaseUnknown::operator delete(raw, size);
    throw;
  }
}

void VORFeature::Destroy() noexcept {
  const std::size_t size = BlockSize(_type, _idRoom);
  this->~VORFeature();
  VORBaseUnknown::operator delete(this, size);
}

void VORFeature::AssignId(const char* id) {
  IdSpace room;
  PrepareId(id, room);
  InstallId(id, room);
}

void VORFeature::PrepareId(const char* id, IdSpace& room) const {
  const std::size_t size = std::strlen(id) + 1;
  room.heap.reset(size <= _idRoom ? nullptr : new char[size]);
}

void VORFeature::InstallId(const char* id, IdSpace& room) noexcept {
  const std::size_t size = std::strlen(id) + 1;
  char* old = _idOnHeap ? const_cast<char*>(Id()) : nullptr;
  if (!room.heap) {
    std::memmove(IdRoom(), id, size);
    _idOnHeap = false;
  } else {
    char* copy = room.heap.release();
    std::memcpy(copy, id, size);
    std::memcpy(IdRoom(), &copy, sizeof copy);
    _idOnHeap = true;
  }
  delete[] old;  // only now: `id` may have been it
}

void VORFeature::operator delete(void* p) noexcept {
  // Only Destroy knows the block's size; a feature deleted otherwise keeps
  // its block rather than give the pool a wrong one.
  if (p) kvr::internal::ReportMisuse("VORFeature: a feature deleted other than by its release");
}

VORFeature* VORFeature::From(const VORBaseUnknown* component) {
  if (!component) return nullptr;
  // The class is final: its dynamic type is exactly VORFeature or not at
  // all, which typeid tells faster than a dynamic_cast.
  VORBaseUnknown* root = VORBaseUnknown::Identity(component);
  return root && typeid(*root) == typeid(VORFeature) ? static_cast<VORFeature*>(root) : nullptr;
}

VORFeature::VORFeature(const VORFeatureType* type, VORFeatureDocument* container, const char* id,
                       unsigned idRoom)
    : _idRoom(static_cast<unsigned short>(idRoom)),
      _specObject(this),
      _attrAccess(this),
      _recorder(this),
      _type(type),
      _anchor(container ? container->Anchor() : nullptr) {
  AssignId(id);
  if (_anchor) _anchor->AddRef();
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
  if (_anchor) _anchor->Release();
}

void VORFeature::UnlinkComponents() noexcept {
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

void VORFeature::ReleaseValue(int index, VORISpecObject* value) noexcept {
  if (Aggregates(index)) {
    // Under the child's document lock, which its readers take to reach
    // this feature as its parent (GetParentFeature).
    VORFeature* child = From(value);
    if (child) {
      std::unique_lock<std::recursive_mutex> lock;
      if (child->_anchor) lock = std::unique_lock<std::recursive_mutex>(child->_anchor->Mutex());
      if (child->_parent == this && --child->_parentLinks == 0) child->_parent = nullptr;
    }
  }
  value->Release();
}

void VORFeature::LinkAggregated(int index, VORISpecObject* value) noexcept {
  if (!Aggregates(index)) return;
  VORFeature* child = From(value);
  if (!child) return;
  if (!child->_parent) {
    child->_parent = this;
    child->_parentLinks = 1;
  } else if (child->_parent == this) {
    ++child->_parentLinks;
  }
}

bool VORFeature::RefusesAggregation(int index, VORISpecObject* value) const {
  if (!Aggregates(index)) return false;
  const VORFeature* child = From(value);
  if (!child) return false;
  // Listed again by its own parent: no second parent, and no cycle, since
  // aggregation has none.
  if (child->_parent) return child->_parent != this;
  return WouldAggregateAncestor(child);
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

VORMetaClass* VORFeature::GetMetaObject() const { return _type->LateType(); }

bool VORFeature::ParentHasTrait(VORFeatureTrait trait) const {
  // Under the lock under which a parent that goes clears the pointer.
  std::unique_lock<std::recursive_mutex> lock;
  if (_anchor) lock = std::unique_lock<std::recursive_mutex>(_anchor->Mutex());
  return _parent && _parent->_type->HasTrait(trait);
}

ULONG VORFeature::Release() {
  // The common case is a leaf: a reference that is not the last.
  const ULONG before = kvr::internal::ComponentAccess::TakeReference(this);
  if (__builtin_expect(before > 1, 1)) return before - 1;
  return ReleasedLast(before);
}

ULONG VORFeature::ReleasedLast(ULONG before) {
  typedef kvr::internal::ComponentAccess Access;
  if (before == 0) {
    Access::RestoreReference(this);
    kvr::internal::ReportMisuse("VORFeature: release of a feature that holds no reference");
    return 0;
  }
  // The last reference. A document lets go of its features only after it
  // detached them, and its history of the features an undo or a removal
  // took out only when it drops their step, so a feature still held by either is being
  // released once too often: destroying it would leave the document a
  // dangling pointer.
  if (_anchor) {
    std::lock_guard<std::recursive_mutex> lock(_anchor->Mutex());
    if (_anchor->Document() && _place != kOut) {
      Access::RestoreReference(this);
      kvr::internal::ReportMisuse(
          _place == kInDocument
              ? "VORFeature: release of the reference its document holds (the feature stays "
                "until the document goes)"
              : "VORFeature: release of the reference its document's history holds (the feature "
                "stays until undo or redo puts it back or the history drops it)");
      return 1;
    }
  }
  Destroy();
  return 0;
}

namespace {

// What a feature answers itself, for each interface it answers so.
enum class OwnAnswer {
  kAttrAccess,
  kSpecObject,
  kRecorder,
  kFeature,
  kShape2D,  // tear-offs, by the type's traits
  kStretchable,
  kGroup,
  kSymbolContainer,
  kActivation,
  kRedraw,
  kPathFromView
};

struct OwnInterface {
  const IID* iid;
  OwnAnswer answer;
};

// Every interface a feature answers itself, once; everything else comes
// from the extensions the dictionary holds for its type. The filter below
// is made from this table, so an interface added here is also one that the
// filter lets through.
const OwnInterface kOwnInterfaces[] = {
    {&IID_VORISpecAttrAccess, OwnAnswer::kAttrAccess},
    {&IID_VORISpecObject, OwnAnswer::kSpecObject},
    {&IID_VORIDibModificationRecorder, OwnAnswer::kRecorder},
    {&IID_VORBaseUnknown, OwnAnswer::kFeature},
    {&IID_VORIDif2DShape, OwnAnswer::kShape2D},
    {&IID_VORIDifStretchableComponent, OwnAnswer::kStretchable},
    {&IID_VORIDifGroup, OwnAnswer::kGroup},
    {&IID_VORIDifSymbolContainer, OwnAnswer::kSymbolContainer},
    {&IID_VORIDibComponentActivation, OwnAnswer::kActivation},
    {&IID_VORIRedrawEvent, OwnAnswer::kRedraw},
    {&IID_VORIDibBuildPathFromView, OwnAnswer::kPathFromView},
};

// Made of the same bits as the filters of the extension tables, so that a
// query computes its bit once.
std::uint64_t OwnInterfaceFilter() {
  std::uint64_t filter = 0;
  for (const OwnInterface& own : kOwnInterfaces) filter |= VORMetaClass::InterfaceBit(*own.iid);
  return filter;
}

// The interfaces of the table above as a 64-bit filter. Most queries of a
// feature are for the extensions the dictionary holds; a query whose bit is
// clear skips the comparisons with the table and goes to what the feature
// keeps at once. A set bit only means "compare": the table decides.
// Computed when the library loads: the identifiers are constants, set
// before any code runs.
const std::uint64_t kOwnInterfaceFilter = OwnInterfaceFilter();

}  // namespace

// The path to what the feature keeps is kept free of the registers and
// stack frame the comparisons need.
HRESULT VORFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const std::uint32_t hash = VORMetaClass::InterfaceHash(iid);
  const std::uint64_t bit = std::uint64_t{1} << (hash >> 26);  // InterfaceBit(iid)
  if (!(kOwnInterfaceFilter & bit)) {
    // Most queries find what the feature keeps, without the dictionary.
    if (VORBaseUnknown* kept = FindKept(iid, hash)) {
      *out = kept;
      return S_OK;
    }
    return QueryExtensionRows(iid, bit, out);
  }
  return QueryOwnInterface(iid, out);
}

__attribute__((noinline)) HRESULT VORFeature::QueryExtensionRows(const IID& iid, std::uint64_t bit,
                                                                 void** out) {
  // A query of an interface no extension row of the type names ends here,
  // on the tables as published now (a row registered later is found by the
  // next query).
  const VORMetaClass* lateType = _type->LateType();
  if (!lateType || !lateType->HasExtensionInChain(iid, bit)) return E_NOINTERFACE;
  return kvr::internal::QueryExtensionRows(this, lateType, iid, out);
}

__attribute__((noinline)) HRESULT VORFeature::QueryOwnInterface(const IID& iid, void** out) {
  const OwnInterface* own = nullptr;
  for (const OwnInterface& row : kOwnInterfaces)
    if (*row.iid == iid) {
      own = &row;
      break;
    }
  // Everything else (and a trait interface the type lacks) comes from the
  // dictionary's extensions of the late type and its bases.
  if (!own) return kvr::internal::QueryExtension(this, _type->LateType(), iid, out);
  VORBaseUnknown* answer = nullptr;
  switch (own->answer) {
    case OwnAnswer::kAttrAccess:
      answer = &_attrAccess;
      break;
    case OwnAnswer::kSpecObject:
      answer = &_specObject;
      break;
    case OwnAnswer::kRecorder:
      answer = &_recorder;
      break;
    case OwnAnswer::kFeature:
      answer = this;
      break;
    default:
      break;
  }
  if (answer) {
    AddRef();
    *out = answer;
    return S_OK;
  }
  // Interfaces given by the type's traits: tear-offs, made per query.
  VORBaseUnknown* tearOff = nullptr;
  try {
    switch (own->answer) {
      case OwnAnswer::kShape2D:
        if (_type->HasTrait(VORTraitShape2D)) tearOff = new VORFeatureTearOff<VORIDif2DShape>(this);
        break;
      case OwnAnswer::kStretchable:
        if (ParentHasTrait(VORTraitStretchableParent))
          tearOff = new VORFeatureTearOff<VORIDifStretchableComponent>(this);
        break;
      case OwnAnswer::kGroup:
        if (_type->HasTrait(VORTraitGroup)) tearOff = new VORFeatureTearOff<VORIDifGroup>(this);
        break;
      case OwnAnswer::kSymbolContainer:
        if (_type->HasTrait(VORTraitSymbolContainer))
          tearOff = new VORFeatureTearOff<VORIDifSymbolContainer>(this);
        break;
      case OwnAnswer::kActivation:
        if (_type->HasTrait(VORTraitActivation)) tearOff = new VORFeatureActivation(this);
        break;
      case OwnAnswer::kRedraw:
        if (_type->HasTrait(VORTraitRedraw)) tearOff = new VORFeatureRedraw(this);
        break;
      case OwnAnswer::kPathFromView:
        if (_type->HasTrait(VORTraitViewable)) tearOff = new VORFeaturePathFromView(this);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (tearOff) {
    *out = tearOff;
    return S_OK;
  }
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
  return Guarded([&] {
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
    change.Commit();
    return S_OK;
  });
}

HRESULT VORFeature::WriteRealAttribute(VORISpecAttrKey* key, double value, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      if (index != 1) return E_INVALIDARG;
      return Guarded([&] {
        ChangeScope change(this, a);
        At<double>(s.offset) = value;
        SetFlag(s.flag, true);
        change.Commit();
        return S_OK;
      });
    case VORAttributeSlot::BoundedRealList: {
      int maxSize = _type->Attributes()[static_cast<std::size_t>(a)].maxSize;
      if (index < 1 || index > Block()[s.count] + 1 || index > maxSize) return E_INVALIDARG;
      return Guarded([&] {
        ChangeScope change(this, a);
        unsigned char& count = Block()[s.count];
        At<double>(s.offset + 8u * static_cast<unsigned>(index - 1)) = value;
        if (index == count + 1) ++count;
        change.Commit();
        return S_OK;
      });
    }
    case VORAttributeSlot::RealList: {
      int count = static_cast<int>(At<RealVector>(s.offset).size());
      int maxSize = _type->Attributes()[static_cast<std::size_t>(a)].maxSize;
      if (index < 1 || index > count + 1 || (maxSize > 0 && index > maxSize)) return E_INVALIDARG;
      return Guarded([&] {
        ChangeScope change(this, a);
        RealVector& values = At<RealVector>(s.offset);
        if (index == count + 1)
          values.push_back(value);  // all or nothing
        else
          values[static_cast<std::size_t>(index - 1)] = value;
        change.Commit();
        return S_OK;
      });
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
  return Guarded([&] {
    ChangeScope change(this, a);
    SetFlag(s.flag, true);
    SetFlag(s.flag + 1, value != 0);
    change.Commit();
    return S_OK;
  });
}

// Index 0 appends to a list (the same feature may be listed any number of
// times) and sets a single value; index k > 0 replaces element k of a
// list. Nothing is taken out of any other attribute: a feature that
// another feature aggregates is refused by an aggregating attribute.
HRESULT VORFeature::WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature,
                                            int index, bool flag) {
  int a = _type->KeyIndex(key);
  if (a < 0 || !feature || flag) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  // A feature's parent and the ancestors of this one are what the checks
  // below read: they, and the write that acts on them, are one step under
  // the locks of both documents, so that of two threads aggregating one
  // feature (or two features into each other) at once only one succeeds.
  VORFeature* child = From(feature);
  VORDocumentLocks locks(Aggregates(a) ? _anchor : nullptr,
                         Aggregates(a) && child ? child->_anchor : nullptr);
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
  VORISpecObject* value = child ? child->AsSpecObject() : feature;
  if (s.storage == VORAttributeSlot::Component && At<VORISpecObject*>(s.offset) == value)
    return S_OK;  // already there
  if (s.storage == VORAttributeSlot::ComponentList && index > 0 &&
      At<ComponentVector>(s.offset)[static_cast<std::size_t>(index - 1)] == value)
    return S_OK;  // already there
  if (RefusesAggregation(a, value)) return E_INVALIDARG;
  return Guarded([&] {
    ChangeScope change(this, a);
    if (s.storage == VORAttributeSlot::Component) {
      VORISpecObject* old = At<VORISpecObject*>(s.offset);
      value->AddRef();  // the attribute's
      At<VORISpecObject*>(s.offset) = value;
      LinkAggregated(a, value);
      if (old) ReleaseValue(a, old);
    } else {
      ComponentVector& values = At<ComponentVector>(s.offset);
      if (index == 0) {
        values.push_back(value);  // all or nothing
        value->AddRef();
        LinkAggregated(a, value);
      } else {
        VORISpecObject*& place = values[static_cast<std::size_t>(index - 1)];
        VORISpecObject* old = place;
        value->AddRef();
        place = value;
        LinkAggregated(a, value);
        ReleaseValue(a, old);
      }
    }
    change.Commit();
    return S_OK;
  });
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
  return Guarded([&] {
    ChangeScope change(this, a);
    At<std::string>(s.offset) = value;  // all or nothing
    SetFlag(s.flag, true);
    change.Commit();
    return S_OK;
  });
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

HRESULT VORFeature::SetParameter(int index, bool set, double value) {
  return Guarded([&] {
    ChangeScope change(this, index, true);
    At<double>(_type->ParameterOffset(index)) = set ? value : 0.0;
    SetFlag(_type->ParameterFlag(index), set);
    change.Commit();
    return S_OK;
  });
}

// --- whole values ---------------------------------------------------------

void VORFeature::TakeSnapshot(int index, VORAttributeSnapshot& out) const {
  TakeSnapshot(index, out, nullptr, nullptr);
}

void VORFeature::TakeSnapshot(int index, VORAttributeSnapshot& out, ComponentMap map,
                              void* context) const {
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
        out.components.emplace_back(map ? map(context, v) : v);
        out.set = true;
      }
      break;
    case VORAttributeSlot::ComponentList:
      for (VORISpecObject* v : At<ComponentVector>(s.offset))
        out.components.emplace_back(map ? map(context, v) : v);
      out.set = !out.components.empty();
      break;
    case VORAttributeSlot::String:
      out.set = Flag(s.flag);
      out.text = At<std::string>(s.offset);
      break;
  }
}

void VORFeature::RestoreSnapshot(int index, const VORAttributeSnapshot& in) {
  PreparedValue value;
  PrepareValue(index, false, in, value);
  InstallValue(value);
}

void VORFeature::TakeParameterSnapshot(int index, VORAttributeSnapshot& out) const {
  out.reals.assign(1, At<double>(_type->ParameterOffset(index)));
  out.set = HasParameterValue(index);
}

void VORFeature::RestoreParameterSnapshot(int index, const VORAttributeSnapshot& in) {
  PreparedValue value;
  PrepareValue(index, true, in, value);
  InstallValue(value);
}

VORFeature::PreparedValue::~PreparedValue() {
  for (VORISpecObject* value : components) value->Release();
}

void VORFeature::PrepareValue(int index, bool parameter, const VORAttributeSnapshot& in,
                              PreparedValue& out) const {
  out.index = -1;
  out.parameter = parameter;
  out.set = in.set;
  out.count = 0;
  out.reals.clear();
  out.text.clear();
  for (VORISpecObject* value : out.components) value->Release();
  out.components.clear();
  const VORAttributeSlot::Storage storage =
      parameter ? VORAttributeSlot::Real : _type->Slot(index).storage;
  switch (storage) {
    case VORAttributeSlot::Real:
    case VORAttributeSlot::Boolean:
    case VORAttributeSlot::BoundedRealList:
      out.count =
          static_cast<int>(std::min<std::size_t>(in.reals.size(), PreparedValue::kInlineReals));
      std::copy(in.reals.begin(), in.reals.begin() + out.count, out.inlineReals);
      break;
    case VORAttributeSlot::RealList:
      out.reals = in.reals;
      break;
    case VORAttributeSlot::String:
      out.text = in.text;
      break;
    case VORAttributeSlot::Component:
    case VORAttributeSlot::ComponentList: {
      const std::size_t n = storage == VORAttributeSlot::Component
                                ? std::min<std::size_t>(1, in.components.size())
                                : in.components.size();
      out.components.reserve(n);
      for (std::size_t k = 0; k < n; ++k) {
        VORISpecObject* value = static_cast<VORISpecObject*>(in.components[k].GetPointer());
        if (!value) continue;
        value->AddRef();
        out.components.push_back(value);  // room was made
      }
      break;
    }
  }
  out.index = index;
}

void VORFeature::InstallValue(PreparedValue& in) noexcept {
  const int index = in.index;
  if (index < 0) return;
  in.index = -1;
  if (in.parameter) {
    At<double>(_type->ParameterOffset(index)) = in.count > 0 ? in.inlineReals[0] : 0.0;
    SetFlag(_type->ParameterFlag(index), in.set);
    return;
  }
  const VORAttributeSlot& s = _type->Slot(index);
  const int maxSize = _type->Attributes()[static_cast<std::size_t>(index)].maxSize;
  switch (s.storage) {
    case VORAttributeSlot::Real: {
      const bool set = in.set && in.count > 0;
      At<double>(s.offset) = set ? in.inlineReals[0] : 0.0;
      SetFlag(s.flag, set);
      break;
    }
    case VORAttributeSlot::BoundedRealList: {
      int count = std::min(in.count, maxSize);
      for (int k = 0; k < count; ++k)
        At<double>(s.offset + 8u * static_cast<unsigned>(k)) = in.inlineReals[k];
      Block()[s.count] = static_cast<unsigned char>(count);
      break;
    }
    case VORAttributeSlot::RealList:
      At<RealVector>(s.offset).swap(in.reals);
      break;
    case VORAttributeSlot::Boolean: {
      const bool set = in.set && in.count > 0;
      SetFlag(s.flag, set);
      SetFlag(s.flag + 1, set && in.inlineReals[0] != 0.0);
      break;
    }
    case VORAttributeSlot::Component:
    case VORAttributeSlot::ComponentList: {
      ComponentVector& incoming = in.components;
      // A feature that another feature aggregates by now cannot come in:
      // it would have two parents.
      if (Aggregates(index)) {
        std::size_t kept = 0;
        for (VORISpecObject* value : incoming) {
          VORFeature* child = From(value);
          if (child && child->_parent && child->_parent != this)
            value->Release();
          else
            incoming[kept++] = value;
        }
        incoming.resize(kept);  // smaller: allocates nothing
      }
      // The new values are linked before the old ones go, so that a value
      // in both never drops to no reference or no parent in between.
      for (VORISpecObject* value : incoming) LinkAggregated(index, value);
      if (s.storage == VORAttributeSlot::Component) {
        VORISpecObject* old = At<VORISpecObject*>(s.offset);
        At<VORISpecObject*>(s.offset) = incoming.empty() ? nullptr : incoming[0];
        incoming.clear();
        if (old) ReleaseValue(index, old);
      } else {
        At<ComponentVector>(s.offset).swap(incoming);
        for (VORISpecObject* old : incoming) ReleaseValue(index, old);
        incoming.clear();
      }
      break;
    }
    case VORAttributeSlot::String:
      At<std::string>(s.offset).swap(in.text);
      if (!in.set) At<std::string>(s.offset).clear();
      SetFlag(s.flag, in.set);
      break;
  }
}

// --- facets ---------------------------------------------------------------

// The parent is a pointer that holds no reference: it is read, and a
// reference taken, under the document's lock, under which a parent that
// goes (or a document's end that takes it apart) clears it first. A parent
// whose last reference is already gone is no parent any more.
VORISpecObject* VORFeature::SpecObjectFacet::GetParentFeature() {
  VORFeature* feature = TheOwner();
  std::unique_lock<std::recursive_mutex> lock;
  if (feature->_anchor) lock = std::unique_lock<std::recursive_mutex>(feature->_anchor->Mutex());
  VORFeature* parent = feature->_parent;
  if (!parent || !parent->AddRefUnlessReleased()) return nullptr;
  return parent->AsSpecObject();
}

// The document is read under its anchor's lock: another thread may be
// releasing its last reference, which clears it under the same lock.
VORIContainer* VORFeature::SpecObjectFacet::GetContainer() {
  VORFeature* feature = TheOwner();
  VORDocumentAnchor* anchor = feature->_anchor;
  if (!anchor) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(anchor->Mutex());
  VORFeatureDocument* document = anchor->Document();
  if (!document || !feature->InDocument()) return nullptr;
  document->AddRef();
  return document;
}

HRESULT VORFeature::SpecObjectFacet::SetFeatureId(const char* id) {
  if (!id || !*id) return E_INVALIDARG;
  VORFeature* feature = TheOwner();
  if (VORDocumentAnchor* anchor = feature->_anchor) {
    std::lock_guard<std::recursive_mutex> lock(anchor->Mutex());
    if (VORFeatureDocument* document = anchor->Document())
      return document->RenameFeature(feature, id);
  }
  try {
    feature->AssignId(id);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT VORFeature::RecorderFacet::RecordModification(VORBaseUnknown* feature) {
  // The feature is nearly always the recorder's own; only another one needs
  // the cast.
  VORFeature* own = TheOwner();
  VORFeature* target = feature == own ? own : From(feature);
  if (!target) return E_INVALIDARG;
  target->AddModification();
  // Only a journaling document has a step to close (turning journaling
  // off drops the open step).
  VORDocumentAnchor* anchor = target->_anchor;
  if (anchor && anchor->MayJournal()) {
    std::lock_guard<std::recursive_mutex> lock(anchor->Mutex());
    if (VORFeatureDocument* document = anchor->Document()) document->OnModificationEvent();
  }
  return S_OK;
}

int VORFeature::RecorderFacet::CountRecordedModifications(VORBaseUnknown* feature) {
  VORFeature* target = From(feature);
  return target ? target->CountModifications() : 0;
}
