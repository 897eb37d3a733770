// VORDifPolylineExtIDif2DShapeAccess: the shape access adapter on
// "DifPolyline", bound by a tie.
#include "VORDifPolylineExtIDif2DShapeAccess.h"

VORImplementExtensionClass(VORDifPolylineExtIDif2DShapeAccess, VORTypeTieImplementation,
                           VORBaseUnknown::MetaObject, "DifPolyline")
    VORImplementTIE(VORIDif2DShapeAccess, VORDifPolylineExtIDif2DShapeAccess);

HRESULT VORDifPolylineExtIDif2DShapeAccess::Fill() { return VORDif2DShapeAccessAdapter::Fill(); }
