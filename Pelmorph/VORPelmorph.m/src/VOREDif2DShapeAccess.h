// VOREDif2DShapeAccess: VORIDif2DShapeAccess of arcs of circles, arcs of
// ellipses and lines ("DifArcCircle", "DifArcEllipse", "DifLine"), which
// place and fill exactly as the shape access adapter does. Reached through
// its tie. (Its name, fixed by the module's contract, names no shape.)
#pragma once

#include "VORDif2DShapeAccessAdapter.h"
#include "VORIDif2DShapeAccess.h"
#include "VORPelmorphModule.h"

class VOREDif2DShapeAccess : public VORDif2DShapeAccessAdapter {
  VORDeclareExtensionClass(VOREDif2DShapeAccess);
};
