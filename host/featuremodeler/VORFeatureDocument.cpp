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

}  // namespace

VORFeatureDocument::VORFeatureDocument()
    : _undo(this),
      _anchor(new VORDocumentAnchor(this)),
      _serial(g_documents.fetch_add(1, std::memory_order_relaxed) + 1) {}

VORFeatureDocument::~VORFeatureDocument() {
  // No feature reaches this document any more (Release cleared the
  // anchor), but other threads may still hold some of its features and
  // read them. The journal's references go first; then the features that
  // no holder can reach are taken apart, so that those referencing each
  // other (a current representation, a back reference) are freed with the
  // rest, and the others are left whole to their holders. Under the lock,
  // so that no holder reaches a feature through a parent meanwhile.
  {
    Lock lock(_anchor->Mutex());
    ClearHistory();
    UnlinkUnreachable();
  }
  std::vector<VORFeature*> features;
  features.swap(_features);
  _byId.Clear();
  for (VORFeature* f : features) f->Release();
  _anchor->Release();
}

void VORFeatureDocument::UnlinkUnreachable() noexcept {
  typedef kvr::internal::ComponentAccess Access;
  try {
    // Only features that can hold others have links to break. A holder
    // that something outside the document references (a handle, an
    // adapter in use, a feature of another document) counts more
    // references than the document and its holders give it: it, and all
    // it holds, stay linked. The rest nobody outside reaches: breaking
    // their links is what frees a cycle among them.
    std::vector<VORFeature*> holders;
    for (VORFeature* f : _features)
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
    std::vector<ULONG> inside(holders.size(), 1);  // the document's own reference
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
        "VORFeatureDocument: no memory to find the features held at the document's end; "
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
  // up by one: their entries are made again, which needs no room the
  // index did not have.
  for (std::size_t k = position; k < _features.size(); ++k) {
    _byId.Erase(_features[k]->Id());
    _byId.Insert(k);
  }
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

void VORFeatureDocument::Journal(VORFeature* feature, int index, bool parameter,
                                 VORAttributeSnapshot&& before,
                                 VORAttributeSnapshot&& after) noexcept {
  const Change::Kind kind = parameter ? Change::Parameter : Change::Attribute;
  // A further write of the value this thread changed last, in its
  // transaction or as a step of its own, is part of that change.
  Transaction* own = OwnTransaction();
  Change* last = own ? (own->changes.empty() ? nullptr : &own->changes.back()) : OwnLastChange();
  if (last && last->feature == feature && last->index == index && last->kind == kind) {
    DropRedoSteps();
    last->after = std::move(after);
    return;
  }
  JournalEntry(Change{VORBaseUnknown_var(feature), feature, index, kind, std::move(before),
                      std::move(after)});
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

void VORFeatureDocument::Apply(const Step& step, bool undo) {
  // What may fail, first: the values in the form features store them,
  // new identifiers, room in the list of features.
  std::vector<VORFeature::PreparedValue> values(step.size());
  std::vector<VORFeature::IdSpace> ids(step.size());
  std::size_t making = 0;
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
        ++making;
        break;
    }
  }
  if (!undo && making > 0) _features.reserve(_features.size() + making);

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
    Apply(from.back(), undo);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  to.push_back(std::move(from.back()));  // room was made
  from.pop_back();
  ++_generation;  // no write joins a change that was replayed
  return S_OK;
}

void VORFeatureDocument::DropRedoSteps() noexcept {
  // The features whose making a dropped step undid are held by nothing of
  // the document any more: they go with their last reference.
  for (const Step& step : _redoSteps)
    for (const Change& c : step)
      if (c.kind == Change::Made && !c.feature->InDocument()) c.feature->SetPlace(VORFeature::kOut);
  _redoSteps.clear();
}

void VORFeatureDocument::ClearHistory() noexcept {
  for (Transaction& t : _transactions) t.changes.clear();  // still open, now empty
  _undoSteps.clear();
  DropRedoSteps();
  ++_generation;
}
