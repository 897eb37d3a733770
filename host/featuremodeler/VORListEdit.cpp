// VORListEdit: an edit of a list replayed on a whole value.
#include <algorithm>
#include <cstring>

#include "VORAttributeSnapshot.h"

namespace {

// Reals are compared by their bits, so that a NaN written is a NaN found.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const VORBaseUnknown_var& a, const VORBaseUnknown_var& b) {
  return a.GetPointer() == b.GetPointer();
}

// Replaces `expected` at `position` of `list` by `replacement`, or leaves
// `list` as it is and gives false when it does not hold `expected` there.
template <class T>
bool Replace(std::vector<T>& list, std::size_t position, const std::vector<T>& expected,
             const std::vector<T>& replacement) {
  if (position > list.size() || list.size() - position < expected.size()) return false;
  for (std::size_t k = 0; k < expected.size(); ++k)
    if (!Same(list[position + k], expected[k])) return false;
  std::vector<T> result;
  result.reserve(list.size() - expected.size() + replacement.size());
  result.insert(result.end(), list.begin(), list.begin() + static_cast<std::ptrdiff_t>(position));
  result.insert(result.end(), replacement.begin(), replacement.end());
  result.insert(result.end(),
                list.begin() + static_cast<std::ptrdiff_t>(position + expected.size()), list.end());
  list.swap(result);
  return true;
}

}  // namespace

bool VORListEdit::ApplyTo(VORAttributeSnapshot& value, bool undo) const {
  const VORAttributeSnapshot& expected = undo ? inserted : removed;
  const VORAttributeSnapshot& replacement = undo ? removed : inserted;
  const bool ok = ofComponents ? Replace(value.components, position, expected.components,
                                         replacement.components)
                               : Replace(value.reals, position, expected.reals, replacement.reals);
  if (ok) value.set = !value.reals.empty() || !value.components.empty();
  return ok;
}
