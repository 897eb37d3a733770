// Identifiers of the feature modeler's interfaces, for this test binary
// only, until the feature modeler's sources are part of the host.
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"

IID IID_VORISpecObject = {
    0x7a0b0f01, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x01}};
IID IID_VORISpecAttrAccess = {
    0x7a0b0f02, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x02}};
IID IID_VORISpecAttrKey = {
    0x7a0b0f03, 0x5e1f, 0x4c2a, {0x9b, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x0f, 0x03}};
VORImplementInterface(VORISpecObject, "FeatureModeler")
    VORImplementInterface(VORISpecAttrAccess, "FeatureModeler")
        VORImplementInterface(VORISpecAttrKey, "FeatureModeler")
