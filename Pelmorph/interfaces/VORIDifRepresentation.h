// VORIDifRepresentation: a representation as other modules see it. Implemented by other
// modules; this module fixes only the number and order of its slots.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifRepresentation;

class ExportedByVORPelmorph VORIDifRepresentation : public VORBaseUnknown {
  VORDeclareInterface(VORIDifRepresentation);

 public:
  // Own operations, in slot order.
#define VORIDifRepresentation_Operations(OP) \
  OP(HRESULT, Reserved01, (), ())            \
  OP(HRESULT, Reserved02, (), ())
  VORIDifRepresentation_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifRepresentation);
