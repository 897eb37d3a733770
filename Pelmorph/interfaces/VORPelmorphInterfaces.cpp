// Identifiers, meta classes, handles and registrations of the module's 14
// interfaces. The identifiers lie in the module's data in this order, and
// the registrations run in this order after those of the classes.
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
#include "VORPelmorphModule.h"

// The identifiers are part of the contract with every module that links
// against this one: never change a value.
IID IID_VORIDif2DShapeAccess = {0x5e1a0001, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x01}};
// The values differ in two places only, the end of the first field and the last byte, and both
// carry the same number: 2 here, up to 0x0e for the fourteenth. A repeated value would make two
// interfaces indistinguishable to a query.
IID IID_VORIDifArcCircleAccess = {0x5e1a0002, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x02}};
IID IID_VORIDifArcEllipseAccess = {0x5e1a0003, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x03}};
IID IID_VORIDifBoundingBoxAccess = {0x5e1a0004, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x04}};
IID IID_VORIDifCompute2DShapeData = {0x5e1a0005, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x05}};
IID IID_VORIDifConnectionPointManagerAccess = {0x5e1a0006, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x06}};
IID IID_VORIDifPolylineAccess = {0x5e1a0007, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x07}};
IID IID_VORIDifPortAccess = {0x5e1a0008, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x08}};
IID IID_VORIDifRepresentation = {0x5e1a0009, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x09}};
// The numbering is hexadecimal, so 0x0a follows 0x09 and marks the tenth interface.
IID IID_VORIDifRepresentationAccess = {0x5e1a000a, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0a}};
IID IID_VORIDifRepresentationFactory = {0x5e1a000b, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0b}};
IID IID_VORIDifRepresentationSetAccess = {0x5e1a000c, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0c}};
// This interface and the next are implemented by other modules, yet their identifiers are defined
// here so that implementers and callers link against one definition. The export mark comes from
// the extern declaration in each header, which is why the definitions don't repeat it.
IID IID_VORIDifSymbolChildLightVisu = {0x5e1a000d, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0d}};
IID IID_VORIDifSymbolReferenceAccess = {0x5e1a000e, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0e}};

// Applies X to each interface name, so the definitions and the registrations are generated from
// one list and can't drift apart. An interface needs both an identifier above and an entry here;
// with the identifier alone it would link but never be defined or registered by the two expansions
// below. Keep the entries in the order of the identifiers.
#define VOR_PELMORPH_INTERFACES(X)        \
  X(VORIDif2DShapeAccess)                 \
  X(VORIDifArcCircleAccess)               \
  X(VORIDifArcEllipseAccess)              \
  X(VORIDifBoundingBoxAccess)             \
  X(VORIDifCompute2DShapeData)            \
  X(VORIDifConnectionPointManagerAccess)  \
  X(VORIDifPolylineAccess)                \
  X(VORIDifPortAccess)                    \
  X(VORIDifRepresentation)                \
  X(VORIDifRepresentationAccess)          \
  X(VORIDifRepresentationFactory)         \
  X(VORIDifRepresentationSetAccess)       \
  X(VORIDifSymbolChildLightVisu)          \
  X(VORIDifSymbolReferenceAccess)

// No semicolon follows the inner macro, unlike in VOR_REGISTER, where the wrapper adds one after
// each name.
#define VOR_DEFINE(I) VORImplementPelmorphInterface(I)
// This pass finishes for all 14 names before the registration pass starts, so each registration
// comes after the definitions of every interface in the list.
VOR_PELMORPH_INTERFACES(VOR_DEFINE)
#undef VOR_DEFINE

#define VOR_REGISTER(I) VORRegisterPelmorphInterface(I);
VOR_PELMORPH_INTERFACES(VOR_REGISTER)
#undef VOR_REGISTER
