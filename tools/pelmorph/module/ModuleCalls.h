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
  /// The radii (equal for an arc of a circle, `circle`) and the start and
  /// end angles of an arc, as the module reads them. False when it gives
  /// no arc access for it or a read fails; the outputs are then unset.
  static bool ArcValues(VORBaseUnknown* feature, bool circle, double* rx, double* ry, double* start,
                        double* end) {
    if (circle) {
      auto arc = ArcCircle(feature);
      const bool read = arc && arc->GetRadius(*rx) >= 0 && arc->GetStartAngle(*start) >= 0 &&
                        arc->GetEndAngle(*end) >= 0;
      *ry = *rx;
      return read;
    }
    auto arc = ArcEllipse(feature);
    return arc && arc->GetXRadius(*rx) >= 0 && arc->GetYRadius(*ry) >= 0 &&
           arc->GetStartAngle(*start) >= 0 && arc->GetEndAngle(*end) >= 0;
  }
  /// The id of the feature behind any of its interfaces, or "" for null.
  static std::string FeatureId(VORBaseUnknown* component) {
    if (!component) return std::string();
    VORISpecObject_var feature(component);
    if (!feature) return std::string("?");
    return feature->GetFeatureId();
  }
};
