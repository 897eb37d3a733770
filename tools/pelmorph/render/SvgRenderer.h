// SvgRenderer: `pelmorph render`, pictures of a document's symbols.
//
// Panels stand side by side, each labelled. By default there is a panel
// for every representation (its geometries, texts and pictures), then one
// for every symbol container that no other container or group holds (its
// components, groups drawn with their members, and the current, else the
// main, representation of its representation set), then one for every
// group no container or group holds. With `view`, one panel shows the
// document's view: every shown feature drawn as it is placed there (a
// representation set by its current, else main, representation).
//
// Drawing follows what the module says: a shape is placed by its local
// matrix (GetMatrix) in its owner's frame, and in the view by its owner's
// matrix there (GetMatrixInView, or the view positioning services for
// what is no shape); width, height, corner radius, radii and angles give
// its outline; polylines and lines are drawn from their vertices. Texts
// stand at their position, pictures are drawn as their framed box (the
// position its centre, width and height its size) with the source named.
// The model's y axis points up.
//
// A panel spans what it draws (and its frame's origin, outside the view),
// with a margin. Each panel is scaled to the same height unless
// `sameScale` asks for one scale for all, so that sizes compare. With
// `boxes`, each shape's box and each representation's box are drawn; a
// box that does not exist is said missing in the panel's label, never
// drawn at the origin. Each panel carries `data-origin` (the pixel of its
// frame's origin) and `data-scale` (pixels per model unit).
//
// Strokes are 1.5 pixels wide at the picture's size, or at the size of
// the raster it is drawn into (`rasterSide`); in a viewer that knows
// `vector-effect: non-scaling-stroke` they stay 1.5 pixels at every zoom,
// so that a drawing of thousands of small shapes shows them apart when
// looked at closely.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "SymbolDocument.h"

class SvgRenderer {
 public:
  struct Options {
    bool boxes = false;
    bool view = false;
    bool sameScale = false;
    /// The style sheet that keeps strokes 1.5 pixels wide at every zoom;
    /// off for a page that has its own (and refuses inline style), and
    /// for a raster (below).
    bool strokeStyle = true;
    /// The larger side, in pixels, of the raster the picture is drawn
    /// into (a PNG of a given size), the other in proportion; 0 for the
    /// picture's own size. Strokes are 1.5 of the raster's pixels.
    double rasterSide = 0;
    /// When set, the panel of this feature alone (a representation, a
    /// symbol container or a group of the document).
    VORISpecObject* only = nullptr;
    /// The drawing alone: no label, frame, notes or origin mark (a
    /// catalogue's picture).
    bool plain = false;
  };
  /// A panel as drawn: the id of the feature it shows ("view" for the
  /// view's) and its scale, in pixels a model unit.
  struct PanelScale {
    std::string id;
    double scale;
  };
  /// Writes the SVG document to `out` and returns its panels, in order.
  /// Features that cannot be drawn are named in an XML comment; with
  /// `view` and no view in the document, the panel says so.
  static std::vector<PanelScale> Render(SymbolDocument& document, std::ostream& out,
                                        const Options& options);
  /// Render's picture drawn into a PNG image of `size` pixels on its
  /// larger side (0: the picture's own size), strokes 1.5 of its pixels;
  /// throws as PngPicture::Write does, naming `outputName`.
  static std::vector<PanelScale> RenderPng(SymbolDocument& document, int size, std::ostream& out,
                                           const std::string& outputName, const Options& options);
  /// What Render draws for one shape in a representation's panel drawn
  /// at `scale` pixels a model unit, or with `inView` in the view's panel
  /// (empty when it cannot be drawn there).
  static std::string ShapeElement(SymbolDocument& document, VORISpecObject* shape, double scale,
                                  bool inView = false);
};
