// VORViewNodeComponent: the component behind each node of a diagram view.
//
// Nodes form a tree: a parent holds one reference on each of its children,
// a child only points at its parent (a parent that goes away detaches its
// children first). Each node carries its placement in its parent. Nodes
// answer VORIDibBuildPathFromView for their own path; a navigation
// instance also answers VORIPLMNavInstance and VORIDibPosition2D (its
// location), and a top created with a scale answers VORIDibPosition2D
// (its scale). Those two interfaces are handed out as small objects bound
// to the node.
//
// Reading (paths, locations, scales) takes no lock; the view must not be
// destroyed while a path is being built from it.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "VORDibServices.h"
#include "VORMath.h"

class VORViewNodeComponent : public VORIDibBuildPathFromView {
 public:
  /// A node with one reference for the caller. A non-top node without a
  /// parent is detached: it builds no path.
  VORViewNodeComponent(const char* name, VORViewNodeComponent* parent,
                       const VORMathTransformation2D& placement, bool isTop, bool hasScale,
                       double scale);
  ~VORViewNodeComponent() override;

  HRESULT QueryInterface(const IID& iid, void** out) override;
  using VORBaseUnknown::QueryInterface;

  /// Appends top … this node to `path`, each placed in the one before it.
  /// E_FAIL, with `path` untouched, for a node no longer under a top.
  HRESULT BuildPath(VORPathElement& path) override;

  /// The node behind `component` (the node itself or an interface object
  /// bound to it), or null when it is no view node.
  static VORViewNodeComponent* FromComponent(VORBaseUnknown* component);

  /// Makes `child` one of this node's children, with a reference on it.
  /// Throws std::bad_alloc, holding nothing, when there is no memory.
  void AdoptChild(VORViewNodeComponent* child);
  void SetNavigationInstance(double x, double y);
  bool IsNavigationInstance() const { return _isNavigation.load(std::memory_order_acquire); }
  /// E_FAIL, outputs untouched, for a node that is no navigation instance.
  HRESULT GetLocation(double& x, double& y) const;
  /// E_FAIL, output untouched, for a node created without a scale.
  HRESULT GetScale(double& scale) const;
  const char* Name() const { return _name.c_str(); }

  /// Adds a reference unless the node is already being destroyed (its
  /// count has reached zero); for lookups that find the node by address.
  bool TryAddRef();

 private:
  const std::string _name;
  std::atomic<VORViewNodeComponent*> _parent;
  const VORMathTransformation2D _placement;
  const bool _isTop;
  const bool _hasScale;
  const double _scale;
  std::atomic<bool> _isNavigation{false};
  std::atomic<double> _locationX{0.0};
  std::atomic<double> _locationY{0.0};
  std::mutex _childrenGuard;
  std::vector<VORViewNodeComponent*> _children;  // one reference each
  VORViewNodeComponent* _nextPending = nullptr;  // while its parent goes away
};
