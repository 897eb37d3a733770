// VORDifPolylineExtIDif2DShapeAccess: the shape access adapter on
// "DifPolyline", bound by a tie.
#include "VORDifPolylineExtIDif2DShapeAccess.h"

HRESULT VORDifPolylineExtIDif2DShapeAccess::Fill() { return VORDif2DShapeAccessAdapter::Fill(); }
