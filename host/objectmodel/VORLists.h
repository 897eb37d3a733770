// Lists of the runtime, indexed from 1.
//
// VORListValVORBaseUnknown_var holds handles, VORRawColldouble doubles. An
// index outside 1..Size() raises VORIndexError; nothing is ever read or
// written outside the list.
#pragma once

#include <new>
#include <stdexcept>
#include <vector>

#include "VORBaseUnknown_var.h"

/// Raised by a list given an index outside 1..Size().
class ExportedByVORHost VORIndexError : public std::out_of_range {
 public:
  VORIndexError(int index, int size);
  ~VORIndexError() override;
};

class ExportedByVORHost VORListValVORBaseUnknown_var {
 public:
  VORListValVORBaseUnknown_var() = default;
  explicit VORListValVORBaseUnknown_var(int capacity);
  VORListValVORBaseUnknown_var(const VORListValVORBaseUnknown_var&) = default;
  VORListValVORBaseUnknown_var(VORListValVORBaseUnknown_var&&) noexcept = default;
  VORListValVORBaseUnknown_var& operator=(const VORListValVORBaseUnknown_var&) = default;
  VORListValVORBaseUnknown_var& operator=(VORListValVORBaseUnknown_var&&) noexcept = default;
  ~VORListValVORBaseUnknown_var();

  int Size() const { return static_cast<int>(_items.size()); }
  /// Appends `item`, or `other`'s items (all or none). Throw std::bad_alloc
  /// when memory runs out; the list is then as it was.
  void Append(const VORBaseUnknown_var& item) { _items.push_back(item); }
  void Append(const VORListValVORBaseUnknown_var& other);
  /// The same appends for a caller that must not throw: false, the list as
  /// it was, when memory runs out.
  bool TryAppend(const VORBaseUnknown_var& item) noexcept {
    try {
      _items.push_back(item);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  bool TryAppend(const VORListValVORBaseUnknown_var& other) noexcept;
  void RemoveAll() { _items.clear(); }

  VORBaseUnknown_var& operator[](int index) {
    Check(index);
    return _items[static_cast<std::size_t>(index - 1)];
  }
  const VORBaseUnknown_var& operator[](int index) const {
    Check(index);
    return _items[static_cast<std::size_t>(index - 1)];
  }

 private:
  void Check(int index) const {
    if (index < 1 || index > Size()) throw VORIndexError(index, Size());
  }
  std::vector<VORBaseUnknown_var> _items;
};

/// Doubles, indexed from 1. Up to kInlineCapacity values live inside the
/// list itself, so the short lists that geometry builds per shape (corner
/// coordinates, radii, a few vertices) cost no allocation.
class ExportedByVORHost VORRawColldouble {
 public:
  static constexpr int kInlineCapacity = 8;

  VORRawColldouble() noexcept : _data(_inline), _size(0), _capacity(kInlineCapacity) {}
  explicit VORRawColldouble(int capacity);
  VORRawColldouble(const VORRawColldouble& other);
  VORRawColldouble(VORRawColldouble&& other) noexcept;
  VORRawColldouble& operator=(const VORRawColldouble& other);
  VORRawColldouble& operator=(VORRawColldouble&& other) noexcept;
  ~VORRawColldouble();

  int Size() const { return _size; }
  void Append(double value) {
    if (_size == _capacity) Grow(_capacity * 2);
    _data[_size++] = value;
  }
  void RemoveAll() { _size = 0; }

  double& operator[](int index) {
    Check(index);
    return _data[index - 1];
  }
  const double& operator[](int index) const {
    Check(index);
    return _data[index - 1];
  }

 private:
  void Check(int index) const {
    if (index < 1 || index > _size) throw VORIndexError(index, _size);
  }
  void Grow(int capacity);
  void Release() noexcept;

  double* _data;
  int _size;
  int _capacity;
  double _inline[kInlineCapacity];
};
