// VORIDifCompute2DShapeData: sets a shape's size from the data that define it: the radius of
// an arc of a circle, the two radii of an arc of an ellipse, or the vertex
// list x1, y1, x2, y2, ... of a polyline or a line.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLists.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifCompute2DShapeData;

class ExportedByVORPelmorph VORIDifCompute2DShapeData : public VORBaseUnknown {
  VORDeclareInterface(VORIDifCompute2DShapeData);

 public:
  // Own operations, in slot order.
#define VORIDifCompute2DShapeData_Operations(OP) \
  OP(HRESULT, Compute2DShapeData, (const VORRawColldouble& data), (data))
  VORIDifCompute2DShapeData_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifCompute2DShapeData);
