// SvgOutline: an outline of an SVG drawing (a path, or a shape that the
// module's shapes cannot take as it is) in model coordinates, and how it
// becomes the module's shapes.
//
// A stroked outline becomes, subpath by subpath: a polyline (or a line,
// for one segment) for each run of lines and curves, the curves drawn as
// polylines within the tolerance; an arc of a circle or of an ellipse for
// each run of arcs of one ellipse (two half circles are one full circle).
// A closed subpath that starts and ends in a run of lines makes one run of
// them. Where a run of lines meets an arc, the two shapes have their own
// caps instead of a join.
//
// A filled subpath must stay one shape, since shapes are filled each on
// its own: lines and curves make one polyline; arcs of one ellipse make
// one arc (its fill is closed by the chord, as the subpath's), with a
// line for a closing chord that is stroked; anything else makes one
// polyline with its arcs drawn within the tolerance too. The subpaths of
// a path filled in several are made one polygon (joined by bridges gone
// over both ways, which add nothing), so that its holes stay holes, and
// their strokes are made as for a stroked outline; its fill is drawn by
// the nonzero rule (an even-odd path is said in the approximations).
#pragma once

#include <string>
#include <vector>

#include "SvgDrawing.h"
#include "SvgGeometry.h"

struct SvgPiece {
  enum Kind { Line, Arc, Cubic, Quadratic };
  Kind kind = Line;
  /// From p[0] to p[1] (Line, and Arc: its end points as the path gives
  /// them), through p[0..3] (Cubic), p[0..2] (Quadratic).
  SvgPoint p[4];
  SvgEllipseArc arc;  ///< Arc
  /// Where the piece ends.
  SvgPoint End() const { return kind == Cubic ? p[3] : kind == Quadratic ? p[2] : p[1]; }
};

struct SvgSubpath {
  SvgPoint start;
  std::vector<SvgPiece> pieces;
  bool closed = false;  ///< ends with Z (the closing line is a piece)
};

struct SvgOutline {
  std::vector<SvgSubpath> subpaths;
  SvgStyle style;
  bool evenOdd = false;  ///< filled by the even-odd rule
  std::string source;    ///< "path at 12:3"
};

struct SvgShapeLimits {
  double tolerance = 0;  ///< > 0, in model units
  /// Lengths below this count as zero (centres and radii of arcs that
  /// continue each other).
  double epsilon = 0;
  std::size_t maxSegmentsPerCurve = 1 << 16;
};

/// Appends the shapes of `outline` to `drawing`. Throws std::length_error
/// ("has a curve that takes more than ...", to follow the outline's name)
/// when a curve would take more than the limit's segments at this
/// tolerance.
void AppendOutlineShapes(const SvgOutline& outline, const SvgShapeLimits& limits,
                         SvgDrawing* drawing);

/// The shape of one arc (an ArcCircle when its radii are equal and it has
/// no turn, else an ArcEllipse), angles from 0 to 2π for a full turn, else
/// with the start in [0, 2π).
SvgShape ArcShape(const SvgEllipseArc& arc, const SvgStyle& style, const std::string& source);
