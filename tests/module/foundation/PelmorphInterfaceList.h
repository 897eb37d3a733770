// The module's interfaces, in the order of their identifiers and
// registrations, for tests that walk all of them.
#pragma once

#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORIDifConnectionPointManagerAccess.h"
#include "VORIDifPolylineAccess.h"
#include "VORIDifPortAccess.h"
#include "VORIDifRepresentation.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationFactory.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORIDifSymbolChildLightVisu.h"
#include "VORIDifSymbolReferenceAccess.h"
#include "VORPelmorphTable.h"

// X(interface), in table order: the module's own list.
#define PELMORPH_INTERFACES(X) VORPelmorphInterfaceTable(X)
