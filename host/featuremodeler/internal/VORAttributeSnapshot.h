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
#include <iterator>
#include <string>
#include <vector>

#include "VORBaseUnknown_var.h"

/// The reals of a snapshot: up to kInline of them in place (a real, a
/// boolean, a parameter, every bounded list), more in a block of their
/// own, so that journaling a change of a small value allocates nothing for
/// it. The operations of std::vector that snapshots use.
class VORSnapshotReals {
 public:
  static constexpr std::size_t kInline = 8;

  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  const double* begin() const { return data(); }
  const double* end() const { return data() + _size; }
  double& operator[](std::size_t i) { return data()[i]; }
  double operator[](std::size_t i) const { return data()[i]; }

  void clear() {
    _size = 0;
    _heap.clear();
  }
  /// Room for `count` values; throws std::bad_alloc, the values as they were.
  void reserve(std::size_t count) {
    if (count > kInline) _heap.reserve(count);
  }
  /// Throws std::bad_alloc, the values as they were.
  void push_back(double value) {
    if (_size < kInline) {
      _inline[_size++] = value;
      return;
    }
    if (_size == kInline) _heap.assign(_inline, _inline + kInline);
    _heap.push_back(value);
    ++_size;
  }
  /// The values [first, last) of a forward range; throws std::bad_alloc,
  /// the values emptied.
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    const auto count = static_cast<std::size_t>(std::distance(first, last));
    if (count > kInline)
      _heap.assign(first, last);
    else
      std::copy(first, last, _inline);
    _size = count;
  }

  VORSnapshotReals() = default;
  VORSnapshotReals(const VORSnapshotReals&) = default;
  VORSnapshotReals& operator=(const VORSnapshotReals&) = default;
  // A moved-from store is left empty, so that its size never names values
  // its block no longer holds.
  VORSnapshotReals(VORSnapshotReals&& other) noexcept
      : _size(other._size), _heap(std::move(other._heap)) {
    std::copy(other._inline, other._inline + kInline, _inline);
    other._size = 0;
  }
  VORSnapshotReals& operator=(VORSnapshotReals&& other) noexcept {
    _size = other._size;
    _heap = std::move(other._heap);
    std::copy(other._inline, other._inline + kInline, _inline);
    other._size = 0;
    other._heap.clear();
    return *this;
  }

 private:
  double* data() { return _size > kInline ? _heap.data() : _inline; }
  const double* data() const { return _size > kInline ? _heap.data() : _inline; }

  std::size_t _size = 0;
  double _inline[kInline] = {};
  std::vector<double> _heap;  ///< all the values once there are more than kInline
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
