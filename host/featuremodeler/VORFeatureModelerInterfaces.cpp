// Identifiers and meta classes of the feature modeler's undo history and
// of the removal of features from a container.
#include "VORFeatureContainer.h"

IID IID_VORIDibUndoHistory = {
    0x7a0b0205, 0x5e1f, 0x4c2a, {0x9b, 0x12, 0x00, 0x00, 0x00, 0x00, 0x02, 0x05}};
IID IID_VORIContainerRemoval = {
    0x7a0b0206, 0x5e1f, 0x4c2a, {0x9b, 0x12, 0x00, 0x00, 0x00, 0x00, 0x02, 0x06}};

VORImplementInterface(VORIDibUndoHistory, "FeatureModeler");
VORImplementInterface(VORIContainerRemoval, "FeatureModeler");
