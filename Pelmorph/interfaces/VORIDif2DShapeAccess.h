// VORIDif2DShapeAccess: placement and fill of a 2D shape of a diagram symbol.
//
// Position, width and height are in model units, the angle in degrees.
// GetMatrix builds the shape's local placement on the coefficients the
// matrix holds; GetMatrixInView gives the placement of the shape's owner in
// the view. IsFilled returns 1 or 0, or a negative error code. GetOwner
// gives the group, symbol container or representation set that owns the
// shape, or a null handle. Outputs are written only on success. A setter
// whose write did not happen returns E_UNEXPECTED and sends no event; a
// position is then the one the shape had, whole.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORMath.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDif2DShapeAccess;

class ExportedByVORPelmorph VORIDif2DShapeAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDif2DShapeAccess);

 public:
  // Own operations, in slot order.
#define VORIDif2DShapeAccess_Operations(OP)                                  \
  OP(HRESULT, GetPosition, (VORMathPoint2D & position), (position))          \
  OP(HRESULT, SetPosition, (const VORMathPoint2D& position), (position))     \
  OP(HRESULT, GetWidth, (double& width), (width))                            \
  OP(HRESULT, SetWidth, (double width), (width))                             \
  OP(HRESULT, GetHeight, (double& height), (height))                         \
  OP(HRESULT, SetHeight, (double height), (height))                          \
  OP(HRESULT, GetAngle, (double& angle), (angle))                            \
  OP(HRESULT, SetAngle, (double angle), (angle))                             \
  OP(HRESULT, GetMatrix, (VORMathTransformation2D & matrix), (matrix))       \
  OP(HRESULT, GetMatrixInView, (VORMathTransformation2D & matrix), (matrix)) \
  OP(HRESULT, Fill, (), ())                                                  \
  OP(HRESULT, Unfill, (), ())                                                \
  OP(HRESULT, IsFilled, (), ())                                              \
  OP(VORBaseUnknown_var, GetOwner, (), ())
  VORIDif2DShapeAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDif2DShapeAccess);
