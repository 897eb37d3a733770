// VORAttributeKey: name, kind and size of an attribute, read from its
// type's declaration.
#include "VORAttributeKey.h"

// The key answers its own interface through the interface's meta class.
VORMetaClass* VORAttributeKey::GetMetaObject() const { return VORISpecAttrKey::MetaObject(); }

const char* VORAttributeKey::GetAttributeName() const {
  return _type->Attributes()[static_cast<std::size_t>(_index)].name.c_str();
}

VORAttrKind VORAttributeKey::GetAttributeKind() const {
  return _type->Attributes()[static_cast<std::size_t>(_index)].kind;
}

int VORAttributeKey::GetMaxSize() const {
  return _type->Attributes()[static_cast<std::size_t>(_index)].maxSize;
}
