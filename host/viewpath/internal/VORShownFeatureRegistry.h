// VORShownFeatureRegistry: which feature is shown at which view node, and
// with which placement there.
//
// Entries are keyed by the feature's identity. The node holds one
// reference on each feature shown at it (kept in the entry), so a shown
// feature cannot go away while listed; a node that goes away removes its
// entries and releases those features. Lookups take the registry's lock
// shared; references are released only after the lock is let go, since a
// release may destroy a feature or a node.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORMath.h"

class VORViewNodeComponent;

class VORShownFeatureRegistry {
 public:
  /// Shows `feature` (an identity) at `node`, or moves it there.
  static void Show(VORViewNodeComponent* node, VORBaseUnknown* feature,
                   const VORMathTransformation2D& placement);
  /// Stops showing `feature` (an identity); nothing when it is not shown.
  static void Hide(VORBaseUnknown* feature);
  /// Removes every entry of `node` (called as the node is destroyed).
  static void HideAllAt(VORViewNodeComponent* node);
  /// The node `feature` (an identity) is shown at, with one reference for
  /// the caller, and its placement there; null, `placement` untouched,
  /// when it is not shown or its node is being destroyed.
  static VORViewNodeComponent* Find(const VORBaseUnknown* feature,
                                    VORMathTransformation2D& placement);
  static int Count();
};
