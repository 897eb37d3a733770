// VORFeature: attribute access and knowledge parameters, every read and
// write checked against the type's declaration.
//
// Every write is all or nothing: an allocation failure anywhere in it (its
// journal entry included) leaves the value and the history as they were and
// gives E_OUTOFMEMORY.
#include <new>
#include <string>
#include <vector>

#include "VORFeature.h"
#include "VORFeatureChangeScope.h"
#include "VORFeatureDocument.h"

// Reads, writes and clears the values in a feature's value block: attributes named by a key,
// parameters named by an index. KeyIndex turns a key into an attribute index, negative for
// anything but a key of this type; the index gives the slot, whose storage kind picks the branch
// and whose offset, flag and count locate the value. A write checks its arguments, then runs
// inside Guarded, where it opens a change scope before touching the value and commits it last.
// Unbounded lists use a ListEditScope, which takes just the places edited; other values use a
// ChangeScope. Reads answer a bad key, kind or index with zero, false or null.
template <class Write>
HRESULT VORFeature::Guarded(Write write) {
  try {
    return write();
  } catch (const std::bad_alloc&) {
    // Unwinding has already destroyed the change scope that the write opened, still uncommitted.
    // Other exceptions pass through.
    return E_OUTOFMEMORY;
  }
}

// --- attribute access -----------------------------------------------------

VORISpecAttrKey* VORFeature::LookupAttributeKey(const char* name) const {
  // A null or unknown name gives -1, and so a null key.
  int index = _type->FindAttribute(name);
  return index < 0 ? nullptr : _type->Key(index);  // keys count no references
}

// Numbers, booleans and strings have a flag of their own, so a stored 0.0, false or empty string
// still counts as a value. A list has a value when it is not empty, a component when its pointer
// is not null.
bool VORFeature::HasAttributeValue(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return false;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      return Flag(s.flag);
    case VORAttributeSlot::BoundedRealList:
      return Block()[s.count] > 0;
    case VORAttributeSlot::RealList:
      return !At<RealVector>(s.offset).empty();
    case VORAttributeSlot::Boolean:
      return Flag(s.flag);
    case VORAttributeSlot::Component:
      return At<VORISpecObject*>(s.offset) != nullptr;
    case VORAttributeSlot::ComponentList:
      return !At<ComponentVector>(s.offset).empty();
    case VORAttributeSlot::String:
      return Flag(s.flag);
  }
  return false;
}

// Unsetting an attribute that has no value is no error: it passes through a scope like any other
// change and gives S_OK.
HRESULT VORFeature::UnsetAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage == VORAttributeSlot::RealList || s.storage == VORAttributeSlot::ComponentList)
    return Guarded([&] {
      // An unbounded list journals what it lets go of.
      ListEditScope change(this, a, [&](VORListEdit& edit) {
        // The whole list is recorded as removed while it is still in place; after the clearing
        // below there would be nothing left to record.
        TakeSnapshot(a, edit.removed);
        edit.ofComponents = s.storage == VORAttributeSlot::ComponentList;
      });
      if (s.storage == VORAttributeSlot::RealList) {
        At<RealVector>(s.offset).clear();
      } else {
        // The list is emptied before anything is released, since a release can free a feature and
        // run code that must not find the old pointers here. Each place gives back one parent
        // link: a child listed twice goes from 2 links to 1 to 0, and loses its parent at the
        // second.
        ComponentVector values;
        values.swap(At<ComponentVector>(s.offset));
        for (VORISpecObject* value : values) ReleaseValue(a, value);
      }
      change.Commit();
      return S_OK;
    });
  return Guarded([&] {
    ChangeScope change(this, a);
    switch (s.storage) {
      case VORAttributeSlot::Real:
        At<double>(s.offset) = 0.0;
        SetFlag(s.flag, false);
        break;
      case VORAttributeSlot::BoundedRealList:
        // The doubles stay in the block, but reads compare their index with the count and no
        // longer reach them.
        Block()[s.count] = 0;
        break;
      case VORAttributeSlot::Boolean:
        SetFlag(s.flag, false);
        // A boolean takes two neighbouring bits: the first says that there is a value, the second
        // is the value.
        SetFlag(s.flag + 1, false);
        break;
      case VORAttributeSlot::Component: {
        VORISpecObject* value = At<VORISpecObject*>(s.offset);
        At<VORISpecObject*>(s.offset) = nullptr;
        if (value) ReleaseValue(a, value);
        break;
      }
      case VORAttributeSlot::String:
        At<std::string>(s.offset).clear();
        // Without this an unset string would read as an empty string instead of null.
        SetFlag(s.flag, false);
        break;
      case VORAttributeSlot::RealList:
      case VORAttributeSlot::ComponentList:
        break;  // above
    }
    change.Commit();
    return S_OK;
  });
}

// A single number is written at index 1 and list elements count from 1. Index count + 1 appends;
// anything further is refused, so lists have no gaps.
HRESULT VORFeature::WriteRealAttribute(VORISpecAttrKey* key, double value, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      if (index != 1) return E_INVALIDARG;
      return Guarded([&] {
        ChangeScope change(this, a);
        At<double>(s.offset) = value;
        SetFlag(s.flag, true);
        change.Commit();
        return S_OK;
      });
    case VORAttributeSlot::BoundedRealList: {
      int maxSize = _type->Attributes()[static_cast<std::size_t>(a)].maxSize;
      // With 2 of at most 4 elements stored, 1 and 2 replace, 3 appends and 4 is refused.
      if (index < 1 || index > Block()[s.count] + 1 || index > maxSize) return E_INVALIDARG;
      return Guarded([&] {
        ChangeScope change(this, a);
        unsigned char& count = Block()[s.count];
        // Elements are 8 bytes apart: index 3 lies 16 bytes after the slot's offset.
        At<double>(s.offset + 8u * static_cast<unsigned>(index - 1)) = value;
        if (index == count + 1) ++count;
        change.Commit();
        return S_OK;
      });
    }
    case VORAttributeSlot::RealList: {
      int count = static_cast<int>(At<RealVector>(s.offset).size());
      int maxSize = _type->Attributes()[static_cast<std::size_t>(a)].maxSize;
      // A maximum of 0 means no limit. Lists declared with a maximum above 8 are stored here too,
      // and their limit is checked here.
      if (index < 1 || index > count + 1 || (maxSize > 0 && index > maxSize)) return E_INVALIDARG;
      return Guarded([&] {
        RealVector& values = At<RealVector>(s.offset);
        const std::size_t at = static_cast<std::size_t>(index - 1);
        // With 3 values, index 2 records position 1 with one value removed and one inserted; index
        // 4 records position 3 with an insertion alone. The old element has to be read before it
        // is overwritten below.
        ListEditScope change(this, a, [&](VORListEdit& edit) {
          edit.position = at;
          if (index <= count) edit.removed.reals.push_back(values[at]);
          edit.inserted.reals.push_back(value);
        });
        if (index == count + 1)
          values.push_back(value);  // all or nothing
        else
          values[at] = value;
        change.Commit();
        return S_OK;
      });
    }
    default:
      return E_INVALIDARG;
  }
}

HRESULT VORFeature::WriteBooleanAttribute(VORISpecAttrKey* key, int value, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0 || index != 0) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::Boolean) return E_INVALIDARG;
  return Guarded([&] {
    ChangeScope change(this, a);
    SetFlag(s.flag, true);
    SetFlag(s.flag + 1, value != 0);
    change.Commit();
    return S_OK;
  });
}

// Index 0 appends to a list (the same feature may be listed any number of
// times) and sets a single value; index k > 0 replaces element k of a
// list. Nothing is taken out of any other attribute: a feature that
// another feature aggregates is refused by an aggregating attribute.
HRESULT VORFeature::WriteComponentAttribute(VORISpecAttrKey* key, VORISpecObject* feature,
                                            int index, bool flag) {
  int a = _type->KeyIndex(key);
  // A null feature does not clear the attribute; UnsetAttribute does that.
  if (a < 0 || !feature || flag) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  // A feature's parent and the ancestors of this one are what the checks
  // below read: they, and the write that acts on them, are one step under
  // the locks of both documents, so that of two threads aggregating one
  // feature (or two features into each other) at once only one succeeds.
  VORFeature* child = From(feature);
  // Declared at method level, so the locks last through the checks and the write until the return.
  // LinkAggregated takes no lock itself and relies on these. An attribute that does not aggregate
  // passes two null anchors.
  VORDocumentLocks locks(Aggregates(a) ? _anchor : nullptr,
                         Aggregates(a) && child ? child->_anchor : nullptr);
  if (s.storage == VORAttributeSlot::Component) {
    if (index != 0) return E_INVALIDARG;
  } else if (s.storage == VORAttributeSlot::ComponentList) {
    int count = static_cast<int>(At<ComponentVector>(s.offset).size());
    // Unlike in a list of numbers, count + 1 is refused here, because index 0 is the way to
    // append.
    if (index < 0 || index > count) return E_INVALIDARG;
  } else {
    return E_INVALIDARG;
  }
  // A host feature is always stored as its own feature interface, so that
  // one feature is one value whichever interface of it was passed.
  VORISpecObject* value = child ? child->AsSpecObject() : feature;
  // Tested before any scope is opened, so writing the same value again records nothing and leaves
  // references and parent links alone.
  if (s.storage == VORAttributeSlot::Component && At<VORISpecObject*>(s.offset) == value)
    return S_OK;  // already there
  if (s.storage == VORAttributeSlot::ComponentList && index > 0 &&
      At<ComponentVector>(s.offset)[static_cast<std::size_t>(index - 1)] == value)
    return S_OK;  // already there
  // The last check before anything changes. If A aggregates B, then B cannot aggregate A, nor can
  // a third feature aggregate B.
  if (RefusesAggregation(a, value)) return E_INVALIDARG;
  if (s.storage == VORAttributeSlot::Component)
    return Guarded([&] {
      ChangeScope change(this, a);
      VORISpecObject* old = At<VORISpecObject*>(s.offset);
      value->AddRef();  // the attribute's
      At<VORISpecObject*>(s.offset) = value;
      LinkAggregated(a, value);
      // The old value goes last, because its release may free it: by now the slot holds the new
      // value, with its reference and parent link.
      if (old) ReleaseValue(a, old);
      change.Commit();
      return S_OK;
    });
  return Guarded([&] {
    ComponentVector& values = At<ComponentVector>(s.offset);
    const std::size_t at = index == 0 ? values.size() : static_cast<std::size_t>(index - 1);
    ListEditScope change(this, a, [&](VORListEdit& edit) {
      edit.ofComponents = true;
      edit.position = at;
      if (index > 0) edit.removed.components.emplace_back(values[at]);
      edit.inserted.components.emplace_back(value);
    });
    if (index == 0) {
      values.push_back(value);  // all or nothing
      // The reference is taken once push_back has succeeded; taken earlier, it would be left over
      // when the allocation fails.
      value->AddRef();
      LinkAggregated(a, value);
    } else {
      VORISpecObject*& place = values[at];
      VORISpecObject* old = place;
      value->AddRef();
      place = value;
      LinkAggregated(a, value);
      // One place gives up one link: if the old child is listed elsewhere in this feature's
      // aggregating attributes, it keeps its parent.
      ReleaseValue(a, old);
    }
    change.Commit();
    return S_OK;
  });
}

double VORFeature::ReadRealAttribute(VORISpecAttrKey* key, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return 0.0;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::Real:
      // An unset number reads as 0.0, like a stored zero; HasAttributeValue tells them apart.
      return index == 1 && Flag(s.flag) ? At<double>(s.offset) : 0.0;
    case VORAttributeSlot::BoundedRealList:
      if (index < 1 || index > Block()[s.count]) return 0.0;
      return At<double>(s.offset + 8u * static_cast<unsigned>(index - 1));
    case VORAttributeSlot::RealList: {
      const RealVector& values = At<RealVector>(s.offset);
      if (index < 1 || index > static_cast<int>(values.size())) return 0.0;
      return values[static_cast<std::size_t>(index - 1)];
    }
    default:
      return 0.0;
  }
}

int VORFeature::ReadBooleanAttribute(VORISpecAttrKey* key, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0 || index != 0) return 0;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::Boolean) return 0;
  return Flag(s.flag + 1) ? 1 : 0;
}

// A single component is read at index 0 or 1, list elements from 1. Index 0 of a list gives null,
// although writing there appends.
VORISpecObject* VORFeature::ReadComponentAttribute(VORISpecAttrKey* key, int index) {
  int a = _type->KeyIndex(key);
  if (a < 0) return nullptr;
  const VORAttributeSlot& s = _type->Slot(a);
  VORISpecObject* value = nullptr;
  if (s.storage == VORAttributeSlot::Component) {
    if (index == 0 || index == 1) value = At<VORISpecObject*>(s.offset);
  } else if (s.storage == VORAttributeSlot::ComponentList) {
    const ComponentVector& values = At<ComponentVector>(s.offset);
    if (index >= 1 && index <= static_cast<int>(values.size()))
      value = values[static_cast<std::size_t>(index - 1)];
  }
  // This reference is the caller's to release.
  if (value) value->AddRef();
  return value;
}

int VORFeature::CountListAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return 0;
  const VORAttributeSlot& s = _type->Slot(a);
  switch (s.storage) {
    case VORAttributeSlot::BoundedRealList:
      return Block()[s.count];
    case VORAttributeSlot::RealList:
      return static_cast<int>(At<RealVector>(s.offset).size());
    case VORAttributeSlot::ComponentList:
      return static_cast<int>(At<ComponentVector>(s.offset).size());
    default:
      // A single value counts as a list of one when set, and of none when not.
      return HasAttributeValue(key) ? 1 : 0;
  }
}

// Refuses attributes that are not lists, then empties the list through UnsetAttribute, which
// records the change.
HRESULT VORFeature::ResetListAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return E_INVALIDARG;
  VORAttributeSlot::Storage storage = _type->Slot(a).storage;
  if (storage != VORAttributeSlot::BoundedRealList && storage != VORAttributeSlot::RealList &&
      storage != VORAttributeSlot::ComponentList)
    return E_INVALIDARG;
  return UnsetAttribute(key);
}

// An empty text is a value and reads back as an empty string; a null one is refused.
HRESULT VORFeature::WriteStringAttribute(VORISpecAttrKey* key, const char* value) {
  int a = _type->KeyIndex(key);
  if (a < 0 || !value) return E_INVALIDARG;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::String) return E_INVALIDARG;
  return Guarded([&] {
    ChangeScope change(this, a);
    At<std::string>(s.offset) = value;  // all or nothing
    SetFlag(s.flag, true);
    change.Commit();
    return S_OK;
  });
}

const char* VORFeature::ReadStringAttribute(VORISpecAttrKey* key) {
  int a = _type->KeyIndex(key);
  if (a < 0) return nullptr;
  const VORAttributeSlot& s = _type->Slot(a);
  if (s.storage != VORAttributeSlot::String) return nullptr;
  // The pointer leads into the stored string, so it holds until the attribute is next changed or
  // the feature goes.
  return Flag(s.flag) ? At<std::string>(s.offset).c_str() : nullptr;
}

// --- parameters -----------------------------------------------------------

bool VORFeature::HasParameterValue(int index) const { return Flag(_type->ParameterFlag(index)); }

// An empty parameter reads as 0.0. The index is not checked here, so it must come from the type's
// declaration.
double VORFeature::ParameterValue(int index) const {
  return HasParameterValue(index) ? At<double>(_type->ParameterOffset(index)) : 0.0;
}

HRESULT VORFeature::SetParameter(int index, bool set, double value) {
  return Guarded([&] {
    // The last argument marks the index as a parameter's, since attributes and parameters are both
    // numbered from 0.
    ChangeScope change(this, index, true);
    // When the parameter is being emptied, the caller's value is ignored and 0.0 stored.
    At<double>(_type->ParameterOffset(index)) = set ? value : 0.0;
    SetFlag(_type->ParameterFlag(index), set);
    change.Commit();
    return S_OK;
  });
}
