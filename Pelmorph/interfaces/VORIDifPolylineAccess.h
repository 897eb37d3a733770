// VORIDifPolylineAccess: vertices of a polyline. Implemented by other modules; this module
// fixes only the number and order of its slots.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifPolylineAccess;

class ExportedByVORPelmorph VORIDifPolylineAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifPolylineAccess);

 public:
  // Own operations, in slot order.
#define VORIDifPolylineAccess_Operations(OP) \
  OP(HRESULT, Reserved01, (), ())            \
  OP(HRESULT, Reserved02, (), ())            \
  OP(HRESULT, Reserved03, (), ())            \
  OP(HRESULT, Reserved04, (), ())            \
  OP(HRESULT, Reserved05, (), ())            \
  OP(HRESULT, Reserved06, (), ())            \
  OP(HRESULT, Reserved07, (), ())            \
  OP(HRESULT, Reserved08, (), ())            \
  OP(HRESULT, Reserved09, (), ())            \
  OP(HRESULT, Reserved10, (), ())
  VORIDifPolylineAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifPolylineAccess);
