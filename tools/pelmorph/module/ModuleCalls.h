// ModuleCalls: the module's interfaces as the tool reaches them on a
// feature, by name, and the module services the tool relies on.
//
// Each function queries the feature for the interface it needs; a feature
// that does not answer it (the module does not implement it yet, or not
// for this feature type) gives a null handle, which the callers report as
// unavailable.
#pragma once

#include <string>

#include "ModuleInterface.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORISpecObject.h"
#include "VORSymbolInterfaces.h"

struct ModuleCalls {
  static ModuleInterface<VORIDif2DShapeAccess> ShapeAccess(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDif2DShapeAccess>::Query(feature, "VORIDif2DShapeAccess");
  }
  static ModuleInterface<VORIDifArcCircleAccess> ArcCircle(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifArcCircleAccess>::Query(feature, "VORIDifArcCircleAccess");
  }
  static ModuleInterface<VORIDifArcEllipseAccess> ArcEllipse(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifArcEllipseAccess>::Query(feature, "VORIDifArcEllipseAccess");
  }
  /// The rectangle's corner radius, through the symbol interface the
  /// module implements.
  static ModuleInterface<VORIDifRectangle> Rectangle(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifRectangle>::Query(feature, "VORIDifRectangle");
  }
  static ModuleInterface<VORIDifBoundingBoxAccess> BoundingBox(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifBoundingBoxAccess>::Query(feature, "VORIDifBoundingBoxAccess");
  }
  static ModuleInterface<VORIDifCompute2DShapeData> ShapeData(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifCompute2DShapeData>::Query(feature, "VORIDifCompute2DShapeData");
  }
  static ModuleInterface<VORIDifRepresentationAccess> Representation(VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifRepresentationAccess>::Query(feature,
                                                               "VORIDifRepresentationAccess");
  }
  static ModuleInterface<VORIDifRepresentationSetAccess> RepresentationSet(
      VORBaseUnknown* feature) {
    return ModuleInterface<VORIDifRepresentationSetAccess>::Query(feature,
                                                                  "VORIDifRepresentationSetAccess");
  }
  /// The radii and angles (radians) of an arc of a circle (both radii its
  /// radius) or of an ellipse, as the module gives them, by `type`
  /// ("DifArcCircle" or "DifArcEllipse", or what derives from them). False,
  /// the outputs then unspecified, when the module gives any of them not.
  static bool ArcOf(VORBaseUnknown* feature, const std::string& type, double* rx, double* ry,
                    double* start, double* end) {
    if (type == "DifArcCircle") {
      auto circle = ArcCircle(feature);
      if (!circle || circle->GetRadius(*rx) < 0 || circle->GetStartAngle(*start) < 0 ||
          circle->GetEndAngle(*end) < 0)
        return false;
      *ry = *rx;
      return true;
    }
    auto ellipse = ArcEllipse(feature);
    return ellipse && ellipse->GetXRadius(*rx) >= 0 && ellipse->GetYRadius(*ry) >= 0 &&
           ellipse->GetStartAngle(*start) >= 0 && ellipse->GetEndAngle(*end) >= 0;
  }
  /// The id of the feature behind any of its interfaces, or "" for null.
  static std::string FeatureId(VORBaseUnknown* component) {
    if (!component) return std::string();
    VORISpecObject_var feature(component);
    if (!feature) return std::string("?");
    return feature->GetFeatureId();
  }
};
