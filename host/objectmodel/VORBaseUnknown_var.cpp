// Handles, lists and strings of the runtime.
#include "VORBaseUnknown_var.h"

#include <string>

#include "VORLists.h"
#include "VORUnicodeString.h"

const VORBaseUnknown_var NULL_var;

VORNullHandleError::VORNullHandleError() : std::logic_error("null handle used") {}
VORNullHandleError::~VORNullHandleError() = default;

void VORBaseUnknown_var::CastTo(VORBaseUnknown* p, const IID& iid) {
  void* found = nullptr;
  if (p && FAILED(p->QueryInterface(iid, &found))) found = nullptr;
  Adopt(static_cast<VORBaseUnknown*>(found));
}

void VORBaseUnknown_var::ThrowErrorNullVar() { throw VORNullHandleError(); }

VORIndexError::VORIndexError(int index, int size)
    : std::out_of_range("list index " + std::to_string(index) + " outside 1.." +
                        std::to_string(size)) {}
VORIndexError::~VORIndexError() = default;

VORListValVORBaseUnknown_var::VORListValVORBaseUnknown_var(int capacity) {
  if (capacity > 0) _items.reserve(static_cast<std::size_t>(capacity));
}
VORListValVORBaseUnknown_var::~VORListValVORBaseUnknown_var() = default;

void VORListValVORBaseUnknown_var::Append(const VORListValVORBaseUnknown_var& other) {
  if (&other == this) {
    std::vector<VORBaseUnknown_var> copy = other._items;
    _items.insert(_items.end(), copy.begin(), copy.end());
    return;
  }
  _items.insert(_items.end(), other._items.begin(), other._items.end());
}

VORRawColldouble::VORRawColldouble(int capacity) {
  if (capacity > 0) _values.reserve(static_cast<std::size_t>(capacity));
}
VORRawColldouble::~VORRawColldouble() = default;

VORUnicodeString::~VORUnicodeString() = default;
