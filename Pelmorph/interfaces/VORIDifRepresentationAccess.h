// VORIDifRepresentationAccess: the contents of a representation (geometries, texts,
// pictures) and the box of its geometries and pictures.
//
// The readers append behind what the caller's list holds. Corners are two
// doubles each, x then y.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLists.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifRepresentationAccess;

class ExportedByVORPelmorph VORIDifRepresentationAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifRepresentationAccess);

 public:
  // Own operations, in slot order.
#define VORIDifRepresentationAccess_Operations(OP)                                         \
  OP(HRESULT, GetGeometries, (VORListValVORBaseUnknown_var & geometries), (geometries))    \
  OP(HRESULT, AddGeometry, (VORBaseUnknown * geometry), (geometry))                        \
  OP(HRESULT, GetTexts, (VORListValVORBaseUnknown_var & texts), (texts))                   \
  OP(HRESULT, AddText, (VORBaseUnknown * text), (text))                                    \
  OP(HRESULT, GetPictures, (VORListValVORBaseUnknown_var & pictures), (pictures))          \
  OP(HRESULT, AddPicture, (VORBaseUnknown * picture), (picture))                           \
  OP(void, GetBoundingBoxCorners,                                                          \
     (double* corner1, double* corner2, double* corner3, double* corner4, int withOrigin), \
     (corner1, corner2, corner3, corner4, withOrigin))                                     \
  OP(void, GetBoundingBoxLimits,                                                           \
     (double& xMin, double& xMax, double& yMin, double& yMax, int withOrigin),             \
     (xMin, xMax, yMin, yMax, withOrigin))
  VORIDifRepresentationAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifRepresentationAccess);
