// Arcs with known boxes, shared by the tests of the box routine and of the
// arc features' bounding boxes. Boxes are local (centre at the origin).
#pragma once

#include <limits>
#include <vector>

#include "VORMath.h"

// Lists arcs by their two angles in radians and their radii, each with the box it must give. A
// side of the box lies at an end point of the sweep or, where the sweep crosses an axis, at the
// full radius.
struct ArcBoxCase {
  const char* label;
  double start;
  double end;
  double xRadius;
  double yRadius;
  double xmin;
  double xmax;
  double ymin;
  double ymax;
};

inline const std::vector<ArcBoxCase>& ArcBoxCases() {
  static const double h = 0.70710678118654752;  // cos π/4
  // In the wedge row the sweep from π/4 to 7π/4 crosses π/2, π and 3π/2, so y reaches 1 and -1 and
  // x reaches -2, while the right side stays at the end points: 2 cos π/4 = 2h. The table is built
  // once, on the first call, and the reference stays valid for later calls.
  static const std::vector<ArcBoxCase> cases = {
      {"first quadrant", 0.0, VORPIBY2, 2.0, 2.0, 0.0, 2.0, 0.0, 2.0},
      {"top, through pi/2", VORPI / 4, 3 * VORPI / 4, 1.0, 1.0, -h, h, h, 1.0},
      {"right half, across angle 0", VOR3PIBY2, VORPIBY2, 1.0, 1.0, 0.0, 1.0, -1.0, 1.0},
      {"all but the wedge at 0, ellipse", VORPI / 4, 7 * VORPI / 4, 2.0, 1.0, -2.0, 2 * h, -1.0,
       1.0},
      {"second quadrant, ellipse", VORPIBY2, VORPI, 4.0, 2.0, -4.0, 0.0, 0.0, 2.0},
      {"equal angles: full turn", 1.0, 1.0, 3.0, 2.0, -3.0, 3.0, -2.0, 2.0},
      {"0 to 2 pi: full turn", 0.0, VOR2PI, 3.0, 2.0, -3.0, 3.0, -2.0, 2.0},
      {"beyond one turn: 7 to 8", 7.0, 8.0, 1.0, 1.0, -0.14550003380861376, 0.7539022543433045,
       0.6569865987187893, 1.0},
      {"start >= 0, end < 0: exchanged", VORPI / 4, -VORPI / 4, 1.0, 1.0, h, 1.0, -h, h},
      {"negative start, positive end", -VORPI / 4, VORPI / 4, 1.0, 1.0, h, 1.0, -h, h},
      {"3 to -1: exchanged", 3.0, -1.0, 1.0, 1.0, -0.9899924966004454, 1.0, -0.8414709848078965,
       1.0},
      {"-1 to 3", -1.0, 3.0, 1.0, 1.0, -0.9899924966004454, 1.0, -0.8414709848078965, 1.0},
      {"both negative: -3 pi/2 to -pi/2", -VOR3PIBY2, -VORPIBY2, 1.0, 1.0, -1.0, 0.0, -1.0, 1.0},
      {"an arc of 1e-6 is no full turn", 1.0, 1.0 + 1e-6, 1.0, 1.0, 0.5403014643968849,
       0.5403023058681398, 0.8414709848078965, 0.8414715251097816},
      {"NaN angle: full box", std::numeric_limits<double>::quiet_NaN(), 1.0, 2.0, 1.0, -2.0, 2.0,
       -1.0, 1.0},
  };
  return cases;
}
