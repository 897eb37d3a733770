// VORFeature: a feature's block (its value block and identifier laid out
// by its type's declaration), its lifetime, and the facets that name its
// container and record its modifications. Its attribute access and
// parameters are in VORFeatureAttributes.cpp, its whole values for the
// history and the cloning service in VORFeatureJournal.cpp, its parent in
// VORFeatureAggregation.cpp, the interfaces it answers in
// VORFeatureQueries.cpp.
#include "VORFeature.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <typeinfo>
#include <vector>

#include "VORComponentAccess.h"
#include "VORFeatureDocument.h"
#include "VORLogs.h"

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

VORMetaClass* VORFeature::GetMetaObject() const { return _type->LateType(); }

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

// --- facets ---------------------------------------------------------------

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
