// KicadExport: a symbol document as a KiCad symbol library, the KiCad row
// of ExportFormats.
//
// Each symbol container with a representation set becomes a symbol named
// as the container. A representation NAME:UNIT:STYLE is that unit and body
// style; the others are numbered on, the main one first. The geometry is
// read through the module (placement, size, radius, angles) and placed as
// the module places it:
// - a rectangle stays one when it is not turned (a turn by a multiple of
//   90 degrees included); a turned one, or one with rounded corners,
//   becomes a closed polyline (the corners within 0.001 mm);
// - lines and polylines are polylines; an arc of a circle is an arc by
//   its start, middle and end points, a full one a circle; an arc of an
//   ellipse becomes a polyline within 0.001 mm; a point, a polyline of no
//   length;
// - a pin is a pin from its connection point, with the fields it keeps;
//   texts and text boxes keep how they are set; properties are the
//   container's (KiCad's own four keep their numbers 0 to 3), or, for a
//   container that has none, Reference "U" and Value NAME;
// - stroke and fill come from the container's styles; a filled shape
//   without one is filled with the body's background.
// Every approximation and everything left out (pictures, a feature KiCad
// has no item for) is named in a note. An item every unit (or every body
// style) draws alike is written once, common to them, as KiCad does.
#pragma once

#include <ostream>
#include <string>

#include "ExportFormats.h"
#include "KicadLibrary.h"

class KicadExport {
 public:
  /// The library of the document's symbol containers (every one, or those
  /// `options` names). Throws DocumentError naming the document for a
  /// container it names that the document does not hold.
  static kicad::Library Library(SymbolDocument& document, const ExportOptions& options,
                                ExportReport* report);
  /// Writes Library(document) as a `.kicad_sym` file.
  static void Write(SymbolDocument& document, std::ostream& out, const std::string& outputName,
                    const ExportOptions& options, ExportReport* report);
};
