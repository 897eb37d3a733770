// SvgDrawing: what an SVG file draws, in the terms of this project's
// shapes, before any feature is made.
//
// Coordinates are model coordinates: the SVG's user units of its root (the
// units of its view box), with the y axis turned up by a reflection about
// the middle of the view box, so that the view box keeps its numbers
// (x from x0 to x0 + w, y from y0 to y0 + h) and a drawing keeps its place
// in it. Angles of shapes are in degrees, arc angles in radians, counter-
// clockwise from the shape's local x axis, as the module keeps them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

/// How an outline is stroked and whether it is filled.
struct SvgStyle {
  bool filled = false;
  /// 0: not stroked. In model units.
  double strokeWidth = 1;
  std::string lineCap = "butt";    ///< "butt", "round" or "square"
  std::string lineJoin = "miter";  ///< "miter", "round" or "bevel" ("arcs" and
                                   ///< "miter-clip" are read as "miter")
  bool operator==(const SvgStyle& o) const {
    return filled == o.filled && strokeWidth == o.strokeWidth && lineCap == o.lineCap &&
           lineJoin == o.lineJoin;
  }
};

struct SvgPoint {
  double x = 0, y = 0;
};

/// One shape of the drawing, in user-level values.
struct SvgShape {
  enum Kind {
    Rectangle,   ///< centre, width, height, angle, cornerRadius
    Line,        ///< two vertices
    Polyline,    ///< two or more vertices; closed when the last equals the first
    ArcCircle,   ///< centre, radiusX (= radiusY), startAngle < endAngle
    ArcEllipse,  ///< centre, radiusX, radiusY, angle, startAngle < endAngle
    Text         ///< text at centre (its anchor point)
  };
  Kind kind = Polyline;
  SvgStyle style;
  SvgPoint centre;
  double width = 0, height = 0;  ///< Rectangle
  double angle = 0;              ///< degrees: Rectangle, ArcEllipse
  double cornerRadius = 0;       ///< Rectangle
  double radiusX = 0, radiusY = 0;
  double startAngle = 0, endAngle = 0;  ///< radians; a full turn is 2π apart
  std::vector<SvgPoint> vertices;       ///< Line, Polyline: absolute
  std::string text;                     ///< Text
  /// Where it comes from, for messages: "path at 12:3".
  std::string source;
};

/// An element the drawing leaves out, and why.
struct SvgLeftOut {
  std::string element;  ///< its name
  std::string place;    ///< "LINE:COLUMN"
  std::string why;
};

struct SvgDrawing {
  /// From the root's <title>, else its id (empty: the caller names it).
  std::string name;
  /// x, y, width, height of the part of the plane the file shows.
  std::optional<std::array<double, 4>> viewBox;
  std::vector<SvgShape> shapes;
  /// Curves (C, S, Q, T), and arcs in filled outlines, drawn as polylines
  /// within `tolerance` (model units).
  std::size_t curvesApproximated = 0;
  double tolerance = 0;
  /// What is not exact: filled paths of several subpaths (each filled on
  /// its own), strokes under uneven scales, ... One line each.
  std::vector<std::string> approximations;
  /// Elements that draw nothing (no fill and no stroke, hidden), and
  /// unknown elements left out with `skipUnknown`.
  std::vector<SvgLeftOut> leftOut;
};
