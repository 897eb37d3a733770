// Handlers of a shape's placement, fill and parameters, through the
// module's shape access, arc, rectangle and shape data interfaces.
#include <limits>

#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "ModuleCalls.h"
#include "ModuleRefusals.h"
#include "VORLists.h"

using namespace CommandSupport;

namespace {

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// The shape access of the call's shape, or why the call cannot run.
struct Placed {
  Placed(SymbolDocument& document, const CommandCall& call)
      : shape(FeatureOf(document, call, "shape")), wrong(NeedsShape(shape, call)) {
    if (!wrong.empty()) return;
    access = ModuleCalls::ShapeAccess(shape);
    if (!access) wrong = "the module gives no shape access for " + FeatureKinds::Named(shape);
  }
  bool Point() const { return FeatureKinds::IsPoint(FeatureKinds::TypeOf(shape)); }

  VORISpecObject* shape;
  std::string wrong;
  ModuleInterface<VORIDif2DShapeAccess> access;
};

// A point refuses every size, angle and fill operation with E_FAIL.
CommandResult PointRefusal(const Placed& placed, CommandResult result, const char* what) {
  if (placed.Point() && result.code == E_FAIL) result.reason = std::string("refused: ") + what;
  return result;
}

// A width or height, which a rectangle refuses below twice its corner
// radius.
CommandResult Size(SymbolDocument& document, const CommandCall& call, bool width) {
  Placed placed(document, call);
  if (!placed.wrong.empty()) return CommandResult::NotRun(placed.wrong);
  const char* dimension = width ? "width" : "height";
  const double value = call.Number(dimension);
  CommandResult result =
      CommandResult::Code(width ? placed.access->SetWidth(value) : placed.access->SetHeight(value));
  if (FeatureKinds::IsRectangle(FeatureKinds::TypeOf(placed.shape)) && result.code == S_FALSE) {
    double radius = kUnset;
    if (auto rectangle = ModuleCalls::Rectangle(placed.shape)) rectangle->GetCornerRadius(radius);
    result.reason = "refused: " + ModuleRefusals::RectangleSize(dimension, value, radius);
  }
  return ConnectionFollows(
      PointRefusal(placed, result, width ? "a point has no width" : "a point has no height"),
      placed.shape);
}

CommandResult Filling(SymbolDocument& document, const CommandCall& call, bool fill) {
  Placed placed(document, call);
  if (!placed.wrong.empty()) return CommandResult::NotRun(placed.wrong);
  CommandResult result =
      CommandResult::Code(fill ? placed.access->Fill() : placed.access->Unfill());
  if (result.code == S_FALSE)
    result.reason = fill ? "nothing to do: the shape is filled already"
                         : "nothing to do: the shape is not filled";
  return PointRefusal(placed, result, "a point cannot be filled");
}

CommandResult EllipseRadius(SymbolDocument& document, const CommandCall& call, bool x) {
  VORISpecObject* ellipse = FeatureOf(document, call, "ellipse");
  std::string wrong =
      Needs(ellipse, call, FeatureKinds::IsArcEllipse(FeatureKinds::TypeOf(ellipse)),
            "an arc of an ellipse");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto access = ModuleCalls::ArcEllipse(ellipse);
  if (!access)
    return CommandResult::NotRun("the module gives no arc access for " +
                                 FeatureKinds::Named(ellipse));
  const double radius = call.Number("radius");
  return CommandResult::Code(x ? access->SetXRadius(radius) : access->SetYRadius(radius));
}

CommandResult ArcAngle(SymbolDocument& document, const CommandCall& call, bool start) {
  VORISpecObject* arc = FeatureOf(document, call, "arc");
  const std::string type = FeatureKinds::TypeOf(arc);
  std::string wrong = Needs(arc, call, FeatureKinds::IsArc(type), "an arc");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  // The module keeps arc angles in radians.
  const double angle = call.AngleOf("angle").InRadians();
  if (FeatureKinds::IsArcCircle(type)) {
    if (auto circle = ModuleCalls::ArcCircle(arc))
      return CommandResult::Code(start ? circle->SetStartAngle(angle) : circle->SetEndAngle(angle));
  } else if (auto ellipse = ModuleCalls::ArcEllipse(arc)) {
    return CommandResult::Code(start ? ellipse->SetStartAngle(angle) : ellipse->SetEndAngle(angle));
  }
  return CommandResult::NotRun("the module gives no arc access for " + FeatureKinds::Named(arc));
}

}  // namespace

namespace CommandHandlers {

CommandResult Position(SymbolDocument& document, const CommandCall& call) {
  Placed placed(document, call);
  if (placed.wrong.empty()) placed.wrong = NeedsNoConnection(placed.shape, call);
  if (!placed.wrong.empty()) return CommandResult::NotRun(placed.wrong);
  return ConnectionFollows(CommandResult::Code(placed.access->SetPosition(
                               VORMathPoint2D(call.Number("x"), call.Number("y")))),
                           placed.shape);
}

CommandResult Width(SymbolDocument& document, const CommandCall& call) {
  return Size(document, call, true);
}

CommandResult Height(SymbolDocument& document, const CommandCall& call) {
  return Size(document, call, false);
}

CommandResult Turned(SymbolDocument& document, const CommandCall& call) {
  Placed placed(document, call);
  if (!placed.wrong.empty()) return CommandResult::NotRun(placed.wrong);
  return ConnectionFollows(
      PointRefusal(placed,
                   CommandResult::Code(placed.access->SetAngle(call.AngleOf("angle").InDegrees())),
                   "a point has no angle"),
      placed.shape);
}

CommandResult Fill(SymbolDocument& document, const CommandCall& call) {
  return Filling(document, call, true);
}

CommandResult Unfill(SymbolDocument& document, const CommandCall& call) {
  return Filling(document, call, false);
}

CommandResult Radius(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* arc = FeatureOf(document, call, "arc");
  std::string wrong =
      Needs(arc, call, FeatureKinds::IsArcCircle(FeatureKinds::TypeOf(arc)), "an arc of a circle");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto circle = ModuleCalls::ArcCircle(arc);
  if (!circle)
    return CommandResult::NotRun("the module gives no arc access for " + FeatureKinds::Named(arc));
  return CommandResult::Code(circle->SetRadius(call.Number("radius")));
}

CommandResult XRadius(SymbolDocument& document, const CommandCall& call) {
  return EllipseRadius(document, call, true);
}

CommandResult YRadius(SymbolDocument& document, const CommandCall& call) {
  return EllipseRadius(document, call, false);
}

CommandResult StartAngle(SymbolDocument& document, const CommandCall& call) {
  return ArcAngle(document, call, true);
}

CommandResult EndAngle(SymbolDocument& document, const CommandCall& call) {
  return ArcAngle(document, call, false);
}

CommandResult CornerRadius(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* feature = FeatureOf(document, call, "rectangle");
  std::string wrong =
      Needs(feature, call, FeatureKinds::IsRectangle(FeatureKinds::TypeOf(feature)), "a rectangle");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto rectangle = ModuleCalls::Rectangle(feature);
  if (!rectangle)
    return CommandResult::NotRun("the module gives no corner radius for " +
                                 FeatureKinds::Named(feature));
  double radius = call.Number("radius");
  CommandResult result = CommandResult::Code(rectangle->SetCornerRadius(radius));
  if (result.code < 0) {
    double width = kUnset, height = kUnset;
    if (auto access = ModuleCalls::ShapeAccess(feature)) {
      access->GetWidth(width);
      access->GetHeight(height);
    }
    result.reason = "refused: " + ModuleRefusals::CornerRadius(radius, width, height);
  }
  return result;
}

CommandResult ShapeData(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* shape = FeatureOf(document, call, "shape");
  const std::string type = FeatureKinds::TypeOf(shape);
  const bool vertices = FeatureKinds::HasVertices(type);
  std::string wrong =
      Needs(shape, call, FeatureKinds::IsArc(type) || vertices, "an arc, a polyline or a line");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto data = ModuleCalls::ShapeData(shape);
  if (!data)
    return CommandResult::NotRun("the module gives no shape data for " +
                                 FeatureKinds::Named(shape));
  const std::vector<double>& numbers = call.Numbers("values");
  VORRawColldouble values;
  for (double value : numbers) values.Append(value);
  CommandResult result = CommandResult::Code(data->Compute2DShapeData(values));
  // A polyline or line is drawn from the vertices it was sized from.
  if (result.code >= 0 && vertices) {
    HRESULT stored = SymbolDocument::SetVertices(shape, numbers);
    if (stored < 0) {
      result = CommandResult::Code(stored);
      result.reason = "the module took the data, but the vertices to draw it by were not stored";
    }
  }
  return ConnectionFollows(result, shape);
}

}  // namespace CommandHandlers
