// VORFeature: aggregation. A feature has at most one parent, which it
// keeps while any place of the parent's aggregating attributes holds it;
// the checks that refuse a second parent or a cycle, and the parent read
// under the document's lock.
#include <mutex>
#include <new>
#include <vector>

#include "VORFeature.h"
#include "VORFeatureDocument.h"

void VORFeature::UnlinkComponents() noexcept {
  if (!_type->HasComponents()) return;
  for (std::size_t i = 0; i < _type->Attributes().size(); ++i) {
    int index = static_cast<int>(i);
    const VORAttributeSlot& s = _type->Slot(index);
    if (s.storage == VORAttributeSlot::Component) {
      VORISpecObject* value = At<VORISpecObject*>(s.offset);
      At<VORISpecObject*>(s.offset) = nullptr;
      if (value) ReleaseValue(index, value);
    } else if (s.storage == VORAttributeSlot::ComponentList) {
      ComponentVector values;
      values.swap(At<ComponentVector>(s.offset));
      for (VORISpecObject* value : values) ReleaseValue(index, value);
    }
  }
}

void VORFeature::ReleaseValue(int index, VORISpecObject* value) noexcept {
  if (Aggregates(index)) {
    // Under the child's document lock, which its readers take to reach
    // this feature as its parent (GetParentFeature).
    VORFeature* child = From(value);
    if (child) {
      std::unique_lock<std::recursive_mutex> lock;
      if (child->_anchor) lock = std::unique_lock<std::recursive_mutex>(child->_anchor->Mutex());
      if (child->_parent == this && --child->_parentLinks == 0) child->_parent = nullptr;
    }
  }
  value->Release();
}

void VORFeature::LinkAggregated(int index, VORISpecObject* value) noexcept {
  if (!Aggregates(index)) return;
  VORFeature* child = From(value);
  if (!child) return;
  if (!child->_parent) {
    child->_parent = this;
    child->_parentLinks = 1;
  } else if (child->_parent == this) {
    ++child->_parentLinks;
  }
}

bool VORFeature::RefusesAggregation(int index, VORISpecObject* value) const {
  if (!Aggregates(index)) return false;
  const VORFeature* child = From(value);
  if (!child) return false;
  // Listed again by its own parent: no second parent, and no cycle, since
  // aggregation has none.
  if (child->_parent) return child->_parent != this;
  return WouldAggregateAncestor(child);
}

// Walks up from this feature and, in turns, down through the features
// `child` aggregates, one value per step: the first walk that ends decides.
// The cost is the smaller of this feature's depth and the size of `child`'s
// subtree, so building a chain of any depth, from the top or from the
// bottom, costs time linear in its length (walking up alone would make a
// chain built from the top quadratic). Without memory for the walk down it
// walks up alone.
bool VORFeature::WouldAggregateAncestor(const VORFeature* child) const {
  if (child == this) return true;
  if (!child->_type->HasComponents()) return false;  // aggregates nothing, so no ancestor
  try {
    return WouldAggregateAncestorBothWays(child);
  } catch (const std::bad_alloc&) {
    for (const VORFeature* p = _parent; p; p = p->_parent)
      if (p == child) return true;
    return false;
  }
}

bool VORFeature::WouldAggregateAncestorBothWays(const VORFeature* child) const {
  struct Cursor {
    const VORFeature* feature;
    std::size_t attribute;
    std::size_t value;
  };
  std::vector<Cursor> down{{child, 0, 0}};
  const VORFeature* up = _parent;
  for (;;) {
    if (!up) return false;
    if (up == child) return true;
    up = up->_parent;
    // One value of the subtree below `child`, depth first.
    const VORISpecObject* value = nullptr;
    while (!value) {
      if (down.empty()) return false;  // the whole subtree seen: this feature is not in it
      Cursor& at = down.back();
      const VORFeatureType* type = at.feature->_type;
      if (at.attribute >= type->Attributes().size()) {
        down.pop_back();
        continue;
      }
      const int index = static_cast<int>(at.attribute);
      const VORAttributeSlot& s = type->Slot(index);
      const bool aggregates = at.feature->Aggregates(index);
      if (aggregates && s.storage == VORAttributeSlot::Component && at.value == 0) {
        value = at.feature->At<VORISpecObject*>(s.offset);
        at.value = 1;
      } else if (aggregates && s.storage == VORAttributeSlot::ComponentList &&
                 at.value < at.feature->At<ComponentVector>(s.offset).size()) {
        value = at.feature->At<ComponentVector>(s.offset)[at.value++];
      } else {
        ++at.attribute;
        at.value = 0;
      }
    }
    const VORFeature* below = From(value);
    if (below == this) return true;
    if (below && below->_type->HasComponents()) down.push_back(Cursor{below, 0, 0});
  }
}

bool VORFeature::ParentHasTrait(VORFeatureTrait trait) const {
  // Under the lock under which a parent that goes clears the pointer.
  std::unique_lock<std::recursive_mutex> lock;
  if (_anchor) lock = std::unique_lock<std::recursive_mutex>(_anchor->Mutex());
  return _parent && _parent->_type->HasTrait(trait);
}

// The parent is a pointer that holds no reference: it is read, and a
// reference taken, under the document's lock, under which a parent that
// goes (or a document's end that takes it apart) clears it first. A parent
// whose last reference is already gone is no parent any more.
VORISpecObject* VORFeature::SpecObjectFacet::GetParentFeature() {
  VORFeature* feature = TheOwner();
  std::unique_lock<std::recursive_mutex> lock;
  if (feature->_anchor) lock = std::unique_lock<std::recursive_mutex>(feature->_anchor->Mutex());
  VORFeature* parent = feature->_parent;
  if (!parent || !parent->AddRefUnlessReleased()) return nullptr;
  return parent->AsSpecObject();
}
