// VOREDifRepresentationAccess: geometries, texts and pictures of a
// representation, and their box.
#include "VOREDifRepresentationAccess.h"

#include "VORDifShapeServices.h"
#include "VORISpecAttrAccess.h"
#include "VORISpecObject.h"
#include "VORSymbolInterfaces.h"

namespace {

const char kGeometries[] = "geometries";
const char kTexts[] = "text";
const char kPictures[] = "pictures";

/// Appends the features of list attribute `name` of `feature` to `list`.
/// A list that cannot grow (no memory) ends the read as a null value does.
HRESULT ReadFeatureList(VORBaseUnknown* feature, const char* name,
                        VORListValVORBaseUnknown_var& list) {
  VORISpecAttrAccess_var access(feature);
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  VORCheckPointer(key, E_UNEXPECTED);
  const int n = access->CountListAttribute(key);
  for (int i = 1; i <= n; ++i) {
    VORBaseUnknown_var value =
        VORTakeHandedOut<VORBaseUnknown_var>(access->ReadComponentAttribute(key, i));
    VORCheckPointer(value, E_UNEXPECTED);
    VORCheck(list.TryAppend(value), E_UNEXPECTED);
  }
  return S_OK;
}

/// Appends `value` to list attribute `name` of `feature`.
HRESULT AppendToFeatureList(VORBaseUnknown* feature, const char* name, VORBaseUnknown* value) {
  VORISpecAttrAccess_var access(feature);
  VORCheckPointer(access, E_UNEXPECTED);
  VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
  VORCheckPointer(key, E_UNEXPECTED);
  // Index 0 with the flag false appends to a list attribute.
  VORISpecObject_var object(value);
  VORCheck(SUCCEEDED(access->WriteComponentAttribute(key, object, 0, false)), E_UNEXPECTED);
  return S_OK;
}

}  // namespace

HRESULT VOREDifRepresentationAccess::GetGeometries(VORListValVORBaseUnknown_var& geometries) {
  return ReadFeatureList(GetImpl(0), kGeometries, geometries);
}

HRESULT VOREDifRepresentationAccess::AddGeometry(VORBaseUnknown* geometry) {
  VORIDif2DShape_var shape(geometry);
  VORCheckPointer(shape, E_UNEXPECTED);
  return AppendToFeatureList(GetImpl(0), kGeometries, geometry);
}

HRESULT VOREDifRepresentationAccess::GetTexts(VORListValVORBaseUnknown_var& texts) {
  return ReadFeatureList(GetImpl(0), kTexts, texts);
}

HRESULT VOREDifRepresentationAccess::AddText(VORBaseUnknown* text) {
  return AppendToFeatureList(GetImpl(0), kTexts, text);
}

HRESULT VOREDifRepresentationAccess::GetPictures(VORListValVORBaseUnknown_var& pictures) {
  return ReadFeatureList(GetImpl(0), kPictures, pictures);
}

HRESULT VOREDifRepresentationAccess::AddPicture(VORBaseUnknown* picture) {
  return AppendToFeatureList(GetImpl(0), kPictures, picture);
}

void VOREDifRepresentationAccess::GetBoundingBoxCorners(double* corner1, double* corner2,
                                                        double* corner3, double* corner4,
                                                        int withOrigin) {
  // The lists are read through whatever representation access the feature
  // answers, which need not be this one.
  VORIDifRepresentationAccess_var representation(GetImpl(0));
  VORCheckPointerVoid(representation);
  VORListValVORBaseUnknown_var shapes, pictures;
  VORCheckVoid(SUCCEEDED(representation->GetGeometries(shapes)));
  VORCheckVoid(SUCCEEDED(representation->GetPictures(pictures)));
  VORCheckVoid(shapes.TryAppend(pictures));
  VORDifShapeServices::GetListOfShapeBoundingBox(shapes, corner1, corner2, corner3, corner4,
                                                 withOrigin);
}

void VOREDifRepresentationAccess::GetBoundingBoxLimits(double& xMin, double& xMax, double& yMin,
                                                       double& yMax, int withOrigin) {
  // Zeroed because GetBoundingBoxCorners may return without writing them; the limits below would
  // otherwise be read from uninitialised memory.
  double corner1[2] = {0.0, 0.0}, corner2[2] = {0.0, 0.0};
  double corner3[2] = {0.0, 0.0}, corner4[2] = {0.0, 0.0};
  GetBoundingBoxCorners(corner1, corner2, corner3, corner4, withOrigin);
  // Corner 1 is taken as the lowest x and y, corner 4 as the highest; corners 2 and 3 are not
  // used. With (10, 20) and (50, 35), x runs from 10 to 50 and y from 20 to 35.
  xMin = corner1[0];
  xMax = corner4[0];
  yMin = corner1[1];
  yMax = corner4[1];
}
