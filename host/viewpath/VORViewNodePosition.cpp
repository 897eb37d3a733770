// VORViewNodePosition: location and scale of a view node.
#include "VORViewNodePosition.h"

#include "VORViewNodeComponent.h"

// Forwards location and scale requests to the node stored here with SetImpl; no values are kept,
// so a later SetNavigationInstance on the node shows in the next GetLocation.
VORViewNodePosition::VORViewNodePosition(VORViewNodeComponent* node) {
  SetImpl(static_cast<VORIDibBuildPathFromView*>(node));
}

VORViewNodePosition::~VORViewNodePosition() = default;

HRESULT VORViewNodePosition::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_VORIDibPosition2D) {
    AddRef();
    *out = static_cast<VORIDibPosition2D*>(this);
    return S_OK;
  }
  return GetImpl(0)->QueryInterface(iid, out);
}

HRESULT VORViewNodePosition::GetLocation(double& x, double& y) { return Node()->GetLocation(x, y); }

HRESULT VORViewNodePosition::GetScale(double& scale) { return Node()->GetScale(scale); }

// The downcasts are unchecked: they rely on the constructor having stored a VORViewNodeComponent
// through this same base.
VORViewNodeComponent* VORViewNodePosition::Node() const {
  return static_cast<VORViewNodeComponent*>(static_cast<VORIDibBuildPathFromView*>(GetImpl(0)));
}
