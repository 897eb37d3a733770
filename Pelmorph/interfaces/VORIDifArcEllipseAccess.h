// VORIDifArcEllipseAccess: the angles (radians) and the two radii of an arc of an ellipse.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

// Declares an abstract interface that sets and reads an elliptical arc one value per call, so
// changing both radii takes two calls, each with its own HRESULT.
extern ExportedByVORPelmorph IID IID_VORIDifArcEllipseAccess;

class ExportedByVORPelmorph VORIDifArcEllipseAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifArcEllipseAccess);

 public:
  // Own operations, in slot order.
#define VORIDifArcEllipseAccess_Operations(OP)         \
  OP(HRESULT, SetStartAngle, (double angle), (angle))  \
  OP(HRESULT, GetStartAngle, (double& angle), (angle)) \
  OP(HRESULT, SetEndAngle, (double angle), (angle))    \
  OP(HRESULT, GetEndAngle, (double& angle), (angle))   \
  OP(HRESULT, SetXRadius, (double radius), (radius))   \
  OP(HRESULT, GetXRadius, (double& radius), (radius))  \
  OP(HRESULT, SetYRadius, (double radius), (radius))   \
  OP(HRESULT, GetYRadius, (double& radius), (radius))
  // Expands the list into pure virtual functions. Entry order becomes slot order, so inserting or
  // swapping entries breaks callers that were built against the old order.
  VORIDifArcEllipseAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifArcEllipseAccess);
