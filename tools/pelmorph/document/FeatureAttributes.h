// FeatureAttributes: the attributes of one feature by name, through its
// attribute access, for what the module has no operation for (texts, pin
// and property fields, styles, references between features), and its
// knowledge parameters as the document stores them.
//
// Reads give a neutral value (empty, 0, false, null) for an attribute the
// type does not declare or that holds no value; writes return the feature
// modeler's code (E_INVALIDARG for an undeclared attribute).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"
#include "VORKnowledge.h"

class FeatureAttributes {
 public:
  explicit FeatureAttributes(VORISpecObject* feature) : _access(feature) {}

  /// The key of `name` when it holds a value, else null.
  VORISpecAttrKey_var Held(const char* name) const {
    VORISpecAttrKey_var key = Key(name);
    return key && _access->HasAttributeValue(key) ? key : VORISpecAttrKey_var();
  }
  bool Has(const char* name) const { return static_cast<bool>(Held(name)); }
  std::string Text(const char* name) const {
    VORISpecAttrKey_var key = Held(name);
    const char* text = key ? _access->ReadStringAttribute(key) : nullptr;
    return text ? text : "";
  }
  bool Flag(const char* name) const {
    VORISpecAttrKey_var key = Held(name);
    return key && _access->ReadBooleanAttribute(key, 0) != 0;
  }
  /// A real, or element `index` (from 1) of a list of reals.
  double Real(const char* name, int index = 1, double otherwise = 0) const {
    VORISpecAttrKey_var key = Held(name);
    return key && index <= _access->CountListAttribute(key) ? _access->ReadRealAttribute(key, index)
                                                            : otherwise;
  }
  std::vector<double> Reals(const char* name) const {
    std::vector<double> values;
    VORISpecAttrKey_var key = Held(name);
    if (!key) return values;
    const int count = _access->CountListAttribute(key);
    for (int i = 1; i <= count; ++i) values.push_back(_access->ReadRealAttribute(key, i));
    return values;
  }
  /// The value of knowledge parameter `name` ("cornerRadius", "radius"),
  /// or nothing when the feature has none.
  std::optional<double> Parameter(const char* name) const {
    VORIZulParm_var parameter;
    if (_access) parameter = VORZul_GetParm(_access, name, 1);
    VORIZulValue_var value;
    if (parameter) value = VORTakeHandedOut<VORIZulValue_var>(parameter->GetCurrentValue());
    if (!value) return std::nullopt;
    return value->GetReal();
  }
  VORISpecObject_var Feature(const char* name) const {
    VORISpecAttrKey_var key = Held(name);
    if (!key) return VORISpecObject_var();
    return VORTakeHandedOut<VORISpecObject_var>(_access->ReadComponentAttribute(key, 0));
  }
  std::vector<VORISpecObject_var> Features(const char* name) const {
    std::vector<VORISpecObject_var> features;
    VORISpecAttrKey_var key = Held(name);
    if (!key) return features;
    const int count = _access->CountListAttribute(key);
    for (int i = 1; i <= count; ++i) {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(_access->ReadComponentAttribute(key, i));
      if (value) features.push_back(value);
    }
    return features;
  }

  HRESULT SetText(const char* name, const std::string& value) {
    VORISpecAttrKey_var key = Key(name);
    return key ? _access->WriteStringAttribute(key, value.c_str()) : E_INVALIDARG;
  }
  HRESULT SetFlag(const char* name, bool value) {
    VORISpecAttrKey_var key = Key(name);
    return key ? _access->WriteBooleanAttribute(key, value ? 1 : 0, 0) : E_INVALIDARG;
  }
  HRESULT SetReal(const char* name, double value) {
    VORISpecAttrKey_var key = Key(name);
    return key ? _access->WriteRealAttribute(key, value, 1) : E_INVALIDARG;
  }
  HRESULT SetReals(const char* name, const std::vector<double>& values) {
    VORISpecAttrKey_var key = Key(name);
    if (!key) return E_INVALIDARG;
    HRESULT hr = _access->ResetListAttribute(key);
    for (std::size_t i = 0; i < values.size() && hr >= 0; ++i)
      hr = _access->WriteRealAttribute(key, values[i], static_cast<int>(i) + 1);
    return hr < 0 ? hr : S_OK;
  }
  /// Sets a feature value, or appends to a list of features.
  HRESULT Add(const char* name, VORISpecObject* feature) {
    VORISpecAttrKey_var key = Key(name);
    return key ? _access->WriteComponentAttribute(key, feature, 0, false) : E_INVALIDARG;
  }

  explicit operator bool() const { return static_cast<bool>(_access); }

 private:
  VORISpecAttrKey_var Key(const char* name) const {
    if (!_access) return VORISpecAttrKey_var();
    return VORTakeHandedOut<VORISpecAttrKey_var>(_access->LookupAttributeKey(name));
  }
  VORISpecAttrAccess_var _access;
};
