// PelmorphModule: the VORPelmorph module as the tool loads and calls it.
//
// Load finds the module file (an explicit path, else PELMORPH_MODULE, else
// lib/libVORPelmorph.so next to the tool's bin folder), loads it with the
// host's module loader and looks up the module's static services by their
// exported names. A service the module does not export yet is reported as
// unavailable by the caller; the tool never stands in for it.
#pragma once

#include <string>

#include "DibShapeRepServices.h"
#include "VORDifShapeServices.h"
#include "VORDifViewPositioningServices.h"

class PelmorphModule {
 public:
  using ListBoxService = decltype(&VORDifShapeServices::GetListOfShapeBoundingBox);
  using MatrixInViewService = decltype(&VORDifViewPositioningServices::RetrieveObjectMatrixInView);
  using ViewScaleService = decltype(&VORDifViewPositioningServices::RetrieveViewScale);
  using CloneRepresentationsService = decltype(&DibShapeRepServices::CloneRepresentations);
  using CloneFeatureService = decltype(&DibShapeRepServices::CloneFeature);

  /// Loads the module once per process. On failure returns false and says
  /// why in `error` (the path tried and the loader's reason).
  static bool Load(const std::string& explicitPath, const std::string& toolPath,
                   std::string* error);
  /// The path the module was loaded from, or empty.
  static const std::string& Path();

  /// The services, or null when the loaded module does not export them.
  static ListBoxService ListBox();
  static MatrixInViewService MatrixInView();
  static ViewScaleService ViewScale();
  static CloneRepresentationsService CloneRepresentations();
  static CloneFeatureService CloneFeature();
};
