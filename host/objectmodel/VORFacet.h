// VORFacet: an interface object embedded in the component that answers
// it. References, queries and GetImpl go to that component (the owner), so
// the facet has no identity or lifetime of its own; a facet lives exactly
// as long as its owner.
//
// VORFacet keeps a pointer to its owner. VOREmbeddedFacet keeps none: the
// facet class finds its owner from its own address (it is a member at a
// fixed offset), which saves a pointer per facet in components that exist
// by the hundred thousand.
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

/// A facet of `Owner` that stores no pointer to it. `Facet` (the class
/// deriving from this one) provides `static Owner* OwnerOf(const Facet*)`,
/// which computes the owner from the facet's address.
template <class Interface, class Facet, class Owner>
class VOREmbeddedFacet : public Interface {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return TheOwner()->QueryInterface(iid, out);
  }
  using VORBaseUnknown::QueryInterface;
  ULONG AddRef() override { return TheOwner()->AddRef(); }
  ULONG Release() override { return TheOwner()->Release(); }
  VORBaseUnknown* GetImpl(int) const override { return TheOwner(); }

 protected:
  Owner* TheOwner() const { return Facet::OwnerOf(static_cast<const Facet*>(this)); }
};
