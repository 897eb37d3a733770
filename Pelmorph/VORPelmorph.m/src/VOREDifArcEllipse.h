// VOREDifArcEllipse: the symbol interface VORIDifArcEllipse on
// "DifArcEllipse", answered by forwarding each operation to the feature's
// VORIDifArcEllipseAccess.
//
// Every operation returns S_OK when the forwarded call succeeded (whatever
// non-negative code it gave), and E_UNEXPECTED, with nothing done, when the
// feature answers no VORIDifArcEllipseAccess, or as the callee left things
// when the forwarded call failed.
#pragma once

#include "VORPelmorphModule.h"
#include "VORSymbolInterfaces.h"

class VOREDifArcEllipse : public VORIDifArcEllipse {
  VORDeclareExtensionClass(VOREDifArcEllipse);

 public:
  HRESULT SetStartAngle(double angle) override;
  HRESULT GetStartAngle(double& angle) override;
  HRESULT SetEndAngle(double angle) override;
  HRESULT GetEndAngle(double& angle) override;
  HRESULT SetXRadius(double radius) override;
  HRESULT GetXRadius(double& radius) override;
  HRESULT SetYRadius(double radius) override;
  HRESULT GetYRadius(double& radius) override;
};
