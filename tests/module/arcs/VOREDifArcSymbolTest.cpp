// The symbol interfaces of arcs forward every operation to the feature's
// arc access: a non-negative result comes back as S_OK, a failure as
// E_UNEXPECTED after one more report, and a feature without the access
// gets a pointer report and no call.
#include <gtest/gtest.h>

#include <functional>

#include "ArcTestComponents.h"
#include "ArcTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORSymbolInterfaces.h"

// Used by the last test to bind the symbol adapters to a component that offers no arc access.
extern "C" VORBaseUnknown* CreateBOAVORIDifArcCircleVOREDifArcCircle(VORBaseUnknown*,
                                                                     VORBaseUnknown*);
extern "C" VORBaseUnknown* CreateBOAVORIDifArcEllipseVOREDifArcEllipse(VORBaseUnknown*,
                                                                       VORBaseUnknown*);

namespace {

// One operation of a symbol interface, called on `symbol` with `value`
// (the setter's argument, or the getter's output variable).
struct ForwardedOperation {
  const char* label;
  bool ellipse;
  // Index into the script's arrays of results, values and call counts. It names the operation that
  // the symbol interface is expected to reach, so a call forwarded to the wrong one leaves this
  // count at zero.
  ArcOperation op;
  bool getter;
  // Setters and getters share one signature so that both fit in one table. A setter only reads the
  // variable, while a getter may write to it.
  std::function<HRESULT(VORBaseUnknown*, double&)> call;
};

std::vector<ForwardedOperation> Operations() {
  using C = VORIDifArcCircle;
  using E = VORIDifArcEllipse;
  // Turns a member function pointer into a call that first obtains the interface from the given
  // component. Setters and getters need separate builders because their pointer types differ,
  // double against double&; `f` is captured by value since it is a parameter that ends with the
  // builder's call.
  auto circleSet = [](HRESULT (C::*f)(double)) {
    return [f](VORBaseUnknown* s, double& v) { return (VORIDifArcCircle_var(s)->*f)(v); };
  };
  auto circleGet = [](HRESULT (C::*f)(double&)) {
    return [f](VORBaseUnknown* s, double& v) { return (VORIDifArcCircle_var(s)->*f)(v); };
  };
  auto ellipseSet = [](HRESULT (E::*f)(double)) {
    return [f](VORBaseUnknown* s, double& v) { return (VORIDifArcEllipse_var(s)->*f)(v); };
  };
  auto ellipseGet = [](HRESULT (E::*f)(double&)) {
    return [f](VORBaseUnknown* s, double& v) { return (VORIDifArcEllipse_var(s)->*f)(v); };
  };
  // The circle's one radius and the ellipse's x radius share the first radius slot of the script;
  // only the ellipse's y radius uses the second.
  return {
      {"circle SetStartAngle", false, kSetStartAngle, false, circleSet(&C::SetStartAngle)},
      {"circle GetStartAngle", false, kGetStartAngle, true, circleGet(&C::GetStartAngle)},
      {"circle SetEndAngle", false, kSetEndAngle, false, circleSet(&C::SetEndAngle)},
      {"circle GetEndAngle", false, kGetEndAngle, true, circleGet(&C::GetEndAngle)},
      {"circle SetRadius", false, kSetFirstRadius, false, circleSet(&C::SetRadius)},
      {"circle GetRadius", false, kGetFirstRadius, true, circleGet(&C::GetRadius)},
      {"ellipse SetStartAngle", true, kSetStartAngle, false, ellipseSet(&E::SetStartAngle)},
      {"ellipse GetStartAngle", true, kGetStartAngle, true, ellipseGet(&E::GetStartAngle)},
      {"ellipse SetEndAngle", true, kSetEndAngle, false, ellipseSet(&E::SetEndAngle)},
      {"ellipse GetEndAngle", true, kGetEndAngle, true, ellipseGet(&E::GetEndAngle)},
      {"ellipse SetXRadius", true, kSetFirstRadius, false, ellipseSet(&E::SetXRadius)},
      {"ellipse GetXRadius", true, kGetFirstRadius, true, ellipseGet(&E::GetXRadius)},
      {"ellipse SetYRadius", true, kSetSecondRadius, false, ellipseSet(&E::SetYRadius)},
      {"ellipse GetYRadius", true, kGetSecondRadius, true, ellipseGet(&E::GetYRadius)},
  };
}

// Every operation is run against every outcome, which checks the target of the call, the value
// handed over, the mapped result and the report together.
TEST(ArcSymbolInterfaces, ForwardEachOperationAndMapItsResult) {
  LiveComponentsScope live;
  struct Outcome {
    const char* label;
    // What the scripted access answers. Success is decided by the sign, so 2 is a success too, but
    // it comes back as S_OK and not as 2.
    HRESULT callee;
    HRESULT expected;
    bool reported;
  } outcomes[] = {
      {"S_OK", S_OK, S_OK, false},
      {"S_FALSE becomes S_OK", S_FALSE, S_OK, false},
      {"another success code becomes S_OK", 2, S_OK, false},
      {"E_FAIL becomes E_UNEXPECTED", E_FAIL, E_UNEXPECTED, true},
      {"E_INVALIDARG becomes E_UNEXPECTED", E_INVALIDARG, E_UNEXPECTED, true},
  };
  VORBaseUnknown_var circle = NewTestComponent(kScriptedAccessArcCircle);
  VORBaseUnknown_var ellipse = NewTestComponent(kScriptedAccessArcEllipse);
  for (const ForwardedOperation& operation : Operations()) {
    SCOPED_TRACE(operation.label);
    for (const Outcome& outcome : outcomes) {
      SCOPED_TRACE(outcome.label);
      ArcAccessScript& script = TheArcAccessScript();
      // The components are created once and share this script, so the call count has to start from
      // zero for each outcome.
      script.Reset();
      script.result[operation.op] = outcome.callee;
      script.value[operation.op] = 2.5;
      // The three numbers differ so that they cannot be confused: 2.5 is what the access delivers,
      // -1.0 marks an untouched variable and 7.25 is the setter's argument.
      double value = operation.getter ? -1.0 : 7.25;

      VORLogCapture capture;
      EXPECT_EQ(operation.call(operation.ellipse ? ellipse : circle, value), outcome.expected);

      EXPECT_EQ(script.calls[operation.op], 1);
      // A getter must deliver 2.5 for any success code, S_FALSE included, and must leave -1.0 in
      // place when the access fails.
      if (operation.getter)
        EXPECT_EQ(value, SUCCEEDED(outcome.callee) ? 2.5 : -1.0) << "the caller's variable";
      else
        EXPECT_EQ(script.lastSetValue, 7.25) << "the value passed on";
      const char* file = operation.ellipse ? "VOREDifArcEllipse.cpp" : "VOREDifArcCircle.cpp";
      if (outcome.reported)
        EXPECT_EQ(ReportsOf(capture), std::vector<std::string>{FalseReport(file)});
      else
        EXPECT_TRUE(capture.Errors().empty());
    }
  }
}

TEST(ArcSymbolInterfaces, AFeatureWithoutArcAccessGetsAPointerReport) {
  LiveComponentsScope live;
  VORBaseUnknown_var bare = NewTestComponent(kBareComponent);
  // The adapters bound straight to a component that has no arc access.
  VORBaseUnknown* rawCircle = CreateBOAVORIDifArcCircleVOREDifArcCircle(bare, nullptr);
  VORBaseUnknown* rawEllipse = CreateBOAVORIDifArcEllipseVOREDifArcEllipse(bare, nullptr);
  VORBaseUnknown_var circle(rawCircle), ellipse(rawEllipse);
  // The handles hold their own references by now; these calls give up the ones that came from the
  // creators.
  rawCircle->Release();
  rawEllipse->Release();
  for (const ForwardedOperation& operation : Operations()) {
    SCOPED_TRACE(operation.label);
    // Serves the getters as a marker that has to survive the failed call. The setters receive it
    // merely as their argument.
    double value = -1.0;
    VORLogCapture capture;
    // The result is the same as for a failing access, but the single report is a pointer check, so
    // the log tells the two situations apart.
    EXPECT_EQ(operation.call(operation.ellipse ? ellipse : circle, value), E_UNEXPECTED);
    EXPECT_EQ(value, -1.0);
    const char* file = operation.ellipse ? "VOREDifArcEllipse.cpp" : "VOREDifArcCircle.cpp";
    EXPECT_EQ(ReportsOf(capture), std::vector<std::string>{PointerReport(file)});
  }
}

}  // namespace
