// VORDif2DShapeAccessAdapter: the placement and fill of a 2D shape feature,
// shared by every shape class except the point.
//
// Bound to one feature (GetImpl(0)), it reads and writes the feature's
// attributes "position", "width", "height", "angle" and "fill" on every
// call and keeps nothing between calls. It is not registered itself: the
// classes derived from it are, each reached through a tie that forwards
// the operations of VORIDif2DShapeAccess by name.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORMath.h"

class VORDif2DShapeAccessAdapter : public VORBaseUnknown {
 public:
  VORDif2DShapeAccessAdapter();
  ~VORDif2DShapeAccessAdapter() override;

  // The position setter stands before its getter here; ties forward by
  // name, so the interface's order does not depend on this one.

  /// Writes x at index 1 and y at index 2 of "position", notifies a
  /// stretchable owner, dispatches one modification event. E_UNEXPECTED
  /// without attribute access or "position" (nothing written), or when the
  /// notification or the event fails (the position stays written).
  virtual HRESULT SetPosition(const VORMathPoint2D& position);
  /// Reads "position" into `position`. E_UNEXPECTED without attribute
  /// access or "position"; `position` is then untouched.
  virtual HRESULT GetPosition(VORMathPoint2D& position);
  /// Reads "width". E_UNEXPECTED without attribute access or "width";
  /// `width` is then untouched.
  virtual HRESULT GetWidth(double& width);
  /// Writes "width" as passed, notifies a stretchable owner, dispatches one
  /// modification event. E_UNEXPECTED when the write, the notification or
  /// the event fails; a value already written is not rolled back.
  virtual HRESULT SetWidth(double width);
  /// As GetWidth, for "height".
  virtual HRESULT GetHeight(double& height);
  /// As SetWidth, for "height".
  virtual HRESULT SetHeight(double height);
  /// As GetWidth, for "angle" (degrees).
  virtual HRESULT GetAngle(double& angle);
  /// As SetWidth, for "angle" (degrees, stored as passed).
  virtual HRESULT SetAngle(double angle);
  /// Puts the shape's rotation (its angle in radians) and translation (its
  /// position) into `matrix`, keeping the coefficients neither writes.
  /// E_UNEXPECTED, `matrix` untouched, when the feature has no shape
  /// access or its position or angle cannot be read.
  virtual HRESULT GetMatrix(VORMathTransformation2D& matrix);
  /// The placement of the shape's owner in the view. E_UNEXPECTED when the
  /// shape has no owner; otherwise the view positioning result.
  virtual HRESULT GetMatrixInView(VORMathTransformation2D& matrix);
  /// Sets "fill" to 1 and dispatches one modification event. S_FALSE,
  /// nothing written, when already filled; E_UNEXPECTED without attribute
  /// access or "fill", or when the event fails (the flag stays written).
  virtual HRESULT Fill();
  /// As Fill, setting "fill" to 0.
  virtual HRESULT Unfill();
  /// 1 when filled, 0 when not; E_UNEXPECTED (negative) without attribute
  /// access or "fill".
  virtual HRESULT IsFilled();
  /// The representation set (for a shape directly in a representation),
  /// group or symbol container that owns the shape; a null handle when the
  /// parent is missing or of none of these kinds.
  virtual VORBaseUnknown_var GetOwner();

 private:
  VORDif2DShapeAccessAdapter(const VORDif2DShapeAccessAdapter&) = delete;
  VORDif2DShapeAccessAdapter& operator=(const VORDif2DShapeAccessAdapter&) = delete;
};
