// The module's registration table: its 17 implementation classes and its
// 14 interfaces, in table order.
//
// This is the one list of them. The module's table (VORPelmorphModule.cpp)
// and the interface registrations are expanded from it, the build takes
// each class's source <Class>.cpp from it, the tests walk it, and
// .ci/check-module compares the built module with it. The order is part of
// the module's contract: the classes register first, in this order, then
// the interfaces, whose identifiers also lie in the module's data in this
// order. Keep one entry per line, in the form X(<name>).
#pragma once

#define VORPelmorphClassTable(X)              \
  X(VOR2DShapeExtIDifBoundingBoxAccess)       \
  X(VORDifArcCircleExtICompute2DShapeData)    \
  X(VORDifArcCircleExtIDifBoundingBoxAccess)  \
  X(VORDifArcEllipseExtICompute2DShapeData)   \
  X(VORDifArcEllipseExtIDifBoundingBoxAccess) \
  X(VORDifPointExtI2DShapeAccess)             \
  X(VORDifPolylineExtICompute2DShapeData)     \
  X(VORDifPolylineExtIDif2DShapeAccess)       \
  X(VORDifRectangleExtIDif2DShapeAccess)      \
  X(VOREDif2DShapeAccess)                     \
  X(VOREDifArcCircle)                         \
  X(VOREDifArcCircleAccess)                   \
  X(VOREDifArcEllipse)                        \
  X(VOREDifArcEllipseAccess)                  \
  X(VOREDifRectangle)                         \
  X(VOREDifRepresentationAccess)              \
  X(VOREDifRepresentationSetAccess)

#define VORPelmorphInterfaceTable(X)     \
  X(VORIDif2DShapeAccess)                \
  X(VORIDifArcCircleAccess)              \
  X(VORIDifArcEllipseAccess)             \
  X(VORIDifBoundingBoxAccess)            \
  X(VORIDifCompute2DShapeData)           \
  X(VORIDifConnectionPointManagerAccess) \
  X(VORIDifPolylineAccess)               \
  X(VORIDifPortAccess)                   \
  X(VORIDifRepresentation)               \
  X(VORIDifRepresentationAccess)         \
  X(VORIDifRepresentationFactory)        \
  X(VORIDifRepresentationSetAccess)      \
  X(VORIDifSymbolChildLightVisu)         \
  X(VORIDifSymbolReferenceAccess)
