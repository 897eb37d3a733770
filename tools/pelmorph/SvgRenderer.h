// SvgRenderer: `pelmorph render`, a picture of each representation.
//
// Each representation gets a panel, side by side, labelled with its id.
// Its geometries are drawn in the model's frame (y axis up) from what the
// module says of them: the local matrix (GetMatrix) places each shape;
// width and height, corner radius, radii and angles, and the document's
// vertices give its outline. With boxes, each shape's box corners and the
// representation's box are drawn over it. The panel's extent is the
// representation's box with the origin, with a margin.
#pragma once

#include <ostream>
#include <string>

#include "SymbolDocument.h"

class SvgRenderer {
 public:
  /// Writes the SVG document to `out`. Shapes the module cannot place are
  /// left out and named in an XML comment.
  static void Render(SymbolDocument& document, std::ostream& out, bool boxes);
  /// The width of the lines Render draws a representation with (0 when
  /// the feature is no representation).
  static double StrokeWidth(VORBaseUnknown* representation);
  /// The element Render draws for one geometry (its outline in a group
  /// that carries the shape's id and local matrix), drawn with lines of
  /// width `stroke`; empty when the module cannot place it.
  static std::string ShapeElement(SymbolDocument& document, VORBaseUnknown* geometry,
                                  double stroke);
};
