// The symbol interface of an arc of a circle, forwarded to the module's own
// arc circle interface.
#include "VOREDifArcCircle.h"

#include <utility>

#include "VORIDifArcCircleAccess.h"

namespace {

// Calls `operation` of the feature's VORIDifArcCircleAccess with `args`.
template <class... Params, class... Args>
HRESULT Forward(const VORBaseUnknown* self, HRESULT (VORIDifArcCircleAccess::*operation)(Params...),
                Args&&... args) {
  VORIDifArcCircleAccess_var access(self->GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORIDifArcCircleAccess* callee = access;
  VORCheck(SUCCEEDED((callee->*operation)(std::forward<Args>(args)...)), E_UNEXPECTED);
  return S_OK;
}

}  // namespace

HRESULT VOREDifArcCircle::SetStartAngle(double angle) {
  return Forward(this, &VORIDifArcCircleAccess::SetStartAngle, angle);
}

HRESULT VOREDifArcCircle::GetStartAngle(double& angle) {
  return Forward(this, &VORIDifArcCircleAccess::GetStartAngle, angle);
}

HRESULT VOREDifArcCircle::SetEndAngle(double angle) {
  return Forward(this, &VORIDifArcCircleAccess::SetEndAngle, angle);
}

HRESULT VOREDifArcCircle::GetEndAngle(double& angle) {
  return Forward(this, &VORIDifArcCircleAccess::GetEndAngle, angle);
}

HRESULT VOREDifArcCircle::SetRadius(double radius) {
  return Forward(this, &VORIDifArcCircleAccess::SetRadius, radius);
}

// The callee derives the radius from the box: a height of 10 and a "radius" parameter of 0.5 give
// 5.
HRESULT VOREDifArcCircle::GetRadius(double& radius) {
  return Forward(this, &VORIDifArcCircleAccess::GetRadius, radius);
}
