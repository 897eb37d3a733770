// VOREDifRepresentationAccess: the contents of a representation, "DifRepresentation"
// or "DifComplementaryRepresentation": its geometries, texts and pictures,
// kept in the feature's list attributes, and the box of its geometries and
// pictures.
#pragma once

#include "VORIDifRepresentationAccess.h"
#include "VORPelmorphModule.h"

class VOREDifRepresentationAccess : public VORIDifRepresentationAccess {
  VORDeclareExtensionClass(VOREDifRepresentationAccess);

 public:
  /// The readers append the list's features, in list order, behind what
  /// the caller's list already holds; an empty attribute leaves it as it
  /// is. E_UNEXPECTED after a report when the feature has no attribute
  /// access or attribute, or a value reads back null (the values appended
  /// before it stay).
  HRESULT GetGeometries(VORListValVORBaseUnknown_var& geometries) override;
  /// Appends `geometry`, which must be a 2D shape. E_UNEXPECTED after a
  /// report, with nothing written, for anything else (null included), or
  /// when the write is refused. Duplicates are listed again; no event.
  HRESULT AddGeometry(VORBaseUnknown* geometry) override;
  HRESULT GetTexts(VORListValVORBaseUnknown_var& texts) override;
  /// Appends any feature to the texts; failures as AddGeometry's.
  HRESULT AddText(VORBaseUnknown* text) override;
  HRESULT GetPictures(VORListValVORBaseUnknown_var& pictures) override;
  /// Appends any feature to the pictures; failures as AddGeometry's.
  HRESULT AddPicture(VORBaseUnknown* picture) override;
  /// The box of the geometries and pictures (texts take no part), as
  /// VORDifShapeServices::GetListOfShapeBoundingBox gives it. On failure,
  /// or with nothing to measure, the corners stay as the caller gave them.
  void GetBoundingBoxCorners(double* corner1, double* corner2, double* corner3, double* corner4,
                             int withOrigin) override;
  /// The same box as limits; always writes all four, 0.0 each when there
  /// is no box.
  void GetBoundingBoxLimits(double& xMin, double& xMax, double& yMin, double& yMax,
                            int withOrigin) override;
};
