// VORFeatureDocument: the component behind VORFeatureContainer (host-
// internal). It creates and holds features, finds them by identifier, and
// keeps the undo history: with journaling on, every change of an attribute
// or parameter of its features is journaled with the values before and
// after it; a modification event closes the open step.
#pragma once

#include <vector>

#include "VORAttributeSnapshot.h"
#include "VORFacet.h"
#include "VORFeatureContainer.h"
#include "VORFeatureIdIndex.h"

class VORFeature;

class VORFeatureDocument final : public VORIContainer {
 public:
  VORFeatureDocument();
  ~VORFeatureDocument() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;

  VORISpecObject* CreateFeature(const char* typeName, const char* id) override;
  int CountFeatures() override { return static_cast<int>(_features.size()); }
  VORISpecObject* GetFeature(int index) override;
  VORISpecObject* FindFeature(const char* id) override;

  /// Gives `feature` the identifier `id`. E_INVALIDARG for an empty or
  /// taken identifier; nothing changes then.
  HRESULT RenameFeature(VORFeature* feature, const char* id);

  bool IsJournaling() const { return _undoEnabled && !_replaying; }
  /// Journals one change of attribute (or parameter) `index` of `feature`.
  /// Successive changes of the same value in the open step are merged.
  void Journal(VORFeature* feature, int index, bool parameter, VORAttributeSnapshot&& before,
               VORAttributeSnapshot&& after);

  // The undo history, as VORIDibUndoHistory states it.
  void EnableUndo(bool enabled);
  bool IsUndoEnabled() const { return _undoEnabled; }
  HRESULT Undo();
  HRESULT Redo();
  int CountUndoSteps() const { return static_cast<int>(_undoSteps.size()); }
  int CountRedoSteps() const { return static_cast<int>(_redoSteps.size()); }
  void CloseStep();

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
  };

  struct Change {
    VORFeature* feature;  // held by the document as long as the journal
    int index;
    bool parameter;
    VORAttributeSnapshot before;
    VORAttributeSnapshot after;
  };
  typedef std::vector<Change> Step;

  void Apply(const Step& step, bool undo);
  void ClearHistory();

  UndoFacet _undo;
  std::vector<VORFeature*> _features;  // one reference each; only grows
  VORFeatureIdIndex _byId{_features};
  unsigned long _nextId = 1;
  bool _undoEnabled = false;
  bool _replaying = false;
  Step _open;
  std::vector<Step> _undoSteps;
  std::vector<Step> _redoSteps;
};
