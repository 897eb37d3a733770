// VORDifArcCircleExtICompute2DShapeData: VORIDifCompute2DShapeData on
// "DifArcCircle". The data is the radius; it sets the width and then the
// height of the shape to twice the radius.
#pragma once

#include "VORIDifCompute2DShapeData.h"
#include "VORPelmorphModule.h"

class VORDifArcCircleExtICompute2DShapeData : public VORIDifCompute2DShapeData {
  VORDeclareExtensionClass(VORDifArcCircleExtICompute2DShapeData);

 public:
  /// Element 1 of `data` is the radius; further elements are ignored. The
  /// width is set first, then the height, each through the feature's shape
  /// access (which sends one modification event each); the values are not
  /// validated. E_UNEXPECTED, with nothing written, for an empty list or a
  /// feature without shape access; E_UNEXPECTED when a setter fails: the
  /// height is then not set after a failed width, and the width stays set
  /// after a failed height.
  HRESULT Compute2DShapeData(const VORRawColldouble& data) override;
};
