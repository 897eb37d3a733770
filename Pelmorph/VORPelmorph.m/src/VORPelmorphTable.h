// The module's registration table: its implementation classes and its
// interfaces, in table order.
//
// This is the one list of them. Each class row names, in this order:
//
//   class           the implementation class, built from <class>.h and
//                   <class>.cpp, registered under its own name
//   interface       the interface it implements
//   binding         BOA: a basic object adapter (the class derives from the
//                   interface and is its own interface object); TIE: a tie
//                   TIE<interface><class> forwards to it
//   type code       of its meta class; the base meta class follows from it:
//                   VORBaseUnknown's for VORTypeTieImplementation, the
//                   interface's otherwise
//   feature types   the late types it extends, the first one first
//
// From these rows the module defines each class's meta class, creator,
// exported creation function (CreateBOA or CreateTIE, then the interface
// and class names), tie class and registration function
// (VORPelmorphModule.cpp, VORPelmorphClasses.h); the build takes each
// class's header and source from it (Pelmorph/CMakeLists.txt); the tests
// walk it; pelmorph-registry prints what it registered; and
// .ci/check-module compares the built module with it. The order is part of
// the module's contract: the classes register first, in this order, then
// the interfaces, whose identifiers also lie in the module's data in this
// order. Keep one row per line, in the forms X(<class>, ...) and
// X(<interface>).
#pragma once

// clang-format off
#define VORPelmorphClassTable(X)                                                                                                                                    \
  X(VOR2DShapeExtIDifBoundingBoxAccess,       VORIDifBoundingBoxAccess,       BOA, VORTypeDataExtension,     "DifRectangle", "DifPolyline", "DifLine")              \
  X(VORDifArcCircleExtICompute2DShapeData,    VORIDifCompute2DShapeData,      BOA, VORTypeDataExtension,     "DifArcCircle")                                        \
  X(VORDifArcCircleExtIDifBoundingBoxAccess,  VORIDifBoundingBoxAccess,       BOA, VORTypeDataExtension,     "DifArcCircle")                                        \
  X(VORDifArcEllipseExtICompute2DShapeData,   VORIDifCompute2DShapeData,      BOA, VORTypeDataExtension,     "DifArcEllipse")                                       \
  X(VORDifArcEllipseExtIDifBoundingBoxAccess, VORIDifBoundingBoxAccess,       BOA, VORTypeDataExtension,     "DifArcEllipse")                                       \
  X(VORDifPointExtI2DShapeAccess,             VORIDif2DShapeAccess,           BOA, VORTypeDataExtension,     "DifPoint")                                            \
  X(VORDifPolylineExtICompute2DShapeData,     VORIDifCompute2DShapeData,      BOA, VORTypeDataExtension,     "DifPolyline", "DifLine")                              \
  X(VORDifPolylineExtIDif2DShapeAccess,       VORIDif2DShapeAccess,           TIE, VORTypeTieImplementation, "DifPolyline")                                         \
  X(VORDifRectangleExtIDif2DShapeAccess,      VORIDif2DShapeAccess,           TIE, VORTypeTieImplementation, "DifRectangle")                                        \
  X(VOREDif2DShapeAccess,                     VORIDif2DShapeAccess,           TIE, VORTypeTieImplementation, "DifArcCircle", "DifArcEllipse", "DifLine")            \
  X(VOREDifArcCircle,                         VORIDifArcCircle,               BOA, VORTypeDataExtension,     "DifArcCircle")                                        \
  X(VOREDifArcCircleAccess,                   VORIDifArcCircleAccess,         TIE, VORTypeDataExtension,     "DifArcCircle")                                        \
  X(VOREDifArcEllipse,                        VORIDifArcEllipse,              BOA, VORTypeDataExtension,     "DifArcEllipse")                                       \
  X(VOREDifArcEllipseAccess,                  VORIDifArcEllipseAccess,        TIE, VORTypeDataExtension,     "DifArcEllipse")                                       \
  X(VOREDifRectangle,                         VORIDifRectangle,               BOA, VORTypeDataExtension,     "DifRectangle")                                        \
  X(VOREDifRepresentationAccess,              VORIDifRepresentationAccess,    BOA, VORTypeDataExtension,     "DifRepresentation", "DifComplementaryRepresentation") \
  X(VOREDifRepresentationSetAccess,           VORIDifRepresentationSetAccess, BOA, VORTypeDataExtension,     "DifCompBaseRepresentation")
// clang-format on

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

/// The number of rows of each list.
#define VORPelmorphCountRow(...) +1
constexpr int kVORPelmorphClassCount = 0 VORPelmorphClassTable(VORPelmorphCountRow);
constexpr int kVORPelmorphInterfaceCount = 0 VORPelmorphInterfaceTable(VORPelmorphCountRow);
#undef VORPelmorphCountRow
