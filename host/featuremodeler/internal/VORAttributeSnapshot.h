// VORAttributeSnapshot: the whole value of one attribute or parameter of a
// feature, as the undo history journals it and the cloning service copies
// it. Components are held by reference.
//
// VORListEdit: one edit of an unbounded list (of reals or of components),
// as the history journals a write of such a list: what it took out and put
// in, and where, rather than the whole list before and after. An append
// to a list of n values journals one value, not 2n.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "VORBaseUnknown_var.h"

/// The reals of a snapshot: up to kInline of them in place (a real, a
/// boolean, a parameter, a position), more in a block of their own, in the
/// size of a std::vector, so that journaling a change of a small value
/// allocates nothing for it and a journal of list edits grows by nothing.
/// The operations of std::vector that snapshots use.
class VORSnapshotReals {
 public:
  static constexpr std::size_t kInline = 2;

  VORSnapshotReals() noexcept {}
  /// Throws std::bad_alloc.
  VORSnapshotReals(const VORSnapshotReals& other) : VORSnapshotReals() {
    assign(other.begin(), other.end());
  }
  VORSnapshotReals(VORSnapshotReals&& other) noexcept { Take(other); }
  /// Throws std::bad_alloc, the values emptied.
  VORSnapshotReals& operator=(const VORSnapshotReals& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  /// Leaves `other` empty.
  VORSnapshotReals& operator=(VORSnapshotReals&& other) noexcept {
    if (this != &other) {
      Free();
      Take(other);
    }
    return *this;
  }
  ~VORSnapshotReals() { Free(); }

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  const double* begin() const { return data(); }
  const double* end() const { return data() + _size; }
  double& operator[](std::size_t i) { return data()[i]; }
  double operator[](std::size_t i) const { return data()[i]; }

  /// Empties the values; their room stays.
  void clear() noexcept { _size = 0; }
  /// Room for `count` values; throws std::bad_alloc, the values as they were.
  void reserve(std::size_t count) {
    if (count > _capacity) Grow(count);
  }
  /// Throws std::bad_alloc, the values as they were.
  void push_back(double value) {
    if (_size == _capacity) Grow(2 * std::size_t{_size});
    data()[_size++] = value;
  }
  /// The values [first, last) of a forward range; throws std::bad_alloc,
  /// the values emptied.
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    _size = 0;
    reserve(count);
    std::copy(first, last, data());
    _size = static_cast<std::uint32_t>(count);  // reserve refused more
  }

 private:
  bool OnHeap() const { return _capacity > kInline; }
  double* data() { return OnHeap() ? _heap : _inline; }
  const double* data() const { return OnHeap() ? _heap : _inline; }

  // A block of `capacity` values (more than the values), the values moved
  // into it.
  void Grow(std::size_t capacity) {
    if (capacity > UINT32_MAX || capacity <= _size) throw std::bad_alloc();
    double* block = new double[capacity];
    std::copy(begin(), end(), block);
    Free();
    _heap = block;
    _capacity = static_cast<std::uint32_t>(capacity);
  }
  void Free() noexcept {
    if (OnHeap()) delete[] _heap;
    _capacity = kInline;
  }
  // The values of `other` (its block, or a copy of its values in place),
  // `other` left empty in place; this store holds no block.
  void Take(VORSnapshotReals& other) noexcept {
    _size = other._size;
    _capacity = other._capacity;
    if (other.OnHeap())
      _heap = other._heap;
    else
      std::copy(other._inline, other._inline + other._size, _inline);
    other._size = 0;
    other._capacity = kInline;
  }

  std::uint32_t _size = 0;
  std::uint32_t _capacity = kInline;  ///< more than kInline: the values are in _heap
  union {
    double _inline[kInline];
    double* _heap;
  };
};

struct VORAttributeSnapshot {
  bool set = false;                            ///< single values: whether one is held
  VORSnapshotReals reals;                      ///< reals, a boolean as 0 or 1, a parameter
  std::vector<VORBaseUnknown_var> components;  ///< VORISpecObject pointers, in order
  std::string text;
};

struct VORListEdit {
  /// Whether the list holds components (else reals).
  bool ofComponents = false;
  /// Where the edit begins, 0-based, in the list as it was before it.
  std::size_t position = 0;
  /// The values it took out from there (reals or components), in order.
  VORAttributeSnapshot removed;
  /// The values it put in their place, in order.
  VORAttributeSnapshot inserted;

  /// Applies the edit to `value` (the list as it was before it): forwards
  /// (a redo) or backwards (`undo`, on the list as it was after it). False,
  /// with `value` as it was, when `value` does not hold, at the edit's
  /// position, the values the edit expects there (a list that another
  /// thread's change changed meanwhile). Throws std::bad_alloc; `value` is
  /// then as it was.
  bool ApplyTo(VORAttributeSnapshot& value, bool undo) const;
};
