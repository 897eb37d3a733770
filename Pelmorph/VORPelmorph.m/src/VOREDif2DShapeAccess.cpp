// VOREDif2DShapeAccess: the shape access adapter, unchanged, on
// "DifArcCircle", "DifArcEllipse" and "DifLine", bound by a tie.
#include "VOREDif2DShapeAccess.h"

VORImplementExtensionClass(VOREDif2DShapeAccess, VORTypeTieImplementation,
                           VORBaseUnknown::MetaObject, "DifArcCircle", "DifArcEllipse", "DifLine")
    VORImplementTIE(VORIDif2DShapeAccess, VOREDif2DShapeAccess);
