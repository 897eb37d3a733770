// VORDifSavedPosition: a shape's "position" list as it was before a move,
// put back whole when a write of the move fails, so that no shape is left
// at a half-written point.
#pragma once

#include "VORISpecAttrAccess.h"

class VORDifSavedPosition {
 public:
  /// Reads the list `key` of the feature behind `access` now.
  VORDifSavedPosition(const VORISpecAttrAccess_var& access, VORISpecAttrKey* key)
      : _access(access),
        _key(key),
        _count(access->CountListAttribute(key)),
        _x(access->ReadRealAttribute(key, 1)),
        _y(access->ReadRealAttribute(key, 2)) {}

  /// Writes the list back as it was read (as far as the writes succeed:
  /// they are those of the move, which just failed once) and returns
  /// E_UNEXPECTED, the failed move's result.
  HRESULT Restore() const {
    if (SUCCEEDED(_access->ResetListAttribute(_key)) && _count >= 1 &&
        SUCCEEDED(_access->WriteRealAttribute(_key, _x, 1)) && _count >= 2)
      _access->WriteRealAttribute(_key, _y, 2);
    return E_UNEXPECTED;
  }

 private:
  const VORISpecAttrAccess_var& _access;
  VORISpecAttrKey* _key;
  int _count;
  double _x;
  double _y;
};
