// SvgExport: a symbol as a plain SVG drawing, and as a PNG picture of it,
// the SVG and PNG rows of ExportFormats.
//
// What is written is the symbol as a user would put it on a web page: its
// shapes and texts, no panel, label or box. The symbol is a symbol
// container (its set's current representation, else its main one), a
// representation set, or a representation, chosen with --symbol or the
// only one the document has. Everything is read through the module: each
// shape's placement (GetMatrix), size, corner radius, radii and arc
// angles, and whether it is filled; polylines by their vertices.
//
// Units are the document's, with the y axis turned down about the middle
// of the view box: the representation's own (an SVG import keeps it), else
// the box the module gives the representation grown by half the widest
// stroke. Strokes follow the shapes' graphic styles (width, caps, joins,
// colour; none for a style that is not stroked), in currentColor unless a
// style gives a colour; a filled shape is filled with its stroke's colour.
// A shape without a style is stroked 1 unit wide. The attributes most
// shapes share are written once, on the root. Points, which have no
// picture, are left out and said in a note.
#pragma once

#include "ExportFormats.h"

class SvgExport {
 public:
  /// Writes the chosen symbol as SVG. Throws DocumentError naming the
  /// document when no symbol or several can be chosen, or what is named
  /// is none.
  static void WriteSvg(SymbolDocument& document, std::ostream& out, const std::string& outputName,
                       const ExportOptions& options, ExportReport* report);
  /// The same drawn into PNG, `options.size` pixels on its larger side
  /// (0: the SVG's own size).
  static void WritePng(SymbolDocument& document, std::ostream& out, const std::string& outputName,
                       const ExportOptions& options, ExportReport* report);
};
