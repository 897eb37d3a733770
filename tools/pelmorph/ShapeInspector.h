// ShapeInspector: what `pelmorph inspect` reports, gathered through the
// module's interfaces.
//
// For every 2D shape: type, position, width, height, angle, fill, the
// radii and angles of arcs, the corner radius of rectangles, the local
// matrix, the matrix in the view (when the document has a view), the owner
// and the box corners under the shape's own matrix. For every
// representation its box limits with and without the origin; for every
// representation set its main, complementary and current representations.
// An operation that fails is shown with its result code and the module's
// reports about the item; an interface the feature does not answer is
// listed as unavailable.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>

#include "SymbolDocument.h"

class ShapeInspector {
 public:
  static nlohmann::json Inspect(SymbolDocument& document);
  /// The entry Inspect gives for one feature (a shape, a representation
  /// or a set, with the module's reports about it), or null for a feature
  /// of another type.
  static nlohmann::json InspectFeature(SymbolDocument& document, VORISpecObject* feature);
  /// The readable form of Inspect's result; `colour` adds terminal colours.
  static void PrintTable(const nlohmann::json& inspection, std::ostream& out, bool colour);
};
