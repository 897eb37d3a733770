// VORViewNodeNavInstance: marks a view node as a PLM navigation instance.
#include "VORViewNodeNavInstance.h"

#include "VORViewNodeComponent.h"

// Serves a node's name through a separate object: the constructor stores the node with SetImpl,
// and later calls fetch it back through GetImpl(0).
VORViewNodeNavInstance::VORViewNodeNavInstance(VORViewNodeComponent* node) {
  SetImpl(static_cast<VORIDibBuildPathFromView*>(node));
}

VORViewNodeNavInstance::~VORViewNodeNavInstance() = default;

HRESULT VORViewNodeNavInstance::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_VORIPLMNavInstance) {
    AddRef();
    *out = static_cast<VORIPLMNavInstance*>(this);
    return S_OK;
  }
  // IID_VORBaseUnknown is also answered by the node, so both share one identity pointer.
  return GetImpl(0)->QueryInterface(iid, out);
}

const char* VORViewNodeNavInstance::GetInstanceName() {
  return static_cast<VORViewNodeComponent*>(static_cast<VORIDibBuildPathFromView*>(GetImpl(0)))
      ->Name();
}
