// VORIDifArcCircleAccess: the angles (radians) and the radius of an arc of a circle.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifArcCircleAccess;

class ExportedByVORPelmorph VORIDifArcCircleAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifArcCircleAccess);

 public:
  // Own operations, in slot order.
#define VORIDifArcCircleAccess_Operations(OP)          \
  OP(HRESULT, SetStartAngle, (double angle), (angle))  \
  OP(HRESULT, GetStartAngle, (double& angle), (angle)) \
  OP(HRESULT, SetEndAngle, (double angle), (angle))    \
  OP(HRESULT, GetEndAngle, (double& angle), (angle))   \
  OP(HRESULT, SetRadius, (double radius), (radius))    \
  OP(HRESULT, GetRadius, (double& radius), (radius))
  VORIDifArcCircleAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifArcCircleAccess);
