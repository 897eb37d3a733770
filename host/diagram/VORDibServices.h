// Diagram modeler services: modification events, placement toolbox,
// tolerances, feature properties by name, and the component interfaces of
// the diagram modeler (path building, 2D position, activation, redraw).
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"
#include "VORLists.h"
#include "VORMath.h"

class VORPathElement;

extern ExportedByVORHost IID IID_VORIDibModificationRecorder;
extern ExportedByVORHost IID IID_VORIDibBuildPathFromView;
extern ExportedByVORHost IID IID_VORIDibPosition2D;
extern ExportedByVORHost IID IID_VORIDibComponentActivation;
extern ExportedByVORHost IID IID_VORIRedrawEvent;

/// Receives the modification events of a feature. Host features answer it
/// through their container's undo history. The feature modeler implements
/// both operations: VORDibModelerUndoRedoServices asks the recorder of a
/// feature (queried on the feature's identity) to record, and to count.
class ExportedByVORHost VORIDibModificationRecorder : public VORBaseUnknown {
  VORDeclareInterface(VORIDibModificationRecorder);

 public:
  /// Records one undoable modification of `feature` and closes one undo
  /// step; negative when refused (then nothing is counted).
  virtual HRESULT RecordModification(VORBaseUnknown* feature) = 0;
  /// Modifications recorded for `feature` so far (the count each accepted
  /// RecordModification raised by one); 0 for a feature never modified.
  virtual int CountRecordedModifications(VORBaseUnknown* feature) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibModificationRecorder);

/// Answered by view nodes (their own path) and by features shown in a
/// view; a feature answers it with VORViewNode::BuildPathOf.
class ExportedByVORHost VORIDibBuildPathFromView : public VORBaseUnknown {
  VORDeclareInterface(VORIDibBuildPathFromView);

 public:
  /// Fills `path` (empty on entry) from the view's root (element 0) down
  /// to the component itself. E_FAIL when the component is in no view.
  virtual HRESULT BuildPath(VORPathElement& path) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibBuildPathFromView);

/// Location and display scale of a component of a view. A failing call
/// leaves its outputs untouched.
class ExportedByVORHost VORIDibPosition2D : public VORBaseUnknown {
  VORDeclareInterface(VORIDibPosition2D);

 public:
  /// The component's location (a navigation instance's, for view nodes).
  virtual HRESULT GetLocation(double& x, double& y) = 0;
  /// The scale the component is displayed at (a view's top).
  virtual HRESULT GetScale(double& scale) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibPosition2D);

class ExportedByVORHost VORIDibComponentActivation : public VORBaseUnknown {
  VORDeclareInterface(VORIDibComponentActivation);

 public:
  /// Makes a (cloned) component usable.
  virtual HRESULT Activate() = 0;
  /// How many times Activate was called (recorded by the host's features).
  virtual int CountActivations() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIDibComponentActivation);

class ExportedByVORHost VORIRedrawEvent : public VORBaseUnknown {
  VORDeclareInterface(VORIRedrawEvent);

 public:
  virtual HRESULT Redraw() = 0;
  /// How many redraws were asked for (recorded by the host's features).
  virtual int CountRedraws() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIRedrawEvent);

class ExportedByVORHost VORDibModelerUndoRedoServices {
 public:
  /// Records one undoable modification of `feature` with the recorder the
  /// feature answers, and closes one undo step. E_INVALIDARG for a null
  /// pointer, E_FAIL for a component that records no modifications, the
  /// recorder's code when it refuses.
  static HRESULT DispatchDibModificationEvent(VORBaseUnknown* feature);
  /// Modification events recorded for `feature` so far (0 for a component
  /// that is not a host feature).
  static int CountModificationEvents(VORBaseUnknown* feature);
};

class ExportedByVORHost VORDibPositioningToolbox {
 public:
  /// Writes the translation (x, y) into coefficients 4 and 5; the others
  /// are kept. E_INVALIDARG, nothing written, for null coefficients.
  static HRESULT SetTranslation(double coefficients[6], double x, double y);
  /// Writes a rotation by `radians` into the linear part (coefficients 0
  /// to 3: a = cos, b = -sin, c = sin, d = cos); the translation is kept.
  /// E_INVALIDARG, nothing written, for null coefficients.
  static HRESULT SetRotation(double coefficients[6], double radians);
};

enum DibToleranceType : int { DibToleranceAngle = 1, DibToleranceLength = 2 };

class ExportedByVORHost VORDibTolerances {
 public:
  explicit VORDibTolerances(double factor = 1.0);
  /// A small positive tolerance times the factor: 1e-9 radians for
  /// angles (type 1), 1e-9 model units for lengths (type 2 and any
  /// other).
  double GetTolerance(DibToleranceType type) const;

 private:
  double _factor;
};

class ExportedByVORHost VORDibFeatPropertiesServices {
 public:
  /// Key of attribute `name` of `feature`; null when the feature has no
  /// attribute access or no such attribute.
  static VORISpecAttrKey_var GetKey(VORBaseUnknown* feature, const char* name);
  /// Appends `value` to the feature list `name` of `feature` (sets it, for
  /// a single feature attribute); otherwise the attribute access's code.
  /// E_INVALIDARG for a null pointer or a value that is no feature,
  /// E_UNEXPECTED without attribute access or attribute.
  static HRESULT AddFeature(VORBaseUnknown* feature, const char* name, VORBaseUnknown* value);
  /// Appends the features of list `name` of `feature` to `list`, in order
  /// (empty places are skipped). E_INVALIDARG for a null pointer,
  /// E_UNEXPECTED without attribute access or attribute, E_OUTOFMEMORY;
  /// `list` is untouched on failure.
  static HRESULT GetFeatureList(VORBaseUnknown* feature, const char* name,
                                VORListValVORBaseUnknown_var& list);
};
