// VOREDifArcCircle: the symbol interface VORIDifArcCircle on
// "DifArcCircle", answered by forwarding each operation to the feature's
// VORIDifArcCircleAccess.
//
// Every operation returns S_OK when the forwarded call succeeded (whatever
// non-negative code it gave), and E_UNEXPECTED, with nothing done, when the
// feature answers no VORIDifArcCircleAccess, or as the callee left things
// when the forwarded call failed.
#pragma once

#include "VORPelmorphModule.h"
#include "VORSymbolInterfaces.h"

class VOREDifArcCircle : public VORIDifArcCircle {
  VORDeclareExtensionClass(VOREDifArcCircle);

 public:
  HRESULT SetStartAngle(double angle) override;
  HRESULT GetStartAngle(double& angle) override;
  HRESULT SetEndAngle(double angle) override;
  HRESULT GetEndAngle(double& angle) override;
  HRESULT SetRadius(double radius) override;
  HRESULT GetRadius(double& radius) override;
};
