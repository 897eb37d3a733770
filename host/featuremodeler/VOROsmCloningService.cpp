// VOROsmCloningService: deep copies of features and what they aggregate.
//
// Clone walks the cloned set in pre-order (each added feature, then the
// features it aggregates, attribute by attribute in declaration order and
// list order) and creates each member's clone in the container when the
// walk first reaches it, so that every member is read while it is at
// hand rather than once per pass. Values are copied as they are (reals,
// booleans, texts, parameters); component values are re-pointed to the
// clone when they lie in the set and kept when they lie outside it, so a
// member whose type can hold features gets its values once every clone
// exists, the others at once. A Clone that fails (memory, or a feature
// the container does not make) takes the clones it made out of the
// container again, so that nothing is left half cloned.
#include "VOROsmCloningService.h"

#include <cstdint>
#include <new>
#include <vector>

#include "VORFeature.h"
#include "VORFeatureDocument.h"

VOROsmCloningService::Visitor::~Visitor() = default;

VOROsmCloningService::VOROsmCloningService() = default;
VOROsmCloningService::~VOROsmCloningService() = default;

HRESULT VOROsmCloningService::OpenTransaction(VORBaseUnknown* source, VORBaseUnknown* container) {
  if (!source || !container) return E_INVALIDARG;
  VORIContainer_var target(container);
  if (!target) return E_INVALIDARG;
  if (_open) return E_UNEXPECTED;
  _source = source;
  _container = target;
  _open = true;
  return S_OK;
}

HRESULT VOROsmCloningService::AddFeatureToClone(VORBaseUnknown* feature,
                                                VORBaseUnknown* container) {
  if (!_open) return E_UNEXPECTED;
  if (!VORFeature::From(feature)) return E_INVALIDARG;
  // The clones all go to the transaction's container; another one named
  // here is a caller's mistake.
  if (container && VORIContainer_var(container) != _container) return E_INVALIDARG;
  try {
    _toClone.emplace_back(VORFeature::From(feature));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

namespace {

// The members of the cloned set by the pointer that component values
// hold them by (their object facet), each to its place in pre-order: an
// open-addressing table with linear probing, a power of two in size and
// at most half full, so that a member costs no heap block of its own and
// a look-up reads one slot most of the time.
class Positions {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  /// Gives `member` the next place unless it has one; true when it had none.
  bool Add(const VORISpecObject* member) {
    if ((_size + 1) * 2 > _slots.size()) Grow();
    Slot& s = _slots[Probe(_slots, member)];
    if (s.member) return false;
    s = Slot{member, _size++};
    return true;
  }

  /// The place of `member`, or kNone.
  std::size_t Find(const VORISpecObject* member) const {
    if (_slots.empty()) return kNone;
    const Slot& s = _slots[Probe(_slots, member)];
    return s.member ? s.place : kNone;
  }

 private:
  struct Slot {
    const VORISpecObject* member;  // null: empty
    std::size_t place;
  };

  // The slot holding `member`, or the empty one where it would go.
  static std::size_t Probe(const std::vector<Slot>& slots, const VORISpecObject* member) {
    const std::size_t mask = slots.size() - 1;
    // Fibonacci hashing of the address: its low bits are alignment.
    std::size_t i =
        static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(member) >> 4) * 0x9E3779B97F4A7C15ull >> 32) &
        mask;
    while (slots[i].member && slots[i].member != member) i = (i + 1) & mask;
    return i;
  }

  void Grow() {
    std::vector<Slot> grown(_slots.empty() ? 64 : 2 * _slots.size(), Slot{nullptr, 0});
    for (const Slot& s : _slots)
      if (s.member) grown[Probe(grown, s.member)] = s;
    _slots.swap(grown);
  }

  std::vector<Slot> _slots;  // empty, or a power of two in size
  std::size_t _size = 0;
};

// Walks `feature` and what it aggregates in pre-order; `onNew` sees each
// member once, when it is first reached, and its failure stops the walk.
template <class OnNew>
HRESULT Gather(VORFeature* feature, Positions& position, OnNew& onNew) {
  if (!position.Add(feature->AsSpecObject())) return S_OK;
  HRESULT hr = onNew(feature);
  if (FAILED(hr)) return hr;
  const VORFeatureType* type = feature->Type();
  VORISpecAttrAccess* access = feature->AsAttrAccess();
  for (std::size_t i = 0; i < type->Attributes().size(); ++i) {
    const VORAttributeDeclaration& a = type->Attributes()[i];
    if (!a.aggregating) continue;
    VORISpecAttrKey* key = type->Key(static_cast<int>(i));
    int count = access->CountListAttribute(key);
    int first = a.kind == VORAttrKind::Component ? 0 : 1;
    for (int k = first; k < first + count; ++k) {
      VORISpecObject_var child =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, k));
      if (VORFeature* f = VORFeature::From(child)) {
        hr = Gather(f, position, onNew);
        if (FAILED(hr)) return hr;
      }
    }
  }
  return S_OK;
}

// True when no value of `type` can hold a feature, so that a clone's
// values need nothing of the rest of the set.
bool HoldsNoFeatures(const VORFeatureType* type) {
  for (const VORAttributeDeclaration& a : type->Attributes())
    if (a.kind == VORAttrKind::Component || a.kind == VORAttrKind::ComponentList) return false;
  return true;
}

// Room for one more element, made before anything that must be recorded
// in `v` exists, so that recording it cannot fail.
template <class T>
void MakeRoom(std::vector<T>& v) {
  if (v.size() == v.capacity()) v.reserve(v.empty() ? 16 : 2 * v.size());
}

struct RemapContext {
  const Positions* position;
  const std::vector<VORFeature*>* clones;
};

// A component value as the clone holds it: the member's clone for a
// member of the set, the value itself for a feature outside it. Values
// are nearly always held by the member's object facet and found without
// reading the member; any other pointer is resolved to its feature first.
VORISpecObject* Remap(void* context, VORISpecObject* value) {
  const RemapContext& c = *static_cast<const RemapContext*>(context);
  std::size_t place = c.position->Find(value);
  if (place == Positions::kNone) {
    VORFeature* f = VORFeature::From(value);
    if (!f) return value;
    place = c.position->Find(f->AsSpecObject());
    if (place == Positions::kNone) return value;
  }
  return (*c.clones)[place]->AsSpecObject();
}

void CopyValues(VORFeature* from, VORFeature* to, VORAttributeSnapshot& value,
                RemapContext* remap) {
  const VORFeatureType* type = from->Type();
  for (std::size_t i = 0; i < type->Attributes().size(); ++i) {
    const int index = static_cast<int>(i);
    from->TakeSnapshot(index, value, remap ? &Remap : nullptr, remap);
    to->RestoreSnapshot(index, value);
  }
  for (std::size_t i = 0; i < type->Parameters().size(); ++i) {
    from->TakeParameterSnapshot(static_cast<int>(i), value);
    to->RestoreParameterSnapshot(static_cast<int>(i), value);
  }
}

}  // namespace

HRESULT VOROsmCloningService::Clone() {
  if (!_open || _cloned || _toClone.empty()) return E_UNEXPECTED;
  VORFeatureDocument* document = dynamic_cast<VORFeatureDocument*>(_container.GetPointer());
  // The clones are one change of the document's history: one step, or
  // part of the calling thread's transaction.
  if (document && FAILED(document->BeginTransaction())) return E_OUTOFMEMORY;
  std::vector<VORFeature*> clones;  // made so far, held by the container
  HRESULT result = E_FAIL;
  try {
    result = CloneInto(clones);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  if (FAILED(result) && document) document->DiscardFeatures(clones);
  if (document) document->EndTransaction();
  if (SUCCEEDED(result)) {
    _cloned = true;
    return result;
  }
  _pairs.clear();
  return result;
}

HRESULT VOROsmCloningService::CloneInto(std::vector<VORFeature*>& clones) {
  // Each member's clone is made when the walk first reaches it, while the
  // member is at hand; a clone whose values hold no features gets them at
  // once. The others get theirs when every clone exists, since a value
  // may point to a member the walk reaches later.
  std::vector<VORFeature*> order;
  std::vector<std::size_t> deferred;  // places in `order` still without values
  Positions position;
  VORAttributeSnapshot value;  // reused: its room is made once
  auto onNew = [&](VORFeature* f) -> HRESULT {
    MakeRoom(order);
    MakeRoom(clones);  // so that a clone made is always recorded
    MakeRoom(_pairs);
    const bool copyNow = HoldsNoFeatures(f->Type());
    if (!copyNow) MakeRoom(deferred);
    VORISpecObject_var made = VORTakeHandedOut<VORISpecObject_var>(
        _container->CreateFeature(f->Type()->Name().c_str(), nullptr));
    VORFeature* clone = VORFeature::From(made);
    if (!clone) return made ? E_FAIL : E_OUTOFMEMORY;  // not made, or not a host feature
    clones.push_back(clone);
    _pairs.push_back(Pair{VORBaseUnknown_var(f), VORBaseUnknown_var(clone)});
    if (!copyNow) deferred.push_back(order.size());
    order.push_back(f);
    if (copyNow) CopyValues(f, clone, value, nullptr);
    return S_OK;
  };
  for (const VORBaseUnknown_var& f : _toClone) {
    HRESULT hr = Gather(VORFeature::From(f), position, onNew);
    if (FAILED(hr)) return hr;
  }

  RemapContext remap{&position, &clones};
  for (std::size_t n : deferred) CopyValues(order[n], clones[n], value, &remap);
  return S_OK;
}

HRESULT VOROsmCloningService::VisitAssociations(Visitor& visitor) {
  if (!_cloned) return E_UNEXPECTED;
  for (const Pair& p : _pairs) {
    HRESULT hr = visitor.Visit(p.item, p.clone);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
