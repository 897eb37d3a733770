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

#include <array>
#include <optional>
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
    /// The features' drawings handed out with the panels (PanelScale::
    /// items) instead of written: the picture keeps the panels, their
    /// labels, frames and notes and the origin marks.
    bool featuresApart = false;
  };

  /// An extent that holds nothing: xMin, yMin above xMax, yMax.
  static constexpr std::array<double, 4> kNoExtent = {1e308, 1e308, -1e308, -1e308};

  /// One feature (a shape, a text or a picture) as a panel draws it, in
  /// the panel's model units, y up.
  struct Item {
    enum Kind { Rectangle, Polyline, Arc, Point, Text, Picture };
    Kind kind = Rectangle;
    std::string id;
    /// Rectangle, Polyline, Arc: the shape's local frame placed in the
    /// panel (the module's coefficients).
    VORMathTransformation2D placement;
    /// Rectangle: width, height and corner radius; Polyline: its
    /// vertices, x1 y1 x2 y2 ... in its local frame; Point and Text:
    /// where it stands; Picture: its four corners.
    std::vector<double> values;
    /// Arc: its path ("M ... A ..."); Text: what it says; Picture: its source.
    std::string text;
    bool filled = false;
    /// The module's box under the placement, as xMin, yMin, xMax, yMax,
    /// for a shape that has one.
    std::optional<std::array<double, 4>> bounds;
    /// What the panel's extent takes in for it (its outline, box and
    /// place), as xMin, yMin, xMax, yMax.
    std::array<double, 4> extent = kNoExtent;
    /// Where the panel places the frame the feature lies in: none in a
    /// representation's panel, its owner's matrix in the view's.
    VORMathTransformation2D frame;
  };

  /// A panel as drawn: the id of the feature it shows ("view" for the
  /// view's), its scale in pixels a model unit, and with `featuresApart`
  /// what it draws, in order; `frame` is the part of the model its frame
  /// shows (xMin, yMin, xMax, yMax: what it draws, with a margin).
  struct PanelScale {
    std::string id;
    double scale;
    std::vector<Item> items;
    std::array<double, 4> frame = kNoExtent;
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
  /// What Render draws for one feature in a representation's panel, or
  /// with `inView` in the view's panel (none when it cannot be drawn
  /// there).
  static std::vector<Item> FeatureItems(SymbolDocument& document, VORISpecObject* feature,
                                        bool inView = false);
  /// `item` as the editor's page takes it: a JSON array holding every
  /// number the SVG element has, written as the element writes it
  /// (docs/EDITOR.md), appended to `out`. A point's radius and the size
  /// of a text depend on the `scale` of the panel, in pixels a model unit.
  static void AppendItemJson(std::string& out, const Item& item, double scale);
  /// How Render draws features, as a JSON object for the page: the
  /// colours and font sizes of docs/EDITOR.md.
  static std::string StyleJson();
};
