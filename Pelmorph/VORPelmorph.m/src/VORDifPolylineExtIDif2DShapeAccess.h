// VORDifPolylineExtIDif2DShapeAccess: VORIDif2DShapeAccess of polylines,
// which place and fill exactly as the shape access adapter does. Reached
// through its tie.
#pragma once

#include "VORDif2DShapeAccessAdapter.h"
#include "VORIDif2DShapeAccess.h"
#include "VORPelmorphModule.h"

class VORDifPolylineExtIDif2DShapeAccess : public VORDif2DShapeAccessAdapter {
  VORDeclareExtensionClass(VORDifPolylineExtIDif2DShapeAccess);

 public:
  /// The adapter's Fill, result passed through.
  HRESULT Fill() override;
};
