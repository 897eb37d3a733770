// VORViewNodeNavInstance: the VORIPLMNavInstance of a view node that is a
// navigation instance, bound to the node (it holds a reference on it;
// every other query goes to the node).
#pragma once

#include "VORIPLMNavInstance.h"

class VORViewNodeComponent;

class VORViewNodeNavInstance : public VORIPLMNavInstance {
 public:
  /// One reference for the caller.
  explicit VORViewNodeNavInstance(VORViewNodeComponent* node);
  ~VORViewNodeNavInstance() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;

  /// The node's name; valid while this object lives.
  const char* GetInstanceName() override;
};
