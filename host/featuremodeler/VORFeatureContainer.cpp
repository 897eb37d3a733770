// VORFeatureContainer: creation of the host's feature containers.
#include "VORFeatureContainer.h"

#include <new>

#include "VORFeatureDocument.h"

// Builds documents behind the container interface; New hands Create's result, null included, to a
// handle.
VORIContainer* VORFeatureContainer::Create() {
  try {
    return new VORFeatureDocument();
  } catch (const std::bad_alloc&) {
    // Also reached when the constructor's anchor allocation fails; the document's own memory is
    // already freed.
    return nullptr;
  }
}

VORIContainer_var VORFeatureContainer::New() {
  return VORTakeHandedOut<VORIContainer_var>(Create());
}
