// Handlers that read: boxes of shapes and representations, the place of a
// shape's owner in the view; and the steps of the undo history.
#include <cmath>
#include <limits>

#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "VORFeatureContainer.h"
#include "VORLists.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

using namespace CommandSupport;

namespace {

using json = nlohmann::ordered_json;
// NaN marks an output the module never wrote. Zero would not do, since 0 is a valid coordinate;
// std::isnan tells the two apart.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// The corners of a box the module filled, or false when it left them as
// they were (NaN).
bool AddCorners(CommandResult& result, const double (&corners)[4][2]) {
  // The first coordinate stands for all eight: a box is taken as filled whole or not at all. On
  // false nothing has been added to the result, so the caller only has to give a reason.
  if (std::isnan(corners[0][0])) return false;
  for (int i = 0; i < 4; ++i)
    AddPointValue(result, "corner " + std::to_string(i + 1), corners[i][0], corners[i][1]);
  return true;
}

// Shared body of Undo and Redo. ScriptRunner::Execute hands its transaction no history for a
// command whose row has the History effect, so the step taken here does not run inside a
// transaction on the history it moves through.
CommandResult Step(SymbolDocument& document, bool undo) {
  VORIDibUndoHistory_var history(document.Container());
  if (!history) return CommandResult::NotRun("the container keeps no undo history");
  CommandResult result = CommandResult::Code(undo ? history->Undo() : history->Redo());
  if (result.code == S_FALSE) result.reason = undo ? "nothing to undo" : "nothing to redo";
  // Counted after the step, so the values describe the history as it now stands. They are added
  // even when there was nothing to step.
  int undoSteps = history->CountUndoSteps(), redoSteps = history->CountRedoSteps();
  result.Add("steps", json{{"undo", undoSteps}, {"redo", redoSteps}},
             std::to_string(undoSteps) + " to undo, " + std::to_string(redoSteps) + " to redo");
  return result;
}

}  // namespace

namespace CommandHandlers {

// Gives the four corners of one shape's box, placed by the shape's own matrix. MatrixInView is the
// command that asks for the matrix in the view instead.
CommandResult Box(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* shape = FeatureOf(document, call, "shape");
  std::string wrong = NeedsShape(shape, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  if (FeatureKinds::IsPoint(FeatureKinds::TypeOf(shape)))
    return CommandResult::NotRun("a point has no box");
  auto access = ModuleCalls::ShapeAccess(shape);
  // Two interfaces are needed: the shape access supplies the matrix, the bounding box turns it
  // into corners. Either may be missing, and both are checked before use.
  auto box = ModuleCalls::BoundingBox(shape);
  if (!access || !box)
    return CommandResult::NotRun("the module gives no box for " + FeatureKinds::Named(shape));
  VORMathTransformation2D matrix;
  // The matrix has to be read before the box is asked for, because the corners are computed with
  // it. A negative code ends the command here, with the code and no corners.
  CommandResult result = CommandResult::Code(access->GetMatrix(matrix));
  if (result.code < 0) return result;
  VORMathPoint2D c[4];
  box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
  for (int i = 0; i < 4; ++i)
    AddPointValue(result, "corner " + std::to_string(i + 1), c[i].x, c[i].y);
  return result;
}

// Gives one box around all the listed shapes together, through a service function the module
// exports rather than an interface of a single shape.
CommandResult BoxList(SymbolDocument& document, const CommandCall& call) {
  const std::vector<std::string>& ids = call.Words("shapes");
  // Every id is checked before the list is built, so a single wrong one stops the command and the
  // service sees nothing but features that passed NeedsShape.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::string wrong = NeedsShape(FeatureOf(document, call, "shapes", i), call);
    if (!wrong.empty()) return CommandResult::NotRun(wrong);
  }
  auto service = PelmorphModule::ListBox();
  if (!service)
    return CommandResult::NotRun(
        "the module exports no VORDifShapeServices::GetListOfShapeBoundingBox");
  VORListValVORBaseUnknown_var shapes;
  for (std::size_t i = 0; i < ids.size(); ++i)
    shapes.Append(VORBaseUnknown_var(FeatureOf(document, call, "shapes", i)));
  // The call's outcome is read from these corners alone: if they are still NaN afterwards, there
  // is no box.
  double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
  service(shapes, c[0], c[1], c[2], c[3], 0);
  CommandResult result;
  // With no code to show, PrintResult writes "(returns no result code)" and ToJson writes a null
  // result.
  result.hasCode = false;
  // The reason is chosen by looking at the first shape: if it is a point, the message names it,
  // otherwise it says only that no box came back.
  if (!AddCorners(result, c))
    result.reason = FeatureKinds::IsPoint(FeatureKinds::TypeOf(FeatureOf(document, call, "shapes")))
                        ? "no box: the first shape, " + ids[0] + ", is a point, which has none"
                        : "no box: the module gave none";
  return result;
}

CommandResult BoxRepresentation(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* feature = FeatureOf(document, call, "representation");
  std::string wrong = NeedsRepresentation(feature, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto representation = ModuleCalls::Representation(feature);
  if (!representation)
    return CommandResult::NotRun("the module gives no representation access for " +
                                 FeatureKinds::Named(feature));
  CommandResult result;
  result.hasCode = false;
  // Asks for the box twice, first without the origin ("limits"), then with it ("with origin"), and
  // adds one value for each pass.
  for (int withOrigin = 0; withOrigin <= 1; ++withOrigin) {
    // Declared inside the loop so that each pass starts from NaN. Corners kept from the first pass
    // would hide a second one that was not filled.
    double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
    representation->GetBoundingBoxCorners(c[0], c[1], c[2], c[3], withOrigin);
    if (std::isnan(c[0][0])) {
      // Both lists are fetched only to word the reason. The first geometry is named if there is
      // one, otherwise the first picture; index 1 is the first item, as these lists count from 1.
      VORListValVORBaseUnknown_var geometries, pictures;
      representation->GetGeometries(geometries);
      representation->GetPictures(pictures);
      if (geometries.Size() + pictures.Size() == 0)
        result.reason = "no box: the representation has no geometries and no pictures";
      else
        result.reason = "no box: its first item, " +
                        ModuleCalls::FeatureId(geometries.Size() ? geometries[1] : pictures[1]) +
                        ", has none";
      return result;
    }
    const char* name = withOrigin ? "with origin" : "limits";
    // The first and last corners are read as the opposite ends of the box. With c[0] at (-5, -2)
    // and c[3] at (5, 2), x runs from -5 to 5 and y from -2 to 2; the two corners between add
    // nothing new.
    json data{{"xMin", c[0][0]}, {"xMax", c[3][0]}, {"yMin", c[0][1]}, {"yMax", c[3][1]}};
    result.Add(name, data,
               "x " + PlainNumber(c[0][0]) + " .. " + PlainNumber(c[3][0]) + ", y " +
                   PlainNumber(c[0][1]) + " .. " + PlainNumber(c[3][1]));
  }
  // The module leaves out, with a report, what has no box (a point).
  VORListValVORBaseUnknown_var geometries;
  representation->GetGeometries(geometries);
  std::string leftOut;
  // The bound is inclusive because the list counts from 1; stopping before Size() would skip the
  // last geometry.
  for (int i = 1; i <= geometries.Size(); ++i) {
    VORISpecObject_var shape(geometries[i]);
    if (FeatureKinds::TypeOf(shape) == "DifPoint" || !ModuleCalls::BoundingBox(geometries[i]))
      leftOut += (leftOut.empty() ? "" : ", ") + ModuleCalls::FeatureId(geometries[i]);
  }
  // This reason accompanies a box that was given: the values above stay in the result, and the
  // text only tells which geometries they do not cover.
  if (!leftOut.empty()) result.reason = "the box leaves out what has none: " + leftOut;
  return result;
}

// Gives the matrix that places a shape in the view. The checks run from the general to the
// particular (shape, view, path, a point's parent), so that the message names the first thing that
// is missing.
CommandResult MatrixInView(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* shape = FeatureOf(document, call, "shape");
  const std::string& id = call.Word("shape");
  std::string wrong = NeedsShape(shape, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  if (!document.View()) return CommandResult::NotRun("the document has no view");
  VORPathElement path;
  // The path is built only to learn whether the shape can be reached from the view; its contents
  // are not used afterwards.
  if (VORViewNode::BuildPathOf(shape, path) < 0)
    return CommandResult::NotRun(
        id + " is not in the view: neither it nor a feature aggregating it is shown");
  if (FeatureKinds::IsPoint(FeatureKinds::TypeOf(shape))) {
    // The parent may be null, for a point that lies in nothing; the message below covers that case
    // too.
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(shape->GetParentFeature());
    if (!parent || !FeatureKinds::IsSymbolContainer(FeatureKinds::TypeOf(parent)))
      return CommandResult::NotRun("a point is placed in the view by its symbol container, and " +
                                   id + " lies in " +
                                   (parent ? FeatureKinds::Named(parent) : std::string("nothing")));
  }
  auto access = ModuleCalls::ShapeAccess(shape);
  if (!access)
    return CommandResult::NotRun("the module gives no shape access for " +
                                 FeatureKinds::Named(shape));
  VORMathTransformation2D matrix;
  CommandResult result = CommandResult::Code(access->GetMatrixInView(matrix));
  // Coefficients are added only for a code that is not negative, since after a failure the matrix
  // would hold nothing the module had answered.
  if (result.code >= 0) {
    json coefficients = json::array();
    for (int i = 0; i < 6; ++i) coefficients.push_back(matrix.Coef(i));
    result.Add("matrix", coefficients, PlainMatrix(matrix));
  }
  return result;
}

CommandResult Undo(SymbolDocument& document, const CommandCall&) { return Step(document, true); }

CommandResult Redo(SymbolDocument& document, const CommandCall&) { return Step(document, false); }

}  // namespace CommandHandlers
