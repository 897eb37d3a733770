// ModuleInterface<I>: a handle on an interface of the loaded module.
//
// The tool does not link against the module: it loads it at run time, as
// the modeler loads any module. Its interfaces are therefore queried by
// their names, which the module entered in the runtime's dictionary when
// its registration table ran, and called through their virtual operations
// only (the typed handles and identifiers live in the module's image).
#pragma once

#include "VORBaseUnknown_var.h"

template <class I>
class ModuleInterface {
 public:
  ModuleInterface() = default;

  /// The interface named `name` of `component`; null when the component is
  /// null or does not answer it (for example when the module does not
  /// implement it yet).
  static ModuleInterface Query(VORBaseUnknown* component, const char* name) {
    ModuleInterface result;
    if (!component) return result;
    void* out = nullptr;
    if (component->QueryInterface(name, &out) < 0 || !out) return result;
    I* typed = static_cast<I*>(out);
    result._handle = VORBaseUnknown_var(typed);
    typed->Release();  // the handle holds the reference the query gave
    return result;
  }

  explicit operator bool() const { return static_cast<bool>(_handle); }
  I* operator->() const {
    if (!_handle) VORBaseUnknown_var::ThrowErrorNullVar();
    return static_cast<I*>(_handle.GetPointer());
  }
  VORBaseUnknown* Get() const { return _handle.GetPointer(); }

 private:
  VORBaseUnknown_var _handle;
};
