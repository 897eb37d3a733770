// ShapeInspector: what `pelmorph inspect` reports, gathered through the
// module's interfaces (and, for what the module has no interface for, the
// feature's own attributes), written item by item as it goes.
//
// Every feature of the document is listed once, in its section:
// - shapes: what the module answers for the shape's type: position, and
//   but for points width, height, angle and fill; the radii of arcs
//   (lengths, "radius", "xRadius", "yRadius") and the parameters they are
//   stored by (fractions of the box, "radiusParameter", ...), their start
//   and end angles, a rectangle's corner radius; a polyline's or line's vertices;
//   the local matrix, the owner, the box corners under the local matrix;
//   in a document with a view, the matrix in the view and the view's
//   scale. A point is asked nothing about width, height, angle, fill or a
//   box, which it has not; an owner or a place in the view is asked only
//   where the module can answer it, and otherwise said missing and why.
// - texts, pictures, groups, symbol containers (their attributes);
// - representations: their geometries, texts and pictures and the box of
//   those that have one (the others are named as left out);
// - representation sets: main, complementary and current representation;
// - other features: their type.
// Every angle is in degrees, the arcs' too (the document keeps those in
// radians). The document's view (its top, nodes and scale) heads the
// report. An
// operation that fails is shown with its result code; the module's reports
// appear under the item they concern (in the table, with `verbose` only).
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>

#include "SymbolDocument.h"

class ShapeInspector {
 public:
  /// How the inspection is written: as a table for people (`colour` adds
  /// terminal colours, `verbose` the module's reports under their items)
  /// or as one JSON document, one item a line, whose numbers read back as
  /// the same doubles (the reports always under their items).
  struct Style {
    bool json = false;
    bool colour = false;
    bool verbose = false;
  };
  /// Writes the inspection of `document` to `out` in `style`. `progress`
  /// is told the features done.
  static void Inspect(SymbolDocument& document, const std::string& modulePath, const Style& style,
                      std::ostream& out,
                      const std::function<void(std::size_t, std::size_t)>& progress = nullptr);
  /// The item Inspect gives for one feature, as JSON, with the module's
  /// reports about it.
  static nlohmann::json InspectFeature(SymbolDocument& document, VORISpecObject* feature);
};
