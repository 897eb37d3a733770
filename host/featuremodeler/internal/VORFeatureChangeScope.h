// VORFeature::ChangeScope: the journaling of one change of a feature's
// attribute or parameter (host-internal), for the writes of the feature
// (VORFeatureAttributes.cpp).
#pragma once

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "VORAttributeSnapshot.h"
#include "VORFeature.h"
#include "VORFeatureDocument.h"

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
    std::unique_lock<std::recursive_mutex> lock;
    VORFeatureDocument* document = JournalingDocument(feature, lock);
    if (!document) return;
    Journaling& j = _journaling.emplace();
    Take(j.before);
    _feature->PrepareValue(_index, _parameter, j.before, j.revert);
    document->ReserveChange();
    j.lock = std::move(lock);
    j.document = document;
  }
  ChangeScope(const ChangeScope&) = delete;
  ChangeScope& operator=(const ChangeScope&) = delete;

  /// The document that journals a change of `feature` now, its lock taken
  /// into `lock`; null, and `lock` left empty, while none does.
  static VORFeatureDocument* JournalingDocument(VORFeature* feature,
                                                std::unique_lock<std::recursive_mutex>& lock) {
    VORDocumentAnchor* anchor = feature->_anchor;
    if (!anchor || !anchor->MayJournal()) return nullptr;
    std::unique_lock<std::recursive_mutex> taken(anchor->Mutex());
    VORFeatureDocument* document = anchor->Document();
    if (!document || !document->IsJournaling() || !feature->InDocument()) return nullptr;
    lock = std::move(taken);
    return document;
  }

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

// Journals one edit of an unbounded list of a feature (a value appended or
// replaced, the list emptied) as what it took out and put in, so that a
// write costs the journal what it changed, not the whole list. While the
// feature's document journals, the scope holds the document's lock from
// before the edit until it is journaled, and makes, before the edit, the
// edit's record (`describe` fills it) and room in the journal; Commit,
// after the edit, journals it and cannot fail. A throw before Commit
// leaves value and journal as they were.
class VORFeature::ListEditScope {
 public:
  template <class Describe>
  ListEditScope(VORFeature* feature, int index, Describe describe)
      : _feature(feature), _index(index), _document(nullptr) {
    std::unique_lock<std::recursive_mutex> lock;
    VORFeatureDocument* document = ChangeScope::JournalingDocument(feature, lock);
    if (!document) return;
    _edit.resize(1);
    describe(_edit[0]);
    document->ReserveListEdit(feature, index);
    _lock = std::move(lock);
    _document = document;
  }
  ListEditScope(const ListEditScope&) = delete;
  ListEditScope& operator=(const ListEditScope&) = delete;

  /// Journals the edit made since the scope opened.
  void Commit() noexcept {
    if (!_document) return;
    _document->JournalListEdit(_feature, _index, std::move(_edit));
    _document = nullptr;
  }

 private:
  VORFeature* _feature;
  int _index;
  VORFeatureDocument* _document;  // null while nothing is journaled
  std::unique_lock<std::recursive_mutex> _lock;
  std::vector<VORListEdit> _edit;  // the one edit, made before the write
};
