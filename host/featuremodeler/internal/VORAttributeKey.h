// VORAttributeKey: the interned key of one attribute of one feature type.
//
// Keys are created once, when their type is declared, and live as long as
// the process: AddRef and Release count nothing, so a lookup costs no
// atomic operation. A key knows its type and its index there, which is how
// attribute access tells its own keys from foreign ones.
#pragma once

#include "VORFeatureCatalog.h"
#include "VORISpecAttrKey.h"

class VORAttributeKey final : public VORISpecAttrKey {
 public:
  VORAttributeKey() = default;
  void Bind(const VORFeatureType* type, int index) {
    _type = type;
    _index = index;
  }

  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  VORMetaClass* GetMetaObject() const override;

  const char* GetAttributeName() const override;
  VORAttrKind GetAttributeKind() const override;
  int GetMaxSize() const override;

  const VORFeatureType* Type() const { return _type; }
  int Index() const { return _index; }

 private:
  const VORFeatureType* _type = nullptr;
  int _index = -1;
};
