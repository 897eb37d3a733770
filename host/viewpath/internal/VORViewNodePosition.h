// VORViewNodePosition: the VORIDibPosition2D of a view node, bound to the
// node (it holds a reference on it; every other query goes to the node).
#pragma once

#include "VORDibServices.h"

class VORViewNodeComponent;

class VORViewNodePosition : public VORIDibPosition2D {
 public:
  /// One reference for the caller.
  explicit VORViewNodePosition(VORViewNodeComponent* node);
  ~VORViewNodePosition() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;

  /// The navigation instance's location; E_FAIL, untouched, otherwise.
  HRESULT GetLocation(double& x, double& y) override;
  /// The top's scale; E_FAIL, untouched, for a node without one.
  HRESULT GetScale(double& scale) override;

 private:
  VORViewNodeComponent* Node() const;
};
