// VOROsmCloningService: deep copies of features and what they aggregate.
//
// Clone gathers the cloned set in pre-order (each added feature, then the
// features it aggregates, attribute by attribute in declaration order and
// list order), creates one new feature per member in the container, and
// then copies every value: reals, booleans, texts and parameters as they
// are, component values re-pointed to the clone when they lie in the set
// and kept when they lie outside it. A Clone that fails (memory, or a
// feature the container does not make) takes the clones it made out of the
// container again, so that nothing is left half cloned.
#include "VOROsmCloningService.h"

#include <new>
#include <unordered_map>

#include "VORFeature.h"
#include "VORFeatureDocument.h"

VOROsmCloningService::Visitor::~Visitor() = default;

VOROsmCloningService::VOROsmCloningService() = default;
VOROsmCloningService::~VOROsmCloningService() = default;

HRESULT VOROsmCloningService::OpenTransaction(VORBaseUnknown* source, VORBaseUnknown* container) {
  if (!source || !container) return E_INVALIDARG;
  VORIContainer_var target(container);
  if (!target) return E_INVALIDARG;
  if (_open) return E_UNEXPECTED;
  _source = source;
  _container = target;
  _open = true;
  return S_OK;
}

HRESULT VOROsmCloningService::AddFeatureToClone(VORBaseUnknown* feature,
                                                VORBaseUnknown* container) {
  if (!_open) return E_UNEXPECTED;
  if (!VORFeature::From(feature)) return E_INVALIDARG;
  // The clones all go to the transaction's container; another one named
  // here is a caller's mistake.
  if (container && VORIContainer_var(container) != _container) return E_INVALIDARG;
  try {
    _toClone.emplace_back(VORFeature::From(feature));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

namespace {

void Gather(VORFeature* feature, std::vector<VORFeature*>& order,
            std::unordered_map<VORFeature*, std::size_t>& position) {
  if (!position.emplace(feature, order.size()).second) return;  // already in the set
  order.push_back(feature);
  const VORFeatureType* type = feature->Type();
  VORISpecAttrAccess* access = feature->AsAttrAccess();
  for (std::size_t i = 0; i < type->Attributes().size(); ++i) {
    const VORAttributeDeclaration& a = type->Attributes()[i];
    if (!a.aggregating) continue;
    VORISpecAttrKey* key = type->Key(static_cast<int>(i));
    int count = access->CountListAttribute(key);
    int first = a.kind == VORAttrKind::Component ? 0 : 1;
    for (int k = first; k < first + count; ++k) {
      VORISpecObject_var child =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, k));
      if (VORFeature* f = VORFeature::From(child)) Gather(f, order, position);
    }
  }
}

}  // namespace

HRESULT VOROsmCloningService::Clone() {
  if (!_open || _cloned || _toClone.empty()) return E_UNEXPECTED;
  VORFeatureDocument* document = dynamic_cast<VORFeatureDocument*>(_container.GetPointer());
  std::vector<VORFeature*> clones;  // made so far, held by the container
  HRESULT result = E_FAIL;
  try {
    result = CloneInto(clones);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  if (SUCCEEDED(result)) {
    _cloned = true;
    return result;
  }
  _pairs.clear();
  if (document) document->DiscardFeatures(clones);
  return result;
}

HRESULT VOROsmCloningService::CloneInto(std::vector<VORFeature*>& clones) {
  std::vector<VORFeature*> order;
  std::unordered_map<VORFeature*, std::size_t> position;
  for (const VORBaseUnknown_var& f : _toClone) Gather(VORFeature::From(f), order, position);

  clones.reserve(order.size());  // so that a clone made is always recorded
  _pairs.reserve(order.size());
  for (VORFeature* f : order) {
    VORISpecObject_var made = VORTakeHandedOut<VORISpecObject_var>(
        _container->CreateFeature(f->Type()->Name().c_str(), nullptr));
    VORFeature* clone = VORFeature::From(made);
    if (!clone) return made ? E_FAIL : E_OUTOFMEMORY;  // not made, or not a host feature
    clones.push_back(clone);
    _pairs.push_back(Pair{VORBaseUnknown_var(f), VORBaseUnknown_var(clone)});
  }

  for (std::size_t n = 0; n < order.size(); ++n) {
    VORFeature* f = order[n];
    VORFeature* clone = clones[n];
    const VORFeatureType* type = f->Type();
    for (std::size_t i = 0; i < type->Attributes().size(); ++i) {
      int index = static_cast<int>(i);
      VORAttributeSnapshot value;
      f->TakeSnapshot(index, value);
      for (VORBaseUnknown_var& c : value.components) {
        auto it = position.find(VORFeature::From(c));
        if (it != position.end()) c = clones[it->second]->AsSpecObject();
      }
      clone->RestoreSnapshot(index, value);
    }
    for (std::size_t i = 0; i < type->Parameters().size(); ++i) {
      VORAttributeSnapshot value;
      f->TakeParameterSnapshot(static_cast<int>(i), value);
      clone->RestoreParameterSnapshot(static_cast<int>(i), value);
    }
  }
  return S_OK;
}

HRESULT VOROsmCloningService::VisitAssociations(Visitor& visitor) {
  if (!_cloned) return E_UNEXPECTED;
  for (const Pair& p : _pairs) {
    HRESULT hr = visitor.Visit(p.item, p.clone);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}
