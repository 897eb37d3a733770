// VORFeatureIdIndex: a document's features by identifier (host-internal).
//
// An open-addressing table with linear probing, a power of two in size
// and at most four fifths full. A slot is 8 bytes: a 32-bit hash of the
// identifier and the feature's position in the document's list of
// features (which only grows), so the index costs no heap block per
// feature, and the hash keeps most probes from reading a feature at all.
// Erasing moves the entries after the erased one back instead of leaving
// a tombstone, so the table stays as fast after any number of renames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class VORFeature;

class VORFeatureIdIndex {
 public:
  /// An empty index of `features`, which must outlive it.
  explicit VORFeatureIdIndex(const std::vector<VORFeature*>& features) : _features(features) {}
  VORFeatureIdIndex(const VORFeatureIdIndex&) = delete;
  VORFeatureIdIndex& operator=(const VORFeatureIdIndex&) = delete;

  /// The indexed feature whose identifier is `id` (not null), or null.
  VORFeature* Find(const char* id) const;
  /// Indexes the feature at `position` in the list under its identifier,
  /// which no indexed feature may have. Never throws when the index holds
  /// fewer entries than it held before at its largest, or than Reserve
  /// made room for.
  void Insert(std::size_t position);
  /// Takes out the entry of `id` and gives the position it named, or
  /// kNone when nothing is indexed under `id`.
  std::size_t Erase(const char* id);
  /// Takes out every entry and frees the table.
  void Clear();
  /// Makes room for `count` entries in all, so that Insert cannot throw
  /// while the index holds fewer. Throws std::bad_alloc.
  void Reserve(std::size_t count);
  /// Gives every entry the position `moved(position)`, for features that
  /// moved in the list (others put in or taken out before them). Never
  /// throws.
  template <class Moved>
  void Renumber(Moved moved) noexcept {
    for (Slot& s : _slots)
      if (s.position != 0) s.position = static_cast<std::uint32_t>(moved(s.position - 1) + 1);
  }
  std::size_t Count() const { return _count; }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

 private:
  struct Slot {
    std::uint32_t hash;
    std::uint32_t position;  // position in the list + 1; 0 marks an empty slot
  };

  static std::uint32_t Hash(const char* id);
  /// The slot holding `id`, or kNone.
  std::size_t SlotOf(const char* id) const;
  void Grow();

  const std::vector<VORFeature*>& _features;
  std::vector<Slot> _slots;  // empty, or a power of two in size
  std::size_t _count = 0;
};
