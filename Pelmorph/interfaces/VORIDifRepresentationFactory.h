// VORIDifRepresentationFactory: creates representations. Implemented by other modules; this
// module fixes only the number and order of its slots.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifRepresentationFactory;

class ExportedByVORPelmorph VORIDifRepresentationFactory : public VORBaseUnknown {
  VORDeclareInterface(VORIDifRepresentationFactory);

 public:
  // Own operations, in slot order.
#define VORIDifRepresentationFactory_Operations(OP) \
  OP(HRESULT, Reserved01, (), ())                   \
  OP(HRESULT, Reserved02, (), ())                   \
  OP(HRESULT, Reserved03, (), ())
  VORIDifRepresentationFactory_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifRepresentationFactory);
