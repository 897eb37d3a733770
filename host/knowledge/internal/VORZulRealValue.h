// VORZulRealValue: the value of a parameter as it was when asked for.
#pragma once

#include "VORKnowledge.h"

class VORZulRealValue final : public VORIZulValue {
 public:
  explicit VORZulRealValue(double value) : _value(value) {}
  VORMetaClass* GetMetaObject() const override { return VORIZulValue::MetaObject(); }
  double GetReal() override { return _value; }

 private:
  double _value;
};
