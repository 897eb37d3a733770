// SvgImport: SVG drawings as symbol documents, the SVG row of
// ImportFormats.
//
// A file is known as SVG by its content: an element svg first
// (SvgReader::LooksLikeSvg). The drawing becomes one symbol container,
// named after the drawing's <title>, else its root's id, else the file,
// with one representation holding its shapes, made through the module
// (ShapeMaker); the shapes' strokes are kept in graphic styles of the
// container, and the view box on the representation. SvgReader says what
// each element becomes.
#pragma once

#include "ImportFormats.h"
#include "SvgDrawing.h"

class SvgImport {
 public:
  /// A file (not a folder) whose head LooksLikeSvg.
  static bool Recognizes(const ImportInput& input);
  /// Reads the drawing whole, then makes its symbol in `document`, as one
  /// undo step. Throws DocumentError naming the file, the line and column
  /// and the problem: XML that is not well formed, an element that is
  /// refused (unless `skipUnknown`), a shape the module refuses. Notes on
  /// what was made, left out and approximated go to `report`.
  static void Import(const ImportInput& input, SymbolDocument& document,
                     const ImportOptions& options, ImportReport* report);

  /// Makes the symbol of `drawing` (read from `file`) in `document` under
  /// `name`, as Import does once the file is read.
  static void Make(const SvgDrawing& drawing, const std::string& file, const std::string& name,
                   SymbolDocument& document, ImportReport* report);
};
