// VORIDifConnectionPointManagerAccess: connection points of a symbol. Implemented by other modules;
// this module fixes only the number and order of its slots.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

extern ExportedByVORPelmorph IID IID_VORIDifConnectionPointManagerAccess;

class ExportedByVORPelmorph VORIDifConnectionPointManagerAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifConnectionPointManagerAccess);

 public:
  // Own operations, in slot order.
#define VORIDifConnectionPointManagerAccess_Operations(OP) \
  OP(HRESULT, Reserved01, (), ())                          \
  OP(HRESULT, Reserved02, (), ())                          \
  OP(HRESULT, Reserved03, (), ())                          \
  OP(HRESULT, Reserved04, (), ())                          \
  OP(HRESULT, Reserved05, (), ())                          \
  OP(HRESULT, Reserved06, (), ())                          \
  OP(HRESULT, Reserved07, (), ())                          \
  OP(HRESULT, Reserved08, (), ())                          \
  OP(HRESULT, Reserved09, (), ())                          \
  OP(HRESULT, Reserved10, (), ())
  VORIDifConnectionPointManagerAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifConnectionPointManagerAccess);
