// Knowledge parameters: identifiers of their interfaces and the lookup of
// a feature's parameter by name.
#include "VORKnowledge.h"

#include <new>

#include "VORFeature.h"
#include "VORFeatureParameter.h"

IID IID_VORIZulParm = {
    0x7a0b0401, 0x5e1f, 0x4c2a, {0x9b, 0x14, 0x00, 0x00, 0x00, 0x00, 0x04, 0x01}};
IID IID_VORIZulValue = {
    0x7a0b0402, 0x5e1f, 0x4c2a, {0x9b, 0x14, 0x00, 0x00, 0x00, 0x00, 0x04, 0x02}};

VORIZulParm_var VORZul_GetParm(const VORISpecAttrAccess_var& access, const char* name, int) {
  // The access handle may be the feature's own facet or an extension bound
  // to it; either way its identity is the feature.
  VORFeature* feature = VORFeature::From(access.GetPointer());
  if (!feature) return VORIZulParm_var();
  int index = feature->Type()->ParameterIndex(name);
  if (index < 0) return VORIZulParm_var();
  try {
    return VORTakeHandedOut<VORIZulParm_var>(new VORFeatureParameter(feature, index));
  } catch (const std::bad_alloc&) {
    return VORIZulParm_var();  // as for a feature without the parameter
  }
}

VORImplementInterface(VORIZulParm, "Knowledge");
VORImplementInterface(VORIZulValue, "Knowledge");
