// The tight box of an arc of a circle or an ellipse in the arc's local
// frame, shared by the bounding boxes of both arc types.
#pragma once

#include "VORMath.h"
#include "VORTypes.h"

/// Box of the arc whose point at angle t (radians) is
/// (xRadius · cos t, yRadius · sin t), written as the corners
/// (xmin, ymin), (xmax, ymin), (xmin, ymax), (xmax, ymax).
///
/// Which arc a pair of angles means: both are reduced by fmod(·, 2π); when
/// the reduced start is not negative and the reduced end is, the two are
/// exchanged; negative ones then get 2π added; the arc runs counter-
/// clockwise from the start to the end. Angles closer than the diagram
/// modeler's angle tolerance make a full turn. An angle that is NaN gives
/// the full box. Always S_OK; a pure function of its inputs and of the
/// tolerance.
HRESULT ComputeArcBoundingBox(const double& startAngle, const double& endAngle,
                              const double& xRadius, const double& yRadius, VORMathPoint2D& corner1,
                              VORMathPoint2D& corner2, VORMathPoint2D& corner3,
                              VORMathPoint2D& corner4);
