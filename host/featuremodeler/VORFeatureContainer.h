// VORFeatureContainer: the host's container of features (a document).
//
// It creates features of the declared types, holds one reference on each
// feature it holds (released when the container goes), and keeps an undo
// history: with it enabled, every attribute and parameter change of its
// features, every feature it makes and every rename is journaled, each as
// a step of its own unless its thread has a transaction open: then
// everything that thread changes up to the transaction's end is one step.
#pragma once

#include <string>
#include <vector>

#include "VORIContainer.h"

extern ExportedByVORHost IID IID_VORIDibUndoHistory;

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
  /// E_OUTOFMEMORY when memory runs out (nothing changed).
  virtual HRESULT Undo() = 0;
  /// Applies again the last undone step. S_FALSE when there is none;
  /// E_UNEXPECTED inside the calling thread's transaction; E_OUTOFMEMORY
  /// (nothing changed).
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

/// When a container goes, its features that someone still holds (a
/// handle, an adapter in use, a feature of another container) are left
/// whole, with everything they reference, so that their holders read them
/// on, from any thread, as before; they go with their last references. The
/// other features are taken apart, which frees those that reference each
/// other. Features still held then that reference each other in a cycle (a
/// current representation pointing back up to its symbol) keep each other
/// once their holders let go.
class ExportedByVORHost VORFeatureContainer {
 public:
  /// A new empty container with one reference for the caller, or null
  /// when memory runs out.
  static VORIContainer* Create();
  /// A new container as a handle.
  static VORIContainer_var New();
};
