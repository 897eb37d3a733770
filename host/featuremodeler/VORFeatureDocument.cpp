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
#include <unordered_set>

#include "VORFeature.h"
#include "VORLogs.h"

namespace {

typedef std::lock_guard<std::recursive_mutex> Lock;

/// Room for one more element in `v`, grown geometrically.
template <class T>
void ReserveOneMore(std::vector<T>& v) {
  if (v.size() < v.capacity()) return;
  v.reserve(std::max<std::size_t>(8, 2 * v.capacity()));
}

}  // namespace

VORFeatureDocument::VORFeatureDocument()
    : _undo(this), _removal(this), _anchor(new VORDocumentAnchor(this)) {}

VORFeatureDocument::~VORFeatureDocument() {
  // No feature reaches this document any more (Release cleared the
  // anchor). The journal's references go first; then every component link
  // between the features is broken, so that features referencing each
  // other (a current representation, a back reference) are freed with the
  // rest.
  ClearHistory();
  for (VORFeature* f : _features) f->UnlinkComponents();
  std::vector<VORFeature*> features;
  features.swap(_features);
  _byId.Clear();
  for (VORFeature* f : features) f->Release();
  _anchor->Release();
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
      feature->SetInDocument(false);
      feature->Release();
      throw;
    }
    if (journaling)
      JournalEntry(Change{
          VORBaseUnknown_var(feature), feature, static_cast<int>(position), Change::Made, {}, {}});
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
    Change change{VORBaseUnknown_var(feature), feature, 0, Change::Renamed, {}, {}};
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
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    VORFeature* feature = *it;
    // Its entry of making, wherever other threads' changes put it.
    for (auto e = _open.rbegin(); e != _open.rend(); ++e) {
      if (e->kind == Change::Made && e->feature == feature) {
        _open.erase(std::next(e).base());
        break;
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
  // while the history journals, made in its open step (whose entries
  // about them then go with them).
  std::vector<VORFeature*> discarded;
  std::vector<std::size_t> positions;
  try {
    discarded.reserve(static_cast<std::size_t>(count));
    positions.reserve(static_cast<std::size_t>(count));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  auto listed = [&](const VORFeature* f) {
    return std::find(discarded.begin(), discarded.end(), f) != discarded.end();
  };
  for (int i = 0; i < count; ++i) {
    VORFeature* feature = VORFeature::From(features[i]);
    if (!feature || listed(feature) || !feature->InDocument() ||
        _byId.Find(feature->Id()) != feature)
      return E_INVALIDARG;
    discarded.push_back(feature);
  }
  for (VORFeature* feature : discarded)
    if (feature->Parent() && !listed(feature->Parent())) return E_INVALIDARG;
  const bool journaling = IsJournaling();
  if (journaling)
    for (VORFeature* feature : discarded) {
      bool made = false;
      for (const Change& c : _open) made = made || (c.kind == Change::Made && c.feature == feature);
      if (!made) return E_INVALIDARG;
    }

  // From here nothing allocates. The entries about the features go first
  // (the journal's references with them), in place.
  if (journaling) {
    auto about = [&](const Change& c) { return listed(c.feature); };
    _open.erase(std::remove_if(_open.begin(), _open.end(), about), _open.end());
  }
  // Their values go before any of them leaves, so that features holding
  // each other let go of each other and end with their last handle.
  for (VORFeature* feature : discarded) feature->UnlinkComponents();
  for (VORFeature* feature : discarded) positions.push_back(PositionOf(feature));  // room was made
  // In the list's order (a few features: sorted in place, by insertion).
  for (std::size_t i = 1; i < discarded.size(); ++i)
    for (std::size_t j = i; j > 0 && positions[j - 1] > positions[j]; --j) {
      std::swap(positions[j - 1], positions[j]);
      std::swap(discarded[j - 1], discarded[j]);
    }
  TakeOutAll(discarded, positions);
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
          if (child && child->InDocument() && removed.insert(child).second) walk.push_back(child);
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
    Change removal{VORBaseUnknown_var(), nullptr, 0, Change::Removed, {}, {}};
    if (journaling) {
      removal.before.set = true;
      for (std::size_t i = 0; i < leaving.size(); ++i) {
        removal.before.components.emplace_back(leaving[i]->AsSpecObject());
        removal.before.reals.push_back(static_cast<double>(positions[i]));
      }
      if (_open.empty()) ReserveOneMore(_undoSteps);
      _open.reserve(_open.size() + holdings.size() + 1);
    }
    for (std::unique_ptr<Holding>& holding : holdings) {
      holding->holder->InstallValue(holding->value);
      if (journaling)
        JournalEntry(Change{VORBaseUnknown_var(holding->holder), holding->holder, holding->index,
                            Change::Attribute, std::move(holding->before),
                            std::move(holding->after)});
    }
    if (journaling) JournalEntry(std::move(removal));
    TakeOutAll(leaving, positions);
    if (_transactions == 0) CloseStep();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT VORFeatureDocument::RemoveFromAttribute(VORISpecObject* holder, VORISpecAttrKey* key,
                                                VORISpecObject* feature) {
  VORFeature* owner = VORFeature::From(holder);
  if (!owner || !feature) return E_INVALIDARG;
  Lock lock(_anchor->Mutex());
  if (!owner->InDocument() || _byId.Find(owner->Id()) != owner) return E_INVALIDARG;
  const int index = owner->Type()->KeyIndex(key);
  if (index < 0 || !IsComponent(owner->Type()->Attributes()[static_cast<std::size_t>(index)]))
    return E_INVALIDARG;
  // A host feature is held as its own feature interface, whichever
  // interface of it names it here.
  VORFeature* named = VORFeature::From(feature);
  const VORBaseUnknown* value = named ? named->AsSpecObject() : feature;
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
    if (journaling) Journal(owner, index, false, std::move(before), std::move(after));
    if (_transactions == 0) CloseStep();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

void VORFeatureDocument::TakeOutAll(const std::vector<VORFeature*>& features,
                                    const std::vector<std::size_t>& positions) noexcept {
  if (features.empty()) return;
  for (VORFeature* feature : features) {
    _byId.Erase(feature->Id());
    feature->SetInDocument(false);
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
                                    const std::vector<std::size_t>& positions) noexcept {
  if (features.empty()) return;
  const std::size_t before = _features.size();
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
    features[i]->SetInDocument(true);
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
  feature->SetInDocument(false);
}

void VORFeatureDocument::ReserveChange() {
  if (_open.empty()) ReserveOneMore(_undoSteps);
  ReserveOneMore(_open);
}

void VORFeatureDocument::JournalEntry(Change&& change) noexcept {
  _redoSteps.clear();                  // a new change makes the undone steps unreachable
  _open.push_back(std::move(change));  // room was made
}

void VORFeatureDocument::Journal(VORFeature* feature, int index, bool parameter,
                                 VORAttributeSnapshot&& before,
                                 VORAttributeSnapshot&& after) noexcept {
  const Change::Kind kind = parameter ? Change::Parameter : Change::Attribute;
  if (!_open.empty()) {
    Change& last = _open.back();
    if (last.feature == feature && last.index == index && last.kind == kind) {
      _redoSteps.clear();
      last.after = std::move(after);
      return;
    }
  }
  JournalEntry(Change{VORBaseUnknown_var(feature), feature, index, kind, std::move(before),
                      std::move(after)});
}

void VORFeatureDocument::OnModificationEvent() noexcept {
  if (_transactions == 0) CloseStep();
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
  if (_open.empty() || _transactions > 0) return;
  _undoSteps.push_back(std::move(_open));  // room was made with the step's first change
  _open.clear();
}

HRESULT VORFeatureDocument::BeginTransaction() {
  Lock lock(_anchor->Mutex());
  ++_transactions;
  return S_OK;
}

HRESULT VORFeatureDocument::EndTransaction() {
  Lock lock(_anchor->Mutex());
  if (_transactions == 0) return E_UNEXPECTED;
  --_transactions;
  CloseStep();
  return S_OK;
}

int VORFeatureDocument::CountOpenTransactions() {
  Lock lock(_anchor->Mutex());
  return _transactions;
}

void VORFeatureDocument::Apply(const Step& step, bool undo) {
  // What may fail, first: the values in the form features store them,
  // new identifiers, room in the list of features.
  std::vector<VORFeature::PreparedValue> values(step.size());
  std::vector<VORFeature::IdSpace> ids(step.size());
  struct Removal {
    std::vector<VORFeature*> features;
    std::vector<std::size_t> positions;
  };
  std::vector<Removal> removals(step.size());
  std::size_t growing = 0;  // features that come back into the list
  for (std::size_t i = 0; i < step.size(); ++i) {
    const Change& c = step[i];
    const VORAttributeSnapshot& value = undo ? c.before : c.after;
    switch (c.kind) {
      case Change::Attribute:
      case Change::Parameter:
        c.feature->PrepareValue(c.index, c.kind == Change::Parameter, value, values[i]);
        break;
      case Change::Renamed:
        c.feature->PrepareId(value.text.c_str(), ids[i]);
        break;
      case Change::Made:
        if (!undo) ++growing;
        break;
      case Change::Removed:
        for (const VORBaseUnknown_var& feature : c.before.components)
          removals[i].features.push_back(VORFeature::From(feature.GetPointer()));
        for (double position : c.before.reals)
          removals[i].positions.push_back(static_cast<std::size_t>(position));
        if (undo) growing += removals[i].features.size();
        break;
    }
  }
  if (growing > 0) _features.reserve(_features.size() + growing);

  // Then the changes, which allocate nothing.
  _replaying = true;
  auto apply = [&](std::size_t i) noexcept {
    const Change& c = step[i];
    switch (c.kind) {
      case Change::Attribute:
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
            c.feature->Release();  // the journal's reference keeps it
          }
        } else {
          c.feature->AddRef();
          c.feature->SetInDocument(true);
          _features.push_back(c.feature);      // room was made
          _byId.Insert(_features.size() - 1);  // it was indexed before
        }
        break;
      case Change::Removed:
        if (undo)
          PutBackAll(removals[i].features, removals[i].positions);
        else
          TakeOutAll(removals[i].features, removals[i].positions);
        break;
    }
  };
  if (undo) {
    for (std::size_t i = step.size(); i-- > 0;) apply(i);
  } else {
    for (std::size_t i = 0; i < step.size(); ++i) apply(i);
  }
  _replaying = false;
}

HRESULT VORFeatureDocument::Undo() {
  Lock lock(_anchor->Mutex());
  if (_transactions > 0) return E_UNEXPECTED;
  CloseStep();
  return Replay(_undoSteps, _redoSteps, true);
}

HRESULT VORFeatureDocument::Redo() {
  Lock lock(_anchor->Mutex());
  if (_transactions > 0) return E_UNEXPECTED;
  return Replay(_redoSteps, _undoSteps, false);
}

HRESULT VORFeatureDocument::Replay(std::vector<Step>& from, std::vector<Step>& to, bool undo) {
  if (from.empty()) return S_FALSE;
  try {
    ReserveOneMore(to);
    Apply(from.back(), undo);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  to.push_back(std::move(from.back()));  // room was made
  from.pop_back();
  return S_OK;
}

void VORFeatureDocument::ClearHistory() noexcept {
  _open.clear();
  _undoSteps.clear();
  _redoSteps.clear();
}
