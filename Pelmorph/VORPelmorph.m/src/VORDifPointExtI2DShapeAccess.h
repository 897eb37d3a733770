// VORDifPointExtI2DShapeAccess: VORIDif2DShapeAccess of points, as a basic
// object adapter. A point has a position and nothing else: its matrix is a
// translation, its owner a symbol container, and every width, height,
// angle and fill operation is refused.
#pragma once

#include "VORIDif2DShapeAccess.h"
#include "VORPelmorphModule.h"

class VORDifPointExtI2DShapeAccess : public VORIDif2DShapeAccess {
  VORDeclareExtensionClass(VORDifPointExtI2DShapeAccess);

 public:
  /// Reads "position" into `position`. E_UNEXPECTED without attribute
  /// access or "position"; `position` is then untouched.
  HRESULT GetPosition(VORMathPoint2D& position) override;
  /// Writes x at index 1 and y at index 2 of "position" and dispatches one
  /// modification event (no stretchable-owner notification). E_UNEXPECTED
  /// without attribute access or "position" (nothing written), or when the
  /// event fails (the position stays written).
  HRESULT SetPosition(const VORMathPoint2D& position) override;
  /// Refused: E_FAIL, reported, `width` untouched.
  HRESULT GetWidth(double& width) override;
  /// Refused: E_FAIL, reported, nothing written.
  HRESULT SetWidth(double width) override;
  /// Refused as GetWidth.
  HRESULT GetHeight(double& height) override;
  /// Refused as SetWidth.
  HRESULT SetHeight(double height) override;
  /// Refused as GetWidth.
  HRESULT GetAngle(double& angle) override;
  /// Refused as SetWidth.
  HRESULT SetAngle(double angle) override;
  /// Replaces the translation of `matrix` by the position and keeps its
  /// other coefficients. E_UNEXPECTED, `matrix` untouched, when the feature
  /// has no shape access or its position cannot be read.
  HRESULT GetMatrix(VORMathTransformation2D& matrix) override;
  /// The placement of the point's symbol container in the view.
  /// E_UNEXPECTED when the point has no owner.
  HRESULT GetMatrixInView(VORMathTransformation2D& matrix) override;
  /// Refused: E_FAIL, reported, nothing written.
  HRESULT Fill() override;
  /// Refused as Fill.
  HRESULT Unfill() override;
  /// Refused: E_FAIL, never an answer that the point is unfilled.
  HRESULT IsFilled() override;
  /// The symbol container that is the point's parent; a null handle when
  /// the parent is missing or is no symbol container.
  VORBaseUnknown_var GetOwner() override;
};
