// VORISpecAttrKey: the key of one attribute of one feature type, found by
// name with LookupAttributeKey. Keys are interned per feature type: looking
// up the same name twice gives the same key.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORTie.h"

extern ExportedByVORHost IID IID_VORISpecAttrKey;

/// Kinds of attribute values.
enum class VORAttrKind : int {
  Real,           ///< one real, at index 1
  RealList,       ///< reals at 1..n (n bounded by the declaration, or not)
  Boolean,        ///< one boolean, at index 0
  Component,      ///< one feature, at index 0 (or 1)
  ComponentList,  ///< features at 1..n; index 0 appends
  String          ///< one text (the tool's names and references)
};

class ExportedByVORHost VORISpecAttrKey : public VORBaseUnknown {
  VORDeclareInterface(VORISpecAttrKey);

 public:
#define VORISpecAttrKey_Operations(OP)            \
  OP(const char*, GetAttributeName, () const, ()) \
  OP(VORAttrKind, GetAttributeKind, () const, ()) \
  OP(int, GetMaxSize, () const, ())
  VORISpecAttrKey_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(ExportedByVORHost, VORISpecAttrKey);
