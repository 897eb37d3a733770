// Handles, lists and strings of the runtime.
#include "VORBaseUnknown_var.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "VORLists.h"
#include "VORUnicodeString.h"

// Implements the out-of-line parts of the handles, their errors and two kinds of list. Typed
// handles convert through CastTo, which queries a component and adopts the answer. The list of
// doubles keeps its values inline until they outgrow that storage, then in one heap block that it
// owns, so copying, moving and destroying it all depend on which storage _data points to.
const VORBaseUnknown_var NULL_var;

VORNullHandleError::VORNullHandleError() : std::logic_error("null handle used") {}
VORNullHandleError::~VORNullHandleError() = default;

void VORBaseUnknown_var::CastTo(VORBaseUnknown* p, const IID& iid) {
  void* found = nullptr;
  if (p && FAILED(p->QueryInterface(iid, &found))) found = nullptr;
  // The query already added the caller's reference, so it is adopted without another AddRef. The
  // old component is released only now, as it may be what keeps p alive.
  Adopt(static_cast<VORBaseUnknown*>(found));
}

namespace {

// Made when the library loads: raising the error copies it, which needs no
// memory, so that a null handle met when memory runs out raises this error
// and not std::bad_alloc.
const VORNullHandleError g_nullHandleError;

}  // namespace

void VORBaseUnknown_var::ThrowErrorNullVar() { throw g_nullHandleError; }

// Positions count from 1: index 4 in a list of 3 reads "list index 4 outside 1..3".
VORIndexError::VORIndexError(int index, int size)
    : std::out_of_range("list index " + std::to_string(index) + " outside 1.." +
                        std::to_string(size)) {}
VORIndexError::~VORIndexError() = default;

VORListValVORBaseUnknown_var::VORListValVORBaseUnknown_var(int capacity) {
  // A negative capacity would turn into a huge size_t, so it reserves nothing.
  if (capacity > 0) _items.reserve(static_cast<std::size_t>(capacity));
}
VORListValVORBaseUnknown_var::~VORListValVORBaseUnknown_var() = default;

bool VORListValVORBaseUnknown_var::TryAppend(const VORListValVORBaseUnknown_var& other) noexcept {
  try {
    Append(other);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void VORListValVORBaseUnknown_var::Append(const VORListValVORBaseUnknown_var& other) {
  if (&other == this) {
    // insert must not read from the vector it is growing, so self-append goes through a copy.
    std::vector<VORBaseUnknown_var> copy = other._items;
    _items.insert(_items.end(), copy.begin(), copy.end());
    return;
  }
  _items.insert(_items.end(), other._items.begin(), other._items.end());
}

VORRawColldouble::VORRawColldouble(int capacity) : VORRawColldouble() {
  if (capacity > kInlineCapacity) Grow(capacity);
}

VORRawColldouble::VORRawColldouble(const VORRawColldouble& other) : VORRawColldouble() {
  if (other._size > kInlineCapacity) Grow(other._size);
  std::memcpy(_data, other._data, sizeof(double) * static_cast<std::size_t>(other._size));
  _size = other._size;
}

VORRawColldouble::VORRawColldouble(VORRawColldouble&& other) noexcept : VORRawColldouble() {
  *this = std::move(other);
}

VORRawColldouble& VORRawColldouble::operator=(const VORRawColldouble& other) {
  if (this == &other) return *this;
  if (other._size > _capacity) Grow(other._size);
  std::memcpy(_data, other._data, sizeof(double) * static_cast<std::size_t>(other._size));
  _size = other._size;
  return *this;
}

VORRawColldouble& VORRawColldouble::operator=(VORRawColldouble&& other) noexcept {
  if (this == &other) return *this;
  if (other._data != other._inline) {
    // Take the other's heap block; it falls back to its inline storage.
    Release();
    _data = other._data;
    _capacity = other._capacity;
    _size = other._size;
    // Without this both lists would free the same block.
    other._data = other._inline;
    other._capacity = kInlineCapacity;
    other._size = 0;
    return *this;
  }
  // Inline values are copied (they fit the inline storage of any list).
  std::memcpy(_data, other._data, sizeof(double) * static_cast<std::size_t>(other._size));
  _size = other._size;
  other._size = 0;
  return *this;
}

VORRawColldouble::~VORRawColldouble() { Release(); }

void VORRawColldouble::Release() noexcept {
  if (_data != _inline) ::operator delete(_data);
  _data = _inline;
  _capacity = kInlineCapacity;
}

void VORRawColldouble::Grow(int capacity) {
  // Never shrinks; a larger request gets exactly the capacity asked for.
  if (capacity <= _capacity) return;
  // std::bad_alloc when there is no memory; the list is left as it was.
  double* grown =
      static_cast<double*>(::operator new(sizeof(double) * static_cast<std::size_t>(capacity)));
  std::memcpy(grown, _data, sizeof(double) * static_cast<std::size_t>(_size));
  // The old block is freed only after its values are copied; inline storage is never freed.
  if (_data != _inline) ::operator delete(_data);
  _data = grown;
  _capacity = capacity;
}

VORUnicodeString::~VORUnicodeString() = default;
