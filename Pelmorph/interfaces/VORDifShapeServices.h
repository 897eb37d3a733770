// VORDifShapeServices: the box around a list of shapes.
#pragma once

#include "VORLists.h"
#include "VORPelmorphExport.h"

class ExportedByVORPelmorph VORDifShapeServices {
 public:
  VORDifShapeServices() = default;
  VORDifShapeServices(const VORDifShapeServices&) = default;
  VORDifShapeServices& operator=(const VORDifShapeServices&);
  VORDifShapeServices& operator=(VORDifShapeServices&&);

  /// The axis-aligned box, in the shapes' common frame, around the boxes of
  /// `shapes` placed by their own matrices; with `withOrigin` non-zero it
  /// also holds (0, 0). Each corner receives two doubles, x then y:
  /// corner1 (xmin, ymin), corner2 (xmax, ymin), corner3 (xmin, ymax),
  /// corner4 (xmax, ymax). An empty list, or a first shape that cannot be
  /// measured, leaves the corners as they were; a later shape that cannot
  /// be measured is skipped.
  static void GetListOfShapeBoundingBox(const VORListValVORBaseUnknown_var& shapes,
                                        double* const corner1, double* const corner2,
                                        double* const corner3, double* const corner4,
                                        int withOrigin);
};
