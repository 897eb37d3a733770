// VORPathElement: a path in a view, from the view's root (element 0) down
// to a component. Each element is a component with its placement in the
// element before it (the root's placement is not used).
#pragma once

#include <vector>

#include "VORBaseUnknown_var.h"
#include "VORMath.h"

class ExportedByVORHost VORPathElement {
 public:
  /// An empty path; a non-null `root` becomes element 0.
  explicit VORPathElement(VORBaseUnknown* root = nullptr);
  VORPathElement(const VORPathElement&);
  VORPathElement& operator=(const VORPathElement&);
  /// Moves take the other path's elements and need no memory.
  VORPathElement(VORPathElement&& other) noexcept;
  VORPathElement& operator=(VORPathElement&& other) noexcept;
  ~VORPathElement();

  /// Appends `component` below the last element, placed by `placement`.
  void AddChildElement(VORBaseUnknown* component,
                       const VORMathTransformation2D& placement = VORMathTransformation2D());
  /// The interface `iid` of the first element (from the root) that
  /// answers it, with one reference for the caller, or null.
  VORBaseUnknown* FindElement(const GUID& iid) const;
  /// Removes the elements that denote the same component as `component`.
  /// Needs no memory.
  void RemoveElement(const VORBaseUnknown* component);
  int GetSize() const { return static_cast<int>(_elements.size()); }
  /// Element `index` (0 = root), without a new reference; null outside.
  VORBaseUnknown* operator[](int index) const;
  /// Placement of element `index` in the element before it; the identity
  /// outside the path.
  VORMathTransformation2D GetPlacement(int index) const;

 private:
  struct Element {
    VORBaseUnknown_var component;
    VORMathTransformation2D placement;
  };
  std::vector<Element> _elements;
};
