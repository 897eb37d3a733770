// VORFeatureDocument: features by identifier, their lifetime, and undo and
// redo over journaled changes.
#include "VORFeatureDocument.h"

#include <cstring>
#include <new>
#include <string>

#include "VORFeature.h"

VORFeatureDocument::VORFeatureDocument() : _undo(this) {}

VORFeatureDocument::~VORFeatureDocument() {
  // The journal's references go first; then every component link between
  // the features is broken, so that features referencing each other (a
  // current representation, a back reference) are freed with the rest.
  ClearHistory();
  for (VORFeature* f : _features) f->UnlinkComponents();
  for (VORFeature* f : _features) f->DetachFromContainer();
  std::vector<VORFeature*> features;
  features.swap(_features);
  _byId.Clear();
  for (VORFeature* f : features) f->Release();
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

// A failed allocation makes no feature: the caller gets null, and nothing
// half made stays listed, indexed or alive.
VORISpecObject* VORFeatureDocument::CreateFeature(const char* typeName, const char* id) {
  const VORFeatureType* type = VORFeatureCatalog::Find(typeName);
  if (!type) return nullptr;
  VORFeature* feature = nullptr;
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
    feature = VORFeature::Create(type, this, name.c_str());
    _features.push_back(feature);
  } catch (const std::bad_alloc&) {
    if (feature) {
      feature->DetachFromContainer();
      feature->Release();
    }
    return nullptr;
  }
  try {
    _byId.Insert(_features.size() - 1);
  } catch (const std::bad_alloc&) {
    _features.pop_back();
    feature->DetachFromContainer();
    feature->Release();
    return nullptr;
  }
  feature->AddRef();  // the caller's; the document keeps the first
  return feature->AsSpecObject();
}

VORISpecObject* VORFeatureDocument::GetFeature(int index) {
  if (index < 1 || index > static_cast<int>(_features.size())) return nullptr;
  return _features[static_cast<std::size_t>(index - 1)]->AsSpecObject();
}

VORISpecObject* VORFeatureDocument::FindFeature(const char* id) {
  if (!id) return nullptr;
  VORFeature* feature = _byId.Find(id);
  return feature ? feature->AsSpecObject() : nullptr;
}

HRESULT VORFeatureDocument::RenameFeature(VORFeature* feature, const char* id) {
  if (!feature || !id || !*id) return E_INVALIDARG;
  if (std::strcmp(feature->Id(), id) == 0) return S_OK;
  if (_byId.Find(id)) return E_INVALIDARG;
  const std::size_t position = _byId.Erase(feature->Id());
  if (position == VORFeatureIdIndex::kNone) return E_INVALIDARG;  // not one of this document's
  try {
    feature->AssignId(id);  // changes nothing when it throws
  } catch (...) {
    _byId.Insert(position);  // cannot throw: the index held it a moment ago
    throw;
  }
  _byId.Insert(position);
  return S_OK;
}

void VORFeatureDocument::Journal(VORFeature* feature, int index, bool parameter,
                                 VORAttributeSnapshot&& before, VORAttributeSnapshot&& after) {
  _redoSteps.clear();  // a new change makes the undone steps unreachable
  if (!_open.empty()) {
    Change& last = _open.back();
    if (last.feature == feature && last.index == index && last.parameter == parameter) {
      last.after = std::move(after);
      return;
    }
  }
  _open.push_back(Change{feature, index, parameter, std::move(before), std::move(after)});
}

void VORFeatureDocument::EnableUndo(bool enabled) {
  if (_undoEnabled == enabled) return;
  _undoEnabled = enabled;
  // Changes made while journaling was off cannot be replayed around, so a
  // history that spans them is dropped.
  if (!enabled) ClearHistory();
}

void VORFeatureDocument::CloseStep() {
  if (_open.empty()) return;
  _undoSteps.push_back(std::move(_open));
  _open.clear();
}

void VORFeatureDocument::Apply(const Step& step, bool undo) {
  _replaying = true;
  if (undo) {
    for (auto it = step.rbegin(); it != step.rend(); ++it) {
      if (it->parameter)
        it->feature->RestoreParameterSnapshot(it->index, it->before);
      else
        it->feature->RestoreSnapshot(it->index, it->before);
    }
  } else {
    for (const Change& c : step) {
      if (c.parameter)
        c.feature->RestoreParameterSnapshot(c.index, c.after);
      else
        c.feature->RestoreSnapshot(c.index, c.after);
    }
  }
  _replaying = false;
}

HRESULT VORFeatureDocument::Undo() {
  CloseStep();
  if (_undoSteps.empty()) return S_FALSE;
  Step step = std::move(_undoSteps.back());
  _undoSteps.pop_back();
  Apply(step, true);
  _redoSteps.push_back(std::move(step));
  return S_OK;
}

HRESULT VORFeatureDocument::Redo() {
  if (_redoSteps.empty()) return S_FALSE;
  Step step = std::move(_redoSteps.back());
  _redoSteps.pop_back();
  Apply(step, false);
  _undoSteps.push_back(std::move(step));
  return S_OK;
}

void VORFeatureDocument::ClearHistory() {
  _open.clear();
  _undoSteps.clear();
  _redoSteps.clear();
}
