// Where a component lies in a diagram view: its matrix, the direction of a
// vector, its position (or its port's) and the view's scale, on real view
// paths built by components of the test's own.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORDifViewPositioningServices.h"
#include "VORFacet.h"
#include "VORIDifPortAccess.h"
#include "VORIPLMNavInstance.h"
#include "VORPathElement.h"

namespace {

// The tests here run the positioning services over a path of three stub components. Flags on a
// component decide which interfaces its QueryInterface hands out and which calls end in E_FAIL.
// The facets are small interface objects held inside the component, and they read their answers
// from its fields through _owner. A service starts at the component passed in, gets the path from
// BuildPath and can then query the elements on it, so setting fields before the call steers the
// outcome. The facets and the component refer to each other, hence this forward declaration.
class PathComponent;

// One interface of a PathComponent: references and queries go to it.
template <class I>
using Facet = VORFacet<I, PathComponent>;

class BuildPathFacet : public Facet<VORIDibBuildPathFromView> {
 public:
  using VORFacet::VORFacet;
  HRESULT BuildPath(VORPathElement& path) override;
};

class PositionFacet : public Facet<VORIDibPosition2D> {
 public:
  using VORFacet::VORFacet;
  HRESULT GetLocation(double& x, double& y) override;
  HRESULT GetScale(double& scale) override;
};

class NavFacet : public Facet<VORIPLMNavInstance> {
 public:
  using VORFacet::VORFacet;
  const char* GetInstanceName() override { return "instance"; }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Turns the whole port interface into stubs, so that PortFacet has to override just the one call
// these tests answer. The stubs name parameters they don't use, which is why the warning is
// switched off around this class.
class PortFacetBase : public Facet<VORIDifPortAccess> {
 public:
  using VORFacet::VORFacet;
// VORIDifPortAccess_Operations applies this to the operations it lists, and each becomes an
// override returning E_NOTIMPL without touching its outputs. Args is accepted because the list
// passes it, but a stub forwards nothing.
#define PELMORPH_PORT_STUB(Result, Name, Params, Args) \
  Result Name Params override { return E_NOTIMPL; }
  VORIDifPortAccess_Operations(PELMORPH_PORT_STUB)
#undef PELMORPH_PORT_STUB
};
#pragma GCC diagnostic pop

class PortFacet : public PortFacetBase {
 public:
  using PortFacetBase::PortFacetBase;
  HRESULT GetPortLocation(double location[2]) override;
};

// A component on a view path. What it answers and how its calls end is
// set by the test.
class PathComponent : public VORBaseUnknown {
 public:
  // With buildsPath false the component does not offer the path interface at all. buildPathFails
  // offers it and returns E_FAIL, and buildsEmptyPath returns S_OK with no element added. The
  // tests tell these three outcomes apart.
  bool buildsPath = false, buildPathFails = false, buildsEmptyPath = false;
  bool hasPosition = false, locationFails = false, scaleFails = false;
  bool isNavInstance = false, isPort = false, portFails = false;
  double x = 0.0, y = 0.0, scale = 1.0, portX = 0.0, portY = 0.0;
  // The elements above this component and their placements, top first;
  // the component itself comes last with `placement`.
  std::vector<std::pair<VORBaseUnknown_var, VORMathTransformation2D>> above;
  VORMathTransformation2D placement;

  // A facet is handed out only while its flag is set, so a test can add or withdraw an interface
  // between two calls. Other requests, including those for a facet that is switched off, go to the
  // base class.
  HRESULT QueryInterface(const IID& iid, void** out) override {
    *out = nullptr;
    VORBaseUnknown* facet = nullptr;
    if (buildsPath && iid == IID_VORIDibBuildPathFromView) facet = &_build;
    if (hasPosition && iid == IID_VORIDibPosition2D) facet = &_position;
    if (isNavInstance && iid == IID_VORIPLMNavInstance) facet = &_nav;
    if (isPort && iid == IID_VORIDifPortAccess) facet = &_port;
    if (!facet) return VORBaseUnknown::QueryInterface(iid, out);
    // The facets are members and live exactly as long as the component, so the reference handed to
    // the caller is counted on the component. Without it, a caller's later release would take away
    // a reference someone else holds.
    AddRef();
    *out = facet;
    return S_OK;
  }
  using VORBaseUnknown::QueryInterface;

 private:
  BuildPathFacet _build{this};
  PositionFacet _position{this};
  NavFacet _nav{this};
  PortFacet _port{this};
};

// Defined after PathComponent because the body reads its fields, which needs the complete type.
// The failure exit comes before the first AddChildElement, so a failed call leaves the path as it
// was passed.
HRESULT BuildPathFacet::BuildPath(VORPathElement& path) {
  if (_owner->buildPathFails) return E_FAIL;
  if (_owner->buildsEmptyPath) return S_OK;
  for (auto& element : _owner->above) path.AddChildElement(element.first, element.second);
  // The component must come last: the placements multiply from the top down, and the component is
  // the end of the path.
  path.AddChildElement(_owner, _owner->placement);
  return S_OK;
}
HRESULT PositionFacet::GetLocation(double& x, double& y) {
  if (_owner->locationFails) return E_FAIL;
  x = _owner->x;
  y = _owner->y;
  return S_OK;
}
HRESULT PositionFacet::GetScale(double& scale) {
  if (_owner->scaleFails) return E_FAIL;
  scale = _owner->scale;
  return S_OK;
}
// A failing call leaves location unwritten. The port test relies on this when it expects the
// origin to be converted.
HRESULT PortFacet::GetPortLocation(double location[2]) {
  if (_owner->portFails) return E_FAIL;
  location[0] = _owner->portX;
  location[1] = _owner->portY;
  return S_OK;
}

// The rotation is the right-hand factor, so a point is turned first and moved afterwards.
// Place(100, 0, 90) takes (3, 4) to (-4, 3) and then to (96, 3).
VORMathTransformation2D Place(double tx, double ty, double degrees) {
  return VORMathTransformation2D::Translation(tx, ty) *
         VORMathTransformation2D::Rotation(degrees * VORPI / 180.0);
}

// The tolerance is needed because the cosine of 90 degrees computed from VORPI is not exactly 0.
void ExpectNear(const VORMathTransformation2D& actual, const VORMathTransformation2D& expected) {
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual.Coef(i), expected.Coef(i), 1e-12) << "coef " << i;
}

// top -> [navigation instance at (a, b), placed at (100, 0) turned 90°]
// -> component placed at (3, 4) turned 30°.
class ViewPositioning : public ::testing::Test {
 protected:
  // The fixture keeps one reference of its own on each component, besides those held by the
  // handles in above. TearDown gives it back.
  void SetUp() override {
    top = new PathComponent;
    middle = new PathComponent;
    component = new PathComponent;
    component->buildsPath = true;
    component->above.push_back({VORBaseUnknown_var(top), VORMathTransformation2D()});
    component->above.push_back({VORBaseUnknown_var(middle), Place(100, 0, 90)});
    component->placement = Place(3, 4, 30);
  }
  // Runs before the fixture's members are destroyed, so the components are released while live is
  // still in scope. A test's own handles are gone by then, since they are local to the test body.
  void TearDown() override {
    component->above.clear();
    top->Release();
    middle->Release();
    component->Release();
  }
  // Sets both flags because the instance's location is read through VORIDibPosition2D, not through
  // the navigation interface. Setting isNavInstance alone leads to the exception tested further
  // down.
  void MakeNavInstance(double a, double b) {
    middle->isNavInstance = true;
    middle->hasPosition = true;
    middle->x = a;
    middle->y = b;
  }
  LiveComponentsScope live;
  VORLogCapture logs;
  PathComponent* top = nullptr;
  PathComponent* middle = nullptr;
  PathComponent* component = nullptr;
};

}  // namespace

TEST_F(ViewPositioning, WithoutNavigationInstanceGivesTheConvertedValues) {
  VORBaseUnknown_var object(component);
  VORMathTransformation2D matrix;
  ASSERT_EQ(VORDifViewPositioningServices::RetrieveObjectMatrixInView(object, matrix), S_OK);
  ExpectNear(matrix, Place(100, 0, 90) * Place(3, 4, 30));

  // Starts away from the expected (96, 3), so an output that was never written would fail the
  // checks.
  VORMathPoint2D position(7, 7);
  ASSERT_EQ(VORDifViewPositioningServices::RetrievePositionInView(object, position), S_OK);
  EXPECT_NEAR(position.x, 100 - 4, 1e-12);
  EXPECT_NEAR(position.y, 3, 1e-12);

  // The component's own 30° turn is not applied to a direction.
  VORMathVector2D direction;
  ASSERT_EQ(VORDifViewPositioningServices::RetrieveOrientationInView(object, VORMathVector2D(2, 0),
                                                                     direction),
            S_OK);
  // The quarter turn of middle takes (2, 0) to (0, 2), and the result comes back with length 1.
  // Had the 30 degree turn been included, x would be -sin 30 = -0.5 here.
  EXPECT_NEAR(direction.x, 0, 1e-12);
  EXPECT_NEAR(direction.y, 1, 1e-12);
  EXPECT_TRUE(logs.Errors().empty());
}

TEST_F(ViewPositioning, NavigationInstanceMovesMatrixAndPositionNotOrientation) {
  MakeNavInstance(10, 20);
  VORBaseUnknown_var object(component);
  VORMathTransformation2D matrix;
  ASSERT_EQ(VORDifViewPositioningServices::RetrieveObjectMatrixInView(object, matrix), S_OK);
  VORMathTransformation2D expected = Place(100, 0, 90) * Place(3, 4, 30);
  // Only the translation changes, from (96, 3) to (86, -17). The combined turn of 120 degrees
  // stays.
  expected.SetVector(expected.GetVector() - VORMathVector2D(10, 20));
  ExpectNear(matrix, expected);

  VORMathPoint2D position;
  ASSERT_EQ(VORDifViewPositioningServices::RetrievePositionInView(object, position), S_OK);
  EXPECT_NEAR(position.x, 96 - 10, 1e-12);
  EXPECT_NEAR(position.y, 3 - 20, 1e-12);

  VORMathVector2D direction;
  ASSERT_EQ(VORDifViewPositioningServices::RetrieveOrientationInView(object, VORMathVector2D(0, -5),
                                                                     direction),
            S_OK);
  EXPECT_NEAR(direction.x, 1, 1e-12);
  EXPECT_NEAR(direction.y, 0, 1e-12);
  EXPECT_NEAR(std::hypot(direction.x, direction.y), 1.0, 1e-15);
}

TEST_F(ViewPositioning, PortPositionIsItsLocationConverted) {
  component->isPort = true;
  component->portX = 1;
  component->portY = 0;
  VORBaseUnknown_var object(component);
  VORMathPoint2D position;
  ASSERT_EQ(VORDifViewPositioningServices::RetrievePositionInView(object, position), S_OK);
  // By hand, the 30 degree turn and the move take (1, 0) to about (3.866, 4.5), and the quarter
  // turn and the move by 100 then give about (95.5, 3.866).
  VORMathPoint2D expected = (Place(100, 0, 90) * Place(3, 4, 30)) * VORMathPoint2D(1, 0);
  EXPECT_NEAR(position.x, expected.x, 1e-12);
  EXPECT_NEAR(position.y, expected.y, 1e-12);

  // A port whose location call fails without writing: the origin is converted.
  component->portFails = true;
  ASSERT_EQ(VORDifViewPositioningServices::RetrievePositionInView(object, position), S_OK);
  EXPECT_NEAR(position.x, 96, 1e-12);
  EXPECT_NEAR(position.y, 3, 1e-12);
}

TEST_F(ViewPositioning, FailuresLeaveTheOutputAsPassedAndReportTwice) {
  struct Case {
    const char* label;
    void (*arrange)(PathComponent* component, PathComponent* middle);
    std::size_t reports;
  } cases[] = {
      {"component cannot build its path",
       [](PathComponent* c, PathComponent*) { c->buildsPath = false; }, 2},
      {"path building fails", [](PathComponent* c, PathComponent*) { c->buildPathFails = true; },
       2},
      {"navigation instance location fails",
       [](PathComponent*, PathComponent* m) {
         // Both flags are needed to reach the failing GetLocation. Without hasPosition the call
         // would end in an exception instead of E_UNEXPECTED.
         m->isNavInstance = m->hasPosition = true;
         m->locationFails = true;
       },
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases share one set of components, so whatever an earlier case changed is put back
    // before the next one is arranged.
    component->buildsPath = true;
    component->buildPathFails = false;
    middle->isNavInstance = middle->hasPosition = middle->locationFails = false;
    c.arrange(component, middle);
    VORBaseUnknown_var object(component);
    const VORMathTransformation2D before = Place(1, 2, 3);
    VORMathTransformation2D matrix = before;
    VORMathPoint2D position(5, 6);
    VORMathVector2D direction(7, 8);
    // The expected count covers the matrix call alone: it is checked before the position and
    // orientation calls add their own reports.
    logs.Clear();
    EXPECT_EQ(VORDifViewPositioningServices::RetrieveObjectMatrixInView(object, matrix),
              E_UNEXPECTED);
    EXPECT_EQ(logs.Errors().size(), c.reports);
    EXPECT_EQ(VORDifViewPositioningServices::RetrievePositionInView(object, position),
              E_UNEXPECTED);
    // A direction is not shifted by the instance's location, yet this call also fails when that
    // location cannot be read.
    EXPECT_EQ(VORDifViewPositioningServices::RetrieveOrientationInView(
                  object, VORMathVector2D(1, 0), direction),
              E_UNEXPECTED);
    EXPECT_TRUE(matrix == before);
    EXPECT_TRUE(position == VORMathPoint2D(5, 6));
    EXPECT_EQ(direction.x, 7);
    EXPECT_EQ(direction.y, 8);
  }
  // Stops the test before back() would be called on an empty list.
  ASSERT_FALSE(logs.Errors().empty());
  EXPECT_NE(logs.Errors().back().find("BOOL IS FALSE"), std::string::npos);
}

TEST_F(ViewPositioning, NavigationInstanceWithoutPositionRaisesTheNullHandleError) {
  middle->isNavInstance = true;
  VORBaseUnknown_var object(component);
  VORMathTransformation2D matrix;
  EXPECT_THROW(VORDifViewPositioningServices::RetrieveObjectMatrixInView(object, matrix),
               VORNullHandleError);
}

// In the first row the top would report 0, which is refused when read. Getting 1 therefore shows
// that a top without the position interface yields the default. The 42 in the refused rows is the
// value passed in, left unchanged.
TEST_F(ViewPositioning, ScaleComesFromTheTopOnly) {
  struct Case {
    const char* label;
    bool hasPosition;
    bool fails;
    double reported;
    HRESULT result;
    double scale;
  } cases[] = {
      {"top without position", false, false, 0.0, S_OK, 1.0},
      {"scale 2.5", true, false, 2.5, S_OK, 2.5},
      {"negative scale kept", true, false, -2.0, S_OK, -2.0},
      {"scale 0 refused", true, false, 0.0, E_UNEXPECTED, 42.0},
      {"GetScale fails", true, true, 3.0, E_UNEXPECTED, 42.0},
  };
  middle->hasPosition = true;  // not the top: never asked
  middle->scale = 99.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    top->hasPosition = c.hasPosition;
    top->scaleFails = c.fails;
    top->scale = c.reported;
    double scale = 42.0;
    EXPECT_EQ(
        VORDifViewPositioningServices::RetrieveViewScale(VORBaseUnknown_var(component), scale),
        c.result);
    EXPECT_EQ(scale, c.scale);
  }
  struct PathCase {
    const char* label;
    bool buildsPath, buildsEmptyPath;
    const char* report;
  } paths[] = {
      {"no path from the view", false, false, "ON POINTER : NULL handler"},
      {"an empty path", true, true, "BOOL IS FALSE:  "},
  };
  // Both cases stop before any scale is read, so the failing top left over from the last row above
  // has no effect. One report is expected here, against two for the matrix call.
  for (const PathCase& c : paths) {
    SCOPED_TRACE(c.label);
    component->buildsPath = c.buildsPath;
    component->buildsEmptyPath = c.buildsEmptyPath;
    logs.Clear();
    double scale = 42.0;
    EXPECT_EQ(
        VORDifViewPositioningServices::RetrieveViewScale(VORBaseUnknown_var(component), scale),
        E_UNEXPECTED);
    EXPECT_EQ(scale, 42.0);
    ASSERT_EQ(logs.Errors().size(), 1u);
    EXPECT_NE(logs.Errors()[0].find(c.report), std::string::npos) << logs.Errors()[0];
  }
}
