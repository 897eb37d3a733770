// VORDifViewPositioningServices: placement, orientation, position and
// scale of a component in the diagram view that shows it.
//
// Every service asks the component for its path from the view's top,
// lets a coordinate converter express a value of the path's leaf in the
// top's system, and, when the path passes through a PLM navigation
// instance, moves the result by minus that instance's location.
#include "VORDifViewPositioningServices.h"

#include "VORDibCoordConverter.h"
#include "VORDibServices.h"
#include "VORIDifPortAccess.h"
#include "VORIPLMNavInstance.h"
#include "VORPathElement.h"
#include "VORPelmorphAssertion.h"

VORDifViewPositioningServices& VORDifViewPositioningServices::operator=(
    const VORDifViewPositioningServices&) = default;
VORDifViewPositioningServices& VORDifViewPositioningServices::operator=(
    VORDifViewPositioningServices&&) = default;

namespace {

// Builds the component's path, finds a navigation instance on it, and sets
// the converter's path. With `keepObject` false the component itself is
// taken off the path first. `offset` receives minus the instance's
// location, and is left alone when there is none.
HRESULT PrepareConverter(const VORBaseUnknown_var& object, VORDibCoordConverter& converter,
                         double offset[2], bool keepObject) {
  VORPathElement path(nullptr);
  VORIDibBuildPathFromView_var builder(object);
  VORCheckPointer(builder, E_UNEXPECTED);
  VORCheck(SUCCEEDED(builder->BuildPath(path)), E_UNEXPECTED);
  // Looked up before the component may leave the path, so the whole path
  // is searched.
  VORIPLMNavInstance_var instance =
      VORTakeHandedOut<VORIPLMNavInstance_var>(path.FindElement(IID_VORIPLMNavInstance));
  if (!keepObject) path.RemoveElement(object.GetPointer());
  if (!!instance) {
    VORIDibPosition2D_var position(instance);
    double x = 0.0;
    double y = 0.0;
    VORCheck(SUCCEEDED(position->GetLocation(x, y)), E_UNEXPECTED);
    offset[0] = -x;
    offset[1] = -y;
  }
  converter.ModifyBasePath(path);
  return S_OK;
}

}  // namespace

HRESULT VORDifViewPositioningServices::RetrieveObjectMatrixInView(const VORBaseUnknown_var& object,
                                                                  VORMathTransformation2D& matrix) {
  double offset[2] = {0.0, 0.0};
  VORDibCoordConverter converter;
  VORCheck(SUCCEEDED(PrepareConverter(object, converter, offset, true)), E_UNEXPECTED);
  matrix = converter.LeafToTop(VORMathTransformation2D());
  VORMathVector2D translation = matrix.GetVector();
  matrix.SetVector(VORMathVector2D(translation.x + offset[0], translation.y + offset[1]));
  return S_OK;
}

HRESULT VORDifViewPositioningServices::RetrieveOrientationInView(const VORBaseUnknown_var& object,
                                                                 const VORMathVector2D& direction,
                                                                 VORMathVector2D& directionInView) {
  double offset[2] = {0.0, 0.0};
  VORDibCoordConverter converter;
  // The component's own placement does not turn the direction: it is
  // given in the system of the element before the component.
  VORCheck(SUCCEEDED(PrepareConverter(object, converter, offset, false)), E_UNEXPECTED);
  directionInView = converter.LeafToTop(direction);
  directionInView.Normalize();
  return S_OK;
}

HRESULT VORDifViewPositioningServices::RetrievePositionInView(const VORBaseUnknown_var& object,
                                                              VORMathPoint2D& position) {
  double offset[2] = {0.0, 0.0};
  VORMathPoint2D local(0.0, 0.0);
  VORDibCoordConverter converter;
  VORCheck(SUCCEEDED(PrepareConverter(object, converter, offset, true)), E_UNEXPECTED);
  VORIDifPortAccess_var port(object);
  if (!!port) {
    double location[2] = {0.0, 0.0};
    port->GetPortLocation(location);
    local.SetCoord(location);
  }
  position = converter.LeafToTop(local);
  position = position + VORMathPoint2D(offset[0], offset[1]);
  return S_OK;
}

HRESULT VORDifViewPositioningServices::RetrieveViewScale(const VORBaseUnknown_var& object,
                                                         double& scale) {
  VORIDibBuildPathFromView_var builder(object);
  VORCheckPointer(builder, E_UNEXPECTED);
  VORPathElement path(nullptr);
  VORCheck(SUCCEEDED(builder->BuildPath(path)), E_UNEXPECTED);
  VORCheck(path.GetSize() > 0, E_UNEXPECTED);
  VORIDibPosition2D_var top(path[0]);
  if (!top) {
    scale = 1.0;
    return S_OK;
  }
  double s = 1.0;
  VORCheck(SUCCEEDED(top->GetScale(s)), E_UNEXPECTED);
  VORCheck(s != 0.0, E_UNEXPECTED);
  scale = s;
  return S_OK;
}
