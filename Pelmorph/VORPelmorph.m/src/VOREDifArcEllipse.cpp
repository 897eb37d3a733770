// The symbol interface of an arc of an ellipse, forwarded to the module's own
// arc ellipse interface.
#include "VOREDifArcEllipse.h"

#include <utility>

#include "VORIDifArcEllipseAccess.h"

namespace {

// Calls `operation` of the feature's VORIDifArcEllipseAccess with `args`.
template <class... Params, class... Args>
HRESULT Forward(const VORBaseUnknown* self,
                HRESULT (VORIDifArcEllipseAccess::*operation)(Params...), Args&&... args) {
  VORIDifArcEllipseAccess_var access(self->GetImpl(0));
  VORCheckPointer(access, E_UNEXPECTED);
  VORIDifArcEllipseAccess* callee = access;
  VORCheck(SUCCEEDED((callee->*operation)(std::forward<Args>(args)...)), E_UNEXPECTED);
  return S_OK;
}

}  // namespace

HRESULT VOREDifArcEllipse::SetStartAngle(double angle) {
  return Forward(this, &VORIDifArcEllipseAccess::SetStartAngle, angle);
}

HRESULT VOREDifArcEllipse::GetStartAngle(double& angle) {
  return Forward(this, &VORIDifArcEllipseAccess::GetStartAngle, angle);
}

HRESULT VOREDifArcEllipse::SetEndAngle(double angle) {
  return Forward(this, &VORIDifArcEllipseAccess::SetEndAngle, angle);
}

HRESULT VOREDifArcEllipse::GetEndAngle(double& angle) {
  return Forward(this, &VORIDifArcEllipseAccess::GetEndAngle, angle);
}

HRESULT VOREDifArcEllipse::SetXRadius(double radius) {
  return Forward(this, &VORIDifArcEllipseAccess::SetXRadius, radius);
}

// The reference goes straight through to the callee, so a failed read may still change `radius`:
// VOREDifArcEllipseAccess stores the unscaled parameter before it looks for the shape.
HRESULT VOREDifArcEllipse::GetXRadius(double& radius) {
  return Forward(this, &VORIDifArcEllipseAccess::GetXRadius, radius);
}

HRESULT VOREDifArcEllipse::SetYRadius(double radius) {
  return Forward(this, &VORIDifArcEllipseAccess::SetYRadius, radius);
}

HRESULT VOREDifArcEllipse::GetYRadius(double& radius) {
  return Forward(this, &VORIDifArcEllipseAccess::GetYRadius, radius);
}
