// VORFeatureContainer: creation of the host's feature containers.
#include "VORFeatureContainer.h"

#include "VORFeatureDocument.h"

VORIContainer* VORFeatureContainer::Create() { return new VORFeatureDocument(); }

VORIContainer_var VORFeatureContainer::New() {
  return VORTakeHandedOut<VORIContainer_var>(Create());
}
