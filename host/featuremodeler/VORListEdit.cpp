// VORListEdit: an edit of a list replayed on a whole value.
#include <cstring>
#include <utility>

#include "VORAttributeSnapshot.h"

namespace {

// Reals are compared by their bits, so that a NaN written is a NaN found.
bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool Same(const VORBaseUnknown_var& a, const VORBaseUnknown_var& b) {
  return a.GetPointer() == b.GetPointer();
}

// Replaces `expected` at `position` of `list` by `replacement`, or leaves
// `list` as it is and gives false when it does not hold `expected` there.
template <class List>
bool Replace(List& list, std::size_t position, const List& expected, const List& replacement) {
  if (position > list.size() || list.size() - position < expected.size()) return false;
  for (std::size_t k = 0; k < expected.size(); ++k)
    if (!Same(list[position + k], expected[k])) return false;
  List result;
  result.reserve(list.size() - expected.size() + replacement.size());
  for (std::size_t k = 0; k < position; ++k) result.push_back(list[k]);
  for (const auto& value : replacement) result.push_back(value);
  for (std::size_t k = position + expected.size(); k < list.size(); ++k) result.push_back(list[k]);
  list = std::move(result);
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
