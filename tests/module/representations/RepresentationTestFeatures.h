// Features of the representation tests: shapes placed in representations,
// representations in sets, and the test feature types that are no shapes.
#pragma once

#include <string>
#include <vector>

#include "PelmorphTestComponents.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"

/// A feature type that answers no VORIDif2DShape.
inline const char* TextType() { return "DifText"; }

/// A rectangle of `width` by `height` at (x, y).
inline VORISpecObject_var NewRectangle(const VORIContainer_var& container, double x, double y,
                                       double width, double height) {
  VORISpecObject_var rectangle = MakeFeature(container, "DifRectangle");
  VORIDif2DShapeAccess_var access(rectangle);
  EXPECT_TRUE(!!access);
  if (!!access) {
    EXPECT_EQ(access->SetPosition(VORMathPoint2D(x, y)), S_OK);
    EXPECT_EQ(access->SetWidth(width), S_OK);
    EXPECT_EQ(access->SetHeight(height), S_OK);
  }
  return rectangle;
}

inline double WidthOf(const VORBaseUnknown_var& shape) {
  double width = -1.0;
  VORIDif2DShapeAccess_var access(shape);
  EXPECT_TRUE(!!access);
  if (!!access) {
    EXPECT_EQ(access->GetWidth(width), S_OK);
  }
  return width;
}

inline VORListValVORBaseUnknown_var GeometriesOf(const VORBaseUnknown_var& representation) {
  VORListValVORBaseUnknown_var geometries;
  VORIDifRepresentationAccess_var access(representation);
  EXPECT_TRUE(!!access);
  if (!!access) {
    EXPECT_EQ(access->GetGeometries(geometries), S_OK);
  }
  return geometries;
}

/// Whether two handles denote the same component.
inline bool Same(const VORBaseUnknown_var& a, const VORBaseUnknown_var& b) {
  return !!a && !!b && a->IsEqual(b.GetPointer()) != 0;
}
