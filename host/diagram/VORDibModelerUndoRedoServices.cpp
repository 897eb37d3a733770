// VORDibModelerUndoRedoServices: hands a feature's modification events to
// the recorder the feature answers (its container's undo history).
#include "VORDibServices.h"

namespace {
// The recorder is asked of the feature itself, not of whichever extension
// or tie of it the caller holds, so that every caller reaches one history.
VORIDibModificationRecorder_var RecorderOf(VORBaseUnknown* feature) {
  return VORIDibModificationRecorder_var(VORBaseUnknown::Identity(feature));
}
}  // namespace

HRESULT VORDibModelerUndoRedoServices::DispatchDibModificationEvent(VORBaseUnknown* feature) {
  if (!feature) return E_INVALIDARG;
  VORIDibModificationRecorder_var recorder = RecorderOf(feature);
  if (!recorder) return E_FAIL;
  return recorder->RecordModification(VORBaseUnknown::Identity(feature));
}

int VORDibModelerUndoRedoServices::CountModificationEvents(VORBaseUnknown* feature) {
  if (!feature) return 0;
  VORIDibModificationRecorder_var recorder = RecorderOf(feature);
  if (!recorder) return 0;
  return recorder->CountRecordedModifications(VORBaseUnknown::Identity(feature));
}
