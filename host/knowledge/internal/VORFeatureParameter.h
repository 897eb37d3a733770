// VORFeatureParameter: one knowledge parameter of a host feature, made by
// VORZul_GetParm. It holds a reference on its feature (as the component it
// extends) and reads and writes the parameter in the feature's value block.
#pragma once

#include "VORFeature.h"
#include "VORKnowledge.h"

class VORFeatureParameter final : public VORIZulParm {
 public:
  VORFeatureParameter(VORFeature* feature, int index) : _index(index) { SetImpl(feature); }
  VORMetaClass* GetMetaObject() const override { return VORIZulParm::MetaObject(); }

  VORIZulValue* GetCurrentValue() override;
  HRESULT SetRealValue(double value) override;
  HRESULT Unset() override;
  const char* GetParameterName() override;

 private:
  VORFeature* Feature() const { return static_cast<VORFeature*>(GetImpl(0)); }
  int _index;
};
