// VORTestWrappedFeature: a feature of the tests' own, for failure paths.
//
// It is a root component whose late type is a real one ("DifRectangle",
// "DifPoint", ...), so the module's extensions bind to it exactly as to a
// host feature. Every interface it does not answer itself goes to a real
// feature behind it (attribute access, feature, symbol interfaces). A test
// can hide interfaces from it, make its attribute writes fail, and make
// its modification events fail; it counts the events it receives itself.
#pragma once

#include <set>
#include <string>

#include "VORBaseUnknown_var.h"
#include "VORDibServices.h"
#include "VORISpecAttrAccess.h"

class VORTestWrappedFeature : public VORBaseUnknown {
 public:
  /// A wrapper of late type `lateType` over `real`, with one reference for
  /// the caller.
  static VORTestWrappedFeature* Create(const char* lateType, VORBaseUnknown* real);

  /// The interface `iid` is no longer answered (nor forwarded).
  void Hide(const IID& iid) { _hidden.insert(Key(iid)); }
  /// Attribute writes, list resets included, answer E_ACCESSDENIED and
  /// change nothing; reads and lookups still reach the real feature.
  bool refuseAttributeWrites = false;
  /// Modification events answer E_FAIL (and are not counted).
  bool refuseModificationEvents = false;
  /// Modification events accepted so far.
  int acceptedEvents = 0;
  /// Attribute writes refused so far.
  int refusedWrites = 0;

  VORBaseUnknown* Real() const { return _real; }

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;
  VORMetaClass* GetMetaObject() const override { return _lateType; }

 private:
  VORTestWrappedFeature(const char* lateType, VORBaseUnknown* real);
  static std::string Key(const IID& iid) {
    return std::string(reinterpret_cast<const char*>(&iid), sizeof(IID));
  }

  class AttrAccessFacet;
  class RecorderFacet;
  friend class AttrAccessFacet;
  friend class RecorderFacet;

  VORMetaClass* _lateType;
  VORBaseUnknown_var _real;
  std::set<std::string> _hidden;
  AttrAccessFacet* _attrAccess;
  RecorderFacet* _recorder;

 public:
  ~VORTestWrappedFeature() override;
};

/// Holds the one reference a Create function hands out and releases it at
/// the end of the scope, whatever the test's path.
template <class T>
class VORTestOwned {
 public:
  explicit VORTestOwned(T* p) : _p(p) {}
  ~VORTestOwned() {
    if (_p) _p->Release();
  }
  VORTestOwned(const VORTestOwned&) = delete;
  VORTestOwned& operator=(const VORTestOwned&) = delete;
  T* operator->() const { return _p; }
  T* get() const { return _p; }
  operator T*() const { return _p; }

 private:
  T* _p;
};
