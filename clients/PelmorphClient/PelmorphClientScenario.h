// PelmorphClientScenario: one run of every operation VORPelmorph offers,
// on features of a fresh container of the feature modeler, through the
// interfaces a feature answers and the module's exported services.
#pragma once

#include "PelmorphClientReport.h"

class PelmorphClientScenario {
 public:
  /// Creates a container with one symbol of each feature type the module
  /// serves, runs the operations on them and records each check in
  /// `report`. Everything it created is released again before it returns;
  /// an exception raised by an operation is recorded as a failed check of
  /// the step it ended, and the remaining steps still run.
  static void Run(PelmorphClientReport& report);
};
