// Arcs of the arc-box benchmarks: the same random arcs for every side,
// their exact boxes, and cairo's extents of them.
#pragma once

#include <cairo.h>

#include <cstddef>
#include <vector>

/// An arc of a circle about the origin, counter-clockwise from `start` to
/// `end` (radians, 0 <= start < 2π, start < end < start + 2π).
struct ArcSample {
  double start;
  double end;
  double radius;
};

/// An axis-aligned box in the arc's frame.
struct ArcBox {
  double xmin, ymin, xmax, ymax;
};

/// `count` arcs drawn from a fixed seed, so every run measures the same
/// arcs. Spans keep clear of a full turn and of zero, where the module's
/// angle tolerance (and not the geometry) decides.
std::vector<ArcSample> MakeRandomArcs(std::size_t count, unsigned seed);

/// The exact box: end points and the axis points inside the arc, in long
/// double.
ArcBox ExactArcBox(const ArcSample& arc);

/// cairo's extents of the arc drawn as a new path on `cr`.
ArcBox CairoArcBox(cairo_t* cr, const ArcSample& arc);

/// Largest difference between corresponding limits of two boxes.
double BoxDeviation(const ArcBox& a, const ArcBox& b);
