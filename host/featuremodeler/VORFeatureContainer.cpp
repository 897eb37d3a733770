// VORFeatureContainer: creation of the host's feature containers.
#include "VORFeatureContainer.h"

#include "VORFeatureDocument.h"

VORIContainer* VORFeatureContainer::Create() { return new VORFeatureDocument(); }

VORIContainer_var VORFeatureContainer::New() {
  VORIContainer_var container;
  VORIContainer* raw = Create();
  container = raw;  // takes a reference
  raw->Release();
  return container;
}
