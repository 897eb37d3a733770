// VORFeature: whole values of attributes and parameters, as the undo
// history journals them and the cloning service copies them, and the
// journaling of one change (VORFeatureChangeScope.h).
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "VORFeature.h"

// --- whole values ---------------------------------------------------------

void VORFeature::TakeSnapshot(int index, VORAttributeSnapshot& out) const {
  TakeSnapshot(index, out, nullptr, nullptr);
}

void VORFeature::TakeSnapshot(int index, VORAttributeSnapshot& out, ComponentMap map,
                              void* context) const {
  const VORAttributeSlot& s = _type->Slot(index);
  out.reals.clear();
  out.components.clear();
  out.text.clear();
  out.set = false;
  switch (s.storage) {
    case VORAttributeSlot::Real:
      out.set = Flag(s.flag);
      if (out.set) out.reals.push_back(At<double>(s.offset));
      break;
    case VORAttributeSlot::BoundedRealList: {
      int count = Block()[s.count];
      out.reals.reserve(static_cast<std::size_t>(count));
      for (int k = 0; k < count; ++k)
        out.reals.push_back(At<double>(s.offset + 8u * static_cast<unsigned>(k)));
      out.set = count > 0;
      break;
    }
    case VORAttributeSlot::RealList:
      out.reals.assign(At<RealVector>(s.offset).begin(), At<RealVector>(s.offset).end());
      out.set = !out.reals.empty();
      break;
    case VORAttributeSlot::Boolean:
      out.set = Flag(s.flag);
      if (out.set) out.reals.push_back(Flag(s.flag + 1) ? 1 : 0);
      break;
    case VORAttributeSlot::Component:
      if (VORISpecObject* v = At<VORISpecObject*>(s.offset)) {
        out.components.emplace_back(map ? map(context, v) : v);
        out.set = true;
      }
      break;
    case VORAttributeSlot::ComponentList:
      for (VORISpecObject* v : At<ComponentVector>(s.offset))
        out.components.emplace_back(map ? map(context, v) : v);
      out.set = !out.components.empty();
      break;
    case VORAttributeSlot::String:
      out.set = Flag(s.flag);
      out.text = At<std::string>(s.offset);
      break;
  }
}

void VORFeature::RestoreSnapshot(int index, const VORAttributeSnapshot& in) {
  PreparedValue value;
  PrepareValue(index, false, in, value);
  InstallValue(value);
}

void VORFeature::TakeParameterSnapshot(int index, VORAttributeSnapshot& out) const {
  out.reals.clear();
  out.reals.push_back(At<double>(_type->ParameterOffset(index)));
  out.set = HasParameterValue(index);
}

void VORFeature::RestoreParameterSnapshot(int index, const VORAttributeSnapshot& in) {
  PreparedValue value;
  PrepareValue(index, true, in, value);
  InstallValue(value);
}

VORFeature::PreparedValue::~PreparedValue() {
  for (VORISpecObject* value : components) value->Release();
}

void VORFeature::PrepareValue(int index, bool parameter, const VORAttributeSnapshot& in,
                              PreparedValue& out) const {
  out.index = -1;
  out.parameter = parameter;
  out.set = in.set;
  out.count = 0;
  out.reals.clear();
  out.text.clear();
  for (VORISpecObject* value : out.components) value->Release();
  out.components.clear();
  const VORAttributeSlot::Storage storage =
      parameter ? VORAttributeSlot::Real : _type->Slot(index).storage;
  switch (storage) {
    case VORAttributeSlot::Real:
    case VORAttributeSlot::Boolean:
    case VORAttributeSlot::BoundedRealList:
      out.count =
          static_cast<int>(std::min<std::size_t>(in.reals.size(), PreparedValue::kInlineReals));
      std::copy(in.reals.begin(), in.reals.begin() + out.count, out.inlineReals);
      break;
    case VORAttributeSlot::RealList:
      out.reals.assign(in.reals.begin(), in.reals.end());
      break;
    case VORAttributeSlot::String:
      out.text = in.text;
      break;
    case VORAttributeSlot::Component:
    case VORAttributeSlot::ComponentList: {
      const std::size_t n = storage == VORAttributeSlot::Component
                                ? std::min<std::size_t>(1, in.components.size())
                                : in.components.size();
      out.components.reserve(n);
      for (std::size_t k = 0; k < n; ++k) {
        VORISpecObject* value = static_cast<VORISpecObject*>(in.components[k].GetPointer());
        if (!value) continue;
        value->AddRef();
        out.components.push_back(value);  // room was made
      }
      break;
    }
  }
  out.index = index;
}

void VORFeature::InstallValue(PreparedValue& in) noexcept {
  const int index = in.index;
  if (index < 0) return;
  in.index = -1;
  if (in.parameter) {
    At<double>(_type->ParameterOffset(index)) = in.count > 0 ? in.inlineReals[0] : 0.0;
    SetFlag(_type->ParameterFlag(index), in.set);
    return;
  }
  const VORAttributeSlot& s = _type->Slot(index);
  const int maxSize = _type->Attributes()[static_cast<std::size_t>(index)].maxSize;
  switch (s.storage) {
    case VORAttributeSlot::Real: {
      const bool set = in.set && in.count > 0;
      At<double>(s.offset) = set ? in.inlineReals[0] : 0.0;
      SetFlag(s.flag, set);
      break;
    }
    case VORAttributeSlot::BoundedRealList: {
      int count = std::min(in.count, maxSize);
      for (int k = 0; k < count; ++k)
        At<double>(s.offset + 8u * static_cast<unsigned>(k)) = in.inlineReals[k];
      Block()[s.count] = static_cast<unsigned char>(count);
      break;
    }
    case VORAttributeSlot::RealList:
      At<RealVector>(s.offset).swap(in.reals);
      break;
    case VORAttributeSlot::Boolean: {
      const bool set = in.set && in.count > 0;
      SetFlag(s.flag, set);
      SetFlag(s.flag + 1, set && in.inlineReals[0] != 0.0);
      break;
    }
    case VORAttributeSlot::Component:
    case VORAttributeSlot::ComponentList: {
      ComponentVector& incoming = in.components;
      // A feature that another feature aggregates by now cannot come in:
      // it would have two parents.
      if (Aggregates(index)) {
        std::size_t kept = 0;
        for (VORISpecObject* value : incoming) {
          VORFeature* child = From(value);
          if (child && child->_parent && child->_parent != this)
            value->Release();
          else
            incoming[kept++] = value;
        }
        incoming.resize(kept);  // smaller: allocates nothing
      }
      // The new values are linked before the old ones go, so that a value
      // in both never drops to no reference or no parent in between.
      for (VORISpecObject* value : incoming) LinkAggregated(index, value);
      if (s.storage == VORAttributeSlot::Component) {
        VORISpecObject* old = At<VORISpecObject*>(s.offset);
        At<VORISpecObject*>(s.offset) = incoming.empty() ? nullptr : incoming[0];
        incoming.clear();
        if (old) ReleaseValue(index, old);
      } else {
        At<ComponentVector>(s.offset).swap(incoming);
        for (VORISpecObject* old : incoming) ReleaseValue(index, old);
        incoming.clear();
      }
      break;
    }
    case VORAttributeSlot::String:
      At<std::string>(s.offset).swap(in.text);
      if (!in.set) At<std::string>(s.offset).clear();
      SetFlag(s.flag, in.set);
      break;
  }
}
