// VORFacet: an interface object embedded in the component that answers
// it. References, queries and GetImpl go to that component (the owner), so
// the facet has no identity or lifetime of its own; a facet lives exactly
// as long as its owner.
#pragma once

#include "VORBaseUnknown.h"

template <class Interface, class Owner = VORBaseUnknown>
class VORFacet : public Interface {
 public:
  explicit VORFacet(Owner* owner) : _owner(owner) {}

  HRESULT QueryInterface(const IID& iid, void** out) override {
    return _owner->QueryInterface(iid, out);
  }
  using VORBaseUnknown::QueryInterface;
  ULONG AddRef() override { return _owner->AddRef(); }
  ULONG Release() override { return _owner->Release(); }
  VORBaseUnknown* GetImpl(int) const override { return _owner; }

 protected:
  Owner* _owner;
};
