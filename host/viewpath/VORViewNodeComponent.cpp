// VORViewNodeComponent: tree, placement, navigation location and scale of
// a view node.
#include "VORViewNodeComponent.h"

#include <new>
#include <utility>

#include "VORIPLMNavInstance.h"
#include "VORPathElement.h"
#include "VORShownFeatureRegistry.h"
#include "VORViewNodeNavInstance.h"
#include "VORViewNodePosition.h"

namespace {
// Children a node that goes away hands over for release, linked through
// their `_nextPending`, and whether this thread is releasing them: the
// outermost destruction releases them in a loop, so a view of any depth is
// destroyed without a recursion as deep as the view (and without
// allocating).
thread_local VORViewNodeComponent* t_pendingChildren = nullptr;
thread_local bool t_releasingChildren = false;
}  // namespace

VORViewNodeComponent::VORViewNodeComponent(const char* name, VORViewNodeComponent* parent,
                                           const VORMathTransformation2D& placement, bool isTop,
                                           bool hasScale, double scale)
    : _name(name ? name : ""),
      _parent(parent),
      _placement(placement),
      _isTop(isTop),
      _hasScale(hasScale),
      _scale(scale) {}

VORViewNodeComponent::~VORViewNodeComponent() {
  VORShownFeatureRegistry::HideAllAt(this);
  std::vector<VORViewNodeComponent*> children;
  {
    std::lock_guard<std::mutex> lock(_childrenGuard);
    children.swap(_children);
  }
  // A child someone else still holds stays alive, detached from the view.
  for (VORViewNodeComponent* child : children) {
    child->_parent.store(nullptr, std::memory_order_release);
    child->_nextPending = t_pendingChildren;
    t_pendingChildren = child;
  }
  if (t_releasingChildren) return;  // an outer destruction releases them
  t_releasingChildren = true;
  while (VORViewNodeComponent* child = t_pendingChildren) {
    t_pendingChildren = child->_nextPending;
    child->_nextPending = nullptr;
    child->Release();
  }
  t_releasingChildren = false;
}

HRESULT VORViewNodeComponent::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (iid == IID_VORIDibBuildPathFromView || iid == IID_VORBaseUnknown) {
    AddRef();
    *out = static_cast<VORIDibBuildPathFromView*>(this);
    return S_OK;
  }
  try {
    if (iid == IID_VORIDibPosition2D && (_hasScale || IsNavigationInstance())) {
      *out = static_cast<VORIDibPosition2D*>(new VORViewNodePosition(this));
      return S_OK;
    }
    if (iid == IID_VORIPLMNavInstance && IsNavigationInstance()) {
      *out = static_cast<VORIPLMNavInstance*>(new VORViewNodeNavInstance(this));
      return S_OK;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return E_NOINTERFACE;
}

HRESULT VORViewNodeComponent::BuildPath(VORPathElement& path) {
  // Collected leaf first; the path is only written once the chain is known
  // to reach a top, and whole: built apart, then put in place.
  try {
    std::vector<VORViewNodeComponent*> chain;
    VORViewNodeComponent* node = this;
    // A node's parent is fixed when the node is made, so the chain has no
    // cycle and may be as deep as the view.
    while (node) {
      chain.push_back(node);
      if (node->_isTop) break;
      node = node->_parent.load(std::memory_order_acquire);
    }
    if (!node) return E_FAIL;
    VORPathElement built(path);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
      built.AddChildElement(*it, (*it)->_placement);
    path = std::move(built);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

VORViewNodeComponent* VORViewNodeComponent::FromComponent(VORBaseUnknown* component) {
  if (!component) return nullptr;
  return dynamic_cast<VORViewNodeComponent*>(VORBaseUnknown::Identity(component));
}

void VORViewNodeComponent::AdoptChild(VORViewNodeComponent* child) {
  std::lock_guard<std::mutex> lock(_childrenGuard);
  _children.push_back(child);  // first: when it throws, nothing is held
  child->AddRef();
}

void VORViewNodeComponent::SetNavigationInstance(double x, double y) {
  _locationX.store(x, std::memory_order_relaxed);
  _locationY.store(y, std::memory_order_relaxed);
  _isNavigation.store(true, std::memory_order_release);
}

HRESULT VORViewNodeComponent::GetLocation(double& x, double& y) const {
  if (!IsNavigationInstance()) return E_FAIL;
  x = _locationX.load(std::memory_order_relaxed);
  y = _locationY.load(std::memory_order_relaxed);
  return S_OK;
}

HRESULT VORViewNodeComponent::GetScale(double& scale) const {
  if (!_hasScale) return E_FAIL;
  scale = _scale;
  return S_OK;
}

bool VORViewNodeComponent::TryAddRef() { return AddRefUnlessReleased(); }
