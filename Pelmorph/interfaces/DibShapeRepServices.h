// DibShapeRepServices: cloning features and whole sets of representations
// from one component symbol onto another.
#pragma once

#include "VORBaseUnknown_var.h"
#include "VORISpecObject.h"
#include "VORPelmorphExport.h"

class ExportedByVORPelmorph DibShapeRepServices {
 public:
  DibShapeRepServices() = default;
  DibShapeRepServices(const DibShapeRepServices&) = default;
  DibShapeRepServices& operator=(const DibShapeRepServices&);
  DibShapeRepServices& operator=(DibShapeRepServices&&);

  /// Clones `feature` with what the feature modeler clones along with it
  /// into `target` (a container, or a feature whose container receives the
  /// clone), activates the accompanying clones, and returns the clone of
  /// `feature`; a null handle on any failure.
  static VORISpecObject_var CloneFeature(VORBaseUnknown* feature, VORBaseUnknown* target);
  /// Gives representation set `target` clones of the main and the
  /// complementary representations of set `source`, attached and
  /// activated. S_OK or E_UNEXPECTED.
  static HRESULT CloneRepresentations(VORBaseUnknown* source, VORBaseUnknown* target);
};
