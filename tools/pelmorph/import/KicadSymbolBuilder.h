// KicadSymbolBuilder: one KiCad symbol made into features of a document,
// the symbol and every shape through the shape maker (the host's
// CreateFeature, then the module's own operations); what the module has
// no operation for (properties, styles, a pin's fields) through the
// features' attribute access.
//
// What each item becomes (ids in brackets, REP being NAME:UNIT:STYLE):
// - rectangle: a DifRectangle at its centre [REP/rectangleK];
// - polyline: a DifLine for two points, else a DifPolyline, positioned at
//   the centre of its vertices' extent, the vertices relative to it
//   [REP/lineK, REP/polylineK]; one point is a line of no length;
// - circle: a full DifArcCircle [REP/circleK];
// - arc: a DifArcCircle through its three points, counter-clockwise from
//   its start angle (KicadGeometry: a full circle when start and end meet,
//   an arc of radius 0 for a point, a polyline for collinear points)
//   [REP/arcK];
// - bezier: with `curves` "polyline" a DifPolyline within 0.001 mm of it
//   [REP/polylineK] (KicadImport refuses it otherwise);
// - text: a DifSymbolText in the representation's texts [REP/textK];
// - text box: a DifTextBox (a rectangle with its text) [REP/textboxK];
// - pin: a DifPin, the line from its connection point (the first vertex)
//   outwards, which aggregates a DifPoint at the connection point
//   [REP/pinK, REP/pinK.end] and its alternates [REP/pinK.altJ];
// - property: a DifProperty of the container [NAME/FIELD];
// - stroke and fill: a DifGraphicStyle of the container for each
//   combination other than the defaults, listing its shapes
//   [NAME/styleK]; a shape is filled unless its fill is "none".
// The container is a DifLibrarySymbol [NAME], its representation set a
// DifCompBaseRepresentation [NAME:set], whose main representation is
// NAME:1:1 and current one the main one.
#pragma once

#include <cstddef>
#include <string>

#include "ImportFormats.h"
#include "KicadLibrary.h"
#include "SymbolDocument.h"

class KicadSymbolBuilder {
 public:
  /// The tolerance of a curve drawn as a polyline (mm).
  static constexpr double kCurveTolerance = 0.001;

  KicadSymbolBuilder(SymbolDocument& document, const ImportOptions& options);

  /// Makes `symbol`, with the graphics and pin settings of `root` (the
  /// symbol itself when it extends none), as a new symbol of the document.
  /// `file` names the library in messages. Throws DocumentError at the
  /// item the module or the feature modeler refused.
  void Build(const kicad::Symbol& symbol, const kicad::Symbol& root, const std::string& file);

  std::size_t Representations() const { return _representations; }
  std::size_t Features() const { return _features; }
  /// Beziers drawn as polylines.
  std::size_t Curves() const { return _curves; }

 private:
  SymbolDocument& _document;
  const ImportOptions& _options;
  std::size_t _representations = 0, _features = 0, _curves = 0;
};
