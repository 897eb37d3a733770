// VORIDifPortAccess: a port of a symbol. Implemented by other modules; this module
// calls only GetPortLocation, the 32nd operation, which gives the port's
// location (x, then y) in its component's system.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

// Declares an abstract interface through which a caller asks a port for its location. The rest of
// the operation list is there to hold positions: a call through the interface picks its function
// by slot, not by name, so the placeholders put the one named operation where implementers have
// it. The list is a macro, and the class body expands it into the virtual functions.
extern ExportedByVORPelmorph IID IID_VORIDifPortAccess;

class ExportedByVORPelmorph VORIDifPortAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifPortAccess);

 public:
  // Own operations, in slot order.
#define VORIDifPortAccess_Operations(OP)                         \
  OP(HRESULT, Reserved01, (), ())                                \
  OP(HRESULT, Reserved02, (), ())                                \
  OP(HRESULT, Reserved03, (), ())                                \
  OP(HRESULT, Reserved04, (), ())                                \
  OP(HRESULT, Reserved05, (), ())                                \
  OP(HRESULT, Reserved06, (), ())                                \
  OP(HRESULT, Reserved07, (), ())                                \
  OP(HRESULT, Reserved08, (), ())                                \
  OP(HRESULT, Reserved09, (), ())                                \
  OP(HRESULT, Reserved10, (), ())                                \
  OP(HRESULT, Reserved11, (), ())                                \
  OP(HRESULT, Reserved12, (), ())                                \
  OP(HRESULT, Reserved13, (), ())                                \
  OP(HRESULT, Reserved14, (), ())                                \
  OP(HRESULT, Reserved15, (), ())                                \
  OP(HRESULT, Reserved16, (), ())                                \
  OP(HRESULT, Reserved17, (), ())                                \
  OP(HRESULT, Reserved18, (), ())                                \
  OP(HRESULT, Reserved19, (), ())                                \
  OP(HRESULT, Reserved20, (), ())                                \
  OP(HRESULT, Reserved21, (), ())                                \
  OP(HRESULT, Reserved22, (), ())                                \
  OP(HRESULT, Reserved23, (), ())                                \
  OP(HRESULT, Reserved24, (), ())                                \
  OP(HRESULT, Reserved25, (), ())                                \
  OP(HRESULT, Reserved26, (), ())                                \
  OP(HRESULT, Reserved27, (), ())                                \
  OP(HRESULT, Reserved28, (), ())                                \
  OP(HRESULT, Reserved29, (), ())                                \
  OP(HRESULT, Reserved30, (), ())                                \
  OP(HRESULT, Reserved31, (), ())                                \
  OP(HRESULT, GetPortLocation, (double location[2]), (location)) \
  OP(HRESULT, Reserved33, (), ())                                \
  OP(HRESULT, Reserved34, (), ())                                \
  OP(HRESULT, Reserved35, (), ())                                \
  OP(HRESULT, Reserved36, (), ())
  // Each entry becomes one pure virtual function, in list order. Reserved01 to Reserved31 take own
  // slots 1 to 31, which puts GetPortLocation in slot 32; dropping one of them would move it to
  // 31, and the call would then reach a different function in an implementer built elsewhere. The
  // array parameter of GetPortLocation is a plain pointer in C++, so the 2 is not checked: the
  // caller must pass room for two doubles, with x at index 0 and y at index 1.
  VORIDifPortAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifPortAccess);
