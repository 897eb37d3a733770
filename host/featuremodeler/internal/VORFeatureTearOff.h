// Tear-offs of a feature: small components made per query for the
// interfaces a feature's traits give and that are asked for rarely. Each
// holds one reference on its feature (as its extended component), answers
// its own interface and hands every other query to the feature. Marker
// interfaces use the template as it is; the three with operations record
// on the feature or ask the view.
#pragma once

#include "VORDibServices.h"
#include "VORFeature.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

template <typename I>
class VORFeatureTearOff : public I {
 public:
  explicit VORFeatureTearOff(VORFeature* feature) { this->SetImpl(feature); }
  VORMetaClass* GetMetaObject() const override { return I::MetaObject(); }

 protected:
  VORFeature* Feature() const { return static_cast<VORFeature*>(this->GetImpl(0)); }
};

class VORFeatureActivation final : public VORFeatureTearOff<VORIDibComponentActivation> {
 public:
  using VORFeatureTearOff::VORFeatureTearOff;
  HRESULT Activate() override {
    Feature()->AddActivation();
    return S_OK;
  }
  int CountActivations() override { return Feature()->CountActivations(); }
};

class VORFeatureRedraw final : public VORFeatureTearOff<VORIRedrawEvent> {
 public:
  using VORFeatureTearOff::VORFeatureTearOff;
  HRESULT Redraw() override {
    Feature()->AddRedraw();
    return S_OK;
  }
  int CountRedraws() override { return Feature()->CountRedraws(); }
};

class VORFeaturePathFromView final : public VORFeatureTearOff<VORIDibBuildPathFromView> {
 public:
  using VORFeatureTearOff::VORFeatureTearOff;
  HRESULT BuildPath(VORPathElement& path) override {
    return VORViewNode::BuildPathOf(Feature(), path);
  }
};
