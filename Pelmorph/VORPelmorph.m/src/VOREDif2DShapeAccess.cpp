// VOREDif2DShapeAccess: the shape access adapter, unchanged, on
// "DifArcCircle", "DifArcEllipse" and "DifLine", bound by a tie.
#include "VOREDif2DShapeAccess.h"
