// The start and end angles of arcs: stored exactly as passed, one
// modification event per write, and the failure paths of a feature
// without attribute access or without the angle attributes.
#include <gtest/gtest.h>

#include <functional>

#include "ArcTestComponents.h"
#include "ArcTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"

// Declared here so that the failure tests can bind the arc access to components of their own
// choosing, such as a rectangle or a component without attributes.
extern "C" VORBaseUnknown* CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess(VORBaseUnknown*,
                                                                                 VORBaseUnknown*);
extern "C" VORBaseUnknown* CreateTIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess(VORBaseUnknown*,
                                                                                   VORBaseUnknown*);

namespace {

// The circle and the ellipse rows expect the same file name, because the angle failures of both
// are reported from this one source file.
const char* const kAdapter = "VORDifArcShapeAccessAdapter.cpp";

// The angle operations of either arc interface on one feature.
struct Angles {
  std::function<HRESULT(double)> setStart, setEnd;
  std::function<HRESULT(double&)> getStart, getEnd;
};

// A template, since the two handle types share the names of the angle operations but are different
// types. Each lambda captures its own copy of the handle, so the operations stay usable after the
// argument is gone.
template <class Handle>
Angles AnglesOf(Handle a) {
  return {
      [a](double v) { return a->SetStartAngle(v); }, [a](double v) { return a->SetEndAngle(v); },
      [a](double& v) { return a->GetStartAngle(v); }, [a](double& v) { return a->GetEndAngle(v); }};
}
Angles CircleAngles(VORIDifArcCircleAccess_var a) { return AnglesOf(a); }
Angles EllipseAngles(VORIDifArcEllipseAccess_var a) { return AnglesOf(a); }

TEST(ArcAngles, StoredAsPassedWithOneEventPerWrite) {
  LiveComponentsScope live;
  // The values would change if angles were normalised or put in order: 7.0 is more than a full
  // turn of about 6.283 and would wrap to about 0.717. The checks below use exact equality for
  // that reason.
  struct Case {
    const char* label;
    double start, end;
  } cases[] = {
      {"beyond one turn", 7.0, 8.0},
      {"negative", -2.5, -40.0},
      {"end before start", 3.0, 1.0},
      {"huge", 1e12, -1e12},
  };
  for (const char* type : {"DifArcCircle", "DifArcEllipse"}) {
    SCOPED_TRACE(type);
    ArcFeature arc(type);
    // The conversion to std::string makes this compare the text; comparing the two pointers would
    // not be reliable. Both branches yield Angles, so the rest of the loop does not depend on the
    // type.
    const Angles angles = std::string(type) == "DifArcCircle"
                              ? CircleAngles(VORIDifArcCircleAccess_var(arc.feature))
                              : EllipseAngles(VORIDifArcEllipseAccess_var(arc.feature));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      const int events = arc.Events();
      EXPECT_EQ(angles.setStart(c.start), S_OK);
      EXPECT_EQ(arc.Events(), events + 1);
      EXPECT_EQ(angles.setEnd(c.end), S_OK);
      EXPECT_EQ(arc.Events(), events + 2);
      // Zero is not among the values of the table, so a getter that leaves its argument alone is
      // noticed.
      double start = 0.0, end = 0.0;
      EXPECT_EQ(angles.getStart(start), S_OK);
      EXPECT_EQ(angles.getEnd(end), S_OK);
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end);
    }
    // Each angle on its own: setting one leaves the other; the same value
    // is written and announced again.
    const int events = arc.Events();
    // Three writes must give three events, although the last one repeats the value already stored.
    // The end angle is set first and read last, so it has to survive two writes of the start
    // angle.
    EXPECT_EQ(angles.setEnd(-0.25), S_OK);
    EXPECT_EQ(angles.setStart(0.5), S_OK);
    EXPECT_EQ(angles.setStart(0.5), S_OK);
    EXPECT_EQ(arc.Events(), events + 3);
    double end = 0.0;
    EXPECT_EQ(angles.getEnd(end), S_OK);
    EXPECT_EQ(end, -0.25);
  }
}

TEST(ArcAngles, FailuresLeaveTheCallersValueAndSendNoEvent) {
  LiveComponentsScope live;
  // A rectangle has attribute access but no angle attributes; the bare
  // component has no attribute access at all.
  ArcFeature rectangle("DifRectangle");
  VORBaseUnknown_var bare = NewTestComponent(kBareComponent);
  struct Case {
    const char* label;
    // Plain pointers that own nothing: `rectangle` and `bare` above keep the components alive
    // while the table is used.
    VORBaseUnknown* component;
    VORExtensionCreator create;
    bool ellipse;
    // The number of reports shows how far the call got. Without attribute access there is a single
    // pointer report; with access but no angle attribute, the pointer report is followed by a
    // boolean one.
    std::vector<std::string> getReports, setReports;
  } cases[] = {
      {"circle, no attribute access",
       bare,
       &CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess,
       false,
       {PointerReport(kAdapter)},
       {PointerReport(kAdapter)}},
      {"ellipse, no attribute access",
       bare,
       &CreateTIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess,
       true,
       {PointerReport(kAdapter)},
       {PointerReport(kAdapter)}},
      {"circle, no angle attribute",
       rectangle.feature,
       &CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess,
       false,
       {PointerReport(kAdapter), FalseReport(kAdapter)},
       {PointerReport(kAdapter), FalseReport(kAdapter)}},
      {"ellipse, no angle attribute",
       rectangle.feature,
       &CreateTIEVORIDifArcEllipseAccessVOREDifArcEllipseAccess,
       true,
       {PointerReport(kAdapter), FalseReport(kAdapter)},
       {PointerReport(kAdapter), FalseReport(kAdapter)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The creator is called directly because neither component is an arc. This is what lets the
    // adapter meet the two failures at all.
    VORBaseUnknown* raw = c.create(c.component, nullptr);
    ASSERT_NE(raw, nullptr);
    VORBaseUnknown_var tie(raw);
    // Drops the creator's reference; `tie` keeps the adapter alive from here on.
    raw->Release();
    const Angles angles = c.ellipse ? EllipseAngles(VORIDifArcEllipseAccess_var(tie))
                                    : CircleAngles(VORIDifArcCircleAccess_var(tie));
    const int events = VORDibModelerUndoRedoServices::CountModificationEvents(c.component);
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(which == 0 ? "start" : "end");
      // The marker -7.0 must still be there after the failed getter, which shows that no default
      // value is written on failure.
      double value = -7.0;
      VORLogCapture getCapture;
      EXPECT_EQ((which == 0 ? angles.getStart : angles.getEnd)(value), E_UNEXPECTED);
      EXPECT_EQ(value, -7.0);
      EXPECT_EQ(ReportsOf(getCapture), c.getReports);
      // Started only after the getter's reports have been compared, so each list is checked
      // against one call.
      VORLogCapture setCapture;
      EXPECT_EQ((which == 0 ? angles.setStart : angles.setEnd)(1.0), E_UNEXPECTED);
      EXPECT_EQ(ReportsOf(setCapture), c.setReports);
    }
    // Covers all four calls on the component, the two failed setters included.
    EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(c.component), events);
  }
}

TEST(ArcAngles, ARefusedWriteIsReportedTwiceAndSendsNoEvent) {
  LiveComponentsScope live;
  // On this feature the angle can be looked up but not written. Both expected reports are boolean
  // checks; a missing access or attribute would have produced a pointer report first.
  ArcFeature arc(kArcOfTextAngles);
  VORBaseUnknown* raw = CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess(arc.feature, nullptr);
  VORIDifArcCircleAccess_var access(raw);
  raw->Release();
  // Both setters are tried on the same feature, so the event count is read afresh in each pass.
  for (const bool start : {true, false}) {
    SCOPED_TRACE(start ? "start" : "end");
    const int events = arc.Events();
    VORLogCapture capture;
    EXPECT_EQ(start ? access->SetStartAngle(1.0) : access->SetEndAngle(1.0), E_UNEXPECTED);
    EXPECT_EQ(ReportsOf(capture),
              (std::vector<std::string>{FalseReport(kAdapter), FalseReport(kAdapter)}));
    EXPECT_EQ(arc.Events(), events);
  }
}

}  // namespace
