// Handlers of a shape's placement, fill and parameters, through the
// module's shape access, arc, rectangle and shape data interfaces.
#include <algorithm>
#include <cmath>
#include <limits>

#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "ModuleCalls.h"
#include "ModuleRefusals.h"
#include "VORLists.h"

using namespace CommandSupport;

namespace {

// Stands for a size or radius that could not be read. ModuleRefusals::RectangleSize recognises it
// by its being unequal to itself and then leaves the number out of the message.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// The shape access of the call's shape, or why the call cannot run.
struct Placed {
  // Members are initialised in the order they are declared, so `shape` must stay declared before
  // `wrong`, which is computed from it. Callers test `wrong` before they touch `access`: it is
  // filled only when the shape passed, and is known to be there only while `wrong` is empty.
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
  // Only E_FAIL from a point is reworded as a refusal. Other codes, and the same code from another
  // shape, pass through unchanged.
  if (placed.Point() && result.code == E_FAIL) return CommandResult::Refused(result.code, what);
  return result;
}

// A polyline or line is drawn from its vertices and boxed by its width
// and height, centred on its position: a new width or height scales the
// vertices along it about the position, so that drawing and box agree.
// One that cannot be scaled to it (negative, or from a span of nothing)
// is not set.
CommandResult ScaledSize(const Placed& placed, bool width, double value) {
  // The steps run in a fixed order: measure the span, turn away what cannot be scaled, set the
  // size in the module, then store the scaled vertices. If the last step fails, the size is set
  // back.
  const char* dimension = width ? "width" : "height";
  const std::string kind = FeatureKinds::DrawnAs(FeatureKinds::TypeOf(placed.shape)) == "DifLine"
                               ? "a line"
                               : "a polyline";
  std::vector<double> vertices = SymbolDocument::Vertices(placed.shape);
  // Vertices lie flat as x, y, x, y, so a width touches the indexes 0, 2, 4 and a height 1, 3, 5.
  // The other axis is left alone.
  const std::size_t axis = width ? 0 : 1;
  // Starting from the infinities lets the first vertex replace both bounds. Size calls this only
  // with a list that is not empty.
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (std::size_t i = axis; i < vertices.size(); i += 2) {
    low = std::min(low, vertices[i]);
    high = std::max(high, vertices[i]);
  }
  const double span = high - low;
  if (value < 0)
    return CommandResult::NotRun("a " + std::string(dimension) + " of " + PlainNumber(value) +
                                 " is negative, and the " + dimension + " of " + kind +
                                 " is the span of its vertices");
  // No factor stretches a span of 0 to another size, and the division below would be by zero. A
  // value of 0 is let through, as it already agrees with the drawing.
  if (span == 0 && value != 0)
    return CommandResult::NotRun("the vertices of " + std::string(placed.shape->GetFeatureId()) +
                                 " span no " + dimension + ", so none scales to " +
                                 PlainNumber(value) + " (shape-data gives " + kind +
                                 " new vertices)");
  // The old size must be read before the new one is set, as it is what the shape goes back to if
  // the vertices cannot be stored.
  double before = 0;
  width ? placed.access->GetWidth(before) : placed.access->GetHeight(before);
  CommandResult result =
      CommandResult::Code(width ? placed.access->SetWidth(value) : placed.access->SetHeight(value));
  // With a span of 0 the value is 0 too, so the vertices need no change and the division is
  // skipped.
  if (result.code < 0 || span == 0) return result;
  // Multiplying leaves coordinate 0 where it is, which makes the position the fixed point. The x
  // values -10 and 30 span 40; a width of 80 gives the factor 2 and moves them to -20 and 60. A
  // width of 0 puts them all on 0, after which only new shape data can widen the shape again.
  const double scale = value / span;
  for (std::size_t i = axis; i < vertices.size(); i += 2) vertices[i] *= scale;
  const HRESULT stored = SymbolDocument::SetVertices(placed.shape, vertices);
  if (stored < 0) {
    // Neither changes: the box stays that of the drawing.
    width ? placed.access->SetWidth(before) : placed.access->SetHeight(before);
    // The result carries the code of the failed storing; the code of setting the size back is not
    // looked at.
    result = CommandResult::Code(stored);
    result.reason = "failed: the vertices scaled to the new " + std::string(dimension) +
                    " were not stored, and the " + dimension + " was set back";
  }
  return result;
}

// A width or height, which a rectangle refuses below twice its corner
// radius.
CommandResult Size(SymbolDocument& document, const CommandCall& call, bool width) {
  // Shared body of Width and Height. What is drawn from vertices goes through ScaledSize; any
  // other shape has its size set directly, and the answer is then read by the kind of shape.
  Placed placed(document, call);
  if (!placed.wrong.empty()) return CommandResult::NotRun(placed.wrong);
  const char* dimension = width ? "width" : "height";
  const double value = call.Number(dimension);
  // The stored vertices decide, not the type: a shape without any takes the direct way below.
  if (!SymbolDocument::Vertices(placed.shape).empty())
    return ConnectionFollows(ScaledSize(placed, width, value), placed.shape);
  CommandResult result =
      CommandResult::Code(width ? placed.access->SetWidth(value) : placed.access->SetHeight(value));
  // For a rectangle S_FALSE means that the value was refused, so it becomes a refusal. With a
  // corner radius of 5, a width of 8 is below 10 and is turned down. From other shapes S_FALSE is
  // passed on as it came.
  if (FeatureKinds::IsRectangle(FeatureKinds::TypeOf(placed.shape)) && result.code == S_FALSE) {
    // The radius is read only for the message. If the interface is missing it stays NaN, and the
    // message does without it.
    double radius = kUnset;
    if (auto rectangle = ModuleCalls::Rectangle(placed.shape)) rectangle->GetCornerRadius(radius);
    result = CommandResult::Refused(result.code,
                                    ModuleRefusals::RectangleSize(dimension, value, radius));
  }
  return ConnectionFollows(
      PointRefusal(placed, result, width ? "a point has no width" : "a point has no height"),
      placed.shape);
}

// Shared body of Fill and Unfill. Here S_FALSE means the shape is so already, so it gets a reason
// and is not made a refusal as it is in Size.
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

// Shared body of XRadius and YRadius. The type is checked before the interface is asked for, so a
// wrong kind of shape gets a message about what the command needs.
CommandResult EllipseRadius(SymbolDocument& document, const CommandCall& call, bool x) {
  VORISpecObject* ellipse = FeatureOf(document, call, "ellipse");
  std::string wrong =
      NeedsValueOf(ellipse, call, FeatureKinds::IsArcEllipse(FeatureKinds::TypeOf(ellipse)),
                   "an arc of an ellipse");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto access = ModuleCalls::ArcEllipse(ellipse);
  if (!access)
    return CommandResult::NotRun("the module gives no arc access for " +
                                 FeatureKinds::Named(ellipse));
  const double radius = call.Number("radius");
  return CommandResult::Code(x ? access->SetXRadius(radius) : access->SetYRadius(radius));
}

// Shared body of StartAngle and EndAngle, for arcs of circles and of ellipses, which the module
// reaches through two different interfaces.
CommandResult ArcAngle(SymbolDocument& document, const CommandCall& call, bool start) {
  VORISpecObject* arc = FeatureOf(document, call, "arc");
  const std::string type = FeatureKinds::TypeOf(arc);
  std::string wrong = NeedsValueOf(arc, call, FeatureKinds::IsArc(type), "an arc");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  // The module keeps arc angles in radians.
  const double angle = call.AngleOf("angle").InRadians();
  // If the interface for the arc's kind is missing, neither branch returns, and control falls to
  // the common message at the end.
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
  // The connection check runs only if the shape passed the first checks, so the earlier message is
  // not overwritten. Both use the same text, and one test below covers them.
  if (placed.wrong.empty()) placed.wrong = NeedsNoConnection(placed.shape, call);
  if (!placed.wrong.empty()) return CommandResult::NotRun(placed.wrong);
  // No PointRefusal here, unlike the sizes and the angle: a point does have a position.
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
  // A shape's angle is passed in degrees, while ArcAngle passes radians; mixing them up would turn
  // a quarter, 90, into about 1.57. PointRefusal words the result first, and ConnectionFollows
  // then gets the finished one.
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
  std::string wrong = NeedsValueOf(arc, call, FeatureKinds::IsArcCircle(FeatureKinds::TypeOf(arc)),
                                   "an arc of a circle");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto circle = ModuleCalls::ArcCircle(arc);
  if (!circle)
    return CommandResult::NotRun("the module gives no arc access for " + FeatureKinds::Named(arc));
  // The module's code is passed on unchanged. If it is negative, ScriptRunner::Execute adds the
  // general reason.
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
  std::string wrong = NeedsValueOf(
      feature, call, FeatureKinds::IsRectangle(FeatureKinds::TypeOf(feature)), "a rectangle");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto rectangle = ModuleCalls::Rectangle(feature);
  if (!rectangle)
    return CommandResult::NotRun("the module gives no corner radius for " +
                                 FeatureKinds::Named(feature));
  double radius = call.Number("radius");
  CommandResult result = CommandResult::Code(rectangle->SetCornerRadius(radius));
  // Here a refusal shows as a negative code, not as S_FALSE as for a rectangle's width. The sides
  // are read only to explain it: at 20 by 8 the limit is 4, so a radius of 5 is too large.
  if (result.code < 0) {
    double width = kUnset, height = kUnset;
    if (auto access = ModuleCalls::ShapeAccess(feature)) {
      access->GetWidth(width);
      access->GetHeight(height);
    }
    result =
        CommandResult::Refused(result.code, ModuleRefusals::CornerRadius(radius, width, height));
  }
  return result;
}

// Hands a shape its defining numbers: a radius, two radii, or a list of vertices. For a polyline
// or line the same numbers are also stored as the vertices it is drawn from.
CommandResult ShapeData(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* shape = FeatureOf(document, call, "shape");
  const std::string type = FeatureKinds::TypeOf(shape);
  const bool vertices = FeatureKinds::HasVertices(type);
  std::string wrong = NeedsValueOf(shape, call, FeatureKinds::IsArc(type) || vertices,
                                   "an arc, a polyline or a line");
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto data = ModuleCalls::ShapeData(shape);
  if (!data)
    return CommandResult::NotRun("the module gives no shape data for " +
                                 FeatureKinds::Named(shape));
  const std::vector<double>& numbers = call.Numbers("values");
  VORRawColldouble values;
  for (double value : numbers) values.Append(value);
  CommandResult result = CommandResult::Code(data->Compute2DShapeData(values));
  // The module is asked first and the count is examined only after a failure, to tell a list that
  // is not whole from some other cause. A failure with a whole list keeps the module's own code.
  if (result.code < 0 && !result.refused) {
    // A circle's arc needs one number, an ellipse's two, and a polyline or line at least two x and
    // y pairs. Five numbers for a polyline are enough in count but odd, so the last x has no y and
    // the list is not whole.
    const bool whole = FeatureKinds::DrawnAs(type) == "DifArcCircle" ? numbers.size() >= 1
                       : FeatureKinds::DrawnAs(type) == "DifArcEllipse"
                           ? numbers.size() >= 2
                           : numbers.size() >= 4 && numbers.size() % 2 == 0;
    if (!whole)
      return CommandResult::Refused(result.code, ModuleRefusals::ShapeData(type, numbers.size()));
  }
  // A polyline or line is drawn from the vertices it was sized from.
  if (result.code >= 0 && vertices) {
    // Stored only once the module has accepted the numbers, so refused data never replaces the
    // vertices of the present drawing.
    HRESULT stored = SymbolDocument::SetVertices(shape, numbers);
    if (stored < 0) {
      result = CommandResult::Code(stored);
      result.reason = "the module took the data, but the vertices to draw it by were not stored";
    }
  }
  return ConnectionFollows(result, shape);
}

}  // namespace CommandHandlers
