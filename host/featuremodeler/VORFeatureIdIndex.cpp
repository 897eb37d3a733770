// VORFeatureIdIndex: probing, growth and erasure of the table.
#include "VORFeatureIdIndex.h"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "VORFeature.h"

std::uint32_t VORFeatureIdIndex::Hash(const char* id) {
  const std::size_t h = std::hash<std::string_view>()(std::string_view(id));
  // Folds the upper half of a 64-bit hash into the lower, so the 32 bits kept depend on both.
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::size_t VORFeatureIdIndex::SlotOf(const char* id) const {
  if (_slots.empty()) return kNone;
  const std::uint32_t hash = Hash(id);
  const std::size_t mask = _slots.size() - 1;
  // Ends only at a match or an empty slot, so the table must never be full; Insert's growth limit
  // guarantees that.
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = _slots[i];
    if (s.position == 0) return kNone;
    if (s.hash == hash && std::strcmp(_features[s.position - 1]->Id(), id) == 0) return i;
  }
}

VORFeature* VORFeatureIdIndex::Find(const char* id) const {
  const std::size_t i = SlotOf(id);
  return i == kNone ? nullptr : _features[_slots[i].position - 1];
}

void VORFeatureIdIndex::Insert(std::size_t position) {
  // Slots store position + 1 because 0 marks an empty one; UINT32_MAX would wrap to 0.
  if (position >= UINT32_MAX) throw std::length_error("VORFeatureIdIndex: too many features");
  // Keeps the table at most four fifths full: with 16 slots the 13th entry grows it, as 65 > 64.
  // Duplicates are not looked for here.
  if ((_count + 1) * 5 > _slots.size() * 4) Grow();
  const std::uint32_t hash = Hash(_features[position]->Id());
  const std::size_t mask = _slots.size() - 1;
  std::size_t i = hash & mask;
  while (_slots[i].position != 0) i = (i + 1) & mask;
  _slots[i] = Slot{hash, static_cast<std::uint32_t>(position + 1)};
  ++_count;
}

// The search compares the features' current identifiers, so an entry must be erased before its
// feature is renamed.
std::size_t VORFeatureIdIndex::Erase(const char* id) {
  std::size_t i = SlotOf(id);
  if (i == kNone) return kNone;
  const std::size_t position = _slots[i].position - 1;
  // Every entry after the hole up to the next empty slot that probes from
  // at or before the hole moves into it, and the hole moves on; the others
  // stay where their probe finds them.
  const std::size_t mask = _slots.size() - 1;
  for (std::size_t j = (i + 1) & mask; _slots[j].position != 0; j = (j + 1) & mask) {
    const std::size_t home = _slots[j].hash & mask;
    // The second form handles a probe that wraps: with the hole at 14 and j = 1, home 15 stays,
    // home 14 moves.
    const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    _slots[i] = _slots[j];
    i = j;
  }
  _slots[i] = Slot{0, 0};
  --_count;
  return position;
}

void VORFeatureIdIndex::Clear() {
  // Swapping with a temporary frees the memory, which clear() would keep.
  std::vector<Slot>().swap(_slots);
  _count = 0;
}

void VORFeatureIdIndex::Reserve(std::size_t count) {
  while (count * 5 > _slots.size() * 4) Grow();
}

void VORFeatureIdIndex::Grow() {
  std::vector<Slot> grown(_slots.empty() ? 16 : 2 * _slots.size(), Slot{0, 0});
  const std::size_t mask = grown.size() - 1;
  for (const Slot& s : _slots) {
    if (s.position == 0) continue;
    // The stored hash places the entry again without reading its feature.
    std::size_t i = s.hash & mask;
    while (grown[i].position != 0) i = (i + 1) & mask;
    grown[i] = s;
  }
  // Swapped in last, so a failed allocation leaves the old table intact.
  _slots.swap(grown);
}
