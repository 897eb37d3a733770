// Building the benchmark's features through the host and the module.
#include "ShapeFixtures.h"

#include <malloc.h>

#include "ArcBoxReference.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORSymbolInterfaces.h"

// Builds benchmark features in one host container and reports the heap's use, so that a caller can
// compare readings. Create makes a bare feature from its type name, Place then gives it position,
// size and angle through an interface queried from the handle, and the public builders chain the
// two before setting what is particular to a type. A builder that fails returns a null handle and
// leaves the reason in _error. Success does not clear _error, so its text means something only
// after a failure.
std::size_t HeapBytesInUse() {
  struct mallinfo2 info = mallinfo2();
  // Large blocks that malloc maps on their own appear only in hblkhd, so uordblks alone would miss
  // them.
  return info.uordblks + info.hblkhd;
}

ShapeDocument::ShapeDocument() {
  VORIContainer* container = VORFeatureContainer::Create();
  _container = container;
  if (container) container->Release();  // the handle holds the one reference
  if (!_container) _error = "the host has no feature container";
}

ShapeDocument::~ShapeDocument() = default;

VORIContainer* ShapeDocument::Container() const {
  // The downcast is unchecked and relies on the constructor being the one place that assigns
  // _container.
  return static_cast<VORIContainer*>(_container.GetPointer());
}

VORBaseUnknown_var ShapeDocument::Create(const char* type) {
  VORBaseUnknown_var feature;
  // Returning here keeps the constructor's message in _error.
  if (!_container) return feature;
  VORISpecObject* created = Container()->CreateFeature(type, nullptr);
  // The handle must take its reference before Release gives up the one from creation.
  feature = created;
  if (created)
    created->Release();
  else
    _error = std::string("cannot create a ") + type;
  return feature;
}

bool ShapeDocument::Place(const VORBaseUnknown_var& shape, double x, double y, double width,
                          double height, double angle) {
  VORIDif2DShapeAccess_var access(shape);
  if (!access) {
    _error = "the shape answers no VORIDif2DShapeAccess";
    return false;
  }
  // The setters run in order and stop at the first failure, which leaves the earlier values
  // applied.
  if (FAILED(access->SetPosition(VORMathPoint2D(x, y))) || FAILED(access->SetWidth(width)) ||
      FAILED(access->SetHeight(height)) || FAILED(access->SetAngle(angle))) {
    _error = "placing a shape failed";
    return false;
  }
  return true;
}

VORBaseUnknown_var ShapeDocument::Rectangle(double x, double y, double width, double height,
                                            double angle) {
  VORBaseUnknown_var shape = Create("DifRectangle");
  if (!shape || !Place(shape, x, y, width, height, angle)) return VORBaseUnknown_var();
  return shape;
}

VORBaseUnknown_var ShapeDocument::ArcCircle(const ArcSample& arc) {
  VORBaseUnknown_var shape = Create("DifArcCircle");
  // The box is the full circle's, centred on the origin: radius 3 gives 6 by 6.
  if (!shape || !Place(shape, 0.0, 0.0, 2 * arc.radius, 2 * arc.radius, 0.0))
    return VORBaseUnknown_var();
  VORIDifArcCircle_var circle(shape);
  if (!circle) {
    _error = "the arc answers no VORIDifArcCircle";
    return VORBaseUnknown_var();
  }
  if (FAILED(circle->SetStartAngle(arc.start)) || FAILED(circle->SetEndAngle(arc.end)) ||
      FAILED(circle->SetRadius(arc.radius))) {
    _error = "setting an arc's angles or radius failed";
    return VORBaseUnknown_var();
  }
  return shape;
}

VORBaseUnknown_var ShapeDocument::RepresentationSet(long shapes) {
  VORBaseUnknown_var set = Create("DifCompBaseRepresentation");
  VORBaseUnknown_var representation = Create("DifRepresentation");
  VORIDifRepresentationSetAccess_var setAccess(set);
  VORIDifRepresentationAccess_var representationAccess(representation);
  if (!setAccess || !representationAccess) {
    _error = "the representation features lack their access interfaces";
    return VORBaseUnknown_var();
  }
  if (FAILED(setAccess->SetRepresentation(representation))) {
    _error = "SetRepresentation failed";
    return VORBaseUnknown_var();
  }
  // A count of zero or less skips the loop and returns a set with no geometries.
  for (long i = 0; i < shapes; ++i) {
    // Shapes step along the diagonal and overlap: three of them span x from -2 to 4 and y from -1
    // to 3.
    VORBaseUnknown_var shape = Rectangle(i, i, 4.0, 2.0, 0.0);
    if (!shape || FAILED(representationAccess->AddGeometry(shape))) {
      // This replaces the more specific message that Rectangle may have left.
      _error = "adding a geometry failed";
      return VORBaseUnknown_var();
    }
  }
  return set;
}

// The result depends on i alone, so runs are repeatable. For i = 8 it is an arc of a circle at
// (-1470, -596), 9 by 9, turned by 8 degrees, from angle 2 to 4 with radius 4.5.
VORBaseUnknown_var ShapeDocument::MixedShape(std::size_t i) {
  static const char* const kTypes[] = {"DifRectangle", "DifPolyline", "DifLine", "DifArcCircle",
                                       "DifArcEllipse"};
  const char* type = kTypes[i % 5];
  VORBaseUnknown_var shape = Create(type);
  if (!shape) return shape;
  // Places and sizes spread over a plane, so that every shape can move the
  // extremes of the list's box.
  const double k = static_cast<double>(i % 997);
  // The remainder becomes a double before the subtraction, since an unsigned one would wrap for
  // values below 306.
  const double x = (k - 498.0) * 3.0, y = (static_cast<double>(i % 613) - 306.0) * 2.0;
  const double width = 1.0 + static_cast<double>(i % 17),
               height = 1.0 + static_cast<double>(i % 11);
  if (!Place(shape, x, y, width, height, static_cast<double>(i % 360))) return VORBaseUnknown_var();
  if (i % 5 == 3) {
    VORIDifArcCircle_var circle(shape);
    if (!circle || FAILED(circle->SetStartAngle(0.25 * k)) ||
        FAILED(circle->SetEndAngle(0.25 * k + 2.0)) || FAILED(circle->SetRadius(height / 2))) {
      _error = "setting an arc circle failed";
      return VORBaseUnknown_var();
    }
  } else if (i % 5 == 4) {
    VORIDifArcEllipse_var ellipse(shape);
    // The end angle lies below the start, unlike the circle's: i = 14 gives 7 to 6, with radii 7.5
    // and 2.
    if (!ellipse || FAILED(ellipse->SetStartAngle(0.5 * k)) ||
        FAILED(ellipse->SetEndAngle(0.5 * k - 1.0)) || FAILED(ellipse->SetXRadius(width / 2)) ||
        FAILED(ellipse->SetYRadius(height / 2))) {
      _error = "setting an arc ellipse failed";
      return VORBaseUnknown_var();
    }
  }
  return shape;
}
