// VORFeatureContainer: the host's container of features (a document).
//
// It creates features of the declared types, holds one reference on each
// feature it holds (released when the container goes), and keeps an undo
// history: with it enabled, every attribute and parameter change of its
// features, every feature it makes and every rename is journaled, and each
// modification event closes one step, unless a transaction is open: then
// everything up to the transaction's end is one step. A container also
// takes features out again (VORIContainerRemoval).
#pragma once

#include <string>
#include <vector>

#include "VORIContainer.h"
#include "VORISpecAttrKey.h"

extern ExportedByVORHost IID IID_VORIDibUndoHistory;
extern ExportedByVORHost IID IID_VORIContainerRemoval;

/// Undo and redo over the steps closed by modification events and by the
/// ends of transactions.
///
/// Undoing a step that made features takes them out of the container
/// again (they are no longer found, counted or saved; handles on them stay
/// valid); redoing it brings the same features back, with the same
/// identifiers and values. Every operation may be called from any thread.
class ExportedByVORHost VORIDibUndoHistory : public VORBaseUnknown {
  VORDeclareInterface(VORIDibUndoHistory);

 public:
  /// Starts journaling changes (off by default, so that bulk work costs
  /// no memory). Turning it off drops the history, which could not be
  /// replayed around changes it does not see.
  virtual void EnableUndo(bool enabled) = 0;
  virtual bool IsUndoEnabled() = 0;
  /// Closes the open step, then restores the values the last step changed.
  /// S_FALSE when there is nothing to undo; E_UNEXPECTED inside a
  /// transaction; E_OUTOFMEMORY when memory runs out (nothing changed).
  virtual HRESULT Undo() = 0;
  /// Applies again the last undone step. S_FALSE when there is none;
  /// E_UNEXPECTED inside a transaction; E_OUTOFMEMORY (nothing changed).
  virtual HRESULT Redo() = 0;
  virtual int CountUndoSteps() = 0;
  virtual int CountRedoSteps() = 0;
  /// Closes the open step (changes made since the last one). Called by the
  /// modification event; a step without changes is not kept. Does nothing
  /// while a transaction is open.
  virtual void CloseStep() = 0;
  /// Opens a transaction: every change and every modification event up to
  /// the matching EndTransaction is one undo step (the events are still
  /// recorded and counted on their features; they only close no step).
  /// Transactions nest: the outermost end closes the step. S_OK.
  virtual HRESULT BeginTransaction() = 0;
  /// Ends the innermost transaction; the outermost one closes the open
  /// step. S_OK, or E_UNEXPECTED when no transaction is open.
  virtual HRESULT EndTransaction() = 0;
  virtual int CountOpenTransactions() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibUndoHistory);

/// A transaction of `history` for the life of this object (none for a null
/// history), ended however the scope is left.
class VORUndoTransaction {
 public:
  explicit VORUndoTransaction(VORIDibUndoHistory* history) : _history(history) {
    if (_history) _history->BeginTransaction();
  }
  ~VORUndoTransaction() {
    if (_history) _history->EndTransaction();
  }
  VORUndoTransaction(const VORUndoTransaction&) = delete;
  VORUndoTransaction& operator=(const VORUndoTransaction&) = delete;

 private:
  VORIDibUndoHistory* _history;
};

/// Taking features out of a container, queried on the container.
class ExportedByVORHost VORIContainerRemoval : public VORBaseUnknown {
  VORDeclareInterface(VORIContainerRemoval);

 public:
  /// Takes `features` (`count` of them), made since the history's last
  /// step closed (or made while it journals nothing), out of the container
  /// as if they had never been made: they are no longer found, counted or
  /// saved, every journal entry about them goes, and each lets go of the
  /// values it holds; handles on them stay valid. For a maker that gives
  /// up on what it began. Nothing outside the list may hold them: a
  /// feature whose parent is not in the list is refused, and a reference
  /// held by another feature is the caller's to avoid. S_OK; E_INVALIDARG,
  /// nothing changed, for a null or repeated feature, one that is not this
  /// container's, one made before the open step, or one aggregated by a
  /// feature outside the list.
  virtual HRESULT DiscardFeatures(VORISpecObject* const* features, int count) = 0;
  /// Takes `features` (`count` of them), with every feature they aggregate
  /// and those aggregate in turn, out of the container, and out of every
  /// component attribute of the container's other features that holds
  /// them (a list keeps the order of its other values; a single value is
  /// emptied). The features keep their own values, so that what they
  /// aggregate stays theirs. Journaled: undoing it puts every feature back
  /// at its place among the container's features, with its id, and back
  /// at its places in the attributes that held it; redoing it takes them
  /// out again. Handles on the features stay valid. Closes the open step,
  /// as a modification event does, unless a transaction is open. Reads
  /// every feature of the container: no other thread may change one
  /// meanwhile. S_OK; E_INVALIDARG, nothing changed, for a null or
  /// repeated feature or one that is not in this container;
  /// E_OUTOFMEMORY, nothing changed.
  virtual HRESULT RemoveFeatures(VORISpecObject* const* features, int count) = 0;
  /// Takes every place that holds `feature` out of component attribute
  /// `key` of `holder`, a feature of this container (a list keeps the
  /// order of its other values; a single value is emptied). A feature it
  /// aggregated has no parent then, and may be aggregated elsewhere: so a
  /// shape changes representation. Journaled like any write, and closes
  /// the open step unless a transaction is open. S_OK; S_FALSE when the
  /// attribute does not hold `feature`; E_INVALIDARG for a holder not in
  /// this container or a key that is not one of its component attributes;
  /// E_OUTOFMEMORY, nothing changed.
  virtual HRESULT RemoveFromAttribute(VORISpecObject* holder, VORISpecAttrKey* key,
                                      VORISpecObject* feature) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIContainerRemoval);

class ExportedByVORHost VORFeatureContainer {
 public:
  /// A new empty container with one reference for the caller, or null
  /// when memory runs out.
  static VORIContainer* Create();
  /// A new container as a handle.
  static VORIContainer_var New();
};
