// Symbol interfaces of the diagram modeler: what a feature of a diagram
// symbol is (a 2D shape, a group, a symbol container, a stretchable
// component) and the parameter interfaces of arcs and rectangles, which
// extension modules implement.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORTie.h"

extern ExportedByVORHost IID IID_VORIDif2DShape;
extern ExportedByVORHost IID IID_VORIDifGroup;
extern ExportedByVORHost IID IID_VORIDifSymbolContainer;
extern ExportedByVORHost IID IID_VORIDifStretchableComponent;
extern ExportedByVORHost IID IID_VORIDifArcCircle;
extern ExportedByVORHost IID IID_VORIDifArcEllipse;
extern ExportedByVORHost IID IID_VORIDifRectangle;

/// A drawable 2D shape of a symbol.
class ExportedByVORHost VORIDif2DShape : public VORBaseUnknown {
  VORDeclareInterface(VORIDif2DShape);
};
VORDeclareHandle(ExportedByVORHost, VORIDif2DShape);

/// A group of shapes.
class ExportedByVORHost VORIDifGroup : public VORBaseUnknown {
  VORDeclareInterface(VORIDifGroup);
};
VORDeclareHandle(ExportedByVORHost, VORIDifGroup);

/// A container of a symbol's components.
class ExportedByVORHost VORIDifSymbolContainer : public VORBaseUnknown {
  VORDeclareInterface(VORIDifSymbolContainer);
};
VORDeclareHandle(ExportedByVORHost, VORIDifSymbolContainer);

/// A component that stretches with the symbol reference that owns it.
class ExportedByVORHost VORIDifStretchableComponent : public VORBaseUnknown {
  VORDeclareInterface(VORIDifStretchableComponent);
};
VORDeclareHandle(ExportedByVORHost, VORIDifStretchableComponent);

class ExportedByVORHost VORIDifArcCircle : public VORBaseUnknown {
  VORDeclareInterface(VORIDifArcCircle);

 public:
#define VORIDifArcCircle_Operations(OP)                \
  OP(HRESULT, SetStartAngle, (double angle), (angle))  \
  OP(HRESULT, GetStartAngle, (double& angle), (angle)) \
  OP(HRESULT, SetEndAngle, (double angle), (angle))    \
  OP(HRESULT, GetEndAngle, (double& angle), (angle))   \
  OP(HRESULT, SetRadius, (double radius), (radius))    \
  OP(HRESULT, GetRadius, (double& radius), (radius))
  VORIDifArcCircle_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORHost, VORIDifArcCircle);

class ExportedByVORHost VORIDifArcEllipse : public VORBaseUnknown {
  VORDeclareInterface(VORIDifArcEllipse);

 public:
#define VORIDifArcEllipse_Operations(OP)               \
  OP(HRESULT, SetStartAngle, (double angle), (angle))  \
  OP(HRESULT, GetStartAngle, (double& angle), (angle)) \
  OP(HRESULT, SetEndAngle, (double angle), (angle))    \
  OP(HRESULT, GetEndAngle, (double& angle), (angle))   \
  OP(HRESULT, SetXRadius, (double radius), (radius))   \
  OP(HRESULT, GetXRadius, (double& radius), (radius))  \
  OP(HRESULT, SetYRadius, (double radius), (radius))   \
  OP(HRESULT, GetYRadius, (double& radius), (radius))
  VORIDifArcEllipse_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORHost, VORIDifArcEllipse);

class ExportedByVORHost VORIDifRectangle : public VORBaseUnknown {
  VORDeclareInterface(VORIDifRectangle);

 public:
#define VORIDifRectangle_Operations(OP)                          \
  OP(HRESULT, SetCornerRadius, (const double& radius), (radius)) \
  OP(HRESULT, GetCornerRadius, (double& radius), (radius))
  VORIDifRectangle_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORHost, VORIDifRectangle);
