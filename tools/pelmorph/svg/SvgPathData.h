// SvgPathData: the reading of SVG's path data (the `d` of a path), of its
// number lists (`points`, `viewBox`) and of its transform lists.
//
// Commands M L H V C S Q T A Z, absolute (upper case) and relative (lower
// case), with implicit repetition, as SVG's grammar gives them; the result
// is absolute: H and V become lines, S and T get their reflected control
// points. Path data that does not follow the grammar is refused whole (a
// renderer would draw up to the fault; a drawing cut short is worse than
// none), with the character where it went wrong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SvgDrawing.h"
#include "SvgGeometry.h"

struct SvgSegment {
  enum Kind { Move, Line, Cubic, Quadratic, Arc, Close };
  Kind kind = Move;
  /// Where the segment ends; for Close, the start of its subpath.
  SvgPoint to;
  /// Cubic: both control points; Quadratic: the first.
  SvgPoint control1, control2;
  /// Arc: radii, turn of the x axis in degrees, flags.
  double rx = 0, ry = 0, rotation = 0;
  bool largeArc = false, sweep = false;
};

/// Reads `d`. On a fault returns false and says in `problem` what and where
/// ("at character 12: expected a number"); `segments` then holds nothing.
bool ParseSvgPath(std::string_view d, std::vector<SvgSegment>* segments, std::string* problem);

/// Reads a list of numbers separated by blanks and/or commas. False with
/// `problem` on anything else.
bool ParseSvgNumbers(std::string_view text, std::vector<double>* numbers, std::string* problem);

/// Reads one SVG number at `*at` in `text`, after blanks; advances `*at`
/// past it. False (with `*at` unchanged) when there is none there or it is
/// out of the range of a double.
bool ReadSvgNumber(std::string_view text, std::size_t* at, double* value);

/// Reads a transform list: matrix, translate, scale, rotate (about a
/// point), skewX and skewY, separated by blanks or commas; the first
/// applies last, as SVG composes them. False with `problem` on anything
/// else (an unknown function, a wrong number of arguments).
bool ParseSvgTransform(std::string_view text, SvgMatrix* matrix, std::string* problem);
