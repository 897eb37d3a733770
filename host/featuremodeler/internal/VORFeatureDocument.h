// VORFeatureDocument: the component behind VORFeatureContainer (host-
// internal). It creates and holds features, finds them by identifier, and
// keeps the undo history: with journaling on, every change of an attribute
// or parameter of its features, every feature it makes and every rename is
// journaled with what it was before and after (a write of an unbounded
// list with what it took out and put in), and so is every removal of
// features (VORIContainerRemoval). A change is a step of its own, or part
// of its thread's open transaction, whose end makes it one step
// (VORIDibUndoHistory states the rules).
//
// Threads: the feature list, the index and the history are guarded by the
// document's lock, which lives in its anchor (below), so that features of
// one document may be written from several threads, each its own features.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "VORAttributeSnapshot.h"
#include "VORFacet.h"
#include "VORFeatureContainer.h"
#include "VORFeatureIdIndex.h"

class VORFeature;
class VORFeatureDocument;

/// What the features of a document hold of it: the document's lock, and
/// the document itself for as long as it lives. Each feature made by the
/// document counts one reference on the anchor, the document one, so a
/// feature that outlives its document still finds a valid anchor, whose
/// document is then null. The document pointer is read and cleared under
/// the lock only; the document becomes unreachable (null here) in the same
/// locked step in which its last reference goes.
class VORDocumentAnchor {
 public:
  explicit VORDocumentAnchor(VORFeatureDocument* document) : _document(document) {}
  VORDocumentAnchor(const VORDocumentAnchor&) = delete;
  VORDocumentAnchor& operator=(const VORDocumentAnchor&) = delete;

  void AddRef() noexcept { _references.fetch_add(1, std::memory_order_relaxed); }
  void Release() noexcept {
    if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  std::recursive_mutex& Mutex() noexcept { return _mutex; }
  /// The document, or null once it went. Call with the lock held.
  VORFeatureDocument* Document() const noexcept { return _document; }
  /// Whether the document may journal: a hint read without the lock, so
  /// that writes cost no lock while undo is off. Checked again under it.
  bool MayJournal() const noexcept { return _journaling.load(std::memory_order_acquire); }

 private:
  friend class VORFeatureDocument;
  ~VORDocumentAnchor() = default;

  std::atomic<long> _references{1};
  std::recursive_mutex _mutex;
  VORFeatureDocument* _document;
  std::atomic<bool> _journaling{false};
};

/// The locks of up to two documents, held together for the life of the
/// object: taken at once, so that two threads taking the same two in either
/// order cannot wait for each other. Either may be null, or both the same.
class VORDocumentLocks {
 public:
  VORDocumentLocks(VORDocumentAnchor* a, VORDocumentAnchor* b)
      : _first(a ? &a->Mutex() : nullptr), _second(b && b != a ? &b->Mutex() : nullptr) {
    if (!_first) std::swap(_first, _second);
    if (_first && _second)
      std::lock(*_first, *_second);
    else if (_first)
      _first->lock();
  }
  ~VORDocumentLocks() {
    if (_second) _second->unlock();
    if (_first) _first->unlock();
  }
  VORDocumentLocks(const VORDocumentLocks&) = delete;
  VORDocumentLocks& operator=(const VORDocumentLocks&) = delete;

 private:
  std::recursive_mutex* _first;
  std::recursive_mutex* _second;
};

class VORFeatureDocument final : public VORIContainer {
 public:
  VORFeatureDocument();

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;
  /// The document counts its own references: the last one goes under the
  /// anchor's lock, so that a feature asked for its container at the same
  /// moment either gets a reference taken in time or no container.
  ULONG AddRef() override;
  ULONG Release() override;

  VORISpecObject* CreateFeature(const char* typeName, const char* id) override;
  int CountFeatures() override;
  VORISpecObject* GetFeature(int index) override;
  VORISpecObject* FindFeature(const char* id) override;

  VORDocumentAnchor* Anchor() const noexcept { return _anchor; }

  /// Gives `feature` the identifier `id`, journaled. E_INVALIDARG for an
  /// empty or taken identifier; E_OUTOFMEMORY; nothing changes then.
  HRESULT RenameFeature(VORFeature* feature, const char* id);
  /// Takes the features `made` (the cloning service's, just created by
  /// this document and known to no one else) out of the document again,
  /// with their journal entries, as if they had never been made. Never
  /// throws.
  void DiscardFeatures(const std::vector<VORFeature*>& made) noexcept;

  // Journaling of one change, in the lock of the anchor (the caller holds
  // it from before the change until it is journaled).
  /// Whether changes are journaled now.
  bool IsJournaling() const { return _undoEnabled && !_replaying; }
  /// Makes room for one more change of the calling thread (in its
  /// transaction, or as a step of its own), so that Journal cannot fail.
  /// Throws std::bad_alloc.
  void ReserveChange();
  /// Journals one change of attribute (or parameter) `index` of `feature`
  /// into the room ReserveChange made. A further write of the value the
  /// calling thread changed last joins that change.
  void Journal(VORFeature* feature, int index, bool parameter, VORAttributeSnapshot&& before,
               VORAttributeSnapshot&& after) noexcept;
  /// Makes room to journal one edit of unbounded list `index` of
  /// `feature`, whether it joins the calling thread's last change or is a
  /// change of its own, so that JournalListEdit cannot fail. Throws
  /// std::bad_alloc.
  void ReserveListEdit(VORFeature* feature, int index);
  /// Journals `edit` (one edit, made by the caller) into the room
  /// ReserveListEdit made. A further edit of the list the calling thread
  /// changed last joins that change.
  void JournalListEdit(VORFeature* feature, int index, std::vector<VORListEdit>&& edit) noexcept;
  /// A modification event on one of the features, sent by the calling
  /// thread: outside its transaction, its last change takes no more writes.
  void OnModificationEvent() noexcept;

  // Taking features out, as VORIContainerRemoval states it.
  HRESULT DiscardFeatures(VORISpecObject* const* features, int count);
  HRESULT RemoveFeatures(VORISpecObject* const* features, int count);
  HRESULT RemoveFromAttribute(VORISpecObject* holder, VORISpecAttrKey* key,
                              VORISpecObject* feature);

  // The undo history, as VORIDibUndoHistory states it.
  void EnableUndo(bool enabled);
  bool IsUndoEnabled();
  HRESULT Undo();
  HRESULT Redo();
  int CountUndoSteps();
  int CountRedoSteps();
  void CloseStep();
  HRESULT BeginTransaction();
  HRESULT EndTransaction();
  int CountOpenTransactions();

 private:
  class UndoFacet final : public VORFacet<VORIDibUndoHistory, VORFeatureDocument> {
   public:
    using VORFacet::VORFacet;
    void EnableUndo(bool enabled) override { _owner->EnableUndo(enabled); }
    bool IsUndoEnabled() override { return _owner->IsUndoEnabled(); }
    HRESULT Undo() override { return _owner->Undo(); }
    HRESULT Redo() override { return _owner->Redo(); }
    int CountUndoSteps() override { return _owner->CountUndoSteps(); }
    int CountRedoSteps() override { return _owner->CountRedoSteps(); }
    void CloseStep() override { _owner->CloseStep(); }
    HRESULT BeginTransaction() override { return _owner->BeginTransaction(); }
    HRESULT EndTransaction() override { return _owner->EndTransaction(); }
    int CountOpenTransactions() override { return _owner->CountOpenTransactions(); }
  };

  class RemovalFacet final : public VORFacet<VORIContainerRemoval, VORFeatureDocument> {
   public:
    using VORFacet::VORFacet;
    HRESULT DiscardFeatures(VORISpecObject* const* features, int count) override {
      return _owner->DiscardFeatures(features, count);
    }
    HRESULT RemoveFeatures(VORISpecObject* const* features, int count) override {
      return _owner->RemoveFeatures(features, count);
    }
    HRESULT RemoveFromAttribute(VORISpecObject* holder, VORISpecAttrKey* key,
                                VORISpecObject* feature) override {
      return _owner->RemoveFromAttribute(holder, key, feature);
    }
  };

  /// One journaled change. The journal holds a reference on the feature
  /// (which may have left the document, its making undone), and on every
  /// feature a removal took out.
  struct Change {
    enum Kind : unsigned char {
      Attribute,  ///< attribute `index`: `before` and `after` are its values
      ListEdits,  ///< unbounded list attribute `index`: `edits`, in order
      Parameter,  ///< knowledge parameter `index`
      Made,       ///< the feature was made, at place `index` of the list
      Renamed,    ///< `before.text` and `after.text` are the identifiers
      Removed     ///< `before.components` were taken out from the places
                  ///< `before.reals` of the list (ascending), at once
    };
    VORBaseUnknown_var held;
    VORFeature* feature;
    int index;
    Kind kind;
    VORAttributeSnapshot before;
    VORAttributeSnapshot after;
    std::vector<VORListEdit> edits;
  };
  typedef std::vector<Change> Step;
  /// A thread's open transaction: how deep it is nested, and its changes.
  struct Transaction {
    std::thread::id thread;
    int depth;
    Step changes;
  };

  ~VORFeatureDocument() override;
  /// Journals an entry that ReserveChange made room for: into the calling
  /// thread's transaction, or as a step of its own.
  void JournalEntry(Change&& change) noexcept;
  /// Makes room for `count` more changes of the calling thread that make
  /// one step, in its transaction or of their own. Throws std::bad_alloc.
  void ReserveStep(std::size_t count);
  /// Journals `changes`, for which ReserveStep made room: into the calling
  /// thread's transaction, or as one step of their own, which no further
  /// write joins.
  void JournalStep(Step&& changes) noexcept;
  /// The calling thread's open transaction, or null.
  Transaction* OwnTransaction() noexcept;
  /// The change of the step the calling thread made last, of its own, while
  /// further writes of its value may join it; else null.
  Change* OwnLastChange() noexcept;
  /// Lets no further write join the calling thread's last change.
  void EndOwnChange() noexcept;
  /// The calling thread's last change, when it is of `kind` on value
  /// `index` of `feature` and further writes may still join it; else null.
  Change* JoinableChange(const VORFeature* feature, int index, Change::Kind kind) noexcept;
  /// The whole value each change of `step` that edits a list leaves when
  /// the step is applied (backwards for an undo) to the values as they are
  /// now, into `values` at the change's place. False when a list does not
  /// hold what an edit of it expects (the step no longer fits). Throws
  /// std::bad_alloc.
  bool ReplayListEdits(const Step& step, bool undo,
                       std::vector<VORAttributeSnapshot>& values) const;
  /// Applies `step` backwards (undo) or forwards: first everything that
  /// may fail (copies of the values, room in the lists), then, without
  /// any allocation, the changes themselves. False, before anything
  /// changed, when the step does not fit the document (Fits). Throws
  /// std::bad_alloc before anything changed.
  bool Apply(Step& step, bool undo);
  /// Whether the features `step` takes out of the list (applied backwards
  /// for an undo) are in it when their turn comes, and those it brings
  /// back are out of it and find their identifiers free, as are the
  /// identifiers it gives. Always so while the history is replayed in the
  /// order it was made; another thread's change, made while the step's
  /// transaction was open, may have taken a feature or an identifier it
  /// needs. Throws std::bad_alloc.
  bool Fits(const Step& step, bool undo) const;
  /// Applies the last step of `from` (backwards for an undo) and moves it
  /// onto `to`. S_FALSE when `from` is empty; E_FAIL when it does not fit
  /// the document; E_OUTOFMEMORY; nothing changed then.
  HRESULT Replay(std::vector<Step>& from, std::vector<Step>& to, bool undo);
  /// The place of `feature` in the list, or VORFeatureIdIndex::kNone.
  std::size_t PositionOf(const VORFeature* feature) const noexcept;
  /// Takes feature `feature`, at place `position`, out of the list and the
  /// index. Never throws.
  void TakeOut(VORFeature* feature, std::size_t position) noexcept;
  /// Takes `features`, at the ascending places `positions` of the list,
  /// out of the list and the index, as features the history holds (for a
  /// journaled removal) or as features out of the document, and lets go of
  /// the document's reference on each. Never throws.
  void TakeOutAll(const std::vector<VORFeature*>& features,
                  const std::vector<std::size_t>& positions, bool heldByHistory) noexcept;
  /// Puts `features`, which are out of the list, back at the ascending
  /// places `positions` (room was made in the list), with a reference of
  /// the document's; a place past the end of the list is its end. Never
  /// throws.
  void PutBackAll(const std::vector<VORFeature*>& features,
                  std::vector<std::size_t>& positions) noexcept;
  /// Gives `kOut` to every feature out of the list that a change of `step`
  /// holds for the history (an undone making, a removal): dropped with it,
  /// they go with their last references.
  static void LetGoOfHeld(const Step& step) noexcept;
  /// Drops the steps that could be redone.
  void DropRedoSteps() noexcept;
  /// Drops the whole history, open transactions staying open (empty). The
  /// features it alone held go, those that reference each other too; with
  /// `documentEnds`, so do the document's own features that nothing outside
  /// reaches (with the lock held).
  void ClearHistory(bool documentEnds = false) noexcept;
  /// The features out of the list that the history holds (undone makings,
  /// removed features), each once, with a reference each for the caller.
  /// Throws std::bad_alloc (and holds none then).
  std::vector<VORFeature*> HeldByHistory() const;
  /// Breaks the links of the features that nothing outside the document
  /// reaches any more: of `held` (features out of the list, on each of which
  /// the caller holds one reference) and, with `list`, of the document's own
  /// features (with the lock held).
  void UnlinkUnreachable(const std::vector<VORFeature*>& held, bool list) noexcept;
  void SetUndoEnabled(bool enabled) noexcept;

  UndoFacet _undo;
  RemovalFacet _removal;
  std::atomic<ULONG> _references{1};
  VORDocumentAnchor* _anchor;
  std::vector<VORFeature*> _features;  // one reference each
  VORFeatureIdIndex _byId{_features};
  unsigned long _nextId = 1;
  bool _undoEnabled = false;
  bool _replaying = false;
  std::vector<Transaction> _transactions;  // one per thread with one open
  Step _spare;                             // room for the next step of one change
  std::vector<Step> _undoSteps;
  std::vector<Step> _redoSteps;
  const std::uint64_t _serial;    // tells this document apart from all others
  std::uint64_t _generation = 0;  // counts the replays and drops of steps
};
