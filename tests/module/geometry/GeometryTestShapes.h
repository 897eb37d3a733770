// Test shapes of the geometry tests: feature types derived from the
// module's shape types whose shape access (or box access) is a component of
// the tests, scripted to refuse one operation or to record what it is asked.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "PelmorphTestComponents.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifBoundingBoxAccess.h"

/// The setter calls the scripted shape accesses received, as "SetHeight 3".
inline std::vector<std::string>& ScriptedCalls() {
  static std::vector<std::string> calls;
  return calls;
}

/// What a scripted shape access does by default: answers a 4 by 2 shape at
/// the origin, and accepts every write.
struct DefaultScript {
  static constexpr double kWidth = 4.0;
  static constexpr double kHeight = 2.0;
  static constexpr bool kWidthFails = false;
  static constexpr bool kMatrixFails = false;
  static constexpr bool kSetHeightFails = false;
  static constexpr bool kSetWidthFails = false;
};

template <class Script>
class ScriptedShapeAccess : public TestAdapter<ScriptedShapeAccess<Script>, VORIDif2DShapeAccess> {
 public:
  static constexpr const char* kName = Script::kName;

  HRESULT GetPosition(VORMathPoint2D& position) override {
    position = VORMathPoint2D();
    return S_OK;
  }
  HRESULT SetPosition(const VORMathPoint2D&) override { return S_OK; }
  HRESULT GetWidth(double& width) override {
    if (Script::kWidthFails) return E_FAIL;
    width = Script::kWidth;
    return S_OK;
  }
  HRESULT SetWidth(double width) override {
    return Record("SetWidth", width, Script::kSetWidthFails);
  }
  HRESULT GetHeight(double& height) override {
    height = Script::kHeight;
    return S_OK;
  }
  HRESULT SetHeight(double height) override {
    return Record("SetHeight", height, Script::kSetHeightFails);
  }
  HRESULT GetAngle(double& angle) override {
    angle = 0.0;
    return S_OK;
  }
  HRESULT SetAngle(double) override { return S_OK; }
  HRESULT GetMatrix(VORMathTransformation2D& matrix) override {
    if (Script::kMatrixFails) return E_FAIL;
    matrix = VORMathTransformation2D();
    return S_OK;
  }
  HRESULT GetMatrixInView(VORMathTransformation2D& matrix) override { return GetMatrix(matrix); }
  HRESULT Fill() override { return S_OK; }
  HRESULT Unfill() override { return S_OK; }
  HRESULT IsFilled() override { return 0; }
  VORBaseUnknown_var GetOwner() override { return VORBaseUnknown_var(); }

 private:
  static HRESULT Record(const char* operation, double value, bool fails) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %g", operation, value);
    ScriptedCalls().push_back(text);
    return fails ? E_FAIL : S_OK;
  }
};

/// A box access that answers the square [-1, 1] x [-1, 1] under the
/// placement it is given, for a shape without shape access.
class SquareBoxAccess : public TestAdapter<SquareBoxAccess, VORIDifBoundingBoxAccess> {
 public:
  static constexpr const char* kName = "TestSquareBoxAccess";
  void GetBoundingBox(const VORMathTransformation2D& placement, VORMathPoint2D& c1,
                      VORMathPoint2D& c2, VORMathPoint2D& c3, VORMathPoint2D& c4) override {
    c1 = placement * VORMathPoint2D(-1, -1);
    c2 = placement * VORMathPoint2D(1, -1);
    c3 = placement * VORMathPoint2D(-1, 1);
    c4 = placement * VORMathPoint2D(1, 1);
  }
};

struct RecordingScript : DefaultScript {
  static constexpr const char* kName = "TestRecordingShapeAccess";
};
struct RefusingHeightScript : DefaultScript {
  static constexpr const char* kName = "TestRefusingHeightShapeAccess";
  static constexpr bool kSetHeightFails = true;
};
struct RefusingWidthScript : DefaultScript {
  static constexpr const char* kName = "TestRefusingWidthShapeAccess";
  static constexpr bool kSetWidthFails = true;
};
struct WidthFailsScript : DefaultScript {
  static constexpr const char* kName = "TestWidthFailsShapeAccess";
  static constexpr bool kWidthFails = true;
};
struct MatrixFailsScript : DefaultScript {
  static constexpr const char* kName = "TestMatrixFailsShapeAccess";
  static constexpr bool kMatrixFails = true;
};

/// Feature types of the geometry tests, declared and bound once.
inline void DeclareGeometryTestTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  DeclareTestType("TestRecordingPolyline", "DifPolyline");
  ScriptedShapeAccess<RecordingScript>::BindTo("TestRecordingPolyline");
  DeclareTestType("TestPolylineRefusingHeight", "DifPolyline");
  ScriptedShapeAccess<RefusingHeightScript>::BindTo("TestPolylineRefusingHeight");
  DeclareTestType("TestPolylineRefusingWidth", "DifPolyline");
  ScriptedShapeAccess<RefusingWidthScript>::BindTo("TestPolylineRefusingWidth");
  DeclareTestType("TestPolylineWithoutShapeAccess", "DifPolyline");
  HideInterfaceOn<VORIDif2DShapeAccess>("TestPolylineWithoutShapeAccess");

  DeclareTestType("TestRectangleWidthFails", "DifRectangle");
  ScriptedShapeAccess<WidthFailsScript>::BindTo("TestRectangleWidthFails");
  DeclareTestType("TestRectangleWithoutShapeAccess", "DifRectangle");
  HideInterfaceOn<VORIDif2DShapeAccess>("TestRectangleWithoutShapeAccess");
  DeclareTestType("TestRectangleMatrixFails", "DifRectangle");
  ScriptedShapeAccess<MatrixFailsScript>::BindTo("TestRectangleMatrixFails");
  DeclareTestType("TestSquareWithoutShapeAccess", "DifRectangle");
  HideInterfaceOn<VORIDif2DShapeAccess>("TestSquareWithoutShapeAccess");
  SquareBoxAccess::BindTo("TestSquareWithoutShapeAccess");
}

/// Places a shape: position, then size, then angle, through its own shape
/// access.
inline void Place(const VORBaseUnknown_var& shape, double x, double y, double width, double height,
                  double angle = 0.0) {
  VORIDif2DShapeAccess_var access(shape);
  ASSERT_TRUE(!!access);
  ASSERT_EQ(access->SetPosition(VORMathPoint2D(x, y)), S_OK);
  ASSERT_EQ(access->SetWidth(width), S_OK);
  ASSERT_EQ(access->SetHeight(height), S_OK);
  ASSERT_EQ(access->SetAngle(angle), S_OK);
}
