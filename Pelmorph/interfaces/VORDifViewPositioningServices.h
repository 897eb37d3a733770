// VORDifViewPositioningServices: where a component shown in a diagram view
// lies in that view.
//
// Each service asks the component for its path from the view's top and
// converts a value of the component (the path's leaf) into the top's
// system; a PLM navigation instance on the path moves the result by minus
// its location. All return S_OK, or E_UNEXPECTED with the output left as
// passed.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORMath.h"
#include "VORPelmorphExport.h"

class ExportedByVORPelmorph VORDifViewPositioningServices {
 public:
  VORDifViewPositioningServices() = default;
  VORDifViewPositioningServices(const VORDifViewPositioningServices&) = default;
  VORDifViewPositioningServices& operator=(const VORDifViewPositioningServices&);
  VORDifViewPositioningServices& operator=(VORDifViewPositioningServices&&);

  /// The component's placement matrix in the view.
  static HRESULT RetrieveObjectMatrixInView(const VORBaseUnknown_var& object,
                                            VORMathTransformation2D& matrix);
  /// `direction`, given in the system of the element before the component
  /// on its path, in the view and of length 1.
  static HRESULT RetrieveOrientationInView(const VORBaseUnknown_var& object,
                                           const VORMathVector2D& direction,
                                           VORMathVector2D& directionInView);
  /// The component's origin in the view, or a port's location.
  static HRESULT RetrievePositionInView(const VORBaseUnknown_var& object, VORMathPoint2D& position);
  /// The scale of the top of the component's path; 1.0 when the top has
  /// no position.
  static HRESULT RetrieveViewScale(const VORBaseUnknown_var& object, double& scale);
};
