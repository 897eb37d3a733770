// VORFacet: an interface object embedded in the component that answers
// it. References, queries and GetImpl go to that component (the owner), so
// the facet has no identity or lifetime of its own; a facet lives exactly
// as long as its owner.
//
// VORFacet keeps a pointer to its owner. VOREmbeddedFacet keeps none of its
// own: it is bound to its owner as an extension is (without a reference),
// so the base's binding names the owner, which saves a pointer per facet in
// components that exist by the hundred thousand.
#pragma once

#include "VORBaseUnknown.h"
#include "VORComponentAccess.h"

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

/// A facet of `Owner` (a component deriving from VORBaseUnknown alone)
/// that stores no pointer of its own to it.
template <class Interface, class Owner>
class VOREmbeddedFacet : public Interface {
 public:
  explicit VOREmbeddedFacet(Owner* owner) {
    kvr::internal::ComponentAccess::BindWithoutReference(this, owner);
  }

  HRESULT QueryInterface(const IID& iid, void** out) override {
    return TheOwner()->QueryInterface(iid, out);
  }
  using VORBaseUnknown::QueryInterface;
  ULONG AddRef() override { return TheOwner()->AddRef(); }
  ULONG Release() override { return TheOwner()->Release(); }
  VORBaseUnknown* GetImpl(int) const override { return TheOwner(); }

 protected:
  Owner* TheOwner() const {
    return static_cast<Owner*>(kvr::internal::ComponentAccess::Bound(this));
  }
};
