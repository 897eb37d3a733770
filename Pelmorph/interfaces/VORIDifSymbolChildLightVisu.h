// VORIDifSymbolChildLightVisu: light visualization of a symbol child. Implemented by other
// modules; this module fixes only the number and order of its slots.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifSymbolChildLightVisu;

class ExportedByVORPelmorph VORIDifSymbolChildLightVisu : public VORBaseUnknown {
  VORDeclareInterface(VORIDifSymbolChildLightVisu);

 public:
  // Own operations, in slot order.
#define VORIDifSymbolChildLightVisu_Operations(OP) OP(HRESULT, Reserved01, (), ())
  VORIDifSymbolChildLightVisu_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifSymbolChildLightVisu);
