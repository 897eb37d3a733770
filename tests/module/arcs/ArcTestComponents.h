// Components of the arc tests, registered through the runtime like any
// other: root components of test late types derived from "DifArcCircle"
// and "DifArcEllipse" (so the module's arc classes serve them), on which
// the arc access or the shape access is a scripted one that answers with
// the results a test chooses, and feature types of the tests' own. The
// root components have no attribute access.
#pragma once

#include <string>
#include <vector>

#include "VORBaseUnknown_var.h"

/// Derived from "DifArcCircle"; VORIDifArcCircleAccess is scripted.
constexpr const char* kScriptedAccessArcCircle = "TestScriptedAccessArcCircle";
/// Derived from "DifArcEllipse"; VORIDifArcEllipseAccess is scripted.
constexpr const char* kScriptedAccessArcEllipse = "TestScriptedAccessArcEllipse";
/// Derived from "DifArcCircle"; VORIDif2DShapeAccess is scripted. Also a
/// feature type (features of it have the arc's attributes and parameters).
constexpr const char* kScriptedShapeArcCircle = "TestScriptedShapeArcCircle";
/// Derived from "DifArcEllipse"; VORIDif2DShapeAccess is scripted. Also a
/// feature type.
constexpr const char* kScriptedShapeArcEllipse = "TestScriptedShapeArcEllipse";
/// A feature type with the angles and the radius parameters of arcs but
/// no placement: nothing is registered for it.
constexpr const char* kArcWithoutPlacement = "TestArcWithoutPlacement";
/// A feature type whose "startAngle" and "endAngle" hold text, so that
/// writing a real into them is refused.
constexpr const char* kArcOfTextAngles = "TestArcOfTextAngles";
/// A type with no extension at all.
constexpr const char* kBareComponent = "TestBareComponent";

/// Operations of the scripted arc access, in the interfaces' order; the
/// radius of a circle is the first radius.
enum ArcOperation {
  kSetStartAngle,
  kGetStartAngle,
  kSetEndAngle,
  kGetEndAngle,
  kSetFirstRadius,
  kGetFirstRadius,
  kSetSecondRadius,
  kGetSecondRadius,
  kArcOperationCount
};

/// What the scripted arc access answers. Each operation returns its
/// result; a getter writes its value unless its result is negative.
struct ArcAccessScript {
  HRESULT result[kArcOperationCount];
  double value[kArcOperationCount];
  int calls[kArcOperationCount];
  double lastSetValue;
  /// Every operation S_OK, every value 0, no calls.
  void Reset();
};
ArcAccessScript& TheArcAccessScript();

/// What the scripted shape access answers: SetWidth and SetHeight return
/// the chosen results and are recorded in `calls` ("SetWidth 6" ...);
/// every other operation returns E_NOTIMPL.
struct ShapeAccessScript {
  HRESULT widthResult;
  HRESULT heightResult;
  std::vector<std::string> calls;
  void Reset();
};
ShapeAccessScript& TheShapeAccessScript();

/// A new root component of late type `lateType` (registers the test types
/// on first use).
VORBaseUnknown_var NewTestComponent(const char* lateType);

/// Registers the test types (once). A test environment calls it before the
/// first test.
void RegisterArcTestTypes();
