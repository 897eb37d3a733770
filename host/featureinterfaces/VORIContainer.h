// VORIContainer: holds features, creates them by type, and receives clones.
#pragma once

#include "VORISpecObject.h"

extern ExportedByVORHost IID IID_VORIContainer;

class ExportedByVORHost VORIContainer : public VORBaseUnknown {
  VORDeclareInterface(VORIContainer);

 public:
  /// A new feature of type `typeName` held by the container, with one
  /// reference for the caller, or null when the type is not declared, `id`
  /// is empty or taken, or memory runs out (nothing is made then). `id`
  /// may be null: the container then makes one.
  virtual VORISpecObject* CreateFeature(const char* typeName, const char* id) = 0;
  virtual int CountFeatures() = 0;
  /// Feature 1..CountFeatures(), in creation order, without a new reference.
  virtual VORISpecObject* GetFeature(int index) = 0;
  /// The feature whose identifier is `id`, without a new reference, or null.
  virtual VORISpecObject* FindFeature(const char* id) = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIContainer);
