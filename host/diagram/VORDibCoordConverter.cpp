// VORDibCoordConverter: composes the placements along a view path once, so
// that each conversion is one product.
#include "VORDibCoordConverter.h"

VORDibCoordConverter::VORDibCoordConverter() = default;
VORDibCoordConverter::~VORDibCoordConverter() = default;

// Element 0 is the top: its own placement is not part of the top's system.
void VORDibCoordConverter::ModifyBasePath(const VORPathElement& path) {
  VORMathTransformation2D composed;
  for (int index = 1; index < path.GetSize(); ++index)
    composed = composed * path.GetPlacement(index);
  _leafToTop = composed;
}

VORMathTransformation2D VORDibCoordConverter::LeafToTop(
    const VORMathTransformation2D& value) const {
  return _leafToTop * value;
}

VORMathVector2D VORDibCoordConverter::LeafToTop(const VORMathVector2D& value) const {
  return _leafToTop * value;
}

VORMathPoint2D VORDibCoordConverter::LeafToTop(const VORMathPoint2D& value) const {
  return _leafToTop * value;
}
