// VORDibCoordConverter: expresses values of a path's last element (the
// leaf) in the system of its first element (the top), by composing the
// placements of the elements 1..n-1.
#pragma once

#include "VORMath.h"
#include "VORPathElement.h"

class ExportedByVORHost VORDibCoordConverter {
 public:
  VORDibCoordConverter();
  ~VORDibCoordConverter();
  /// Takes the path whose placements are composed (a path of one element
  /// or none converts nothing). Until a path is given, LeafToTop is the
  /// identity.
  void ModifyBasePath(const VORPathElement& path);
  VORMathTransformation2D LeafToTop(const VORMathTransformation2D& value) const;
  /// Vectors: the linear part only.
  VORMathVector2D LeafToTop(const VORMathVector2D& value) const;
  VORMathPoint2D LeafToTop(const VORMathPoint2D& value) const;

 private:
  VORMathTransformation2D _leafToTop;
};
