// VORDifArcShapeAccessAdapter: the start and end angles of an arc feature
// ("DifArcCircle", "DifArcEllipse"), read from and written to its real
// attributes "startAngle" and "endAngle" (radians).
//
// The common base of the arc parameter classes; never registered on its
// own. Its four operations come first in both arc parameter interfaces, in
// this order. Angles are stored and returned exactly as passed: no
// reduction to one turn, no check of range or of their order.
#pragma once

#include "VORBaseUnknown.h"
#include "VORISpecAttrAccess.h"
#include "VORUnicodeString.h"

class VORDifArcShapeAccessAdapter : public VORBaseUnknown {
 public:
  VORDifArcShapeAccessAdapter();
  ~VORDifArcShapeAccessAdapter() override;

  /// Writes the start angle and dispatches one modification event of the
  /// feature (its result is not examined). E_UNEXPECTED when the feature
  /// has no attribute access or no "startAngle", or refuses the write;
  /// then no event is sent.
  virtual HRESULT SetStartAngle(double angle);
  /// S_OK with `angle` set; E_UNEXPECTED with `angle` untouched.
  virtual HRESULT GetStartAngle(double& angle);
  /// As SetStartAngle, on "endAngle".
  virtual HRESULT SetEndAngle(double angle);
  /// As GetStartAngle, on "endAngle".
  virtual HRESULT GetEndAngle(double& angle);

 private:
  VORDifArcShapeAccessAdapter(const VORDifArcShapeAccessAdapter&) = delete;
  VORDifArcShapeAccessAdapter& operator=(const VORDifArcShapeAccessAdapter&) = delete;

  HRESULT ReadAngle(const VORUnicodeString& name, double& angle);
  HRESULT WriteAngle(const VORUnicodeString& name, double angle);
  /// Key of attribute `name`, looked up anew on every call; null when the
  /// feature has no such attribute.
  VORISpecAttrKey_var GetAngleAttributeKey(const VORISpecAttrAccess_var& access,
                                           const VORUnicodeString& name);
  HRESULT WriteAngleAttribute(const VORUnicodeString& name, const VORISpecAttrAccess_var& access,
                              double value);
};
