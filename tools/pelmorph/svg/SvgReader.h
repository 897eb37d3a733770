// SvgReader: reads an SVG file into an SvgDrawing, the shapes of this
// project in model coordinates.
//
// The XML is read by pugixml: no entity is expanded (a file whose document
// type declares entities is refused), nothing outside the file is
// fetched, and the file's size and the nesting of its elements are
// bounded, so that no file makes the reader crash, loop or grow without
// end. Elements of other namespaces than SVG's (an editor's own data)
// are passed over, and so are descriptions, metadata, definitions and
// paint servers.
//
// Drawn: svg (nested too, with its viewport), g, a; rect, circle, ellipse,
// line, polyline, polygon, path (M L H V C S Q T A Z); text (its text at
// its anchor). transform on any of them (skews included: the image of an
// ellipse under any affine map is an ellipse). The presentation
// attributes and the `style` attribute give fill, stroke, stroke-width,
// stroke-linecap, stroke-linejoin, display, visibility and the opacities
// (only "none" against "drawn" is kept: colours are not).
//
// Refused by name and place, or left out and listed with `skipUnknown`:
// every other element of SVG (image, use, clipPath, mask, filter,
// pattern, marker, symbol, style, script, switch, foreignObject, ...),
// and clip-path, mask, filter and marker properties on drawn elements.
#pragma once

#include <string>
#include <string_view>

#include "SvgDrawing.h"

struct SvgReadOptions {
  /// How far a curve drawn as a polyline may stray, in model units; 0
  /// for 1/10,000 of the larger side of the view box (of the drawing, for
  /// a file without one): a tenth of a pixel when it is drawn 1,000 pixels
  /// wide.
  double tolerance = 0;
  bool skipUnknown = false;
};

class SvgReader {
 public:
  static constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
  static constexpr int kMaxDepth = 256;

  /// Whether `text` starts as an SVG file does: after an optional byte
  /// order mark, XML declaration, comments and document type, an element
  /// named svg (with or without a prefix).
  static bool LooksLikeSvg(std::string_view text);

  /// Reads `text`, the contents of `file` (named in errors). Throws
  /// DocumentError naming the file, the line and column where known, and
  /// the problem: XML that is not well formed, a document type that
  /// declares entities, a root that is not svg, a value that cannot be
  /// read, an element that is refused. Nothing is half read: the drawing
  /// is returned whole or not at all.
  static SvgDrawing Read(std::string_view text, const std::string& file,
                         const SvgReadOptions& options);
};
