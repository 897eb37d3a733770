// VORIDifRepresentationSetAccess: the representations of a component symbol: its main
// representation, its complementary representations and the current one.
// A change that did not happen returns E_UNEXPECTED and leaves what was.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLists.h"
#include "VORPelmorphExport.h"
#include "VORTie.h"

// Declares an abstract interface through which a caller stores and fetches one main
// representation, a list of complementary ones and a current one. The operations are written once
// as a macro list, which the class body expands into its declarations, so the order of the list is
// the order of the slots. The setters report through an HRESULT, while the getters hand back the
// handle or list itself.
extern ExportedByVORPelmorph IID IID_VORIDifRepresentationSetAccess;

class ExportedByVORPelmorph VORIDifRepresentationSetAccess : public VORBaseUnknown {
  VORDeclareInterface(VORIDifRepresentationSetAccess);

 public:
  // Own operations, in slot order.
#define VORIDifRepresentationSetAccess_Operations(OP)                                          \
  OP(HRESULT, SetRepresentation, (const VORBaseUnknown_var& representation), (representation)) \
  OP(HRESULT, AddComplementaryRepresentation, (const VORBaseUnknown_var& representation),      \
     (representation))                                                                         \
  OP(VORBaseUnknown_var, GetRepresentation, (), ())                                            \
  OP(VORListValVORBaseUnknown_var, GetComplementaryRepresentations, (), ())                    \
  OP(VORBaseUnknown_var, GetCurrentRepresentation, (), ())                                     \
  OP(HRESULT, SetCurrentRepresentation, (const VORBaseUnknown_var& representation),            \
     (representation))
  // Each entry gives result type, name, parameters and bare argument names, so another macro
  // passed as OP can build forwarding calls from the same list. Inserting or reordering entries
  // moves the slots that modules built earlier call by position.
  VORIDifRepresentationSetAccess_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORPelmorph, VORIDifRepresentationSetAccess);
