// One run of every operation of VORPelmorph on real features.
//
// The features form one component symbol: a representation set with a
// main representation (a rectangle in its geometries, a text, and a second
// rectangle in its pictures) and a complementary one;
// beside them a polyline, a line, an arc of a circle and an arc of an
// ellipse. The set is shown in a view under a rotated node that is a
// navigation instance, so that the view positioning services have a real
// path to convert along.
#include "PelmorphClientScenario.h"

#include <pelmorph/diagram/VORDibServices.h>
#include <pelmorph/featuremodeler/VORFeatureContainer.h>
#include <pelmorph/module/DibShapeRepServices.h>
#include <pelmorph/module/VORDifShapeServices.h>
#include <pelmorph/module/VORDifViewPositioningServices.h>
#include <pelmorph/module/VORIDif2DShapeAccess.h>
#include <pelmorph/module/VORIDifArcCircleAccess.h>
#include <pelmorph/module/VORIDifArcEllipseAccess.h>
#include <pelmorph/module/VORIDifBoundingBoxAccess.h>
#include <pelmorph/module/VORIDifCompute2DShapeData.h>
#include <pelmorph/module/VORIDifRepresentationAccess.h>
#include <pelmorph/module/VORIDifRepresentationSetAccess.h>
#include <pelmorph/symbol/VORSymbolInterfaces.h>
#include <pelmorph/viewpath/VORViewNode.h>

#include <cmath>
#include <exception>
#include <string>

namespace {

bool Same(const VORBaseUnknown_var& a, const VORBaseUnknown_var& b) {
  return a && b &&
         VORBaseUnknown::Identity(a.GetPointer()) == VORBaseUnknown::Identity(b.GetPointer());
}

VORMathTransformation2D Placement(double tx, double ty, double degrees) {
  return VORMathTransformation2D::Translation(tx, ty) *
         VORMathTransformation2D::Rotation(degrees * VORPI / 180.0);
}

VORRawColldouble Values(std::initializer_list<double> values) {
  VORRawColldouble list;
  for (double v : values) list.Append(v);
  return list;
}

// The symbol and its surroundings, built once for the run.
struct Symbol {
  VORIContainer_var container;
  VORBaseUnknown_var set, representation, complementary;
  VORBaseUnknown_var rectangle, picture, text, polyline, line, circle, ellipse, point;
  VORBaseUnknown_var top, node;
};

VORBaseUnknown_var Create(PelmorphClientReport& report, Symbol& s, const char* type) {
  VORBaseUnknown_var feature =
      VORTakeHandedOut<VORBaseUnknown_var>(s.container->CreateFeature(type, nullptr));
  report.Check(std::string("feature modeler creates a ") + type, feature != NULL_var);
  return feature;
}

// Runs one step; an exception ends the step as a failed check.
template <class Step>
void RunStep(PelmorphClientReport& report, const char* name, Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    report.Check(name, false, std::string("raised ") + e.what());
  } catch (...) {
    report.Check(name, false, "raised an unknown exception");
  }
}

// A rectangle of width 4 and height 2 at (10, 5) in the main
// representation: placement, fill, owner, the stretch of its corner radius.
void ShapeAccess(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORIDif2DShapeAccess::";
  VORIDif2DShapeAccess_var shape(s.rectangle);
  r.Check(n + "query on DifRectangle", shape != NULL_var);
  if (!shape) return;

  r.CheckCode(n + "SetPosition", shape->SetPosition(VORMathPoint2D(10.0, 5.0)), S_OK);
  VORMathPoint2D position;
  r.CheckCode(n + "GetPosition", shape->GetPosition(position), S_OK);
  r.CheckPoint(n + "GetPosition value", position, 10.0, 5.0);
  int events = VORDibModelerUndoRedoServices::CountModificationEvents(s.rectangle);
  r.CheckCode(n + "SetWidth", shape->SetWidth(4.0), S_OK);
  r.Check(n + "SetWidth dispatches one modification event",
          VORDibModelerUndoRedoServices::CountModificationEvents(s.rectangle) == events + 1);
  double width = 0.0, height = 0.0, angle = 0.0;
  r.CheckCode(n + "GetWidth", shape->GetWidth(width), S_OK);
  r.CheckNear(n + "GetWidth value", width, 4.0);
  r.CheckCode(n + "SetHeight", shape->SetHeight(2.0), S_OK);
  r.CheckCode(n + "GetHeight", shape->GetHeight(height), S_OK);
  r.CheckNear(n + "GetHeight value", height, 2.0);
  r.CheckCode(n + "SetAngle", shape->SetAngle(90.0), S_OK);
  r.CheckCode(n + "GetAngle", shape->GetAngle(angle), S_OK);
  r.CheckNear(n + "GetAngle value (degrees as stored)", angle, 90.0);

  // A quarter turn about the origin, then the move to (10, 5): the local
  // point (1, 0) lands at (10, 6). Width and height play no part.
  VORMathTransformation2D matrix;
  r.CheckCode(n + "GetMatrix", shape->GetMatrix(matrix), S_OK);
  r.CheckPoint(n + "GetMatrix maps (1, 0)", matrix * VORMathPoint2D(1.0, 0.0), 10.0, 6.0);
  r.CheckPoint(n + "GetMatrix maps (0, 0)", matrix * VORMathPoint2D(0.0, 0.0), 10.0, 5.0);
  r.CheckCode(n + "SetAngle back to 0", shape->SetAngle(0.0), S_OK);

  // The fill flag: a change answers S_OK, no change S_FALSE.
  HRESULT unfill = shape->Unfill();
  r.Check(n + "Unfill", unfill == S_OK || unfill == S_FALSE);
  r.CheckCode(n + "IsFilled after Unfill", shape->IsFilled(), 0);
  r.CheckCode(n + "Fill", shape->Fill(), S_OK);
  r.CheckCode(n + "IsFilled after Fill", shape->IsFilled(), 1);
  r.CheckCode(n + "Fill when filled", shape->Fill(), S_FALSE);
  r.CheckCode(n + "Unfill when filled", shape->Unfill(), S_OK);

  // A shape in a representation is owned by the representation's set.
  VORBaseUnknown_var owner = shape->GetOwner();
  r.Check(n + "GetOwner is the representation set", Same(owner, s.set));
  r.Check(n + "GetOwner answers VORIDifRepresentationSetAccess",
          VORIDifRepresentationSetAccess_var(owner) != NULL_var);

  // The owner's placement in the view, as the view services give it.
  VORMathTransformation2D inView, expected;
  r.CheckCode(n + "GetMatrixInView", shape->GetMatrixInView(inView), S_OK);
  r.CheckCode(n + "RetrieveObjectMatrixInView of the owner",
              VORDifViewPositioningServices::RetrieveObjectMatrixInView(s.set, expected), S_OK);
  r.CheckPoint(n + "GetMatrixInView is the owner's matrix", inView * VORMathPoint2D(1.0, 2.0),
               (expected * VORMathPoint2D(1.0, 2.0)).x, (expected * VORMathPoint2D(1.0, 2.0)).y);

  // A point has a position but refuses a size.
  VORIDif2DShapeAccess_var point(s.point);
  r.Check(n + "query on DifPoint", point != NULL_var);
  if (point) {
    r.CheckCode(n + "SetPosition of a point", point->SetPosition(VORMathPoint2D(1.0, 2.0)), S_OK);
    VORMathPoint2D at;
    r.CheckCode(n + "GetPosition of a point", point->GetPosition(at), S_OK);
    r.CheckPoint(n + "GetPosition of a point value", at, 1.0, 2.0);
    r.CheckCode(n + "SetWidth of a point is refused", point->SetWidth(3.0), E_FAIL);
    r.Check("DifPoint answers no VORIDifBoundingBoxAccess",
            VORIDifBoundingBoxAccess_var(s.point) == NULL_var);
  }
}

// The corner radius of the 4 x 2 rectangle, and how it guards the size.
void Rectangle(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORIDifRectangle::";
  VORIDifRectangle_var rectangle(s.rectangle);
  r.Check(n + "query on DifRectangle", rectangle != NULL_var);
  if (!rectangle) return;
  r.CheckCode(n + "SetCornerRadius 1 (half the height)", rectangle->SetCornerRadius(1.0), S_OK);
  double radius = 0.0;
  r.CheckCode(n + "GetCornerRadius", rectangle->GetCornerRadius(radius), S_OK);
  r.CheckNear(n + "GetCornerRadius value", radius, 1.0);
  r.CheckCode(n + "SetCornerRadius 1.5 is refused", rectangle->SetCornerRadius(1.5), E_UNEXPECTED);
  VORIDif2DShapeAccess_var shape(s.rectangle);
  if (shape) {
    r.CheckCode("VORIDif2DShapeAccess::SetHeight below twice the corner radius is refused",
                shape->SetHeight(1.0), S_FALSE);
  }
  r.CheckCode(n + "SetCornerRadius 0", rectangle->SetCornerRadius(0.0), S_OK);
}

// Boxes of rectangles, polylines and lines, in their local frame and placed.
void RectangularBoxes(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORIDifBoundingBoxAccess::GetBoundingBox ";
  VORIDifBoundingBoxAccess_var box(s.rectangle);
  r.Check(n + "query on DifRectangle", box != NULL_var);
  if (box) {
    VORMathPoint2D c1, c2, c3, c4;
    box->GetBoundingBox(VORMathTransformation2D::Translation(10.0, 5.0), c1, c2, c3, c4);
    r.CheckPoint(n + "rectangle corner 1", c1, 8.0, 4.0);
    r.CheckPoint(n + "rectangle corner 2", c2, 12.0, 4.0);
    r.CheckPoint(n + "rectangle corner 3", c3, 8.0, 6.0);
    r.CheckPoint(n + "rectangle corner 4", c4, 12.0, 6.0);
  }

  // Shape data of a polyline and a line set their sizes from the vertices.
  VORIDifCompute2DShapeData_var polylineData(s.polyline);
  r.Check("VORIDifCompute2DShapeData query on DifPolyline", polylineData != NULL_var);
  if (polylineData) {
    r.CheckCode("VORIDifCompute2DShapeData::Compute2DShapeData polyline",
                polylineData->Compute2DShapeData(Values({0.0, 0.0, 10.0, 2.0, 5.0, -3.0})), S_OK);
    VORIDif2DShapeAccess_var shape(s.polyline);
    double width = -1.0, height = -1.0;
    if (shape) {
      shape->GetWidth(width);
      shape->GetHeight(height);
    }
    r.CheckNear("polyline width from its vertices", width, 10.0);
    r.CheckNear("polyline height from its vertices", height, 5.0);
    VORIDifBoundingBoxAccess_var polylineBox(s.polyline);
    r.Check(n + "query on DifPolyline", polylineBox != NULL_var);
    if (polylineBox) {
      VORMathPoint2D c1, c2, c3, c4;
      polylineBox->GetBoundingBox(VORMathTransformation2D(), c1, c2, c3, c4);
      r.CheckPoint(n + "polyline corner 1", c1, -5.0, -2.5);
      r.CheckPoint(n + "polyline corner 4", c4, 5.0, 2.5);
    }
  }
  VORIDifCompute2DShapeData_var lineData(s.line);
  r.Check("VORIDifCompute2DShapeData query on DifLine", lineData != NULL_var);
  if (lineData) {
    r.CheckCode("VORIDifCompute2DShapeData::Compute2DShapeData line",
                lineData->Compute2DShapeData(Values({2.0, 0.0, 2.0, 5.0})), S_OK);
    VORIDifBoundingBoxAccess_var lineBox(s.line);
    r.Check(n + "query on DifLine", lineBox != NULL_var);
    if (lineBox) {
      VORMathPoint2D c1, c2, c3, c4;
      lineBox->GetBoundingBox(VORMathTransformation2D(), c1, c2, c3, c4);
      r.CheckPoint(n + "vertical line corner 1", c1, 0.0, -2.5);
      r.CheckPoint(n + "vertical line corner 4", c4, 0.0, 2.5);
    }
  }
}

// An arc of a circle: angles and radius through both of its interfaces,
// its shape data and its box.
void ArcCircle(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORIDifArcCircleAccess::";
  VORIDifArcCircleAccess_var access(s.circle);
  r.Check(n + "query on DifArcCircle", access != NULL_var);
  if (access) {
    double start = -1.0, end = -1.0, radius = -1.0;
    r.CheckCode(n + "SetStartAngle", access->SetStartAngle(0.0), S_OK);
    r.CheckCode(n + "GetStartAngle", access->GetStartAngle(start), S_OK);
    r.CheckNear(n + "GetStartAngle value", start, 0.0);
    r.CheckCode(n + "SetEndAngle", access->SetEndAngle(VORPIBY2), S_OK);
    r.CheckCode(n + "GetEndAngle", access->GetEndAngle(end), S_OK);
    r.CheckNear(n + "GetEndAngle value", end, VORPIBY2);
    r.CheckCode(n + "SetRadius", access->SetRadius(3.0), S_OK);
    r.CheckCode(n + "GetRadius", access->GetRadius(radius), S_OK);
    r.CheckNear(n + "GetRadius value", radius, 3.0);
    VORIDif2DShapeAccess_var shape(s.circle);
    double width = -1.0;
    if (shape) shape->GetWidth(width);
    r.CheckNear(n + "SetRadius sets the width to the diameter", width, 6.0);
  }

  VORIDifCompute2DShapeData_var data(s.circle);
  r.Check("VORIDifCompute2DShapeData query on DifArcCircle", data != NULL_var);
  if (data) {
    r.CheckCode("VORIDifCompute2DShapeData::Compute2DShapeData arc circle",
                data->Compute2DShapeData(Values({2.5})), S_OK);
    VORIDif2DShapeAccess_var shape(s.circle);
    double height = -1.0;
    if (shape) shape->GetHeight(height);
    r.CheckNear("arc circle height from its radius", height, 5.0);
  }

  const std::string m = "VORIDifArcCircle::";
  VORIDifArcCircle_var circle(s.circle);
  r.Check(m + "query on DifArcCircle", circle != NULL_var);
  if (circle) {
    double start = -1.0, end = -1.0, radius = -1.0;
    r.CheckCode(m + "SetStartAngle", circle->SetStartAngle(0.0), S_OK);
    r.CheckCode(m + "GetStartAngle", circle->GetStartAngle(start), S_OK);
    r.CheckNear(m + "GetStartAngle value", start, 0.0);
    r.CheckCode(m + "SetEndAngle", circle->SetEndAngle(VORPIBY2), S_OK);
    r.CheckCode(m + "GetEndAngle", circle->GetEndAngle(end), S_OK);
    r.CheckNear(m + "GetEndAngle value", end, VORPIBY2);
    r.CheckCode(m + "SetRadius", circle->SetRadius(2.0), S_OK);
    r.CheckCode(m + "GetRadius", circle->GetRadius(radius), S_OK);
    r.CheckNear(m + "GetRadius value", radius, 2.0);
  }

  // A quarter arc from 0 to pi/2 of radius 2 lies in [0, 2] x [0, 2].
  VORIDifBoundingBoxAccess_var box(s.circle);
  r.Check("VORIDifBoundingBoxAccess query on DifArcCircle", box != NULL_var);
  if (box) {
    VORMathPoint2D c1, c2, c3, c4;
    box->GetBoundingBox(VORMathTransformation2D(), c1, c2, c3, c4);
    const std::string b = "VORIDifBoundingBoxAccess::GetBoundingBox arc circle corner ";
    r.CheckPoint(b + "1", c1, 0.0, 0.0);
    r.CheckPoint(b + "2", c2, 2.0, 0.0);
    r.CheckPoint(b + "3", c3, 0.0, 2.0);
    r.CheckPoint(b + "4", c4, 2.0, 2.0);
  }
}

// The angles and both radii of an arc of an ellipse, set and read back
// through `Arc` (the module's access interface or the symbol interface,
// which have the same operations).
template <class Arc>
void CheckEllipseAngleAndRadii(PelmorphClientReport& r, const std::string& n,
                               const VORBaseUnknown_var& feature) {
  Arc arc(feature);
  r.Check(n + "query on DifArcEllipse", arc != NULL_var);
  if (!arc) return;
  double start = -1.0, end = -1.0, rx = -1.0, ry = -1.0;
  r.CheckCode(n + "SetStartAngle", arc->SetStartAngle(VORPIBY2), S_OK);
  r.CheckCode(n + "GetStartAngle", arc->GetStartAngle(start), S_OK);
  r.CheckNear(n + "GetStartAngle value", start, VORPIBY2);
  r.CheckCode(n + "SetEndAngle", arc->SetEndAngle(VORPI), S_OK);
  r.CheckCode(n + "GetEndAngle", arc->GetEndAngle(end), S_OK);
  r.CheckNear(n + "GetEndAngle value", end, VORPI);
  r.CheckCode(n + "SetXRadius", arc->SetXRadius(4.0), S_OK);
  r.CheckCode(n + "GetXRadius", arc->GetXRadius(rx), S_OK);
  r.CheckNear(n + "GetXRadius value", rx, 4.0);
  r.CheckCode(n + "SetYRadius", arc->SetYRadius(2.0), S_OK);
  r.CheckCode(n + "GetYRadius", arc->GetYRadius(ry), S_OK);
  r.CheckNear(n + "GetYRadius value", ry, 2.0);
}

// An arc of an ellipse: angles and both radii through both interfaces,
// its shape data and its box.
void ArcEllipse(PelmorphClientReport& r, Symbol& s) {
  VORIDifCompute2DShapeData_var data(s.ellipse);
  r.Check("VORIDifCompute2DShapeData query on DifArcEllipse", data != NULL_var);
  if (data) {
    r.CheckCode("VORIDifCompute2DShapeData::Compute2DShapeData arc ellipse",
                data->Compute2DShapeData(Values({2.0, 1.0})), S_OK);
    VORIDif2DShapeAccess_var shape(s.ellipse);
    double width = -1.0, height = -1.0;
    if (shape) {
      shape->GetWidth(width);
      shape->GetHeight(height);
    }
    r.CheckNear("arc ellipse width from its x radius", width, 4.0);
    r.CheckNear("arc ellipse height from its y radius", height, 2.0);
  }

  CheckEllipseAngleAndRadii<VORIDifArcEllipseAccess_var>(r, "VORIDifArcEllipseAccess::", s.ellipse);

  CheckEllipseAngleAndRadii<VORIDifArcEllipse_var>(r, "VORIDifArcEllipse::", s.ellipse);

  // From pi/2 to pi with radii 4 and 2: the upper left quarter.
  VORIDifBoundingBoxAccess_var box(s.ellipse);
  r.Check("VORIDifBoundingBoxAccess query on DifArcEllipse", box != NULL_var);
  if (box) {
    VORMathPoint2D c1, c2, c3, c4;
    box->GetBoundingBox(VORMathTransformation2D(), c1, c2, c3, c4);
    const std::string b = "VORIDifBoundingBoxAccess::GetBoundingBox arc ellipse corner ";
    r.CheckPoint(b + "1", c1, -4.0, 0.0);
    r.CheckPoint(b + "2", c2, 0.0, 0.0);
    r.CheckPoint(b + "3", c3, -4.0, 2.0);
    r.CheckPoint(b + "4", c4, 0.0, 2.0);
  }
}

// The contents of the main representation, and its box: the rectangle
// ([8, 12] x [4, 6]) and the picture ([19, 21] x [4, 6]); the text takes
// no part.
void Representation(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORIDifRepresentationAccess::";
  VORIDifRepresentationAccess_var representation(s.representation);
  r.Check(n + "query on DifRepresentation", representation != NULL_var);
  r.Check(n + "query on DifComplementaryRepresentation",
          VORIDifRepresentationAccess_var(s.complementary) != NULL_var);
  if (!representation) return;
  VORListValVORBaseUnknown_var geometries, texts, pictures;
  r.CheckCode(n + "GetGeometries", representation->GetGeometries(geometries), S_OK);
  r.Check(n + "GetGeometries lists the rectangle",
          geometries.Size() == 1 && Same(geometries[1], s.rectangle));
  r.CheckCode(n + "GetTexts", representation->GetTexts(texts), S_OK);
  r.Check(n + "GetTexts lists the text", texts.Size() == 1 && Same(texts[1], s.text));
  r.CheckCode(n + "GetPictures", representation->GetPictures(pictures), S_OK);
  r.Check(n + "GetPictures lists the picture",
          pictures.Size() == 1 && Same(pictures[1], s.picture));

  double c1[2] = {0, 0}, c2[2] = {0, 0}, c3[2] = {0, 0}, c4[2] = {0, 0};
  representation->GetBoundingBoxCorners(c1, c2, c3, c4, 0);
  r.CheckCorner(n + "GetBoundingBoxCorners corner 1", c1, 8.0, 4.0);
  r.CheckCorner(n + "GetBoundingBoxCorners corner 2", c2, 21.0, 4.0);
  r.CheckCorner(n + "GetBoundingBoxCorners corner 3", c3, 8.0, 6.0);
  r.CheckCorner(n + "GetBoundingBoxCorners corner 4", c4, 21.0, 6.0);
  double xMin = -1, xMax = -1, yMin = -1, yMax = -1;
  representation->GetBoundingBoxLimits(xMin, xMax, yMin, yMax, 1);
  r.CheckNear(n + "GetBoundingBoxLimits with origin xMin", xMin, 0.0);
  r.CheckNear(n + "GetBoundingBoxLimits with origin xMax", xMax, 21.0);
  r.CheckNear(n + "GetBoundingBoxLimits with origin yMin", yMin, 0.0);
  r.CheckNear(n + "GetBoundingBoxLimits with origin yMax", yMax, 6.0);
}

// The set's main, complementary and current representations.
void RepresentationSet(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORIDifRepresentationSetAccess::";
  VORIDifRepresentationSetAccess_var set(s.set);
  r.Check(n + "query on DifCompBaseRepresentation", set != NULL_var);
  if (!set) return;
  r.Check(n + "GetRepresentation", Same(set->GetRepresentation(), s.representation));
  VORListValVORBaseUnknown_var complementary = set->GetComplementaryRepresentations();
  r.Check(n + "GetComplementaryRepresentations",
          complementary.Size() == 1 && Same(complementary[1], s.complementary));
  r.CheckCode(n + "SetCurrentRepresentation", set->SetCurrentRepresentation(s.complementary), S_OK);
  r.Check(n + "GetCurrentRepresentation", Same(set->GetCurrentRepresentation(), s.complementary));
  r.CheckCode(n + "SetCurrentRepresentation null", set->SetCurrentRepresentation(NULL_var), S_OK);
  r.Check(n + "GetCurrentRepresentation after null", set->GetCurrentRepresentation() == NULL_var);
}

// The exported box of a list of shapes.
void ShapeServices(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORDifShapeServices::GetListOfShapeBoundingBox ";
  VORListValVORBaseUnknown_var shapes;
  shapes.Append(s.rectangle);
  double c1[2] = {0, 0}, c2[2] = {0, 0}, c3[2] = {0, 0}, c4[2] = {0, 0};
  VORDifShapeServices::GetListOfShapeBoundingBox(shapes, c1, c2, c3, c4, 0);
  r.CheckCorner(n + "corner 1", c1, 8.0, 4.0);
  r.CheckCorner(n + "corner 2", c2, 12.0, 4.0);
  r.CheckCorner(n + "corner 3", c3, 8.0, 6.0);
  r.CheckCorner(n + "corner 4", c4, 12.0, 6.0);
  VORDifShapeServices::GetListOfShapeBoundingBox(shapes, c1, c2, c3, c4, 1);
  r.CheckCorner(n + "with origin corner 1", c1, 0.0, 0.0);
  r.CheckCorner(n + "with origin corner 4", c4, 12.0, 6.0);
}

// The set is shown at (100, 50) under a node turned a quarter and placed
// at (10, 0), which is a navigation instance located at (5, 7); the top
// carries the scale 2.
void ViewPositioning(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "VORDifViewPositioningServices::";
  // Node then set: (x, y) -> (10 - (y + 50), x + 100); the instance's
  // location moves translations by (-5, -7).
  VORMathTransformation2D matrix;
  r.CheckCode(n + "RetrieveObjectMatrixInView",
              VORDifViewPositioningServices::RetrieveObjectMatrixInView(s.set, matrix), S_OK);
  r.CheckPoint(n + "RetrieveObjectMatrixInView maps (0, 0)", matrix * VORMathPoint2D(0.0, 0.0),
               -45.0, 93.0);
  r.CheckPoint(n + "RetrieveObjectMatrixInView maps (1, 0)", matrix * VORMathPoint2D(1.0, 0.0),
               -45.0, 94.0);
  VORMathPoint2D position;
  r.CheckCode(n + "RetrievePositionInView",
              VORDifViewPositioningServices::RetrievePositionInView(s.set, position), S_OK);
  r.CheckPoint(n + "RetrievePositionInView value", position, -45.0, 93.0);
  // Given in the node's system, so the node's quarter turn applies: the
  // set's own placement does not, and the result has length 1.
  VORMathVector2D direction;
  r.CheckCode(n + "RetrieveOrientationInView",
              VORDifViewPositioningServices::RetrieveOrientationInView(
                  s.set, VORMathVector2D(3.0, 0.0), direction),
              S_OK);
  r.CheckPoint(n + "RetrieveOrientationInView value", VORMathPoint2D(direction.x, direction.y), 0.0,
               1.0);
  double scale = 0.0;
  r.CheckCode(n + "RetrieveViewScale",
              VORDifViewPositioningServices::RetrieveViewScale(s.set, scale), S_OK);
  r.CheckNear(n + "RetrieveViewScale value", scale, 2.0);
}

// Cloning a shape into the container, and the representations of the set
// onto a second set.
void Cloning(PelmorphClientReport& r, Symbol& s) {
  const std::string n = "DibShapeRepServices::";
  VORISpecObject_var clone = DibShapeRepServices::CloneFeature(s.rectangle, s.container);
  r.Check(n + "CloneFeature", clone != NULL_var);
  if (clone) {
    r.Check(n + "CloneFeature gives a new feature", !Same(clone, s.rectangle));
    r.Check(n + "CloneFeature keeps the type",
            std::string(clone->GetFeatureTypeName()) == "DifRectangle");
    VORIDif2DShapeAccess_var shape(clone);
    double width = -1.0;
    if (shape) shape->GetWidth(width);
    r.CheckNear(n + "CloneFeature copies the width", width, 4.0);
  }

  VORBaseUnknown_var target = Create(r, s, "DifCompBaseRepresentation");
  if (!target) return;
  r.CheckCode(n + "CloneRepresentations", DibShapeRepServices::CloneRepresentations(s.set, target),
              S_OK);
  VORIDifRepresentationSetAccess_var targetSet(target);
  if (!targetSet) return;
  VORBaseUnknown_var main = targetSet->GetRepresentation();
  r.Check(n + "CloneRepresentations sets a clone of the main representation",
          main != NULL_var && !Same(main, s.representation));
  VORIDifRepresentationAccess_var mainAccess(main);
  VORListValVORBaseUnknown_var geometries;
  if (mainAccess) mainAccess->GetGeometries(geometries);
  r.Check(n + "the clone of the main representation holds one geometry", geometries.Size() == 1);
  VORListValVORBaseUnknown_var complementary = targetSet->GetComplementaryRepresentations();
  r.Check(n + "CloneRepresentations adds a clone of the complementary representation",
          complementary.Size() == 1 && !Same(complementary[1], s.complementary));
}

// Builds the symbol: the contents go into the representations through the
// module's own writers, which the later steps read back.
bool Build(PelmorphClientReport& r, Symbol& s) {
  s.container = VORFeatureContainer::New();
  r.Check("feature modeler gives a container", s.container != NULL_var);
  if (!s.container) return false;
  s.set = Create(r, s, "DifCompBaseRepresentation");
  s.representation = Create(r, s, "DifRepresentation");
  s.complementary = Create(r, s, "DifComplementaryRepresentation");
  s.rectangle = Create(r, s, "DifRectangle");
  s.picture = Create(r, s, "DifRectangle");
  s.text = Create(r, s, "DifText");
  s.polyline = Create(r, s, "DifPolyline");
  s.line = Create(r, s, "DifLine");
  s.circle = Create(r, s, "DifArcCircle");
  s.ellipse = Create(r, s, "DifArcEllipse");
  s.point = Create(r, s, "DifPoint");
  if (!s.set || !s.representation || !s.complementary || !s.rectangle || !s.picture || !s.text)
    return false;

  // Without the representation interfaces the shapes stay loose; the
  // steps that do not need an owner still run.
  VORIDifRepresentationSetAccess_var set(s.set);
  r.Check("VORIDifRepresentationSetAccess query on DifCompBaseRepresentation", set != NULL_var);
  if (set) {
    const std::string m = "VORIDifRepresentationSetAccess::";
    r.CheckCode(m + "SetRepresentation", set->SetRepresentation(s.representation), S_OK);
    r.CheckCode(m + "AddComplementaryRepresentation",
                set->AddComplementaryRepresentation(s.complementary), S_OK);
  }
  VORIDifRepresentationAccess_var representation(s.representation);
  r.Check("VORIDifRepresentationAccess query on DifRepresentation", representation != NULL_var);
  if (representation) {
    const std::string n = "VORIDifRepresentationAccess::";
    r.CheckCode(n + "AddGeometry", representation->AddGeometry(s.rectangle), S_OK);
    r.CheckCode(n + "AddText", representation->AddText(s.text), S_OK);
    r.CheckCode(n + "AddPicture", representation->AddPicture(s.picture), S_OK);
  }

  // The picture: 2 x 2 at (20, 5), so that it widens the representation's box.
  VORIDif2DShapeAccess_var picture(s.picture);
  if (picture) {
    picture->SetPosition(VORMathPoint2D(20.0, 5.0));
    picture->SetWidth(2.0);
    picture->SetHeight(2.0);
  }

  s.top = VORTakeHandedOut<VORBaseUnknown_var>(VORViewNode::CreateTop("view", true, 2.0));
  r.Check("view gives a top node", s.top != NULL_var);
  if (!s.top) return false;
  s.node = VORTakeHandedOut<VORBaseUnknown_var>(
      VORViewNode::CreateChild(s.top, "instance", Placement(10.0, 0.0, 90.0)));
  r.Check("view gives a child node", s.node != NULL_var);
  if (!s.node) return false;
  r.Check("view makes the child a navigation instance",
          VORViewNode::SetNavigationInstance(s.node, 5.0, 7.0));
  r.Check("view shows the representation set",
          VORViewNode::Show(s.node, s.set, VORMathTransformation2D::Translation(100.0, 50.0)));
  return true;
}

}  // namespace

void PelmorphClientScenario::Run(PelmorphClientReport& report) {
  Symbol s;
  bool built = false;
  RunStep(report, "building the symbol", [&] { built = Build(report, s); });
  if (built) {
    // The rectangle's size is set first: the later steps measure it.
    RunStep(report, "VORIDif2DShapeAccess", [&] { ShapeAccess(report, s); });
    RunStep(report, "VORIDifRectangle", [&] { Rectangle(report, s); });
    RunStep(report, "VORIDifBoundingBoxAccess", [&] { RectangularBoxes(report, s); });
    RunStep(report, "arc circle", [&] { ArcCircle(report, s); });
    RunStep(report, "arc ellipse", [&] { ArcEllipse(report, s); });
    RunStep(report, "VORIDifRepresentationAccess", [&] { Representation(report, s); });
    RunStep(report, "VORIDifRepresentationSetAccess", [&] { RepresentationSet(report, s); });
    RunStep(report, "VORDifShapeServices", [&] { ShapeServices(report, s); });
    RunStep(report, "VORDifViewPositioningServices", [&] { ViewPositioning(report, s); });
    RunStep(report, "DibShapeRepServices", [&] { Cloning(report, s); });
  }
  if (s.set) VORViewNode::Hide(s.set);
}
