// VORFeatureDocument: features by identifier, their lifetime, and undo and
// redo over journaled changes.
//
// Allocation failures: every operation that allocates does so before it
// changes anything, or puts back what it changed; what reaches the caller
// is a null feature or E_OUTOFMEMORY, and the history stays as it was.
// Journal entries, steps and undo steps are made room for ahead, so that
// journaling a change that was made, and closing a step, cannot fail.
#include "VORFeatureDocument.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "VORComponentAccess.h"
#include "VORFeature.h"
#include "VORLogs.h"

namespace {

typedef std::lock_guard<std::recursive_mutex> Lock;

// The documents, told apart for the threads' last changes below (an
// address may serve a later document).
std::atomic<std::uint64_t> g_documents{0};

// The step this thread made last, of its own, in a document: the writes
// of the same value that follow it join it (a position reset and then
// written coordinate by coordinate is one change), until the thread sends
// a modification event or closes the step, or the history replays a step.
struct LastChange {
  std::uint64_t document = 0;    // the document's serial; 0 for none
  std::uint64_t generation = 0;  // its history's, when the step was made
  std::size_t step = 0;          // the step's place in the undo steps
};
thread_local LastChange t_lastChange;

constexpr std::size_t kNotHeld = static_cast<std::size_t>(-1);

/// Room for one more element in `v`, grown geometrically.
template <class T>
void ReserveOneMore(std::vector<T>& v) {
  if (v.size() < v.capacity()) return;
  v.reserve(std::max<std::size_t>(8, 2 * v.capacity()));
}

/// Room for `count` more elements in `v`, grown geometrically.
template <class T>
void ReserveMore(std::vector<T>& v, std::size_t count) {
  if (v.capacity() - v.size() >= count) return;
  v.reserve(std::max(v.size() + count, 2 * v.capacity()));
}

}  // namespace

VORFeatureDocument::VORFeatureDocument()
    : _undo(this),
      _removal(this),
      _anchor(new VORDocumentAnchor(this)),
      _serial(g_documents.fetch_add(1, std::memory_order_relaxed) + 1) {}

VORFeatureDocument::~VORFeatureDocument() {
  // No feature reaches this document any more (Release cleared the
  // anchor), but other threads may still hold some of its features and
  // read them, those a removal took out included. The journal's references
  // go first; then the features that no holder can reach are taken apart,
  // so that those referencing each other (a current representation, a back
  // reference) are freed with the rest, and the others are left whole to
  // their holders. Under the lock, so that no holder reaches a feature
  // through a parent meanwhile.
  {
    Lock lock(_anchor->Mutex());
    ClearHistory(true);
  }
  std::vector<VORFeature*> features;
  features.swap(_features);
  _byId.Clear();
  for (VORFeature* f : features) f->Release();
  _anchor->Release();
}

void VORFeatureDocument::UnlinkUnreachable(const std::vector<VORFeature*>& held,
                                           bool list) noexcept {
  typedef kvr::internal::ComponentAccess Access;
  try {
    // Only features that can hold others have links to break. A holder
    // that something outside the document references (a handle, an
    // adapter in use, a feature of another document) counts more
    // references than the document (or the caller, for a feature the
    // history held) and its holders give it: it, and all it holds, stay
    // linked. The rest nobody outside reaches: breaking their links is
    // what frees a cycle among them.
    std::vector<VORFeature*> holders;
    if (list)
      for (VORFeature* f : _features)
        if (f->Type()->HasComponents()) holders.push_back(f);
    for (VORFeature* f : held)
      if (f->Type()->HasComponents()) holders.push_back(f);
    if (holders.empty()) return;
    std::sort(holders.begin(), holders.end());
    auto placeOf = [&](VORISpecObject* value) -> std::size_t {
      VORFeature* f = VORFeature::From(value);
      if (!f || f->Anchor() != _anchor || !f->Type()->HasComponents()) return kNotHeld;
      auto at = std::lower_bound(holders.begin(), holders.end(), f);
      return at != holders.end() && *at == f ? static_cast<std::size_t>(at - holders.begin())
                                             : kNotHeld;
    };
    std::vector<ULONG> inside(holders.size(), 1);  // the document's, or the caller's
    for (VORFeature* h : holders)
      h->VisitComponents([&](VORISpecObject* value) {
        const std::size_t place = placeOf(value);
        if (place != kNotHeld) ++inside[place];
      });
    std::vector<bool> reached(holders.size(), false);
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < holders.size(); ++i)
      if (Access::Count(holders[i]) > inside[i]) {
        reached[i] = true;
        pending.push_back(i);
      }
    while (!pending.empty()) {
      VORFeature* h = holders[pending.back()];
      pending.pop_back();
      h->VisitComponents([&](VORISpecObject* value) {
        const std::size_t place = placeOf(value);
        if (place == kNotHeld || reached[place]) return;
        reached[place] = true;
        pending.push_back(place);
      });
    }
    for (std::size_t i = 0; i < holders.size(); ++i)
      if (!reached[i]) holders[i]->UnlinkComponents();
  } catch (const std::bad_alloc&) {
    VORSysLogError(
        "VORFeatureDocument: no memory to find the features that nothing holds any more; "
        "features that reference each other stay");
  }
}

ULONG VORFeatureDocument::AddRef() {
  return _references.fetch_add(1, std::memory_order_relaxed) + 1;
}

ULONG VORFeatureDocument::Release() {
  ULONG count = _references.load(std::memory_order_acquire);
  while (count > 1) {
    if (_references.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
      return count - 1;
  }
  {
    Lock lock(_anchor->Mutex());
    count = _references.load(std::memory_order_acquire);
    if (count == 0) {
      VORSysLogError("VORFeatureDocument: release of a document that holds no reference");
      return 0;
    }
    count = _references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count > 0) return count;
    _anchor->_document = nullptr;
    _anchor->_journaling.store(false, std::memory_order_release);
  }
  delete this;
  return 0;
}

HRESULT VORFeatureDocument::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_VORIContainer || iid == IID_VORBaseUnknown) {
    AddRef();
    *out = static_cast<VORIContainer*>(this);
    return S_OK;
  }
  if (iid == IID_VORIDibUndoHistory) {
    AddRef();
    *out = &_undo;
    return S_OK;
  }
  if (iid == IID_VORIContainerRemoval) {
    AddRef();
    *out = &_removal;
    return S_OK;
  }
  return E_NOINTERFACE;
}

VORISpecObject* VORFeatureDocument::CreateFeature(const char* typeName, const char* id) {
  const VORFeatureType* type = VORFeatureCatalog::Find(typeName);
  if (!type) return nullptr;
  Lock lock(_anchor->Mutex());
  try {
    std::string name;
    if (id) {
      if (!*id || _byId.Find(id)) return nullptr;
      name = id;
    } else {
      do {
        name = type->Name() + "." + std::to_string(_nextId++);
      } while (_byId.Find(name.c_str()));
    }
    const bool journaling = IsJournaling();
    if (journaling) ReserveChange();
    ReserveOneMore(_features);
    VORFeature* feature = VORFeature::Create(type, this, name.c_str());
    const std::size_t position = _features.size();
    _features.push_back(feature);  // cannot fail: room was made
    try {
      _byId.Insert(position);
    } catch (...) {
      _features.pop_back();
      feature->SetPlace(VORFeature::kOut);
      feature->Release();
      throw;
    }
    if (journaling)
      JournalEntry(Change{VORBaseUnknown_var(feature),
                          feature,
                          static_cast<int>(position),
                          Change::Made,
                          {},
                          {},
                          {}});
    feature->AddRef();  // the caller's; the document keeps the first
    return feature->AsSpecObject();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int VORFeatureDocument::CountFeatures() {
  Lock lock(_anchor->Mutex());
  return static_cast<int>(_features.size());
}

VORISpecObject* VORFeatureDocument::GetFeature(int index) {
  Lock lock(_anchor->Mutex());
  if (index < 1 || index > static_cast<int>(_features.size())) return nullptr;
  return _features[static_cast<std::size_t>(index - 1)]->AsSpecObject();
}

VORISpecObject* VORFeatureDocument::FindFeature(const char* id) {
  if (!id) return nullptr;
  Lock lock(_anchor->Mutex());
  VORFeature* feature = _byId.Find(id);
  return feature ? feature->AsSpecObject() : nullptr;
}

HRESULT VORFeatureDocument::RenameFeature(VORFeature* feature, const char* id) {
  if (!feature || !id || !*id) return E_INVALIDARG;
  Lock lock(_anchor->Mutex());
  if (std::strcmp(feature->Id(), id) == 0) return S_OK;
  if (_byId.Find(id) || _byId.Find(feature->Id()) != feature)
    return E_INVALIDARG;  // taken, or not one of this document's features
  try {
    const bool journaling = IsJournaling();
    Change change{VORBaseUnknown_var(feature), feature, 0, Change::Renamed, {}, {}, {}};
    if (journaling) {
      change.before.text = feature->Id();
      change.after.text = id;
      ReserveChange();
    }
    VORFeature::IdSpace room;
    feature->PrepareId(id, room);
    const std::size_t position = _byId.Erase(feature->Id());
    feature->InstallId(id, room);
    _byId.Insert(position);  // cannot fail: the index held it a moment ago
    if (journaling) JournalEntry(std::move(change));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void VORFeatureDocument::DiscardFeatures(const std::vector<VORFeature*>& made) noexcept {
  Lock lock(_anchor->Mutex());
  Transaction* own = OwnTransaction();
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    VORFeature* feature = *it;
    // Its entry of making: in this thread's transaction, or a step of its
    // own, wherever other threads' changes put it.
    auto isMaking = [feature](const Change& c) {
      return c.kind == Change::Made && c.feature == feature;
    };
    if (own) {
      auto e = std::find_if(own->changes.rbegin(), own->changes.rend(), isMaking);
      if (e != own->changes.rend()) own->changes.erase(std::next(e).base());
    } else {
      auto e = std::find_if(_undoSteps.rbegin(), _undoSteps.rend(), [&](const Step& step) {
        return step.size() == 1 && isMaking(step[0]);
      });
      if (e != _undoSteps.rend()) {
        _undoSteps.erase(std::next(e).base());
        ++_generation;
      }
    }
    const std::size_t position = PositionOf(feature);
    if (position == VORFeatureIdIndex::kNone) continue;
    feature->UnlinkComponents();
    TakeOut(feature, position);
    feature->Release();
  }
}

HRESULT VORFeatureDocument::DiscardFeatures(VORISpecObject* const* features, int count) {
  if (count < 0 || (count > 0 && !features)) return E_INVALIDARG;
  Lock lock(_anchor->Mutex());
  // Everything is checked before anything changes: the features are
  // this document's, each once, with no parent outside the list, and,
  // while the history journals, made in the calling thread's open
  // transaction (whose entries about them then go with them).
  std::vector<VORFeature*> listed;  // sorted, to be searched
  std::vector<VORFeature*> discarded;
  std::vector<std::size_t> positions;
  try {
    listed.reserve(static_cast<std::size_t>(count));
    discarded.reserve(static_cast<std::size_t>(count));
    positions.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < count; ++i) {
    VORFeature* feature = VORFeature::From(features[i]);
    if (!feature || !feature->InDocument() || _byId.Find(feature->Id()) != feature)
      return E_INVALIDARG;
    listed.push_back(feature);
  }
  std::sort(listed.begin(), listed.end());
  if (std::adjacent_find(listed.begin(), listed.end()) != listed.end()) return E_INVALIDARG;
  auto isListed = [&](const VORFeature* f) {
    return std::binary_search(listed.begin(), listed.end(), f);
  };
  for (VORFeature* feature : listed)
    if (feature->Parent() && !isListed(feature->Parent())) return E_INVALIDARG;
  Transaction* own = nullptr;
  if (IsJournaling()) {
    own = OwnTransaction();
    if (!own) return E_INVALIDARG;  // made in steps of their own, closed
    std::size_t made = 0;
    for (const Change& c : own->changes)
      if (c.kind == Change::Made && isListed(c.feature)) ++made;
    if (made != listed.size()) return E_INVALIDARG;
  }

  // From here nothing allocates. The entries about the features go first
  // (the journal's references with them), in place.
  if (own) {
    auto about = [&](const Change& c) { return c.feature && isListed(c.feature); };
    own->changes.erase(std::remove_if(own->changes.begin(), own->changes.end(), about),
                       own->changes.end());
  }
  // Their values go before any of them leaves, so that features holding
  // each other let go of each other and end with their last handle.
  for (VORFeature* feature : listed) feature->UnlinkComponents();
  for (std::size_t k = 0; k < _features.size() && discarded.size() < listed.size(); ++k)
    if (isListed(_features[k])) {
      discarded.push_back(_features[k]);  // room was made
      positions.push_back(k);
    }
  TakeOutAll(discarded, positions, false);
  return S_OK;
}

namespace {

// A component attribute's value as a snapshot would hold it.
bool IsComponent(const VORAttributeDeclaration& declaration) {
  return declaration.kind == VORAttrKind::Component ||
         declaration.kind == VORAttrKind::ComponentList;
}

}  // namespace

HRESULT VORFeatureDocument::RemoveFeatures(VORISpecObject* const* features, int count) {
  if (count < 0 || (count > 0 && !features)) return E_INVALIDARG;
  if (count == 0) return S_OK;
  // The walk down, the holders' values and the list are read, and changed,
  // in one step under the lock that every aggregating write of these
  // features takes, and every journaled write.
  Lock lock(_anchor->Mutex());
  try {
    // The features given, and every feature they aggregate, down.
    std::unordered_set<const VORFeature*> removed;
    std::vector<VORFeature*> walk;
    for (int i = 0; i < count; ++i) {
      VORFeature* feature = VORFeature::From(features[i]);
      if (!feature || !feature->InDocument() || _byId.Find(feature->Id()) != feature ||
          !removed.insert(feature).second)
        return E_INVALIDARG;
      walk.push_back(feature);
    }
    VORAttributeSnapshot value;
    while (!walk.empty()) {
      VORFeature* feature = walk.back();
      walk.pop_back();
      const std::vector<VORAttributeDeclaration>& attributes = feature->Type()->Attributes();
      for (std::size_t a = 0; a < attributes.size(); ++a) {
        if (!attributes[a].aggregating || !IsComponent(attributes[a])) continue;
        feature->TakeSnapshot(static_cast<int>(a), value);
        for (const VORBaseUnknown_var& held : value.components) {
          VORFeature* child = VORFeature::From(held.GetPointer());
          if (child && child->Anchor() == _anchor && child->InDocument() &&
              removed.insert(child).second)
            walk.push_back(child);
        }
      }
    }

    // Every other feature's attributes that hold one of them, without it.
    struct Holding {
      VORFeature* holder;
      int index;
      VORAttributeSnapshot before, after;
      VORFeature::PreparedValue value;
    };
    std::vector<std::unique_ptr<Holding>> holdings;
    std::vector<VORFeature*> leaving;
    std::vector<std::size_t> positions;
    for (std::size_t k = 0; k < _features.size(); ++k) {
      VORFeature* feature = _features[k];
      if (removed.count(feature)) {
        leaving.push_back(feature);
        positions.push_back(k);
        continue;
      }
      if (!feature->Type()->HasComponents()) continue;
      const std::vector<VORAttributeDeclaration>& attributes = feature->Type()->Attributes();
      for (std::size_t a = 0; a < attributes.size(); ++a) {
        if (!IsComponent(attributes[a])) continue;
        auto holding = std::make_unique<Holding>();
        feature->TakeSnapshot(static_cast<int>(a), holding->before);
        holding->after.set = holding->before.set;
        for (const VORBaseUnknown_var& held : holding->before.components)
          if (!removed.count(VORFeature::From(held.GetPointer())))
            holding->after.components.push_back(held);
        if (holding->after.components.size() == holding->before.components.size()) continue;
        holding->after.set = !holding->after.components.empty();
        holding->holder = feature;
        holding->index = static_cast<int>(a);
        feature->PrepareValue(holding->index, false, holding->after, holding->value);
        holdings.push_back(std::move(holding));
      }
    }

    // Room for the journal, then nothing allocates.
    const bool journaling = IsJournaling();
    Step changes;
    if (journaling) {
      changes.reserve(holdings.size() + 1);
      Change removal{VORBaseUnknown_var(), nullptr, 0, Change::Removed, {}, {}, {}};
      removal.before.set = true;
      removal.before.components.reserve(leaving.size());
      removal.before.reals.reserve(leaving.size());
      for (std::size_t i = 0; i < leaving.size(); ++i) {
        removal.before.components.emplace_back(leaving[i]->AsSpecObject());
        removal.before.reals.push_back(static_cast<double>(positions[i]));
      }
      ReserveStep(holdings.size() + 1);
      for (std::unique_ptr<Holding>& holding : holdings)
        changes.push_back(Change{VORBaseUnknown_var(holding->holder),
                                 holding->holder,
                                 holding->index,
                                 Change::Attribute,
                                 std::move(holding->before),
                                 std::move(holding->after),
                                 {}});
      changes.push_back(std::move(removal));
    }
    for (std::unique_ptr<Holding>& holding : holdings)
      holding->holder->InstallValue(holding->value);
    // The journal holds the features already: they are the history's now.
    TakeOutAll(leaving, positions, journaling);
    if (journaling) JournalStep(std::move(changes));
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT VORFeatureDocument::RemoveFromAttribute(VORISpecObject* holder, VORISpecAttrKey* key,
                                                VORISpecObject* feature) {
  VORFeature* owner = VORFeature::From(holder);
  if (!owner || !feature || owner->Anchor() != _anchor) return E_INVALIDARG;
  // A host feature is held as its own feature interface, whichever
  // interface of it names it here. Its parent changes under its own
  // document's lock, which an aggregating write takes with the holder's to
  // check it: both are held from the look-up to the write.
  VORFeature* named = VORFeature::From(feature);
  const VORBaseUnknown* value = named ? named->AsSpecObject() : feature;
  VORDocumentLocks locks(_anchor, named ? named->Anchor() : nullptr);
  if (!owner->InDocument() || _byId.Find(owner->Id()) != owner) return E_INVALIDARG;
  const int index = owner->Type()->KeyIndex(key);
  if (index < 0 || !IsComponent(owner->Type()->Attributes()[static_cast<std::size_t>(index)]))
    return E_INVALIDARG;
  try {
    VORAttributeSnapshot before, after;
    owner->TakeSnapshot(index, before);
    for (const VORBaseUnknown_var& held : before.components)
      if (held.GetPointer() != value) after.components.push_back(held);
    if (after.components.size() == before.components.size()) return S_FALSE;
    after.set = !after.components.empty();
    VORFeature::PreparedValue prepared;
    owner->PrepareValue(index, false, after, prepared);
    const bool journaling = IsJournaling();
    if (journaling) ReserveChange();
    owner->InstallValue(prepared);
    if (journaling) {
      // A change of its own: it joins no write before it, and none after it
      // joins it.
      const bool inTransaction = OwnTransaction() != nullptr;
      if (!inTransaction) EndOwnChange();
      Journal(owner, index, false, std::move(before), std::move(after));
      if (!inTransaction) EndOwnChange();
    }
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void VORFeatureDocument::TakeOutAll(const std::vector<VORFeature*>& features,
                                    const std::vector<std::size_t>& positions,
                                    bool heldByHistory) noexcept {
  if (features.empty()) return;
  for (VORFeature* feature : features) {
    _byId.Erase(feature->Id());
    feature->SetPlace(heldByHistory ? VORFeature::kInHistory : VORFeature::kOut);
  }
  // The others close up, in one pass; each keeps its entry, renumbered.
  std::size_t kept = 0, next = 0;
  for (std::size_t k = 0; k < _features.size(); ++k) {
    if (next < positions.size() && positions[next] == k) {
      ++next;
      continue;
    }
    _features[kept++] = _features[k];
  }
  _features.resize(kept);
  _byId.Renumber([&](std::size_t position) {
    return position -
           static_cast<std::size_t>(std::lower_bound(positions.begin(), positions.end(), position) -
                                    positions.begin());
  });
  // Only now: a feature whose last reference this is ends, and lets go of
  // what it holds, which is out of the document already.
  for (VORFeature* feature : features) feature->Release();
}

void VORFeatureDocument::PutBackAll(const std::vector<VORFeature*>& features,
                                    std::vector<std::size_t>& positions) noexcept {
  if (features.empty()) return;
  const std::size_t before = _features.size();
  // Places past the end (features taken out meanwhile by another thread's
  // change, before the step's transaction ended) become the end, in order.
  for (std::size_t i = 0; i < positions.size(); ++i)
    positions[i] = std::min(positions[i], before + i);
  _features.resize(before + features.size(), nullptr);  // room was made
  // The features that stayed move up past those put back before them: an
  // old place q ends at q plus the number of places p_j with p_j - j <= q.
  _byId.Renumber([&](std::size_t q) {
    std::size_t low = 0, high = positions.size();
    while (low < high) {
      const std::size_t middle = (low + high) / 2;
      if (positions[middle] - middle <= q)
        low = middle + 1;
      else
        high = middle;
    }
    return q + low;
  });
  std::size_t from = before, put = features.size();
  for (std::size_t to = _features.size(); to-- > 0;) {
    if (put > 0 && positions[put - 1] == to)
      _features[to] = features[--put];
    else
      _features[to] = _features[--from];
  }
  for (std::size_t i = 0; i < features.size(); ++i) {
    features[i]->AddRef();  // the document's
    features[i]->SetPlace(VORFeature::kInDocument);
    _byId.Insert(positions[i]);  // it was indexed before
  }
}

std::size_t VORFeatureDocument::PositionOf(const VORFeature* feature) const noexcept {
  // Searched from the end, where the features made last are.
  for (std::size_t k = _features.size(); k-- > 0;)
    if (_features[k] == feature) return k;
  return VORFeatureIdIndex::kNone;
}

void VORFeatureDocument::TakeOut(VORFeature* feature, std::size_t position) noexcept {
  _byId.Erase(feature->Id());
  _features.erase(_features.begin() + static_cast<std::ptrdiff_t>(position));
  // Features behind it (none, when the history is replayed in order) move
  // up by one, and their entries with them.
  if (position < _features.size())
    _byId.Renumber([position](std::size_t p) { return p > position ? p - 1 : p; });
  feature->SetPlace(VORFeature::kOut);
}

void VORFeatureDocument::ReserveChange() {
  if (Transaction* own = OwnTransaction()) {
    if (own->changes.empty()) ReserveOneMore(_undoSteps);  // for the step its end makes
    ReserveOneMore(own->changes);
    return;
  }
  ReserveOneMore(_undoSteps);
  if (_spare.capacity() == 0) _spare.reserve(1);
}

VORFeatureDocument::Transaction* VORFeatureDocument::OwnTransaction() noexcept {
  const std::thread::id self = std::this_thread::get_id();
  for (Transaction& t : _transactions)
    if (t.thread == self) return &t;
  return nullptr;
}

VORFeatureDocument::Change* VORFeatureDocument::OwnLastChange() noexcept {
  const LastChange& last = t_lastChange;
  if (last.document != _serial || last.generation != _generation || last.step >= _undoSteps.size())
    return nullptr;
  Step& step = _undoSteps[last.step];
  return step.size() == 1 ? &step[0] : nullptr;
}

void VORFeatureDocument::EndOwnChange() noexcept {
  if (t_lastChange.document == _serial) t_lastChange = LastChange();
}

void VORFeatureDocument::JournalEntry(Change&& change) noexcept {
  DropRedoSteps();  // a new change makes the undone steps unreachable
  if (Transaction* own = OwnTransaction()) {
    own->changes.push_back(std::move(change));  // room was made
    return;
  }
  Step step;
  step.swap(_spare);                      // room was made
  step.push_back(std::move(change));      // within it
  _undoSteps.push_back(std::move(step));  // and room for it
  t_lastChange = LastChange{_serial, _generation, _undoSteps.size() - 1};
}

void VORFeatureDocument::ReserveStep(std::size_t count) {
  if (Transaction* own = OwnTransaction()) {
    if (own->changes.empty()) ReserveOneMore(_undoSteps);  // for the step its end makes
    ReserveMore(own->changes, count);
    return;
  }
  ReserveOneMore(_undoSteps);
}

void VORFeatureDocument::JournalStep(Step&& changes) noexcept {
  DropRedoSteps();  // a new change makes the undone steps unreachable
  if (Transaction* own = OwnTransaction()) {
    for (Change& c : changes) own->changes.push_back(std::move(c));  // room was made
    return;
  }
  _undoSteps.push_back(std::move(changes));  // room was made
  EndOwnChange();
}

VORFeatureDocument::Change* VORFeatureDocument::JoinableChange(const VORFeature* feature, int index,
                                                               Change::Kind kind) noexcept {
  // A further write of the value this thread changed last, in its
  // transaction or as a step of its own, is part of that change.
  Transaction* own = OwnTransaction();
  Change* last = own ? (own->changes.empty() ? nullptr : &own->changes.back()) : OwnLastChange();
  return last && last->feature == feature && last->index == index && last->kind == kind ? last
                                                                                        : nullptr;
}

void VORFeatureDocument::Journal(VORFeature* feature, int index, bool parameter,
                                 VORAttributeSnapshot&& before,
                                 VORAttributeSnapshot&& after) noexcept {
  const Change::Kind kind = parameter ? Change::Parameter : Change::Attribute;
  if (Change* last = JoinableChange(feature, index, kind)) {
    DropRedoSteps();
    last->after = std::move(after);
    return;
  }
  JournalEntry(Change{
      VORBaseUnknown_var(feature), feature, index, kind, std::move(before), std::move(after), {}});
}

void VORFeatureDocument::ReserveListEdit(VORFeature* feature, int index) {
  ReserveChange();
  if (Change* last = JoinableChange(feature, index, Change::ListEdits)) ReserveOneMore(last->edits);
}

void VORFeatureDocument::JournalListEdit(VORFeature* feature, int index,
                                         std::vector<VORListEdit>&& edit) noexcept {
  if (Change* last = JoinableChange(feature, index, Change::ListEdits)) {
    DropRedoSteps();
    last->edits.push_back(std::move(edit.front()));  // room was made
    return;
  }
  JournalEntry(Change{
      VORBaseUnknown_var(feature), feature, index, Change::ListEdits, {}, {}, std::move(edit)});
}

void VORFeatureDocument::OnModificationEvent() noexcept {
  if (!OwnTransaction()) EndOwnChange();
}

void VORFeatureDocument::SetUndoEnabled(bool enabled) noexcept {
  _undoEnabled = enabled;
  _anchor->_journaling.store(enabled, std::memory_order_release);
}

void VORFeatureDocument::EnableUndo(bool enabled) {
  Lock lock(_anchor->Mutex());
  if (_undoEnabled == enabled) return;
  SetUndoEnabled(enabled);
  // Changes made while journaling was off cannot be replayed around, so a
  // history that spans them is dropped.
  if (!enabled) ClearHistory();
}

bool VORFeatureDocument::IsUndoEnabled() {
  Lock lock(_anchor->Mutex());
  return _undoEnabled;
}

int VORFeatureDocument::CountUndoSteps() {
  Lock lock(_anchor->Mutex());
  return static_cast<int>(_undoSteps.size());
}

int VORFeatureDocument::CountRedoSteps() {
  Lock lock(_anchor->Mutex());
  return static_cast<int>(_redoSteps.size());
}

void VORFeatureDocument::CloseStep() {
  Lock lock(_anchor->Mutex());
  if (!OwnTransaction()) EndOwnChange();
}

HRESULT VORFeatureDocument::BeginTransaction() {
  Lock lock(_anchor->Mutex());
  if (Transaction* own = OwnTransaction()) {
    ++own->depth;
    return S_OK;
  }
  try {
    _transactions.push_back(Transaction{std::this_thread::get_id(), 1, {}});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  EndOwnChange();
  return S_OK;
}

HRESULT VORFeatureDocument::EndTransaction() {
  Lock lock(_anchor->Mutex());
  Transaction* own = OwnTransaction();
  if (!own) return E_UNEXPECTED;
  if (--own->depth > 0) return S_OK;
  // room was made with the transaction's first change
  if (!own->changes.empty()) _undoSteps.push_back(std::move(own->changes));
  _transactions.erase(_transactions.begin() + (own - _transactions.data()));
  return S_OK;
}

int VORFeatureDocument::CountOpenTransactions() {
  Lock lock(_anchor->Mutex());
  const Transaction* own = OwnTransaction();
  return own ? own->depth : 0;
}

bool VORFeatureDocument::Fits(const Step& step, bool undo) const {
  // Most steps take no feature out and bring none back, or only bring
  // features back (a redone making, an undone removal), or only take them
  // out: each is then checked against the document as it is.
  bool comes = false, leaves = false, renames = false;
  for (const Change& c : step) {
    if (c.kind == Change::Made) (undo ? leaves : comes) = true;
    if (c.kind == Change::Removed) (undo ? comes : leaves) = true;
    if (c.kind == Change::Renamed) renames = true;
  }
  if (!comes && !leaves && !renames) return true;
  if (!renames && !(comes && leaves)) {
    auto fits = [&](const VORFeature* f) {
      return leaves ? f->InDocument() : !f->InDocument() && !_byId.Find(f->Id());
    };
    for (const Change& c : step) {
      if (c.kind == Change::Made && !fits(c.feature)) return false;
      if (c.kind == Change::Removed)
        for (const VORBaseUnknown_var& f : c.before.components)
          if (!fits(VORFeature::From(f.GetPointer()))) return false;
    }
    return true;
  }
  // Otherwise the places and identifiers it changes are followed change by
  // change, in the order of the replay.
  std::unordered_map<const VORFeature*, bool> in;            // places the step changed
  std::unordered_map<const VORFeature*, std::string> named;  // identifiers it gave
  std::unordered_map<std::string, const VORFeature*> owner;  // identifiers it freed or took
  auto isIn = [&](const VORFeature* f) {
    auto at = in.find(f);
    return at != in.end() ? at->second : f->InDocument();
  };
  auto idOf = [&](const VORFeature* f) {
    auto at = named.find(f);
    return at != named.end() ? at->second : std::string(f->Id());
  };
  auto ownerOf = [&](const std::string& id) -> const VORFeature* {
    auto at = owner.find(id);
    return at != owner.end() ? at->second : _byId.Find(id.c_str());
  };
  auto leave = [&](const VORFeature* f) {
    if (!isIn(f)) return false;
    owner[idOf(f)] = nullptr;
    in[f] = false;
    return true;
  };
  auto come = [&](const VORFeature* f) {
    const std::string id = idOf(f);
    if (isIn(f) || ownerOf(id)) return false;
    owner[id] = f;
    in[f] = true;
    return true;
  };
  auto fits = [&](const Change& c) {
    switch (c.kind) {
      case Change::Made:
        return undo ? leave(c.feature) : come(c.feature);
      case Change::Removed:
        for (const VORBaseUnknown_var& held : c.before.components) {
          const VORFeature* f = VORFeature::From(held.GetPointer());
          if (!(undo ? come(f) : leave(f))) return false;
        }
        return true;
      case Change::Renamed: {
        const std::string& id = (undo ? c.before : c.after).text;
        if (isIn(c.feature)) {
          const VORFeature* taken = ownerOf(id);
          if (taken && taken != c.feature) return false;
          owner[idOf(c.feature)] = nullptr;
          owner[id] = c.feature;
        }
        named[c.feature] = id;
        return true;
      }
      default:
        return true;
    }
  };
  if (undo) {
    for (std::size_t i = step.size(); i-- > 0;)
      if (!fits(step[i])) return false;
  } else {
    for (const Change& c : step)
      if (!fits(c)) return false;
  }
  return true;
}

bool VORFeatureDocument::Apply(Step& step, bool undo) {
  // What may fail, first: the values in the form features store them,
  // new identifiers, room in the list of features, and whether the step
  // fits the document.
  std::vector<VORFeature::PreparedValue> values(step.size());
  std::vector<VORFeature::IdSpace> ids(step.size());
  struct Removal {
    std::vector<VORFeature*> features;
    std::vector<std::size_t> positions;
    std::vector<std::pair<std::size_t, VORFeature*>> found;  // room to find them again
  };
  std::vector<Removal> removals(step.size());
  std::vector<VORAttributeSnapshot> edited(step.size());
  if (!ReplayListEdits(step, undo, edited)) return false;
  std::size_t growing = 0;  // features that come back into the list
  for (std::size_t i = 0; i < step.size(); ++i) {
    const Change& c = step[i];
    const VORAttributeSnapshot& value = undo ? c.before : c.after;
    switch (c.kind) {
      case Change::Attribute:
      case Change::Parameter:
        c.feature->PrepareValue(c.index, c.kind == Change::Parameter, value, values[i]);
        break;
      case Change::ListEdits:
        c.feature->PrepareValue(c.index, false, edited[i], values[i]);
        break;
      case Change::Renamed:
        c.feature->PrepareId(value.text.c_str(), ids[i]);
        break;
      case Change::Made:
        if (!undo) ++growing;
        break;
      case Change::Removed: {
        Removal& r = removals[i];
        r.features.reserve(c.before.components.size());
        for (const VORBaseUnknown_var& feature : c.before.components)
          r.features.push_back(VORFeature::From(feature.GetPointer()));
        r.positions.reserve(c.before.reals.size());
        for (double position : c.before.reals)
          r.positions.push_back(static_cast<std::size_t>(position));
        if (undo)
          growing += r.features.size();
        else
          r.found.resize(r.features.size());
        break;
      }
    }
  }
  if (!Fits(step, undo)) return false;
  if (growing > 0) {
    _features.reserve(_features.size() + growing);
    // As many as the index held before, unless another thread's change
    // made others meanwhile.
    _byId.Reserve(_byId.Count() + growing);
  }

  // Then the changes, which allocate nothing.
  _replaying = true;
  auto apply = [&](std::size_t i) noexcept {
    Change& c = step[i];
    switch (c.kind) {
      case Change::Attribute:
      case Change::ListEdits:
      case Change::Parameter:
        c.feature->InstallValue(values[i]);
        break;
      case Change::Renamed: {
        const char* id = (undo ? c.before : c.after).text.c_str();
        const std::size_t position =
            c.feature->InDocument() ? _byId.Erase(c.feature->Id()) : VORFeatureIdIndex::kNone;
        c.feature->InstallId(id, ids[i]);
        if (position != VORFeatureIdIndex::kNone) _byId.Insert(position);
        break;
      }
      case Change::Made:
        if (undo) {
          const std::size_t position = PositionOf(c.feature);
          if (position != VORFeatureIdIndex::kNone) {
            TakeOut(c.feature, position);
            c.feature->SetPlace(VORFeature::kInHistory);
            c.feature->Release();  // the journal's reference keeps it
          }
        } else {
          c.feature->AddRef();
          c.feature->SetPlace(VORFeature::kInDocument);
          _features.push_back(c.feature);      // room was made
          _byId.Insert(_features.size() - 1);  // it was indexed before
        }
        break;
      case Change::Removed: {
        Removal& r = removals[i];
        if (undo) {
          PutBackAll(r.features, r.positions);
          for (std::size_t k = 0; k < r.positions.size(); ++k)
            c.before.reals[k] = static_cast<double>(r.positions[k]);  // where they are now
        } else {
          // At the places the removal or its undo left them, unless another
          // thread's change moved them: then where they are now, in the
          // list's order, kept for the next undo.
          bool moved = false;
          for (std::size_t k = 0; k < r.features.size() && !moved; ++k)
            moved =
                r.positions[k] >= _features.size() || _features[r.positions[k]] != r.features[k];
          if (moved) {
            for (std::size_t k = 0; k < r.features.size(); ++k)
              r.found[k] = {PositionOf(r.features[k]), r.features[k]};
            std::sort(r.found.begin(), r.found.end());
            for (std::size_t k = 0; k < r.found.size(); ++k) {
              r.positions[k] = r.found[k].first;
              r.features[k] = r.found[k].second;
              c.before.reals[k] = static_cast<double>(r.found[k].first);
              c.before.components[k] = r.found[k].second->AsSpecObject();
            }
          }
          TakeOutAll(r.features, r.positions, true);
        }
        break;
      }
    }
  };
  if (undo) {
    for (std::size_t i = step.size(); i-- > 0;) apply(i);
  } else {
    for (std::size_t i = 0; i < step.size(); ++i) apply(i);
  }
  _replaying = false;
  return true;
}

bool VORFeatureDocument::ReplayListEdits(const Step& step, bool undo,
                                         std::vector<VORAttributeSnapshot>& values) const {
  // Each list an edit changes is followed through the step in the order of
  // its replay: an edit applies to the value the changes before it (in
  // that order) left, a whole value replaces it.
  struct Working {
    const VORFeature* feature;
    int index;
    VORAttributeSnapshot value;
  };
  std::vector<Working> lists;
  auto working = [&](const Change& c) -> Working* {
    for (Working& w : lists)
      if (w.feature == c.feature && w.index == c.index) return &w;
    return nullptr;
  };
  for (const Change& c : step)
    if (c.kind == Change::ListEdits && !working(c)) {
      lists.push_back(Working{c.feature, c.index, {}});
      c.feature->TakeSnapshot(c.index, lists.back().value);
    }
  if (lists.empty()) return true;
  for (std::size_t n = 0; n < step.size(); ++n) {
    const std::size_t i = undo ? step.size() - 1 - n : n;
    const Change& c = step[i];
    if (c.kind != Change::Attribute && c.kind != Change::ListEdits) continue;
    Working* w = working(c);
    if (!w) continue;
    if (c.kind == Change::Attribute) {
      w->value = undo ? c.before : c.after;
      continue;
    }
    if (undo) {
      for (std::size_t k = c.edits.size(); k-- > 0;)
        if (!c.edits[k].ApplyTo(w->value, true)) return false;
    } else {
      for (const VORListEdit& edit : c.edits)
        if (!edit.ApplyTo(w->value, false)) return false;
    }
    values[i] = w->value;
  }
  return true;
}

HRESULT VORFeatureDocument::Undo() {
  Lock lock(_anchor->Mutex());
  if (OwnTransaction()) return E_UNEXPECTED;
  return Replay(_undoSteps, _redoSteps, true);
}

HRESULT VORFeatureDocument::Redo() {
  Lock lock(_anchor->Mutex());
  if (OwnTransaction()) return E_UNEXPECTED;
  return Replay(_redoSteps, _undoSteps, false);
}

HRESULT VORFeatureDocument::Replay(std::vector<Step>& from, std::vector<Step>& to, bool undo) {
  if (from.empty()) return S_FALSE;
  try {
    ReserveOneMore(to);
    if (!Apply(from.back(), undo)) return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  to.push_back(std::move(from.back()));  // room was made
  from.pop_back();
  ++_generation;  // no write joins a change that was replayed
  return S_OK;
}

void VORFeatureDocument::LetGoOfHeld(const Step& step) noexcept {
  for (const Change& c : step) {
    if (c.kind == Change::Made && !c.feature->InDocument()) c.feature->SetPlace(VORFeature::kOut);
    if (c.kind == Change::Removed)
      for (const VORBaseUnknown_var& held : c.before.components) {
        VORFeature* feature = VORFeature::From(held.GetPointer());
        if (!feature->InDocument()) feature->SetPlace(VORFeature::kOut);
      }
  }
}

void VORFeatureDocument::DropRedoSteps() noexcept {
  // The features whose making a dropped step undid are held by nothing of
  // the document any more: they go with their last reference. (A removal
  // that can be redone was undone: its features are the document's.)
  for (const Step& step : _redoSteps) LetGoOfHeld(step);
  _redoSteps.clear();
}

std::vector<VORFeature*> VORFeatureDocument::HeldByHistory() const {
  std::vector<VORFeature*> held;
  auto collect = [&](const Step& step) {
    for (const Change& c : step) {
      if (c.kind == Change::Made && !c.feature->InDocument()) held.push_back(c.feature);
      if (c.kind == Change::Removed)
        for (const VORBaseUnknown_var& component : c.before.components) {
          VORFeature* feature = VORFeature::From(component.GetPointer());
          if (!feature->InDocument()) held.push_back(feature);
        }
    }
  };
  for (const Step& step : _undoSteps) collect(step);
  for (const Step& step : _redoSteps) collect(step);
  for (const Transaction& t : _transactions) collect(t.changes);
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  for (VORFeature* feature : held) feature->AddRef();
  return held;
}

void VORFeatureDocument::ClearHistory(bool documentEnds) noexcept {
  // What the history alone held is kept a moment longer, so that those of
  // its features that reference each other can be told apart from those
  // someone still holds, and taken apart.
  std::vector<VORFeature*> held;
  try {
    held = HeldByHistory();
  } catch (const std::bad_alloc&) {
    VORSysLogError(
        "VORFeatureDocument: no memory to find the features its history held; features that "
        "reference each other stay");
  }
  for (Transaction& t : _transactions) {
    LetGoOfHeld(t.changes);
    t.changes.clear();  // still open, now empty
  }
  for (const Step& step : _undoSteps) LetGoOfHeld(step);
  _undoSteps.clear();
  DropRedoSteps();
  ++_generation;
  if (documentEnds || !held.empty()) UnlinkUnreachable(held, documentEnds);
  for (VORFeature* feature : held) feature->Release();
}
