// VORFeatureContainer: the host's container of features (a document).
//
// It creates features of the declared types, holds one reference on each
// feature it created (released when the container goes), and keeps an
// undo history: with it enabled, every attribute and parameter change of
// its features is journaled, and each modification event closes one step.
#pragma once

#include <string>
#include <vector>

#include "VORIContainer.h"

extern ExportedByVORHost IID IID_VORIDibUndoHistory;

/// Undo and redo over the steps closed by modification events.
class ExportedByVORHost VORIDibUndoHistory : public VORBaseUnknown {
  VORDeclareInterface(VORIDibUndoHistory);

 public:
  /// Starts journaling changes (off by default, so that bulk work costs
  /// no memory). Turning it off drops the history, which could not be
  /// replayed around changes it does not see.
  virtual void EnableUndo(bool enabled) = 0;
  virtual bool IsUndoEnabled() = 0;
  /// Closes the open step, then restores the values the last step changed.
  /// S_FALSE when there is nothing to undo.
  virtual HRESULT Undo() = 0;
  /// Applies again the last undone step. S_FALSE when there is none.
  virtual HRESULT Redo() = 0;
  virtual int CountUndoSteps() = 0;
  virtual int CountRedoSteps() = 0;
  /// Closes the open step (changes made since the last one). Called by the
  /// modification event; a step without changes is not kept.
  virtual void CloseStep() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibUndoHistory);

class ExportedByVORHost VORFeatureContainer {
 public:
  /// A new empty container with one reference for the caller.
  static VORIContainer* Create();
  /// A new container as a handle.
  static VORIContainer_var New();
};
