// VORDibTolerances: the comparison tolerances of the diagram modeler.
#include "VORDibServices.h"

namespace {
constexpr double kBaseTolerance = 1e-9;
}  // namespace

VORDibTolerances::VORDibTolerances(double factor) : _factor(factor) {}

// Angles (radians) and lengths (model units) share one base value: the
// modeler's coordinates are of the order of one, so both are relative.
double VORDibTolerances::GetTolerance(DibToleranceType) const { return kBaseTolerance * _factor; }
