// VORDifArcEllipseExtICompute2DShapeData: VORIDifCompute2DShapeData on
// "DifArcEllipse". The data are the x and y radii; it sets the width to
// twice the x radius and then the height to twice the y radius.
#pragma once

#include "VORIDifCompute2DShapeData.h"
#include "VORPelmorphModule.h"

class VORDifArcEllipseExtICompute2DShapeData : public VORIDifCompute2DShapeData {
  VORDeclareExtensionClass(VORDifArcEllipseExtICompute2DShapeData);

 public:
  /// Elements 1 and 2 of `data` are the x and y radii; further elements
  /// are ignored. The width is set first, then the height, each through the
  /// feature's shape access (which sends one modification event each); the
  /// values are not validated. E_UNEXPECTED, with nothing written, for a
  /// list of fewer than two values or a feature without shape access;
  /// E_UNEXPECTED when a setter fails: the height is then not set after a
  /// failed width, and the width stays set after a failed height.
  HRESULT Compute2DShapeData(const VORRawColldouble& data) override;
};
