// VORIDifBoundingBoxAccess: the box that encloses a shape.
//
// The corners are (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax)
// of the shape's local box, each mapped by `placement`. On failure the
// corners are left as they were.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORMath.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifBoundingBoxAccess;

class ExportedByVORPelmorph VORIDifBoundingBoxAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifBoundingBoxAccess);

 public:
  // Own operations, in slot order.
#define VORIDifBoundingBoxAccess_Operations(OP)                                                   \
  OP(void, GetBoundingBox,                                                                        \
     (const VORMathTransformation2D& placement, VORMathPoint2D& corner1, VORMathPoint2D& corner2, \
      VORMathPoint2D& corner3, VORMathPoint2D& corner4),                                          \
     (placement, corner1, corner2, corner3, corner4))
  VORIDifBoundingBoxAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifBoundingBoxAccess);
