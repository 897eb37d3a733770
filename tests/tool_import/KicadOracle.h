// KicadOracle: what a KiCad library's geometry says each unit and body
// style of each symbol covers, worked out here from the file alone and
// from geometry (the circle through three points, the side of the chord
// the middle point lies on, the axis extremes), never from the importer.
//
// Its own reading of the file is a plain tree of lists, enough for the
// libraries the tests read.
#pragma once

#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace oracle {

struct Box {
  double xMin = std::numeric_limits<double>::infinity(), xMax = -xMin, yMin = xMin, yMax = -xMin;
  /// How far the file's own figures disagree (the old arc form).
  double slack = 0;
  void Add(double x, double y);
  bool Empty() const { return !(xMin <= xMax); }
};

/// The box of each unit and style of a symbol, by (unit, style).
using SymbolBoxes = std::map<std::pair<int, int>, Box>;

struct Census {
  std::size_t symbols = 0, derived = 0, representations = 0, pins = 0, items = 0;
};

/// Every symbol of the library text `text`, by name; derived symbols have
/// their root's boxes.
std::map<std::string, SymbolBoxes> Boxes(const std::string& text, Census* census = nullptr);

}  // namespace oracle
