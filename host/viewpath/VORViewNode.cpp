// VORViewNode: creating view nodes, showing features at them, and the
// paths of features from the top of their view.
#include "VORViewNode.h"

#include <new>
#include <utility>
#include <vector>

#include "VORISpecObject.h"
#include "VORPathElement.h"
#include "VORShownFeatureRegistry.h"
#include "VORViewNodeComponent.h"

namespace {

// The aggregating feature of `feature` as an identity, or null.
VORBaseUnknown_var ParentOf(VORBaseUnknown* feature) {
  VORISpecObject_var asFeature(feature);
  if (!asFeature) return VORBaseUnknown_var();
  VORISpecObject* parent = asFeature->GetParentFeature();
  if (!parent) return VORBaseUnknown_var();
  VORBaseUnknown_var identity(VORBaseUnknown::Identity(parent));
  parent->Release();
  return identity;
}
}  // namespace

// Without memory for a node, none is made (null).
VORBaseUnknown* VORViewNode::CreateTop(const char* name, bool hasScale, double scale) {
  try {
    return static_cast<VORIDibBuildPathFromView*>(
        new VORViewNodeComponent(name, nullptr, VORMathTransformation2D(), true, hasScale, scale));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

VORBaseUnknown* VORViewNode::CreateChild(VORBaseUnknown* parent, const char* name,
                                         const VORMathTransformation2D& placement) {
  VORViewNodeComponent* parentNode = VORViewNodeComponent::FromComponent(parent);
  if (!parentNode) return nullptr;
  VORViewNodeComponent* child = nullptr;
  try {
    child = new VORViewNodeComponent(name, parentNode, placement, false, false, 1.0);
    parentNode->AdoptChild(child);
  } catch (const std::bad_alloc&) {
    if (child) child->Release();
    return nullptr;
  }
  return static_cast<VORIDibBuildPathFromView*>(child);
}

bool VORViewNode::SetNavigationInstance(VORBaseUnknown* node, double x, double y) {
  VORViewNodeComponent* viewNode = VORViewNodeComponent::FromComponent(node);
  if (!viewNode) return false;
  viewNode->SetNavigationInstance(x, y);
  return true;
}

bool VORViewNode::Show(VORBaseUnknown* node, VORBaseUnknown* feature,
                       const VORMathTransformation2D& placement) {
  VORViewNodeComponent* viewNode = VORViewNodeComponent::FromComponent(node);
  if (!viewNode || !feature) return false;
  VORShownFeatureRegistry::Show(viewNode, VORBaseUnknown::Identity(feature), placement);
  return true;
}

void VORViewNode::Hide(VORBaseUnknown* feature) {
  if (!feature) return;
  VORShownFeatureRegistry::Hide(VORBaseUnknown::Identity(feature));
}

namespace {
HRESULT BuildPathOfFeature(VORBaseUnknown* feature, VORPathElement& path);
}  // namespace

HRESULT VORViewNode::BuildPathOf(VORBaseUnknown* feature, VORPathElement& path) {
  if (!feature) return E_INVALIDARG;
  try {
    return BuildPathOfFeature(feature, path);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

namespace {

HRESULT BuildPathOfFeature(VORBaseUnknown* feature, VORPathElement& path) {
  // From `feature` up to the first feature that is shown.
  std::vector<VORBaseUnknown_var> chain;
  VORBaseUnknown_var current(VORBaseUnknown::Identity(feature));
  VORMathTransformation2D placement;
  VORBaseUnknown_var node;
  // The feature modeler keeps aggregation free of cycles; should a chain of
  // parents still come back on itself, Brent's check (a mark moved to the
  // current feature at every power of two) finds it after at most twice
  // the chain's length, so a chain of any depth is walked, and a cycle is
  // a failure rather than a loop.
  VORBaseUnknown* mark = nullptr;
  std::size_t power = 1, sinceMark = 0;
  while (current) {
    if (current.GetPointer() == mark) return E_FAIL;
    if (++sinceMark == power) {
      mark = current.GetPointer();
      power *= 2;
      sinceMark = 0;
    }
    chain.push_back(current);
    VORViewNodeComponent* found = VORShownFeatureRegistry::Find(current, placement);
    if (found) {
      node = static_cast<VORIDibBuildPathFromView*>(found);
      found->Release();
      break;
    }
    current = ParentOf(current);
  }
  if (!node) return E_FAIL;
  // Built apart, behind a copy of what `path` holds, then put in place:
  // a failure leaves `path` as it was.
  VORPathElement built(path);
  const HRESULT nodes = VORViewNodeComponent::FromComponent(node)->BuildPath(built);
  if (FAILED(nodes)) return nodes == E_OUTOFMEMORY ? nodes : E_FAIL;
  built.AddChildElement(chain.back(), placement);
  for (auto it = chain.rbegin() + 1; it != chain.rend(); ++it)
    built.AddChildElement(*it, VORMathTransformation2D());
  path = std::move(built);
  return S_OK;
}

}  // namespace

HRESULT VORViewNode::BuildPathOfNode(VORBaseUnknown* node, VORPathElement& path) {
  VORViewNodeComponent* viewNode = VORViewNodeComponent::FromComponent(node);
  if (!viewNode) return E_INVALIDARG;
  return viewNode->BuildPath(path);
}

int VORViewNode::CountShownFeatures() { return VORShownFeatureRegistry::Count(); }
