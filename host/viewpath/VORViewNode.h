// VORViewNode: a node of a diagram view. Nodes form a tree from the view's
// top down; each has a placement in its parent node. A node may be a PLM
// navigation instance (with a location), and the top may carry the view's
// scale. Features are shown in the view by placing them at a node; a
// shown feature, and every feature it aggregates, can then build its path
// from the view.
#pragma once

#include <string>

#include "VORBaseUnknown_var.h"
#include "VORMath.h"

class VORPathElement;

class ExportedByVORHost VORViewNode {
 public:
  /// A new top node of a view, with one reference for the caller. With
  /// `hasScale` the top answers VORIDibPosition2D with `scale`.
  static VORBaseUnknown* CreateTop(const char* name, bool hasScale, double scale);
  /// A new node under `parent`, placed by `placement`, with one reference
  /// for the caller (the parent holds another). Null when `parent` is no
  /// view node.
  static VORBaseUnknown* CreateChild(VORBaseUnknown* parent, const char* name,
                                     const VORMathTransformation2D& placement);
  /// Makes `node` a navigation instance located at (x, y): it then answers
  /// VORIPLMNavInstance and VORIDibPosition2D. False when `node` is no
  /// view node.
  static bool SetNavigationInstance(VORBaseUnknown* node, double x, double y);
  /// Shows `feature` at `node` with `placement` in it; the node holds a
  /// reference on the feature until it is hidden or the node goes. A
  /// feature is shown at one node at most; showing it again moves it.
  /// False, nothing changed, when `node` is no view node or `feature` null.
  static bool Show(VORBaseUnknown* node, VORBaseUnknown* feature,
                   const VORMathTransformation2D& placement);
  /// Stops showing `feature`.
  static void Hide(VORBaseUnknown* feature);
  /// The path from the top down to `feature`: the nodes, the feature where
  /// it is shown, then the features down to `feature` itself (placed by
  /// the identity), appended to `path`. E_FAIL when neither it nor a
  /// parent is shown (or its node is under no top), E_INVALIDARG for a
  /// null feature, E_OUTOFMEMORY; `path` is untouched on failure.
  static HRESULT BuildPathOf(VORBaseUnknown* feature, VORPathElement& path);
  /// The path from the top down to the node itself, appended to `path`.
  /// E_INVALIDARG for no view node, E_FAIL for a node under no top,
  /// E_OUTOFMEMORY; `path` is untouched on failure.
  static HRESULT BuildPathOfNode(VORBaseUnknown* node, VORPathElement& path);
  /// Number of features shown at some node (for checks that a view left
  /// nothing behind).
  static int CountShownFeatures();
};
