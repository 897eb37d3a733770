// Lists of the runtime, indexed from 1.
//
// VORListValVORBaseUnknown_var holds handles, VORRawColldouble doubles. An
// index outside 1..Size() raises VORIndexError; nothing is ever read or
// written outside the list.
#pragma once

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
  void Append(const VORBaseUnknown_var& item) { _items.push_back(item); }
  void Append(const VORListValVORBaseUnknown_var& other);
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

class ExportedByVORHost VORRawColldouble {
 public:
  VORRawColldouble() = default;
  explicit VORRawColldouble(int capacity);
  VORRawColldouble(const VORRawColldouble&) = default;
  VORRawColldouble(VORRawColldouble&&) noexcept = default;
  VORRawColldouble& operator=(const VORRawColldouble&) = default;
  VORRawColldouble& operator=(VORRawColldouble&&) noexcept = default;
  ~VORRawColldouble();

  int Size() const { return static_cast<int>(_values.size()); }
  void Append(double value) { _values.push_back(value); }
  void RemoveAll() { _values.clear(); }

  double& operator[](int index) {
    Check(index);
    return _values[static_cast<std::size_t>(index - 1)];
  }
  const double& operator[](int index) const {
    Check(index);
    return _values[static_cast<std::size_t>(index - 1)];
  }

 private:
  void Check(int index) const {
    if (index < 1 || index > Size()) throw VORIndexError(index, Size());
  }
  std::vector<double> _values;
};
