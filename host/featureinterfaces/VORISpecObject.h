// VORISpecObject: a feature as a persistent object: its type, identifier,
// parent feature and container.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"

class VORIContainer;
extern ExportedByVORHost IID IID_VORISpecObject;

class ExportedByVORHost VORISpecObject : public VORBaseUnknown {
  VORDeclareInterface(VORISpecObject);

 public:
  /// The aggregating feature with one reference for the caller, or null.
  virtual VORISpecObject* GetParentFeature() = 0;
  /// The container that holds the feature and receives its clones, with
  /// one reference for the caller, or null.
  virtual VORIContainer* GetContainer() = 0;
  /// Name of the feature type, for example "DifRectangle".
  virtual const char* GetFeatureTypeName() = 0;
  /// The feature's identifier inside its container (unique there).
  virtual const char* GetFeatureId() = 0;
  virtual HRESULT SetFeatureId(const char* id) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORISpecObject);
