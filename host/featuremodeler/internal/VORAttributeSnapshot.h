// VORAttributeSnapshot: the whole value of one attribute or parameter of a
// feature, as the undo history journals it and the cloning service copies
// it. Components are held by reference.
#pragma once

#include <string>
#include <vector>

#include "VORBaseUnknown_var.h"

struct VORAttributeSnapshot {
  bool set = false;                            ///< single values: whether one is held
  std::vector<double> reals;                   ///< reals, a boolean as 0 or 1, a parameter
  std::vector<VORBaseUnknown_var> components;  ///< VORISpecObject pointers, in order
  std::string text;
};
