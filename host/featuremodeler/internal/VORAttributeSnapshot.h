// VORAttributeSnapshot: the whole value of one attribute or parameter of a
// feature, as the undo history journals it and the cloning service copies
// it. Components are held by reference.
//
// VORListEdit: one edit of an unbounded list (of reals or of components),
// as the history journals a write of such a list: what it took out and put
// in, and where, rather than the whole list before and after. An append
// to a list of n values journals one value, not 2n.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "VORBaseUnknown_var.h"

struct VORAttributeSnapshot {
  bool set = false;                            ///< single values: whether one is held
  std::vector<double> reals;                   ///< reals, a boolean as 0 or 1, a parameter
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
