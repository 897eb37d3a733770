// Every operation of the module with memory running out: each allocation
// it makes fails once in turn. No std::bad_alloc (nor any other exception)
// passes out through an interface; an operation with a result code fails
// with E_UNEXPECTED, its Parts' failure code, or answers as with memory
// enough. A handle that a Part uses without a test (a knowledge parameter,
// the position of a navigation instance) may come back null: the
// runtime's null-handle error then passes to the caller, as the Parts say
// of a missing one, and nothing else does. Nothing leaks.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "DibShapeRepServices.h"
#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORAllocationFailure.h"
#include "VORDifShapeServices.h"
#include "VORDifViewPositioningServices.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORLists.h"
#include "VORLogs.h"
#include "VORSymbolInterfaces.h"
#include "VORViewNode.h"

namespace {

using vortest::AllocationFailureSuspended;

/// A representation set with a main representation (a rectangle, a text,
/// a picture) shown in a view, and one shape of every other type.
struct Symbol {
  Symbol() {
    AllocationFailureSuspended setUp;
    container = VORFeatureContainer::New();
    set = MakeFeature(container, "DifCompBaseRepresentation");
    representation = MakeFeature(container, "DifRepresentation");
    complementary = MakeFeature(container, "DifComplementaryRepresentation");
    rectangle = MakeFeature(container, "DifRectangle");
    picture = MakeFeature(container, "DifRectangle");
    text = MakeFeature(container, "DifText");
    polyline = MakeFeature(container, "DifPolyline");
    circle = MakeFeature(container, "DifArcCircle");
    ellipse = MakeFeature(container, "DifArcEllipse");
    point = MakeFeature(container, "DifPoint");
    target = MakeFeature(container, "DifCompBaseRepresentation");
    VORIDifRepresentationSetAccess_var(set)->SetRepresentation(representation);
    VORIDifRepresentationSetAccess_var(set)->AddComplementaryRepresentation(complementary);
    VORIDifRepresentationAccess_var access(representation);
    access->AddGeometry(rectangle);
    access->AddText(text);
    access->AddPicture(picture);
    VORIDif2DShapeAccess_var shape(rectangle);
    shape->SetPosition(VORMathPoint2D(10, 5));
    shape->SetWidth(4);
    shape->SetHeight(2);
    top = VORTakeHandedOut<VORBaseUnknown_var>(VORViewNode::CreateTop("view", true, 2.0));
    node = VORTakeHandedOut<VORBaseUnknown_var>(
        VORViewNode::CreateChild(top, "instance", VORMathTransformation2D::Translation(10, 0)));
    VORViewNode::SetNavigationInstance(node, 5.0, 7.0);
    VORViewNode::Show(node, set, VORMathTransformation2D::Translation(100, 50));
    // The adapters and ties every operation asks for exist from now on, as
    // they do in a process that worked before memory ran out.
    for (const VORBaseUnknown_var& f : {rectangle, polyline, circle, ellipse, point}) {
      VORIDif2DShapeAccess_var warm(f);
      VORIDifBoundingBoxAccess_var box(f);
      VORIDifCompute2DShapeData_var data(f);
    }
  }
  ~Symbol() {
    AllocationFailureSuspended tearDown;
    VORViewNode::Hide(set);
  }

  VORIContainer_var container;
  VORBaseUnknown_var set, representation, complementary, rectangle, picture, text, polyline, circle,
      ellipse, point, target, top, node;
};

struct Operation {
  std::string label;
  std::function<HRESULT(Symbol&)> run;  ///< its result, or S_OK when it has none
  /// Uses a handle without a test, as its Part says: a knowledge parameter,
  /// or the position of a navigation instance on a view path.
  bool untestedHandle;
};

/// A list of the caller's, made before memory runs out.
VORRawColldouble Values(std::initializer_list<double> values) {
  AllocationFailureSuspended own;
  VORRawColldouble list;
  for (double v : values) list.Append(v);
  return list;
}

template <class I>
I Interface(const VORBaseUnknown_var& feature) {
  AllocationFailureSuspended own;  // found again, not made: the fixture made it
  return I(feature);
}

HRESULT ShapeOperation(const VORBaseUnknown_var& f, int which) {
  VORIDif2DShapeAccess_var s = Interface<VORIDif2DShapeAccess_var>(f);
  VORMathPoint2D p;
  VORMathTransformation2D m;
  double d = 0;
  switch (which) {
    case 0:
      return s->SetPosition(VORMathPoint2D(1, 2));
    case 1:
      return s->GetPosition(p);
    case 2:
      return s->SetWidth(6);
    case 3:
      return s->GetWidth(d);
    case 4:
      return s->SetHeight(3);
    case 5:
      return s->GetHeight(d);
    case 6:
      return s->SetAngle(30);
    case 7:
      return s->GetAngle(d);
    case 8:
      return s->GetMatrix(m);
    case 9:
      return s->GetMatrixInView(m);
    case 10:
      return s->Fill();
    case 11:
      return s->Unfill();
    case 12: {
      const HRESULT filled = s->IsFilled();
      return filled == 0 || filled == 1 ? S_OK : filled;
    }
    default:
      s->GetOwner();
      return S_OK;
  }
}

std::vector<Operation> Operations() {
  std::vector<Operation> all;
  const char* const shapeOperations[] = {"SetPosition", "GetPosition",     "SetWidth", "GetWidth",
                                         "SetHeight",   "GetHeight",       "SetAngle", "GetAngle",
                                         "GetMatrix",   "GetMatrixInView", "Fill",     "Unfill",
                                         "IsFilled",    "GetOwner"};
  struct Shape {
    const char* type;
    VORBaseUnknown_var Symbol::*feature;
    bool untestedHandle;  // a rectangle's size is checked against its corner radius
  };
  const Shape shapes[] = {{"rectangle", &Symbol::rectangle, true},
                          {"polyline", &Symbol::polyline, false},
                          {"arc", &Symbol::circle, false},
                          {"point", &Symbol::point, false}};
  for (const Shape& shape : shapes)
    for (int k = 0; k < 14; ++k) {
      all.push_back({std::string(shape.type) + " " + shapeOperations[k],
                     [shape, k](Symbol& s) { return ShapeOperation(s.*shape.feature, k); },
                     (shape.untestedHandle && (k == 2 || k == 4)) || k == 9});
    }
  auto arc = [](Symbol& s) { return Interface<VORIDifArcCircleAccess_var>(s.circle); };
  auto ellipse = [](Symbol& s) { return Interface<VORIDifArcEllipseAccess_var>(s.ellipse); };
  auto circle = [](Symbol& s) { return Interface<VORIDifArcCircle_var>(s.circle); };
  auto corner = [](Symbol& s) { return Interface<VORIDifRectangle_var>(s.rectangle); };
  auto repr = [](Symbol& s) {
    return Interface<VORIDifRepresentationAccess_var>(s.representation);
  };
  auto set = [](Symbol& s) { return Interface<VORIDifRepresentationSetAccess_var>(s.set); };
  double d = 0;
  std::vector<Operation> more = {
      {"arc SetStartAngle", [=](Symbol& s) { return arc(s)->SetStartAngle(0.5); }, false},
      {"arc GetEndAngle", [=](Symbol& s) mutable { return arc(s)->GetEndAngle(d); }, false},
      {"arc SetRadius", [=](Symbol& s) { return arc(s)->SetRadius(3); }, true},
      {"arc GetRadius", [=](Symbol& s) mutable { return arc(s)->GetRadius(d); }, true},
      {"ellipse SetXRadius", [=](Symbol& s) { return ellipse(s)->SetXRadius(3); }, true},
      {"ellipse GetYRadius", [=](Symbol& s) mutable { return ellipse(s)->GetYRadius(d); }, true},
      {"arc symbol SetRadius", [=](Symbol& s) { return circle(s)->SetRadius(2); }, true},
      {"rectangle SetCornerRadius", [=](Symbol& s) { return corner(s)->SetCornerRadius(0.5); },
       true},
      {"rectangle GetCornerRadius",
       [=](Symbol& s) mutable { return corner(s)->GetCornerRadius(d); }, true},
      {"polyline Compute2DShapeData",
       [](Symbol& s) {
         const VORRawColldouble vertices = Values({0, 0, 4, 3, -1, 2, 5, 5, 6, 1, 2, 2});
         return Interface<VORIDifCompute2DShapeData_var>(s.polyline)->Compute2DShapeData(vertices);
       },
       false},
      {"arc Compute2DShapeData",
       [](Symbol& s) {
         const VORRawColldouble radius = Values({2});
         return Interface<VORIDifCompute2DShapeData_var>(s.circle)->Compute2DShapeData(radius);
       },
       true},
      {"arc box",
       [](Symbol& s) {
         VORMathPoint2D c[4];
         Interface<VORIDifBoundingBoxAccess_var>(s.circle)->GetBoundingBox(
             VORMathTransformation2D(), c[0], c[1], c[2], c[3]);
         return S_OK;
       },
       true},
      {"rectangle box",
       [](Symbol& s) {
         VORMathPoint2D c[4];
         Interface<VORIDifBoundingBoxAccess_var>(s.rectangle)
             ->GetBoundingBox(VORMathTransformation2D(), c[0], c[1], c[2], c[3]);
         return S_OK;
       },
       false},
      {"GetGeometries",
       [=](Symbol& s) {
         VORListValVORBaseUnknown_var list;
         return repr(s)->GetGeometries(list);
       },
       false},
      {"GetTexts",
       [=](Symbol& s) {
         VORListValVORBaseUnknown_var list;
         return repr(s)->GetTexts(list);
       },
       false},
      {"GetPictures",
       [=](Symbol& s) {
         VORListValVORBaseUnknown_var list;
         return repr(s)->GetPictures(list);
       },
       false},
      {"AddText", [=](Symbol& s) { return repr(s)->AddText(s.text); }, false},
      {"representation box",
       [=](Symbol& s) {
         double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
         repr(s)->GetBoundingBoxLimits(x0, x1, y0, y1, 1);
         return S_OK;
       },
       false},
      {"GetRepresentation",
       [=](Symbol& s) {
         set(s)->GetRepresentation();
         return S_OK;
       },
       false},
      {"GetComplementaryRepresentations",
       [=](Symbol& s) {
         set(s)->GetComplementaryRepresentations();
         return S_OK;
       },
       false},
      {"AddComplementaryRepresentation",
       [=](Symbol& s) { return set(s)->AddComplementaryRepresentation(s.complementary); }, false},
      {"SetCurrentRepresentation",
       [=](Symbol& s) { return set(s)->SetCurrentRepresentation(s.representation); }, false},
      {"GetCurrentRepresentation",
       [=](Symbol& s) {
         set(s)->GetCurrentRepresentation();
         return S_OK;
       },
       false},
      {"GetListOfShapeBoundingBox",
       [](Symbol& s) {
         VORListValVORBaseUnknown_var shapes;
         {
           AllocationFailureSuspended own;
           shapes.Append(s.rectangle);
           shapes.Append(s.circle);
           shapes.Append(s.polyline);
         }
         double c[4][2] = {};
         VORDifShapeServices::GetListOfShapeBoundingBox(shapes, c[0], c[1], c[2], c[3], 0);
         return S_OK;
       },
       true},
      {"RetrieveObjectMatrixInView",
       [](Symbol& s) {
         VORMathTransformation2D m;
         return VORDifViewPositioningServices::RetrieveObjectMatrixInView(s.set, m);
       },
       true},
      {"RetrieveOrientationInView",
       [](Symbol& s) {
         VORMathVector2D v;
         return VORDifViewPositioningServices::RetrieveOrientationInView(s.set,
                                                                         VORMathVector2D(1, 0), v);
       },
       true},
      {"RetrievePositionInView",
       [](Symbol& s) {
         VORMathPoint2D p;
         return VORDifViewPositioningServices::RetrievePositionInView(s.set, p);
       },
       true},
      {"RetrieveViewScale",
       [](Symbol& s) {
         double scale = 0;
         return VORDifViewPositioningServices::RetrieveViewScale(s.set, scale);
       },
       false},
      {"CloneFeature",
       [](Symbol& s) {
         DibShapeRepServices::CloneFeature(s.rectangle, s.container);
         return S_OK;
       },
       false},
      {"CloneRepresentations",
       [](Symbol& s) { return DibShapeRepServices::CloneRepresentations(s.set, s.target); }, false},
  };
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

}  // namespace

TEST(OperationAllocationFailure, NoExceptionPassesOutOfAnOperationWhenMemoryRunsOut) {
  const long start = VORLiveComponentCount();
  long failed = 0;  // runs in which an allocation failed
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.label);
    VORLogCapture reports;  // the checks that fail for want of memory report it
    Symbol symbol;
    // What the operation answers with memory enough (a point refuses a
    // size with E_FAIL): with too little, that or E_UNEXPECTED.
    const HRESULT answer = op.run(symbol);
    std::vector<std::string> problems;
    const long runs = vortest::ForEachAllocationFailure(
        [&] {
          HRESULT hr = S_OK;
          try {
            hr = op.run(symbol);
          } catch (const VORNullHandleError&) {
            AllocationFailureSuspended own;
            if (!op.untestedHandle) problems.push_back("the null-handle error passed out");
            return;
          } catch (const std::bad_alloc&) {
            AllocationFailureSuspended own;
            problems.push_back("std::bad_alloc passed out");
            return;
          } catch (const std::exception& e) {
            AllocationFailureSuspended own;
            problems.push_back(std::string("an exception passed out: ") + e.what());
            return;
          }
          AllocationFailureSuspended own;
          if (hr != answer && FAILED(hr) && hr != E_UNEXPECTED) {
            char code[16];
            std::snprintf(code, sizeof code, "%08x", static_cast<unsigned>(hr));
            problems.push_back(std::string("failed with ") + code);
          }
        },
        [&](long n, bool injected) {
          if (injected) ++failed;
          for (const std::string& p : problems)
            ADD_FAILURE() << op.label << ", allocation " << n << ": " << p;
          problems.clear();
        },
        2000);
    EXPECT_LT(runs, 2000) << "the operation never stopped allocating";
  }
  EXPECT_EQ(VORLiveComponentCount(), start);
  // Most of what an operation needs is made once and kept; the lists, the
  // view paths, the parameters and the clones are what it allocates.
  EXPECT_GT(failed, 20) << "too few allocations failed to test anything";
  std::printf("%ld runs with a failed allocation\n", failed);
}
