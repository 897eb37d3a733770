// Handles: smart pointers that hold one reference on a component.
//
// A handle built from a pointer takes a reference; destroying it releases
// it. A typed handle (<Interface>_var) queries the component it is given
// for its interface and is null when the component lacks it. Using a null
// handle through operator-> raises VORNullHandleError.
#pragma once

#include <stdexcept>

#include "VORBaseUnknown.h"

/// The runtime's null-handle error: a null handle was used.
class ExportedByVORHost VORNullHandleError : public std::logic_error {
 public:
  VORNullHandleError();
  ~VORNullHandleError() override;
};

class ExportedByVORHost VORBaseUnknown_var {
 public:
  VORBaseUnknown_var() noexcept : _ptr(nullptr) {}
  /// Takes a reference on `p` (null gives a null handle).
  VORBaseUnknown_var(VORBaseUnknown* p) noexcept : _ptr(p) {
    if (_ptr) _ptr->AddRef();
  }
  VORBaseUnknown_var(const VORBaseUnknown_var& other) noexcept : _ptr(other._ptr) {
    if (_ptr) _ptr->AddRef();
  }
  VORBaseUnknown_var(VORBaseUnknown_var&& other) noexcept : _ptr(other._ptr) {
    other._ptr = nullptr;
  }
  ~VORBaseUnknown_var() {
    if (_ptr) _ptr->Release();
  }
  VORBaseUnknown_var& operator=(const VORBaseUnknown_var& other) noexcept {
    Reset(other._ptr);
    return *this;
  }
  VORBaseUnknown_var& operator=(VORBaseUnknown_var&& other) noexcept {
    if (this != &other) {
      VORBaseUnknown* old = _ptr;
      _ptr = other._ptr;
      other._ptr = nullptr;
      if (old) old->Release();
    }
    return *this;
  }
  VORBaseUnknown_var& operator=(VORBaseUnknown* p) noexcept {
    Reset(p);
    return *this;
  }

  bool operator!() const noexcept { return _ptr == nullptr; }
  explicit operator bool() const noexcept { return _ptr != nullptr; }
  bool operator==(const VORBaseUnknown_var& o) const noexcept { return _ptr == o._ptr; }
  bool operator!=(const VORBaseUnknown_var& o) const noexcept { return _ptr != o._ptr; }
  bool operator==(const VORBaseUnknown* p) const noexcept { return _ptr == p; }
  bool operator!=(const VORBaseUnknown* p) const noexcept { return _ptr != p; }

  VORBaseUnknown* GetPointer() const noexcept { return _ptr; }
  VORBaseUnknown* operator->() const {
    if (!_ptr) ThrowErrorNullVar();
    return _ptr;
  }
  operator VORBaseUnknown*() const noexcept { return _ptr; }

  /// Makes this handle hold the interface `iid` of `p` (null when `p` is
  /// null or lacks it), releasing what it held before.
  void CastTo(VORBaseUnknown* p, const IID& iid);

  /// Raises the runtime's null-handle error.
  [[noreturn]] static void ThrowErrorNullVar();

 protected:
  /// Adopts `p` without adding a reference.
  void Adopt(VORBaseUnknown* p) noexcept {
    VORBaseUnknown* old = _ptr;
    _ptr = p;
    if (old) old->Release();
  }
  void Reset(VORBaseUnknown* p) noexcept {
    if (p) p->AddRef();
    VORBaseUnknown* old = _ptr;
    _ptr = p;
    if (old) old->Release();
  }

  VORBaseUnknown* _ptr;
};

/// A handle of type `Handle` on `handedOut`, a pointer that an operation
/// handed out with one reference for the caller: the handle takes its own
/// reference and the handed-out one is released. Null gives a null handle.
template <class Handle, class Interface>
Handle VORTakeHandedOut(Interface* handedOut) {
  Handle handle(handedOut);
  if (handedOut) handedOut->Release();
  return handle;
}

/// The null handle, for comparisons.
extern ExportedByVORHost const VORBaseUnknown_var NULL_var;

/// Declares the typed handle `I##_var` of interface `I`. Its private
/// __CastTo queries the given component for `I` through CastTo; it is
/// defined by VORImplementHandle next to the interface's identifier.
#define VORDeclareHandle(ExportMacro, I)                                                        \
  class ExportMacro I##_var : public VORBaseUnknown_var {                                       \
   public:                                                                                      \
    I##_var() noexcept {}                                                                       \
    I##_var(I* p) noexcept : VORBaseUnknown_var(p) {}                                           \
    I##_var(VORBaseUnknown* p) { __CastTo(p); }                                                 \
    I##_var(const VORBaseUnknown_var& h) { __CastTo(h.GetPointer()); }                          \
    I##_var(const I##_var& o) noexcept : VORBaseUnknown_var(o) {}                               \
    I##_var(I##_var&& o) noexcept : VORBaseUnknown_var(static_cast<VORBaseUnknown_var&&>(o)) {} \
    I##_var& operator=(const I##_var& o) noexcept {                                             \
      VORBaseUnknown_var::operator=(o);                                                         \
      return *this;                                                                             \
    }                                                                                           \
    I##_var& operator=(I##_var&& o) noexcept {                                                  \
      VORBaseUnknown_var::operator=(static_cast<VORBaseUnknown_var&&>(o));                      \
      return *this;                                                                             \
    }                                                                                           \
    I##_var& operator=(I* p) noexcept {                                                         \
      Reset(p);                                                                                 \
      return *this;                                                                             \
    }                                                                                           \
    I##_var& operator=(const VORBaseUnknown_var& h) {                                           \
      __CastTo(h.GetPointer());                                                                 \
      return *this;                                                                             \
    }                                                                                           \
    I* operator->() const {                                                                     \
      if (!_ptr) ThrowErrorNullVar();                                                           \
      return static_cast<I*>(_ptr);                                                             \
    }                                                                                           \
    operator I*() const noexcept { return static_cast<I*>(_ptr); }                              \
                                                                                                \
   private:                                                                                     \
    void __CastTo(VORBaseUnknown* p);                                                           \
  }

/// Defines the handle's cast; followed by a semicolon.
#define VORImplementHandle(I)                                       \
  void I##_var::__CastTo(VORBaseUnknown* p) { CastTo(p, IID_##I); } \
  static_assert(sizeof(I##_var) == sizeof(VORBaseUnknown_var), #I "_var holds one pointer")
