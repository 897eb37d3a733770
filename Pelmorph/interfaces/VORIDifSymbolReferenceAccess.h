// VORIDifSymbolReferenceAccess: a reference to a symbol. Implemented by other modules; this
// module calls only NotifyComponentModified, its 11th operation, after a
// stretchable component of the reference moved or changed size.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifSymbolReferenceAccess;

class ExportedByVORPelmorph VORIDifSymbolReferenceAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifSymbolReferenceAccess);

 public:
  // Own operations, in slot order.
#define VORIDifSymbolReferenceAccess_Operations(OP) \
  OP(HRESULT, Reserved01, (), ())                   \
  OP(HRESULT, Reserved02, (), ())                   \
  OP(HRESULT, Reserved03, (), ())                   \
  OP(HRESULT, Reserved04, (), ())                   \
  OP(HRESULT, Reserved05, (), ())                   \
  OP(HRESULT, Reserved06, (), ())                   \
  OP(HRESULT, Reserved07, (), ())                   \
  OP(HRESULT, Reserved08, (), ())                   \
  OP(HRESULT, Reserved09, (), ())                   \
  OP(HRESULT, Reserved10, (), ())                   \
  OP(HRESULT, NotifyComponentModified, (), ())
  VORIDifSymbolReferenceAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifSymbolReferenceAccess);
