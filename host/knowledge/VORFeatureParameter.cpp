// VORFeatureParameter: snapshots of the value, journaled writes.
#include "VORFeatureParameter.h"

#include <new>

#include "VORZulRealValue.h"

VORIZulValue* VORFeatureParameter::GetCurrentValue() {
  VORFeature* f = Feature();
  if (!f->HasParameterValue(_index)) return nullptr;
  try {
    return new VORZulRealValue(f->ParameterValue(_index));
  } catch (const std::bad_alloc&) {
    // A caller cannot tell this null from the one returned for an empty parameter.
    return nullptr;
  }
}

HRESULT VORFeatureParameter::SetRealValue(double value) {
  return Feature()->SetParameter(_index, true, value);
}

// The false flag is what empties the parameter; SetRealValue(0.0) passes the same number with
// true, so the parameter then holds zero.
HRESULT VORFeatureParameter::Unset() { return Feature()->SetParameter(_index, false, 0.0); }

const char* VORFeatureParameter::GetParameterName() {
  // The characters belong to the name string in the type's parameter list, so the caller must not
  // free them.
  return Feature()->Type()->Parameters()[static_cast<std::size_t>(_index)].name.c_str();
}
