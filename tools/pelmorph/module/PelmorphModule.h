// PelmorphModule: the VORPelmorph module as the tool loads and calls it.
//
// Load finds the module file (an explicit path, else PELMORPH_MODULE, else
// the module installed beside the host library), loads it with the host's
// module loader and looks up the module's static services by their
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

  /// Loads the module once per process: `explicitPath`, or when it is
  /// empty DefaultPath(). On failure returns false and says why in `error`
  /// (the path tried and the loader's reason).
  static bool Load(const std::string& explicitPath, std::string* error);
  /// The module file to load when none is named: $PELMORPH_MODULE when it
  /// is set and not empty, else InstalledPath().
  static std::string DefaultPath();
  /// The module as it was installed (or built): the file
  /// libVORPelmorph.so.<version> in the folder the host library was loaded
  /// from.
  static std::string InstalledPath();
  /// The path the module was loaded from, or empty.
  static const std::string& Path();

  /// The services, or null when the loaded module does not export them.
  static ListBoxService ListBox();
  static MatrixInViewService MatrixInView();
  static ViewScaleService ViewScale();
  static CloneRepresentationsService CloneRepresentations();
  static CloneFeatureService CloneFeature();
};
