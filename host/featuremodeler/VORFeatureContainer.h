// VORFeatureContainer: the host's container of features (a document).
//
// It creates features of the declared types, holds one reference on each
// feature it holds (released when the container goes), and keeps an undo
// history: with it enabled, every attribute and parameter change of its
// features, every feature it makes and every rename is journaled, each as
// a step of its own unless its thread has a transaction open: then
// everything that thread changes up to the transaction's end is one step.
// A container also takes features out again (VORIContainerRemoval).
#pragma once

#include <string>
#include <vector>

#include "VORIContainer.h"
#include "VORISpecAttrKey.h"

extern ExportedByVORHost IID IID_VORIDibUndoHistory;
extern ExportedByVORHost IID IID_VORIContainerRemoval;

/// Undo and redo over the steps of a container's history.
///
/// Steps. Outside a transaction, every change is a step of its own: a
/// write of an attribute or parameter, the making of a feature, a rename,
/// a clone made by the cloning service. Writes of one value in a row by
/// one thread (a position reset and then written coordinate by coordinate,
/// a list appended to) are one change, until that thread sends a
/// modification event or calls CloseStep. Inside a transaction, everything
/// its thread changes up to the outermost end is one step.
///
/// Threads. Every operation may be called from any thread. A transaction
/// belongs to the thread that opened it: only that thread's changes go into
/// it and only that thread ends it. Other threads do not wait for it: their
/// changes meanwhile are steps of their own, in the order they were made,
/// and the transaction's step follows them when it ends. Undo and Redo
/// refuse inside the calling thread's transaction; another thread's open
/// transaction is not in the history yet, and they leave it alone.
///
/// Undoing a step that made features takes them out of the container
/// again (they are no longer found, counted or saved; handles on them stay
/// valid); redoing it brings the same features back, with the same
/// identifiers and values. The history holds such a feature until the
/// step is redone or dropped; releasing that hold from outside is refused
/// and reported, as a release of the container's own hold is.
///
/// Lists. A write of an unbounded list (a representation's geometries, a
/// polyline's vertices: a value appended or replaced, the list emptied) is
/// journaled as what it took out and put in and where, so that appending
/// to a list of n values costs the history one value, not the list; undo
/// and redo give back the list exactly as it was.
///
/// A step that fits no more. A transaction's step follows the steps other
/// threads made while it was open, and those may have changed what it
/// needs: taken out a feature it takes out, or the identifier of one it
/// brings back, or moved the values of a list it edits. Undo and Redo then
/// refuse the step (E_FAIL) rather than have one feature twice in the
/// container, two features with one identifier, or a list lose a value
/// another step put in; a feature put back after others were taken out
/// before it goes where there is room.
class ExportedByVORHost VORIDibUndoHistory : public VORBaseUnknown {
  VORDeclareInterface(VORIDibUndoHistory);

 public:
  /// Starts journaling changes (off by default, so that bulk work costs
  /// no memory). Turning it off drops the history, which could not be
  /// replayed around changes it does not see; open transactions stay open.
  virtual void EnableUndo(bool enabled) = 0;
  virtual bool IsUndoEnabled() = 0;
  /// Restores the values the last step changed. S_FALSE when there is
  /// nothing to undo; E_UNEXPECTED inside the calling thread's transaction;
  /// E_OUTOFMEMORY when memory runs out; E_FAIL when the step no longer
  /// fits the container (below); nothing changed then.
  virtual HRESULT Undo() = 0;
  /// Applies again the last undone step. S_FALSE when there is none;
  /// E_UNEXPECTED inside the calling thread's transaction; E_OUTOFMEMORY;
  /// E_FAIL when the step no longer fits; nothing changed then.
  virtual HRESULT Redo() = 0;
  virtual int CountUndoSteps() = 0;
  virtual int CountRedoSteps() = 0;
  /// Ends the calling thread's last change outside a transaction: a
  /// further write of the same value is a step of its own. The
  /// modification event does the same. Nothing inside a transaction.
  virtual void CloseStep() = 0;
  /// Opens a transaction of the calling thread: every change it makes up
  /// to the matching EndTransaction is one undo step, modification events
  /// included (they are still recorded and counted on their features).
  /// Transactions nest: the outermost end makes the step. S_OK, or
  /// E_OUTOFMEMORY (none opened).
  virtual HRESULT BeginTransaction() = 0;
  /// Ends the calling thread's innermost transaction; the outermost one
  /// makes its changes one step (none when it changed nothing). S_OK, or
  /// E_UNEXPECTED when the calling thread has no transaction open.
  virtual HRESULT EndTransaction() = 0;
  /// How deep the calling thread's transactions are nested (0: none).
  virtual int CountOpenTransactions() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibUndoHistory);

/// A transaction of `history` for the life of this object (none for a null
/// history), ended however the scope is left. Opened and ended on the
/// thread that makes the object.
class VORUndoTransaction {
 public:
  explicit VORUndoTransaction(VORIDibUndoHistory* history)
      : _history(history && history->BeginTransaction() == S_OK ? history : nullptr),
        _opened(!history || _history) {}
  ~VORUndoTransaction() {
    if (_history) _history->EndTransaction();
  }
  VORUndoTransaction(const VORUndoTransaction&) = delete;
  VORUndoTransaction& operator=(const VORUndoTransaction&) = delete;

  /// False when the history could not open the transaction (memory ran
  /// out): what follows would not be one step, and nothing is ended.
  bool Opened() const { return _opened; }

 private:
  VORIDibUndoHistory* _history;  ///< null when there is no transaction to end
  bool _opened;
};

/// Taking features out of a container, queried on the container.
///
/// Threads. Each operation runs under the container's lock: its checks and
/// its changes are one step for every other thread. Its changes go into the
/// calling thread's transaction, or are one step of their own.
///
/// A removed feature that the history keeps (for an undo that puts it
/// back) is held by the history as an undone making is: releasing that
/// hold from outside is refused and reported, and the feature goes with its
/// last reference once the history drops the step.
class ExportedByVORHost VORIContainerRemoval : public VORBaseUnknown {
  VORDeclareInterface(VORIContainerRemoval);

 public:
  /// Takes `features` (`count` of them), made in the calling thread's open
  /// transaction (or made while the history journals nothing), out of the
  /// container as if they had never been made: they are no longer found,
  /// counted or saved, every entry of the transaction about them goes, and
  /// each lets go of the values it holds; handles on them stay valid. For
  /// a maker that gives up on what it began, in the transaction it began it
  /// in. Nothing outside the list may hold them: a feature whose parent is
  /// not in the list is refused, and a reference held by another feature
  /// is the caller's to avoid. S_OK; E_INVALIDARG, nothing changed, for a
  /// null or repeated feature, one that is not this container's, one the
  /// calling thread's open transaction did not make while the history
  /// journals (outside a transaction, every making is a step of its own
  /// already), or one aggregated by a feature outside the list.
  virtual HRESULT DiscardFeatures(VORISpecObject* const* features, int count) = 0;
  /// Takes `features` (`count` of them), with every feature they aggregate
  /// and those aggregate in turn, out of the container, and out of every
  /// component attribute of the container's other features that holds
  /// them (a list keeps the order of its other values; a single value is
  /// emptied). The features keep their own values, so that what they
  /// aggregate stays theirs. Journaled: undoing it puts every feature back
  /// at its place among the container's features, with its id, and back
  /// at its places in the attributes that held it; redoing it takes them
  /// out again. Handles on the features stay valid. One step of its own
  /// outside a transaction (a further write joins no change before it or
  /// after it), part of the calling thread's transaction inside one. Reads
  /// the component attributes of every feature of the container: while the
  /// history journals, other threads' writes wait for it (or it for them);
  /// while it journals nothing, no other thread may change a component
  /// attribute meanwhile. S_OK; E_INVALIDARG, nothing changed, for a null
  /// or repeated feature or one that is not in this container;
  /// E_OUTOFMEMORY, nothing changed.
  virtual HRESULT RemoveFeatures(VORISpecObject* const* features, int count) = 0;
  /// Takes every place that holds `feature` out of component attribute
  /// `key` of `holder`, a feature of this container (a list keeps the
  /// order of its other values; a single value is emptied). A feature it
  /// aggregated has no parent then, and may be aggregated elsewhere: so a
  /// shape changes representation. The look-up and the write are one step
  /// under the locks of the holder's and the feature's containers, as an
  /// aggregating write's checks are, so that another thread's write that
  /// aggregates `feature` sees it held or free, never between. Journaled
  /// as a change of its own: one step outside a transaction, part of the
  /// calling thread's transaction inside one. S_OK; S_FALSE when the
  /// attribute does not hold `feature`; E_INVALIDARG for a holder not in
  /// this container or a key that is not one of its component attributes;
  /// E_OUTOFMEMORY, nothing changed.
  virtual HRESULT RemoveFromAttribute(VORISpecObject* holder, VORISpecAttrKey* key,
                                      VORISpecObject* feature) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIContainerRemoval);

/// When a container goes, its features that someone still holds (a
/// handle, an adapter in use, a feature of another container) are left
/// whole, with everything they reference, so that their holders read them
/// on, from any thread, as before; they go with their last references. The
/// other features are taken apart, which frees those that reference each
/// other; so are the features its history alone held (undone makings,
/// removed features), when nothing else holds them. Features still held
/// then that reference each other in a cycle (a current representation
/// pointing back up to its symbol) keep each other once their holders let
/// go.
class ExportedByVORHost VORFeatureContainer {
 public:
  /// A new empty container with one reference for the caller, or null
  /// when memory runs out.
  static VORIContainer* Create();
  /// A new container as a handle.
  static VORIContainer_var New();
};
