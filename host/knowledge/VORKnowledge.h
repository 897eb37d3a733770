// Knowledge parameters: the real-valued parameters of features, declared
// per feature type with a default ("radius", "cornerRadius", ...).
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORISpecAttrAccess.h"

extern ExportedByVORHost IID IID_VORIZulParm;
extern ExportedByVORHost IID IID_VORIZulValue;

/// A value of a parameter, taken when it was asked for.
class ExportedByVORHost VORIZulValue : public VORBaseUnknown {
  VORDeclareInterface(VORIZulValue);

 public:
  virtual double GetReal() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIZulValue);

class ExportedByVORHost VORIZulParm : public VORBaseUnknown {
  VORDeclareInterface(VORIZulParm);

 public:
  /// The current value, with one reference for the caller; null while the
  /// parameter holds no value (or when memory runs out).
  virtual VORIZulValue* GetCurrentValue() = 0;
  /// S_OK, or E_OUTOFMEMORY (nothing changed) when the change cannot be
  /// journaled.
  virtual HRESULT SetRealValue(double value) = 0;
  /// Empties the parameter; as SetRealValue.
  virtual HRESULT Unset() = 0;
  virtual const char* GetParameterName() = 0;
};
VORDeclareHandle(ExportedByVORHost, VORIZulParm);

/// The parameter that holds attribute `name` of the feature behind
/// `access`; a null handle when the feature has none (or `access` is null,
/// or memory runs out).
/// `mode` is accepted as 1.
ExportedByVORHost VORIZulParm_var VORZul_GetParm(const VORISpecAttrAccess_var& access,
                                                 const char* name, int mode);
