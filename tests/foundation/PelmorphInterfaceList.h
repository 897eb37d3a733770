// The module's 14 interfaces, in the order of their identifiers and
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

// X(interface, number of own operations)
#define PELMORPH_INTERFACES(X)               \
  X(VORIDif2DShapeAccess, 14)                \
  X(VORIDifArcCircleAccess, 6)               \
  X(VORIDifArcEllipseAccess, 8)              \
  X(VORIDifBoundingBoxAccess, 1)             \
  X(VORIDifCompute2DShapeData, 1)            \
  X(VORIDifConnectionPointManagerAccess, 10) \
  X(VORIDifPolylineAccess, 10)               \
  X(VORIDifPortAccess, 36)                   \
  X(VORIDifRepresentation, 2)                \
  X(VORIDifRepresentationAccess, 8)          \
  X(VORIDifRepresentationFactory, 3)         \
  X(VORIDifRepresentationSetAccess, 6)       \
  X(VORIDifSymbolChildLightVisu, 1)          \
  X(VORIDifSymbolReferenceAccess, 11)
