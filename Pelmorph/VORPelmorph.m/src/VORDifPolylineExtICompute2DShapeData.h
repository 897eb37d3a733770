// VORDifPolylineExtICompute2DShapeData: gives a polyline or a line
// ("DifPolyline", "DifLine") the size of its vertex list. The axis-aligned
// extent of the vertices becomes the shape's height and width, written
// through the shape's own VORIDif2DShapeAccess; vertices, position and
// angle stay as they are.
#pragma once

#include "VORIDifCompute2DShapeData.h"
#include "VORPelmorphModule.h"

class VORDifPolylineExtICompute2DShapeData : public VORIDifCompute2DShapeData {
  VORDeclareExtensionClass(VORDifPolylineExtICompute2DShapeData);

 public:
  /// `data` holds x1, y1, x2, y2, ... (at least two vertices). Sets the
  /// height, then the width, of the extent of the vertices, measured in the
  /// frame the coordinates are given in. S_OK, or E_UNEXPECTED after a
  /// report: a list shorter than four values or of odd length, or a feature
  /// without shape access, writes nothing; a refused SetHeight leaves the
  /// width unwritten; a refused SetWidth leaves the height written.
  HRESULT Compute2DShapeData(const VORRawColldouble& data) override;
};
