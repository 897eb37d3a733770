// Handlers that draw: shapes made (through the shape maker), deleted,
// taken out of a representation or moved to another, duplicated,
// mirrored and turned as a selection. Values go through the module; what
// lists what, where the module has no operation for it, through the
// host's container (its journaled removal).
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "CommandHandlers.h"
#include "CommandSupport.h"
#include "FeatureAttributes.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "ResultCode.h"
#include "ShapeMaker.h"
#include "VORFeatureCatalog.h"
#include "VORFeatureContainer.h"
#include "VORISpecAttrAccess.h"

using namespace CommandSupport;

namespace {

using json = nlohmann::ordered_json;

VORMathPoint2D PointOf(const CommandCall& call, const char* x, const char* y) {
  return VORMathPoint2D(call.Number(x), call.Number(y));
}

std::string IdOf(const CommandCall& call) { return call.Given("id") ? call.Word("id") : ""; }

// Makes `shape` in the call's representation, and says its id.
CommandResult Make(SymbolDocument& document, const CommandCall& call,
                   const ShapeMaker::Shape& shape) {
  VORISpecObject* representation = FeatureOf(document, call, "representation");
  std::string wrong = NeedsRepresentation(representation, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  ShapeMaker maker(document);
  ShapeMaker::Made made = maker.Add(representation, shape, IdOf(call));
  if (!made) {
    // Values refused before the module was asked: nothing was called.
    if (made.code == E_INVALIDARG) return CommandResult::NotRun(made.reason);
    return CommandResult::Refused(made.code, made.reason);
  }
  CommandResult result = CommandResult::Code(S_OK);
  const std::string id = made.feature->GetFeatureId();
  result.Add("id", id, id);
  return result;
}

// The features `feature` aggregates, and those they aggregate, down.
void AddAggregated(VORISpecObject* feature, std::unordered_set<const VORBaseUnknown*>& into) {
  std::vector<VORISpecObject*> walk{feature};
  while (!walk.empty()) {
    VORISpecObject* at = walk.back();
    walk.pop_back();
    if (!into.insert(at).second) continue;
    const VORFeatureType* type = FeatureKinds::Declared(FeatureKinds::TypeOf(at));
    VORISpecAttrAccess_var access(at);
    if (!type || !access) continue;
    for (const VORAttributeDeclaration& declaration : type->Attributes()) {
      if (!declaration.aggregating) continue;
      VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(
          access->LookupAttributeKey(declaration.name.c_str()));
      const int count = key ? access->CountListAttribute(key) : 0;
      for (int i = 1; i <= count; ++i) {
        VORISpecObject_var value =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        if (value) walk.push_back(value);
      }
    }
  }
}

// The features `original` aggregates, down, each with its clone in `copy`
// (which the cloning service made of it: every aggregated value cloned, in
// order).
std::vector<std::pair<VORISpecObject_var, VORISpecObject_var>> ClonedPairs(VORISpecObject* original,
                                                                           VORISpecObject* copy) {
  std::vector<std::pair<VORISpecObject_var, VORISpecObject_var>> pairs;
  std::vector<std::pair<VORISpecObject*, VORISpecObject*>> walk{{original, copy}};
  while (!walk.empty()) {
    auto [from, to] = walk.back();
    walk.pop_back();
    const VORFeatureType* type = FeatureKinds::Declared(FeatureKinds::TypeOf(from));
    if (!type || FeatureKinds::TypeOf(to) != type->Name()) continue;
    for (const VORAttributeDeclaration& declaration : type->Attributes()) {
      if (!declaration.aggregating) continue;
      auto values = [&declaration](VORISpecObject* feature) {
        const FeatureAttributes attributes(feature);
        const char* name = declaration.name.c_str();
        return declaration.kind == VORAttrKind::Component
                   ? std::vector<VORISpecObject_var>{attributes.Feature(name)}
                   : attributes.Features(name);
      };
      const std::vector<VORISpecObject_var> a = values(from), b = values(to);
      for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!a[i] || !b[i]) continue;
        pairs.emplace_back(a[i], b[i]);
        walk.emplace_back(a[i], b[i]);
      }
    }
  }
  return pairs;
}

// Takes `item` out of every component attribute of `holder` that lists it.
HRESULT TakeOutOf(SymbolDocument& document, VORISpecObject* holder, VORISpecObject* item,
                  bool* held) {
  VORIContainerRemoval_var removal(document.Container());
  if (!removal) return E_NOINTERFACE;
  const VORFeatureType* type = FeatureKinds::Declared(FeatureKinds::TypeOf(holder));
  VORISpecAttrAccess_var access(holder);
  if (!type || !access) return E_NOINTERFACE;
  *held = false;
  for (const VORAttributeDeclaration& declaration : type->Attributes()) {
    if (declaration.kind != VORAttrKind::Component &&
        declaration.kind != VORAttrKind::ComponentList)
      continue;
    VORISpecAttrKey_var key =
        VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(declaration.name.c_str()));
    HRESULT hr = removal->RemoveFromAttribute(holder, key, item);
    if (hr < 0) return hr;
    *held = *held || hr == S_OK;
  }
  return S_OK;
}

// What a representation lists a feature in, through the module: shapes
// in its geometries, texts in its texts, pictures in its pictures; null
// for what it lists not.
using Listing = HRESULT (VORIDifRepresentationAccess::*)(VORBaseUnknown*);
Listing ListingOf(VORISpecObject* item) {
  const std::string type = FeatureKinds::TypeOf(item);
  if (FeatureKinds::IsShape(type)) return &VORIDifRepresentationAccess::AddGeometry;
  if (FeatureKinds::IsText(type)) return &VORIDifRepresentationAccess::AddText;
  if (FeatureKinds::IsPicture(type)) return &VORIDifRepresentationAccess::AddPicture;
  return nullptr;
}

// The parent of `feature`, or null.
VORISpecObject_var ParentOf(VORISpecObject* feature) {
  return VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
}

// --- a selection moved as one --------------------------------------------

// A map of the plane: a turn by `degrees` about `centre`, or a mirror
// that changes the sign of x (or y) about it.
struct Motion {
  VORMathPoint2D centre;
  bool mirror = false;
  bool mirrorX = false;  ///< x changes sign (a left-right flip); else y
  double degrees = 0.0;

  VORMathPoint2D Map(const VORMathPoint2D& p) const {
    const double dx = p.x - centre.x, dy = p.y - centre.y;
    if (mirror)
      return mirrorX ? VORMathPoint2D(centre.x - dx, p.y) : VORMathPoint2D(p.x, centre.y - dy);
    const double t = degrees * VORDegreeToRadian;
    return VORMathPoint2D(centre.x + std::cos(t) * dx - std::sin(t) * dy,
                          centre.y + std::sin(t) * dx + std::cos(t) * dy);
  }
  // A shape's rotation after the motion, in (-180, 180]: a mirror of the
  // plane turns a frame by -a and mirrors its content in its own frame.
  double Angle(double a) const {
    double turned = std::fmod(mirror ? -a : a + degrees, 360.0);
    if (turned <= -180.0) turned += 360.0;
    if (turned > 180.0) turned -= 360.0;
    return turned == 0.0 ? 0.0 : turned;  // no -0
  }
};

// A text's or picture's position, which the host keeps (no module
// operation).
bool ReadPosition(VORISpecObject* feature, VORMathPoint2D& position) {
  VORISpecAttrAccess_var access(feature);
  VORISpecAttrKey_var key =
      access ? VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey("position"))
             : VORISpecAttrKey_var();
  if (!key || access->CountListAttribute(key) != 2) return false;
  position = VORMathPoint2D(access->ReadRealAttribute(key, 1), access->ReadRealAttribute(key, 2));
  return true;
}

HRESULT WritePosition(VORISpecObject* feature, const VORMathPoint2D& position) {
  VORISpecAttrAccess_var access(feature);
  VORISpecAttrKey_var key =
      access ? VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey("position"))
             : VORISpecAttrKey_var();
  if (!key) return E_NOINTERFACE;
  HRESULT hr = access->ResetListAttribute(key);
  if (hr >= 0) hr = access->WriteRealAttribute(key, position.x, 1);
  if (hr >= 0) hr = access->WriteRealAttribute(key, position.y, 2);
  return hr < 0 ? hr : S_OK;
}

// Grows `box` (xMin, yMin, xMax, yMax) by what `feature` covers: a
// shape's box as the module gives it, a point's, text's or picture's
// position. False when the module gives nothing.
bool Cover(VORISpecObject* feature, double (&box)[4]) {
  auto cover = [&](const VORMathPoint2D& p) {
    box[0] = std::min(box[0], p.x);
    box[1] = std::min(box[1], p.y);
    box[2] = std::max(box[2], p.x);
    box[3] = std::max(box[3], p.y);
  };
  const std::string type = FeatureKinds::TypeOf(feature);
  VORMathPoint2D position;
  if (!FeatureKinds::IsShape(type)) {
    if (!ReadPosition(feature, position)) return false;
    cover(position);
    return true;
  }
  auto access = ModuleCalls::ShapeAccess(feature);
  if (!access) return false;
  if (FeatureKinds::IsPoint(type)) {
    if (access->GetPosition(position) < 0) return false;
    cover(position);
    return true;
  }
  auto boxAccess = ModuleCalls::BoundingBox(feature);
  VORMathTransformation2D matrix;
  if (!boxAccess || access->GetMatrix(matrix) < 0) return false;
  VORMathPoint2D c[4];
  boxAccess->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
  for (const VORMathPoint2D& corner : c) cover(corner);
  return true;
}

// Moves `feature` by (dx, dy): a shape through the module, a text or a
// picture by its position.
HRESULT Translate(VORISpecObject* feature, double dx, double dy, std::string* why) {
  VORMathPoint2D position;
  if (!FeatureKinds::IsShape(FeatureKinds::TypeOf(feature))) {
    if (!ReadPosition(feature, position)) return E_NOINTERFACE;
    HRESULT hr = WritePosition(feature, VORMathPoint2D(position.x + dx, position.y + dy));
    if (hr < 0) *why = "the feature modeler does not store its position";
    return hr;
  }
  auto access = ModuleCalls::ShapeAccess(feature);
  HRESULT hr = access ? access->GetPosition(position) : E_NOINTERFACE;
  if (hr >= 0) hr = access->SetPosition(VORMathPoint2D(position.x + dx, position.y + dy));
  if (hr < 0) *why = "the module does not move it";
  return hr;
}

// Moves one shape, text or picture by `motion`, through the module
// where it has the operation. The code of the first step refused.
HRESULT Move(VORISpecObject* feature, const Motion& motion, std::string* why) {
  const std::string type = FeatureKinds::TypeOf(feature);
  VORMathPoint2D position;
  if (!FeatureKinds::IsShape(type)) {
    if (!ReadPosition(feature, position)) return E_NOINTERFACE;
    HRESULT hr = WritePosition(feature, motion.Map(position));
    if (hr < 0) *why = "the feature modeler does not store its position";
    return hr;
  }
  auto access = ModuleCalls::ShapeAccess(feature);
  if (!access) {
    *why = "the module gives no shape access for it";
    return E_NOINTERFACE;
  }
  HRESULT hr = access->GetPosition(position);
  if (hr >= 0) hr = access->SetPosition(motion.Map(position));
  if (hr < 0 || FeatureKinds::IsPoint(type)) {
    if (hr < 0) *why = "the module does not move it";
    return hr;
  }
  double angle = 0;
  hr = access->GetAngle(angle);
  if (hr >= 0) hr = access->SetAngle(motion.Angle(angle));
  if (hr < 0) {
    *why = "the module does not turn it";
    return hr;
  }
  if (!motion.mirror) return S_OK;
  // A mirror mirrors the content in the shape's own frame too.
  if (FeatureKinds::HasVertices(type)) {
    std::vector<double> vertices = SymbolDocument::Vertices(feature);
    for (std::size_t i = motion.mirrorX ? 0 : 1; i < vertices.size(); i += 2)
      vertices[i] = vertices[i] == 0.0 ? 0.0 : -vertices[i];
    hr = SymbolDocument::SetVertices(feature, vertices);
    if (hr < 0) *why = "the feature modeler does not store its vertices";
    return hr;
  }
  if (FeatureKinds::IsArc(type)) {
    // The arc from s to e, mirrored across the y axis, runs from π - e to
    // π - s; across the x axis, from -e to -s.
    double start = 0, end = 0;
    auto circle = ModuleCalls::ArcCircle(feature);
    auto ellipse = ModuleCalls::ArcEllipse(feature);
    if (circle) {
      hr = circle->GetStartAngle(start);
      if (hr >= 0) hr = circle->GetEndAngle(end);
    } else if (ellipse) {
      hr = ellipse->GetStartAngle(start);
      if (hr >= 0) hr = ellipse->GetEndAngle(end);
    } else {
      hr = E_NOINTERFACE;
    }
    const double offset = motion.mirrorX ? VORPI : 0.0;
    double newStart = 0, newEnd = 0;
    if (hr >= 0 && !ShapeMaker::StoredArcAngles(Angle::Radians(offset - end),
                                                Angle::Radians(offset - start), newStart, newEnd))
      hr = E_UNEXPECTED;
    if (hr >= 0) hr = circle ? circle->SetStartAngle(newStart) : ellipse->SetStartAngle(newStart);
    if (hr >= 0) hr = circle ? circle->SetEndAngle(newEnd) : ellipse->SetEndAngle(newEnd);
    if (hr < 0) *why = "the module does not take its mirrored angles";
  }
  return hr;
}

// Moves the call's features by `motion`, made about the centre of their
// common box.
CommandResult MoveSelection(SymbolDocument& document, const CommandCall& call, Motion motion) {
  const std::vector<std::string>& ids = call.Words("features");
  double box[4] = {HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    VORISpecObject* feature = FeatureOf(document, call, "features", i);
    const std::string type = FeatureKinds::TypeOf(feature);
    if (!FeatureKinds::IsShape(type) && !FeatureKinds::IsText(type) &&
        !FeatureKinds::IsPicture(type))
      return CommandResult::NotRun(FeatureKinds::Named(feature) + "; " + call.Row().Words() +
                                   " moves shapes, texts and pictures");
    if (!Cover(feature, box))
      return CommandResult::NotRun("the module gives no place for " + FeatureKinds::Named(feature));
    // A pin's connection point goes with its pin, when that goes too.
    VORISpecObject_var pin = PinConnectedAt(feature);
    if (pin && std::find(ids.begin(), ids.end(), pin->GetFeatureId()) == ids.end())
      return CommandResult::NotRun(NeedsNoConnection(feature, call));
  }
  motion.centre = VORMathPoint2D(0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]));
  for (std::size_t i = 0; i < ids.size(); ++i) {
    std::string why;
    HRESULT hr = Move(FeatureOf(document, call, "features", i), motion, &why);
    if (hr < 0) {
      CommandResult result = CommandResult::Code(hr);
      result.reason = "failed: " + ids[i] + ": " + why;
      return result;
    }
  }
  // A pin's connection point goes where its line now starts, once every
  // feature moved (the point may be in the selection too).
  for (std::size_t i = 0; i < ids.size(); ++i) {
    VORISpecObject* feature = FeatureOf(document, call, "features", i);
    if (!FeatureKinds::IsPin(FeatureKinds::TypeOf(feature))) continue;
    const HRESULT hr = ShapeMaker::PlaceConnection(feature);
    if (hr < 0) {
      CommandResult result = CommandResult::Code(hr);
      result.reason = "failed: " + ids[i] + ": the module does not move its connection point";
      return result;
    }
  }
  CommandResult result = CommandResult::Code(S_OK);
  AddPointValue(result, "centre", motion.centre.x, motion.centre.y);
  return result;
}

}  // namespace

namespace CommandHandlers {

CommandResult MakeRectangle(SymbolDocument& document, const CommandCall& call) {
  return Make(
      document, call,
      ShapeMaker::Rectangle(PointOf(call, "x", "y"), call.Number("width"), call.Number("height"),
                            call.Given("angle") ? call.AngleOf("angle") : Angle(),
                            call.Given("corner-radius") ? call.Number("corner-radius") : 0,
                            call.Given("filled")));
}

CommandResult MakeLine(SymbolDocument& document, const CommandCall& call) {
  return Make(document, call,
              ShapeMaker::Line(PointOf(call, "x1", "y1"), PointOf(call, "x2", "y2")));
}

CommandResult MakePolyline(SymbolDocument& document, const CommandCall& call) {
  const std::vector<double>& values = call.Numbers("vertices");
  std::vector<VORMathPoint2D> vertices;
  for (std::size_t i = 0; i + 1 < values.size(); i += 2)
    vertices.emplace_back(values[i], values[i + 1]);
  return Make(document, call, ShapeMaker::Polyline(std::move(vertices), call.Given("filled")));
}

CommandResult MakeArcCircle(SymbolDocument& document, const CommandCall& call) {
  return Make(
      document, call,
      ShapeMaker::ArcCircle(PointOf(call, "x", "y"), call.Number("radius"), call.AngleOf("start"),
                            call.AngleOf("end"), call.Given("filled")));
}

CommandResult MakeArcEllipse(SymbolDocument& document, const CommandCall& call) {
  return Make(document, call,
              ShapeMaker::ArcEllipse(
                  PointOf(call, "x", "y"), call.Number("x-radius"), call.Number("y-radius"),
                  call.Given("angle") ? call.AngleOf("angle") : Angle(), call.AngleOf("start"),
                  call.AngleOf("end"), call.Given("filled")));
}

CommandResult MakePoint(SymbolDocument& document, const CommandCall& call) {
  return Make(document, call, ShapeMaker::Point(PointOf(call, "x", "y")));
}

CommandResult MakeText(SymbolDocument& document, const CommandCall& call) {
  return Make(document, call, ShapeMaker::Text(call.Word("text"), PointOf(call, "x", "y")));
}

CommandResult MakePin(SymbolDocument& document, const CommandCall& call) {
  const double length = call.Number("length");
  if (length < 0)
    return CommandResult::NotRun("a pin's length is 0 or more, not " + PlainNumber(length));
  const VORMathPoint2D at = PointOf(call, "x", "y");
  ShapeMaker::Pin pin(at, ShapeMaker::Pin::End(at, length, call.AngleOf("angle")),
                      call.Given("number") ? call.Word("number") : "",
                      call.Given("name") ? call.Word("name") : "");
  if (call.Given("type")) pin.electricalType = call.Word("type");
  if (call.Given("style")) pin.style = call.Word("style");
  pin.hidden = call.Given("hidden");
  return Make(document, call, pin);
}

CommandResult Delete(SymbolDocument& document, const CommandCall& call) {
  const std::vector<std::string>& ids = call.Words("features");
  std::vector<VORISpecObject*> features;
  std::unordered_set<const VORBaseUnknown*> going;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    features.push_back(FeatureOf(document, call, "features", i));
    if (std::find(features.begin(), features.end() - 1, features.back()) != features.end() - 1)
      return CommandResult::NotRun(ids[i] + " is named twice");
    AddAggregated(features.back(), going);
  }
  // A pin's connection point goes with its pin alone.
  for (VORISpecObject* feature : features) {
    VORISpecObject_var pin = PinConnectedAt(feature);
    if (pin && !going.count(pin.GetPointer()))
      return CommandResult::NotRun(NeedsNoConnection(feature, call));
  }
  // The view shows features by id: what it shows stays.
  if (document.View())
    for (const ViewNodeDescription& node : document.View()->nodes)
      for (const ViewShowing& showing : node.showings) {
        VORISpecObject* shown = document.Find(showing.featureId);
        for (VORISpecObject_var at(shown); at; at = ParentOf(at))
          if (going.count(at.GetPointer()))
            return CommandResult::NotRun(
                FeatureKinds::Named(shown) + " is shown in the view at node \"" + node.name + "\"" +
                (at.GetPointer() == shown ? "" : ", and lies in " + FeatureKinds::Named(at)));
      }
  VORIContainerRemoval_var removal(document.Container());
  if (!removal) return CommandResult::NotRun("the container takes no features out");
  // The ids of what goes, in the container's order.
  json deleted = json::array();
  std::string text;
  VORIContainer* container = document.Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    if (!going.count(feature)) continue;
    deleted.push_back(feature->GetFeatureId());
    text += (text.empty() ? "" : ", ") + std::string(feature->GetFeatureId());
  }
  CommandResult result = CommandResult::Code(
      removal->RemoveFeatures(features.data(), static_cast<int>(features.size())));
  if (result.code >= 0) result.Add("deleted", deleted, "(" + text + ")");
  return result;
}

CommandResult Remove(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* item = FeatureOf(document, call, "feature");
  VORISpecObject* representation = FeatureOf(document, call, "representation");
  std::string wrong = NeedsRepresentation(representation, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  bool held = false;
  CommandResult result = CommandResult::Code(TakeOutOf(document, representation, item, &held));
  if (result.code >= 0 && !held) {
    result.code = S_FALSE;
    result.reason = "nothing to do: " + FeatureKinds::Named(representation) + " does not list " +
                    call.Word("feature");
  }
  return result;
}

CommandResult MoveTo(SymbolDocument& document, const CommandCall& call) {
  VORISpecObject* item = FeatureOf(document, call, "feature");
  VORISpecObject* representation = FeatureOf(document, call, "representation");
  std::string wrong = NeedsRepresentation(representation, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  Listing listing = ListingOf(item);
  if (!listing)
    return CommandResult::NotRun(FeatureKinds::Named(item) +
                                 "; a representation lists shapes, texts and pictures");
  wrong = NeedsNoConnection(item, call);
  if (!wrong.empty()) return CommandResult::NotRun(wrong);
  auto access = ModuleCalls::Representation(representation);
  if (!access)
    return CommandResult::NotRun("the module gives no representation access for " +
                                 FeatureKinds::Named(representation));
  VORISpecObject_var parent = ParentOf(item);
  if (parent.GetPointer() == representation) {
    CommandResult result = CommandResult::Code(S_FALSE);
    result.reason = "nothing to do: " + call.Word("feature") + " lies in " +
                    call.Word("representation") + " already";
    return result;
  }
  // Out of where it lies (the one-parent rule keeps it from two), then
  // into the representation through the module.
  if (parent) {
    bool held = false;
    HRESULT hr = TakeOutOf(document, parent, item, &held);
    if (hr < 0) {
      CommandResult result = CommandResult::Code(hr);
      result.reason = "failed: it cannot be taken out of " + FeatureKinds::Named(parent);
      return result;
    }
  }
  CommandResult result = CommandResult::Code(((*access.operator->()).*listing)(item));
  if (result.code >= 0 && parent)
    result.Add("from", parent->GetFeatureId(), parent->GetFeatureId());
  return result;
}

CommandResult Duplicate(SymbolDocument& document, const CommandCall& call) {
  const std::vector<std::string>& ids = call.Words("features");
  const double dx = call.Given("offset") ? call.Number("offset", 0) : 0.0;
  const double dy = call.Given("offset") ? call.Number("offset", 1) : 0.0;
  auto clone = PelmorphModule::CloneFeature();
  if (!clone)
    return CommandResult::NotRun("the module exports no DibShapeRepServices::CloneFeature");
  VORIContainerRemoval_var removal(document.Container());
  json made = json::array();
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    VORISpecObject* original = FeatureOf(document, call, "features", i);
    VORISpecObject_var parent = ParentOf(original);
    Listing listing = ListingOf(original);
    if (!listing || !parent || !FeatureKinds::IsRepresentation(FeatureKinds::TypeOf(parent)))
      return CommandResult::NotRun(FeatureKinds::Named(original) +
                                   "; duplicate copies shapes, texts and pictures of a "
                                   "representation");
    auto representation = ModuleCalls::Representation(parent);
    VORISpecObject_var copy = clone(original, original);
    if (!copy || !representation) {
      CommandResult result = CommandResult::Code(E_UNEXPECTED);
      result.reason = "failed: the module does not clone " + ids[i];
      return result;
    }
    // Named as the shapes made are, moved, and only then listed by the
    // representation: until then nothing holds it, and a copy that cannot
    // be made whole is discarded.
    const std::string type = FeatureKinds::TypeOf(original);
    const char* kind = ShapeMaker::KindOf(type);
    const std::string base = kind ? kind : FeatureKinds::IsText(type) ? "text" : "picture";
    std::string why = "it cannot be named";
    HRESULT hr = copy->SetFeatureId(document.UniqueId(base, true).c_str());
    // What it aggregates named after it as the original's are ("pin-1.end"
    // for the point of "pin-1"), or else after the original's own.
    const std::string originalId = original->GetFeatureId(), copyId = copy->GetFeatureId();
    const auto cloned = ClonedPairs(original, copy);
    for (const auto& [from, to] : cloned) {
      if (hr < 0) break;
      const std::string id = from->GetFeatureId();
      hr = to->SetFeatureId(document
                                .UniqueId(id.compare(0, originalId.size(), originalId) == 0
                                              ? copyId + id.substr(originalId.size())
                                              : id)
                                .c_str());
    }
    if (hr >= 0 && (dx != 0.0 || dy != 0.0)) hr = Translate(copy, dx, dy, &why);
    if (hr >= 0 && FeatureKinds::IsPin(type)) {
      hr = ShapeMaker::PlaceConnection(copy);
      if (hr < 0) why = "the module does not place its connection point";
    }
    if (hr >= 0) {
      hr = ((*representation.operator->()).*listing)(copy);
      if (hr < 0) why = "it cannot be listed by " + FeatureKinds::Named(parent);
    }
    if (hr < 0) {
      // Nothing of the copy is left; the copies before it stay made.
      std::vector<VORISpecObject*> made{copy};
      for (const auto& pair : cloned) made.push_back(pair.second);
      if (removal && !ParentOf(copy))
        removal->DiscardFeatures(made.data(), static_cast<int>(made.size()));
      CommandResult result = CommandResult::Code(hr);
      result.reason = "failed: the copy of " + ids[i] + ": " + why;
      return result;
    }
    const long symbol = document.SymbolOf(original);
    if (symbol >= 0) {
      document.List(static_cast<std::size_t>(symbol), copy);
      for (const auto& pair : cloned) document.List(static_cast<std::size_t>(symbol), pair.second);
    }
    made.push_back(copy->GetFeatureId());
    text += (text.empty() ? "" : ", ") + std::string(copy->GetFeatureId());
  }
  CommandResult result = CommandResult::Code(S_OK);
  result.Add("ids", made, "(" + text + ")");
  return result;
}

CommandResult Mirror(SymbolDocument& document, const CommandCall& call) {
  Motion motion;
  motion.mirror = true;
  motion.mirrorX = call.Word("axis") == "x";
  return MoveSelection(document, call, motion);
}

CommandResult Turn(SymbolDocument& document, const CommandCall& call) {
  Motion motion;
  motion.degrees = call.AngleOf("angle").InDegrees();
  return MoveSelection(document, call, motion);
}

}  // namespace CommandHandlers
