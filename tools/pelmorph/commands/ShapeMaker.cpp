// Making symbols and shapes through the container and the module.
#include "ShapeMaker.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <stdexcept>

#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "ModuleRefusals.h"
#include "VORDibServices.h"
#include "VORFeatureContainer.h"
#include "VORISpecAttrAccess.h"

namespace {

// Builds symbols, shapes, pins and styles in a SymbolDocument so that each call either completes
// or leaves nothing behind. A call creates its features through a Making, which remembers the
// first refusal; later steps test that state instead of passing errors along. Add sends the shape
// variant through two visitors in a fixed order: Values judges the numbers before anything exists,
// then Steps sets up the new feature through the module's interfaces or, where there are none,
// through named attributes. Only then is the feature handed to its representation, and Outcome
// keeps it and lists it with a symbol. MakeSymbol and AddStyle follow the same pattern of
// checking, making, linking and keeping, and the kind and type tables tie the variant's
// alternatives to feature types.
VORIDibUndoHistory* HistoryOf(SymbolDocument& document) {
  VORIDibUndoHistory_var history(document.Container());
  return history;  // the container holds it
}

bool FinitePoint(const VORMathPoint2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The box of `points`, which are not empty.
struct Extent {
  // The order of declaration matters: xMax is initialised from xMin and yMax from yMin, so each
  // minimum has to be set before its maximum.
  double xMin, xMax, yMin, yMax;
  // Starts from the first point and widens over the rest, so a single point gives a box of zero
  // size. An empty vector would be read out of bounds; callers rule that out first.
  explicit Extent(const std::vector<VORMathPoint2D>& points)
      : xMin(points[0].x), xMax(xMin), yMin(points[0].y), yMax(yMin) {
    for (const VORMathPoint2D& p : points) {
      xMin = std::min(xMin, p.x);
      xMax = std::max(xMax, p.x);
      yMin = std::min(yMin, p.y);
      yMax = std::max(yMax, p.y);
    }
  }
};

// Attributes the module has no operation for, through the feature's
// attribute access.
VORISpecAttrKey_var KeyOf(VORISpecAttrAccess* access, const char* name) {
  // Every write below looks its key up by name on the feature itself, so a name the feature does
  // not know yields a null key and the write reports E_NOINTERFACE.
  return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(name));
}

// Returns the modeler's own code unchanged. Making::Check accepts S_OK only, so any other success
// code from the write would count as a refusal there.
HRESULT WriteText(VORISpecObject* feature, const char* name, const std::string& text) {
  VORISpecAttrAccess_var access(feature);
  VORISpecAttrKey_var key = access ? KeyOf(access, name) : VORISpecAttrKey_var();
  return key ? access->WriteStringAttribute(key, text.c_str()) : E_NOINTERFACE;
}

// Stores a point as a list of two reals, x under 1 and y under 2. The list is reset first so that
// values from an earlier write do not stay in it, and the first failing call stops the rest.
HRESULT WritePoint(VORISpecObject* feature, const char* name, const VORMathPoint2D& point) {
  VORISpecAttrAccess_var access(feature);
  VORISpecAttrKey_var key = access ? KeyOf(access, name) : VORISpecAttrKey_var();
  if (!key) return E_NOINTERFACE;
  HRESULT hr = access->ResetListAttribute(key);
  if (hr >= 0) hr = access->WriteRealAttribute(key, point.x, 1);
  if (hr >= 0) hr = access->WriteRealAttribute(key, point.y, 2);
  // Other success codes are folded into S_OK, because Making::Check treats everything else as a
  // refusal.
  return hr < 0 ? hr : S_OK;
}

HRESULT WriteFlag(VORISpecObject* feature, const char* name, bool value) {
  VORISpecAttrAccess_var access(feature);
  VORISpecAttrKey_var key = access ? KeyOf(access, name) : VORISpecAttrKey_var();
  return key ? access->WriteBooleanAttribute(key, value ? 1 : 0, 0) : E_NOINTERFACE;
}

// Links one feature into another by attribute. It serves the links that have no module operation:
// a container to its representation set, and a pin to its connection point.
HRESULT WriteFeature(VORISpecObject* feature, const char* name, VORISpecObject* value) {
  VORISpecAttrAccess_var access(feature);
  VORISpecAttrKey_var key = access ? KeyOf(access, name) : VORISpecAttrKey_var();
  return key ? access->WriteComponentAttribute(key, value, 0, false) : E_NOINTERFACE;
}

}  // namespace

// Opens a transaction that lasts as long as the Batch. Failure to open is thrown here, whereas a
// Making whose transaction did not open reports it as a refusal from Make.
ShapeMaker::Batch::Batch(SymbolDocument& document) : _transaction(HistoryOf(document)) {
  // A batch that would not be one step is not begun.
  if (!_transaction.Opened()) throw std::bad_alloc();
}

ShapeMaker::Batch::~Batch() = default;

// One call's making: one transaction of the history, the features made so
// far, and the first refusal. Unless it was kept, everything made is
// discarded while the transaction is still open, so that the history
// keeps no trace of it.
class ShapeMaker::Making {
 public:
  // Opening the transaction may fail without a throw; Make looks at that before it creates
  // anything. `what` becomes the prefix of the refusal text, as in "line L1: its end point is not
  // a finite number".
  Making(SymbolDocument& document, std::string what)
      : _document(document), _transaction(HistoryOf(document)), _what(std::move(what)) {}
  // Runs on normal return and during unwinding alike, so an exception thrown halfway also discards
  // what was made. The body runs before the members are destroyed, which is why the transaction is
  // still open here.
  ~Making() {
    if (_kept || _made.empty()) return;
    std::vector<VORISpecObject*> made;
    for (const VORISpecObject_var& feature : _made) made.push_back(feature);
    VORIContainerRemoval_var removal(_document.Container());
    if (removal) removal->DiscardFeatures(made.data(), static_cast<int>(made.size()));
  }
  Making(const Making&) = delete;
  Making& operator=(const Making&) = delete;

  /// A new feature of `type` with the free id `id`, or null after Refuse.
  VORISpecObject* Make(const char* type, const std::string& id) {
    // The checks go from transaction to id to creation, so a refusal at either of the first two
    // leaves nothing to discard.
    if (!_transaction.Opened()) {
      Refuse(E_OUTOFMEMORY, "not enough memory to make it one undo step");
      return nullptr;
    }
    if (_document.Find(id)) {
      Refuse(E_INVALIDARG,
             "the id \"" + id + "\" is taken by " + FeatureKinds::Named(_document.Find(id)));
      return nullptr;
    }
    // Room first: a feature made and then lost for want of it could not
    // be discarded.
    _made.reserve(_made.size() + 1);
    // From here the feature is owned by `made`, and after the push by _made as well. Callers get a
    // plain pointer that relies on that hold while the Making lives.
    VORISpecObject_var made = VORTakeHandedOut<VORISpecObject_var>(
        _document.Container()->CreateFeature(type, id.c_str()));
    if (!made) {
      Refuse(E_FAIL, std::string("the feature modeler cannot make a ") + type);
      return nullptr;
    }
    // Cannot throw for lack of memory, since the reserve above left room for one more element.
    _made.push_back(made);
    return made;
  }

  /// Whether `hr` is a success; else the refusal is noted with `why`.
  bool Check(HRESULT hr, const std::string& why) {
    // Only S_OK passes. S_FALSE is a success code by its sign, but it counts as a refusal here,
    // which is how a size the module declines reaches the caller.
    if (hr == S_OK) return true;
    Refuse(hr, why);
    return false;
  }
  void Refuse(HRESULT hr, const std::string& why) {
    // The first refusal wins, so later checks may run on without replacing the reason that
    // matters. A refusal carrying S_OK is turned into E_FAIL, so that Code never reports S_OK for
    // something refused.
    if (!Refused()) {
      _code = hr == S_OK ? E_FAIL : hr;
      _reason = _what + ": " + why;
    }
  }
  // The reason doubles as the flag. It is never empty after a refusal, because Refuse always puts
  // ": " between the two texts.
  bool Refused() const { return !_reason.empty(); }
  HRESULT Code() const { return Refused() ? _code : S_OK; }
  const std::string& Reason() const { return _reason; }
  // To be called only once everything is linked: after it the destructor discards nothing.
  void Keep() { _kept = true; }

 private:
  SymbolDocument& _document;
  // Declared before _made and so destroyed after it: the references to the features are released
  // before the transaction ends.
  VORUndoTransaction _transaction;
  std::string _what;
  std::vector<VORISpecObject_var> _made;
  HRESULT _code = S_OK;
  std::string _reason;
  bool _kept = false;
};

// This checks the number of alternatives only. The tables below are read by the variant's index,
// so reordering the alternatives without reordering both tables would compile and pair shapes with
// the wrong types.
static_assert(std::variant_size_v<ShapeMaker::Shape> == 8, "a kind and a type for each shape");

namespace {

// Entry i here and entry i of kTypes describe the same alternative. Add also uses these words as
// the base of generated ids and in its refusal texts.
const char* const kKinds[] = {"rectangle",   "polyline", "line", "arc-circle",
                              "arc-ellipse", "point",    "text", "pin"};
const char* const kTypes[] = {"DifRectangle",  "DifPolyline", "DifLine", "DifArcCircle",
                              "DifArcEllipse", "DifPoint",    "DifText", "DifPin"};

}  // namespace

const char* ShapeMaker::KindOf(const Shape& shape) { return kKinds[shape.index()]; }

const char* ShapeMaker::TypeOf(const Shape& shape) { return kTypes[shape.index()]; }

// Climbs from the declared type through its bases until one stands in kTypes, so a type derived
// from DifLine is still a "line". The nearest match wins; an undeclared type, or one with no such
// base, gives null.
const char* ShapeMaker::KindOf(const std::string& type) {
  for (const VORFeatureType* t = FeatureKinds::Declared(type); t; t = t->Base())
    for (std::size_t i = 0; i < std::variant_size_v<Shape>; ++i)
      if (t->Name() == kTypes[i]) return kKinds[i];
  return nullptr;
}

// Gives the free end of a pin of the given length. Quarter turns are handled apart because the
// cosine of a rounded π/2 is about 6e-17 rather than 0, which would leave an upright pin slightly
// askew.
VORMathPoint2D ShapeMaker::Pin::End(VORMathPoint2D connection, double length, Angle direction) {
  // Brings the angle into one turn so that the comparisons below catch every spelling of a quarter
  // turn: 450 becomes 90, and -90 stays -90 under fmod and then becomes 270.
  double degrees = std::fmod(direction.InDegrees(), 360.0);
  if (degrees < 0) degrees += 360.0;
  if (degrees == 0) return VORMathPoint2D(connection.x + length, connection.y);
  if (degrees == 90) return VORMathPoint2D(connection.x, connection.y + length);
  if (degrees == 180) return VORMathPoint2D(connection.x - length, connection.y);
  if (degrees == 270) return VORMathPoint2D(connection.x, connection.y - length);
  const double t = direction.InRadians();
  return VORMathPoint2D(connection.x + length * std::cos(t), connection.y + length * std::sin(t));
}

// Moves a pin's connection point back onto the start of its line. S_FALSE means there is nothing
// to place: no connection feature, or fewer than two stored numbers, which is less than one
// vertex.
HRESULT ShapeMaker::PlaceConnection(VORISpecObject* pin) {
  VORISpecObject_var point = FeatureAttributes(pin).Feature("connection");
  const std::vector<double> vertices = SymbolDocument::Vertices(pin);
  if (!point || vertices.size() < 2) return S_FALSE;
  auto line = ModuleCalls::ShapeAccess(pin);
  auto access = ModuleCalls::ShapeAccess(point);
  if (!line || !access) return E_NOINTERFACE;
  VORMathTransformation2D matrix;
  HRESULT hr = line->GetMatrix(matrix);
  if (hr < 0) return hr;
  // The stored vertices are offsets from the line's centre, with the connection first, as Drawn
  // wrote them. For a pin from (0, 0) to (10, 0) the first is (-5, 0), and the matrix of a pin
  // placed at (5, 0) without rotation takes it back to (0, 0).
  const VORMathPoint2D start = matrix * VORMathPoint2D(vertices[0], vertices[1]);
  VORMathPoint2D now;
  // An exact comparison is enough, since it only serves to skip a write that would change nothing.
  // If the position cannot be read, the point is placed anyway.
  if (access->GetPosition(now) >= 0 && now.x == start.x && now.y == start.y) return S_OK;
  hr = access->SetPosition(start);
  // Any success becomes S_OK, so that S_FALSE keeps its one meaning of nothing to place.
  return hr < 0 ? hr : S_OK;
}

// Turns the requested angles into the pair that is stored, in radians. Returns false, leaving the
// outputs untouched, for angles that are not finite or an arc without length. From -90 to 90
// degrees gives 3π/2 and π/2: the stored end may be smaller than the start, and the arc then runs
// through 0.
bool ShapeMaker::StoredArcAngles(Angle start, Angle end, double& storedStart, double& storedEnd) {
  if (!start.IsFinite() || !end.IsFinite()) return false;
  // The module reduces both angles by a truncated remainder of 2π, takes
  // an end within its tolerance of the start for the whole turn, and runs
  // an arc whose start is positive and end negative the other way round.
  // Both angles in [0, 2π) leave it only the plain cases.
  const double tolerance = VORDibTolerances(1.0).GetTolerance(DibToleranceType(1));
  auto wrap = [](double a) {
    // fmod keeps the sign of its argument, so a negative remainder is raised by one turn. A tiny
    // negative one, such as -1e-20, rounds to exactly 2π when raised; the last line folds that to
    // 0 to keep the range half open.
    double r = std::fmod(a, VOR2PI);
    if (r < 0) r += VOR2PI;
    return r >= VOR2PI ? 0.0 : r;
  };
  const double a = start.InRadians(), b = end.InRadians();
  const double s = wrap(a);
  // Tested on the angles as given, before wrapping, because 0 to 360 and 0 to 0 degrees would
  // otherwise both reduce to a sweep of 0. Turns in either direction and of more than 360 degrees
  // count as whole too, and the start asked for is not kept.
  if (std::fabs(b - a) >= VOR2PI - tolerance) {
    // The whole turn, from 0 to exactly 2π: the module takes the end for
    // the start, and a drawing sweeps from one to the other.
    storedStart = 0.0;
    storedEnd = VOR2PI;
    return true;
  }
  // The sweep is always counted forwards from the start: 90 to 0 degrees is an arc of 270, not of
  // -90.
  const double sweep = wrap(b - a);
  // Refuses an end that falls on the start from either side. An end just behind the start wraps to
  // almost 2π, and the module would take it for a whole turn.
  if (sweep < tolerance || sweep > VOR2PI - tolerance) return false;
  storedStart = s;
  // The end is rebuilt from the start and the sweep, so it lies in the same half-open range as the
  // start.
  storedEnd = wrap(s + sweep);
  return true;
}

// Visitor that judges a shape's numbers and touches neither the document nor the module. Each
// check may refuse, and since the first refusal stands, the checks are ordered so that the most
// basic fault is the one reported.
struct ShapeMaker::Values {
  Making& making;

  void Finite(bool finite, const char* what) {
    if (!finite)
      making.Refuse(E_INVALIDARG, std::string("its ") + what + " is not a finite number");
  }
  void NotNegative(double length, const char* what) {
    // A NaN compares false and would pass here, so callers check with Finite first.
    if (length < 0)
      making.Refuse(E_INVALIDARG, std::string("its ") + what + " cannot be negative (" +
                                      PlainNumber(length) + ")");
  }
  void Arc(Angle start, Angle end) {
    double s = 0, e = 0;
    Finite(start.IsFinite() && end.IsFinite(), "start or end angle");
    // Runs the same conversion that Steps uses later and throws the angles away. Steps can
    // therefore ignore the result of its own call.
    if (!making.Refused() && !StoredArcAngles(start, end, s, e))
      making.Refuse(E_INVALIDARG, "an arc from " + start.Text() + " to " + end.Text() +
                                      " has no length (a whole circle ends a turn after it "
                                      "starts)");
  }

  // A shape drawn through `points` is sized by how far apart they lie:
  // that must be a number too.
  void Spanned(std::initializer_list<VORMathPoint2D> points) { Spanned(std::vector(points)); }
  void Spanned(const std::vector<VORMathPoint2D>& points) {
    // The coordinates must already be known to be finite, and Extent needs at least one point;
    // hence both guards.
    if (making.Refused() || points.empty()) return;
    const Extent box(points);
    // Two finite coordinates can still have an infinite difference: -1e308 and 1e308 lie 2e308
    // apart, beyond the largest double.
    if (!std::isfinite(box.xMax - box.xMin) || !std::isfinite(box.yMax - box.yMin))
      making.Refuse(E_INVALIDARG,
                    "its points lie too far apart for its size to be a finite number");
  }

  // Only finiteness is judged here. Whether a width, height or corner radius is acceptable is left
  // to the module, and Steps turns its answer into a refusal.
  void operator()(const Rectangle& r) {
    Finite(FinitePoint(r.centre), "centre");
    Finite(std::isfinite(r.width) && std::isfinite(r.height), "width or height");
    Finite(r.angle.IsFinite(), "angle");
    Finite(std::isfinite(r.cornerRadius), "corner radius");
  }
  void operator()(const Polyline& p) {
    // One vertex or none is refused here, which also keeps an empty list from ever reaching Extent
    // in Steps.
    if (p.vertices.size() < 2)
      making.Refuse(E_INVALIDARG, "a polyline needs two vertices or more, not " +
                                      std::to_string(p.vertices.size()));
    for (const VORMathPoint2D& vertex : p.vertices) Finite(FinitePoint(vertex), "vertex");
    Spanned(p.vertices);
  }
  void operator()(const Line& l) {
    Finite(FinitePoint(l.from) && FinitePoint(l.to), "end point");
    Spanned({l.from, l.to});
  }
  void operator()(const ArcCircle& a) {
    Finite(FinitePoint(a.centre), "centre");
    Finite(std::isfinite(a.radius), "radius");
    NotNegative(a.radius, "radius");
    Arc(a.start, a.end);
  }
  void operator()(const ArcEllipse& a) {
    Finite(FinitePoint(a.centre), "centre");
    Finite(std::isfinite(a.xRadius) && std::isfinite(a.yRadius), "x or y radius");
    NotNegative(a.xRadius, "x radius");
    NotNegative(a.yRadius, "y radius");
    Finite(a.rotation.IsFinite(), "rotation");
    Arc(a.start, a.end);
  }
  void operator()(const Point& p) { Finite(FinitePoint(p.position), "position"); }
  void operator()(const Text& t) {
    Finite(FinitePoint(t.position), "position");
    if (t.content.empty()) making.Refuse(E_INVALIDARG, "a text needs content");
  }
  void operator()(const Pin& p) {
    Finite(FinitePoint(p.connection) && FinitePoint(p.end), "connection point or end");
    Spanned({p.connection, p.end});
  }
};

// Visitor that fills in a feature that has just been made. It may run only after Values has passed
// the same shape, as it relies on finite numbers, on arcs with a length and on at least two
// vertices. A refusal partway leaves the feature half set, and the Making discards it.
struct ShapeMaker::Steps {
  Making& making;
  SymbolDocument& document;
  VORISpecObject* feature;

  // The shape access, its position and, but for points, its angle and
  // fill; null after a refusal.
  ModuleInterface<VORIDif2DShapeAccess> Placed(const VORMathPoint2D& position, Angle angle,
                                               bool filled) {
    auto access = ModuleCalls::ShapeAccess(feature);
    if (!access) {
      making.Refuse(E_NOINTERFACE, "the module gives no shape access for it");
      return access;
    }
    if (!making.Check(access->SetPosition(position), "the module does not take its position"))
      return ModuleInterface<VORIDif2DShapeAccess>();
    // The angle is handed over in degrees, while the arc angles further down go over in radians.
    if (!making.Check(access->SetAngle(angle.InDegrees()), "the module does not take its angle"))
      return ModuleInterface<VORIDif2DShapeAccess>();
    // Fill is called only when asked for; for an unfilled shape nothing is written.
    if (filled && !making.Check(access->Fill(), "the module does not fill it"))
      return ModuleInterface<VORIDif2DShapeAccess>();
    // The module does not look at the result of its write of the fill:
    // read it back.
    if (filled && access->IsFilled() != 1) {
      making.Refuse(E_FAIL, "the feature modeler kept no fill");
      return ModuleInterface<VORIDif2DShapeAccess>();
    }
    return access;
  }
  // Sizes a polyline or line drawn through `vertices` (in the
  // representation's frame): placed at the centre of their box, and
  // sized by the module from the vertices about it, which it is drawn by.
  void Drawn(const std::vector<VORMathPoint2D>& vertices, bool filled) {
    // For vertices (2, 1) and (10, 5) the box centre is (6, 3), and the offsets stored below are
    // -4, -2, 4 and 2.
    const Extent box(vertices);
    // Halves first: the sum of two large coordinates is no number.
    const VORMathPoint2D centre(0.5 * box.xMin + 0.5 * box.xMax, 0.5 * box.yMin + 0.5 * box.yMax);
    if (!Placed(centre, Angle::Degrees(0), filled)) return;
    // The same offsets are collected twice, as a flat run of x and y: `data` in the collection the
    // module computes from, `local` for storing with the feature. The two must stay equal, or the
    // computed size would not match the stored vertices.
    VORRawColldouble data;
    std::vector<double> local;
    local.reserve(2 * vertices.size());
    for (const VORMathPoint2D& v : vertices) {
      local.push_back(v.x - centre.x);
      local.push_back(v.y - centre.y);
      data.Append(local[local.size() - 2]);
      data.Append(local.back());
    }
    auto shapeData = ModuleCalls::ShapeData(feature);
    if (!shapeData) {
      making.Refuse(E_NOINTERFACE, "the module gives no shape data computation for it");
      return;
    }
    // Vertices are stored only after the module has accepted them. Callers learn of a failure
    // through making.Refused(), as nothing is returned.
    if (!making.Check(shapeData->Compute2DShapeData(data),
                      "the module does not size it from its vertices"))
      return;
    making.Check(SymbolDocument::SetVertices(feature, local),
                 "the feature modeler does not store its vertices");
  }

  void operator()(const Rectangle& r) {
    auto access = Placed(r.centre, r.angle, r.filled);
    if (!access) return;
    HRESULT hr = access->SetWidth(r.width);
    // S_FALSE is the module declining the value, which deserves a text about the size itself; any
    // other code gets the general one.
    if (!making.Check(hr, hr == S_FALSE ? ModuleRefusals::RectangleSize("width", r.width, 0.0)
                                        : "the module does not take its width"))
      return;
    hr = access->SetHeight(r.height);
    if (!making.Check(hr, hr == S_FALSE ? ModuleRefusals::RectangleSize("height", r.height, 0.0)
                                        : "the module does not take its height"))
      return;
    // Both sizes are set by now, and the refusal text for the radius is worked out from them. A
    // radius of 0 needs no call, so such a rectangle does not need the extra interface either.
    if (r.cornerRadius == 0.0) return;  // the parameter's default
    auto rectangle = ModuleCalls::Rectangle(feature);
    if (!rectangle) {
      making.Refuse(E_NOINTERFACE, "the module gives no corner radius for it");
      return;
    }
    double radius = r.cornerRadius;
    making.Check(rectangle->SetCornerRadius(radius),
                 ModuleRefusals::CornerRadius(radius, r.width, r.height));
  }
  void operator()(const Polyline& p) { Drawn(p.vertices, p.filled); }
  void operator()(const Line& l) { Drawn({l.from, l.to}, false); }
  void operator()(const ArcCircle& a) {
    if (!Placed(a.centre, Angle::Degrees(0), a.filled)) return;
    auto circle = ModuleCalls::ArcCircle(feature);
    if (!circle) {
      making.Refuse(E_NOINTERFACE, "the module gives no arc access for it");
      return;
    }
    double start = 0, end = 0;
    StoredArcAngles(a.start, a.end, start, end);  // checked with the values
    // The chain of && stops at the first refused setter, so later ones are not tried on a feature
    // that is going to be discarded.
    making.Check(circle->SetRadius(a.radius), "the module does not take its radius") &&
        making.Check(circle->SetStartAngle(start), "the module does not take its start angle") &&
        making.Check(circle->SetEndAngle(end), "the module does not take its end angle");
  }
  void operator()(const ArcEllipse& a) {
    // The ellipse's rotation is set as the angle of the whole shape, unlike the circle, which is
    // always placed at 0.
    if (!Placed(a.centre, a.rotation, a.filled)) return;
    auto ellipse = ModuleCalls::ArcEllipse(feature);
    if (!ellipse) {
      making.Refuse(E_NOINTERFACE, "the module gives no arc access for it");
      return;
    }
    double start = 0, end = 0;
    StoredArcAngles(a.start, a.end, start, end);
    making.Check(ellipse->SetXRadius(a.xRadius), "the module does not take its x radius") &&
        making.Check(ellipse->SetYRadius(a.yRadius), "the module does not take its y radius") &&
        making.Check(ellipse->SetStartAngle(start), "the module does not take its start angle") &&
        making.Check(ellipse->SetEndAngle(end), "the module does not take its end angle");
  }
  // Does not go through Placed, because that would also set an angle.
  void operator()(const Point& p) {
    auto access = ModuleCalls::ShapeAccess(feature);
    if (!access) {
      making.Refuse(E_NOINTERFACE, "the module gives no shape access for it");
      return;
    }
    making.Check(access->SetPosition(p.position), "the module does not take its position");
  }
  void operator()(const Pin& p) {
    // The connection comes first, and PlaceConnection depends on that order when it takes the
    // first stored vertex as the pin's start.
    Drawn({p.connection, p.end}, false);
    if (making.Refused()) return;
    // The connection point, aggregated by the pin (the module has no
    // operation that holds it) and placed through the module.
    VORISpecObject* point = making.Make("DifPoint", std::string(feature->GetFeatureId()) + ".end");
    if (!point) return;
    auto access = ModuleCalls::ShapeAccess(point);
    if (!access) {
      making.Refuse(E_NOINTERFACE, "the module gives no shape access for its connection point");
      return;
    }
    if (!making.Check(access->SetPosition(p.connection),
                      "the module does not take its connection point") ||
        !making.Check(WriteFeature(feature, "connection", point),
                      "the pin does not take its connection point"))
      return;
    // A pin's fields are the host's.
    for (const auto& [name, value] :
         {std::pair<const char*, const std::string*>{"number", &p.number},
          {"name", &p.name},
          {"electricalType", &p.electricalType},
          {"pinStyle", &p.style}})
      if (!making.Check(WriteText(feature, name, *value),
                        std::string("the feature modeler does not store its ") + name))
        return;
    // The flag is written only when it is true.
    if (p.hidden)
      making.Check(WriteFlag(feature, "hidden", true),
                   "the feature modeler does not store that it is hidden");
  }
  // Without a shape access there is no placing or filling: content and position are plain
  // attributes, and the position goes through WritePoint.
  void operator()(const Text& t) {
    // Texts are the host's: the module has no operation for them.
    making.Check(WriteText(feature, "text", t.content),
                 "the feature modeler does not store its content") &&
        making.Check(WritePoint(feature, "position", t.position),
                     "the feature modeler does not store its position");
  }
};

// An index past the last symbol gives an empty list. Listed features that the document no longer
// holds are left out, so the result may be shorter than the symbol's own list.
std::vector<VORISpecObject*> ShapeMaker::Features(std::size_t symbol) const {
  std::vector<VORISpecObject*> features;
  if (symbol >= _document.Symbols().size()) return features;
  for (const VORISpecObject_var& feature : _document.Symbols()[symbol].features)
    if (_document.Holds(feature)) features.push_back(feature);
  return features;
}

ShapeMaker::MadeSymbol ShapeMaker::MakeSymbol(const Symbol& symbol) {
  MadeSymbol result;
  try {
    Making making(_document, "symbol " + (symbol.id.empty() ? symbol.name : symbol.id));
    if (symbol.name.empty()) making.Refuse(E_INVALIDARG, "a symbol needs a name");
    // With two complementary representations the valid values are -1 to 2: 0 is the main one, and
    // 1 and 2 pick the complementary ones in order.
    if (symbol.current < -1 || symbol.current > static_cast<int>(symbol.complementary.size()))
      making.Refuse(E_INVALIDARG, "its current representation " + std::to_string(symbol.current) +
                                      " is neither the main one (0), a complementary one (1 to " +
                                      std::to_string(symbol.complementary.size()) +
                                      ") nor none (-1)");
    // Room for the symbol first: once the module has linked its parts,
    // nothing may fail any more.
    _document.Symbols().reserve(_document.Symbols().size() + 1);
    const std::string id = symbol.id.empty() ? _document.UniqueId(symbol.name) : symbol.id;
    // Once anything has been refused this makes nothing more and returns null, so the run of calls
    // below needs a single test at its end.
    auto make = [&](const char* type, const std::string& given) -> VORISpecObject* {
      if (making.Refused()) return nullptr;
      return making.Make(type, given);
    };
    const std::string type = symbol.type.empty() ? "DifSymbolContainer" : symbol.type;
    // A given type may be derived from DifSymbolContainer, but it has to be one of its kind.
    if (!making.Refused() && !FeatureKinds::Is(type, "DifSymbolContainer"))
      making.Refuse(E_INVALIDARG, "a " + type + " is no symbol container");
    VORISpecObject* container = make(type.c_str(), id);
    VORISpecObject* set =
        make("DifCompBaseRepresentation",
             symbol.setId.empty() ? _document.UniqueId(id + ".set") : symbol.setId);
    VORISpecObject* main =
        make("DifRepresentation",
             symbol.mainId.empty() ? _document.UniqueId(id + ".main") : symbol.mainId);
    std::vector<VORISpecObject*> complementary;
    for (const std::string& given : symbol.complementary) {
      // The generated id is asked for inside the loop, after the previous representation has been
      // made, rather than for all of them beforehand.
      VORISpecObject* made = make("DifComplementaryRepresentation",
                                  given.empty() ? _document.UniqueId(id + ".alt") : given);
      if (made) complementary.push_back(made);
    }
    // Past this point none of the pointers is null and `complementary` has one entry for each one
    // asked for, which the indexing by symbol.current below relies on.
    if (making.Refused()) {
      result.code = making.Code();
      result.reason = making.Reason();
      return result;
    }
    // The container aggregates its set (no module operation holds it).
    making.Check(WriteFeature(container, "representations", set),
                 "the symbol container does not take its representation set");
    auto setAccess = ModuleCalls::RepresentationSet(set);
    if (!setAccess) making.Refuse(E_NOINTERFACE, "the module gives no representation set access");
    // From here each step tests for a refusal first, because setAccess may be null after the one
    // above.
    if (!making.Refused())
      making.Check(setAccess->SetRepresentation(VORBaseUnknown_var(main)),
                   "the set does not take its main representation");
    for (VORISpecObject* alternative : complementary)
      if (!making.Refused())
        making.Check(setAccess->AddComplementaryRepresentation(VORBaseUnknown_var(alternative)),
                     std::string("the set does not take ") + alternative->GetFeatureId());
    // For -1 no current representation is set at all.
    if (!making.Refused() && symbol.current >= 0) {
      VORISpecObject* current =
          symbol.current == 0 ? main : complementary[static_cast<std::size_t>(symbol.current - 1)];
      // The module does not look at the result of its write: read it back.
      if (making.Check(setAccess->SetCurrentRepresentation(VORBaseUnknown_var(current)),
                       "the set does not take its current representation") &&
          VORISpecObject_var(setAccess->GetCurrentRepresentation().GetPointer()).GetPointer() !=
              current)
        making.Refuse(E_FAIL, "the feature modeler kept no current representation");
    }
    if (making.Refused()) {
      result.code = making.Code();
      result.reason = making.Reason();
      return result;
    }
    SymbolDocument::Symbol listed{symbol.name, {}};
    listed.features.reserve(3 + complementary.size());
    // The container, its set and the main representation come first, then the complementary ones
    // in the order given.
    for (VORISpecObject* feature : {container, set, main}) listed.features.emplace_back(feature);
    for (VORISpecObject* feature : complementary) listed.features.emplace_back(feature);
    const std::size_t index = _document.AddSymbol(std::move(listed));  // room was made
    // Comes after the symbol is listed, so an exception before this line still has everything
    // discarded.
    making.Keep();
    result.code = S_OK;
    result.container = container;
    result.set = set;
    result.main = main;
    result.complementary = complementary;
    result.symbol = index;
  } catch (const std::bad_alloc&) {
    // By the time a handler runs, unwinding has destroyed the Making and discarded whatever it had
    // not kept. The result is started afresh so that it carries no pointers from the failed
    // attempt.
    result = MadeSymbol();
    result.code = E_OUTOFMEMORY;
    result.reason = "symbol " + symbol.name + ": not enough memory";
  } catch (const std::exception& error) {
    result = MadeSymbol();
    result.code = E_UNEXPECTED;
    result.reason = "symbol " + symbol.name + ": the module raised an error: " + error.what();
  }
  return result;
}

// The common end of Add and AddStyle. A refusal is copied out and the Making is left to discard
// the features; otherwise they are kept first and listed second, so that a failure to list does
// not undo finished work.
ShapeMaker::Made ShapeMaker::Outcome(Making& making, VORISpecObject* feature, VORISpecObject* owner,
                                     bool orLastSymbol) {
  Made result;
  if (making.Refused()) {
    result.code = making.Code();
    result.reason = making.Reason();
    return result;
  }
  making.Keep();
  result.code = S_OK;
  result.feature = feature;
  try {
    long symbol = _document.SymbolOf(owner);
    // With `orLastSymbol`, a feature whose owner belongs to no listed symbol goes to the last one.
    // In an empty document that index is -1 and nothing is listed.
    if (symbol < 0 && orLastSymbol) symbol = static_cast<long>(_document.Symbols().size()) - 1;
    if (symbol >= 0) _document.List(static_cast<std::size_t>(symbol), feature);
  } catch (const std::bad_alloc&) {
    // Made whole and held by its owner: saving lists it with the symbol
    // of its owner.
  }
  return result;
}

ShapeMaker::Made ShapeMaker::Add(VORISpecObject* representation, const Shape& shape,
                                 const std::string& id, const std::string& type) {
  Made result;
  const std::string kind = KindOf(shape);
  try {
    // Settled before the Making is built, because the id is part of the prefix of every refusal
    // text.
    const std::string made = id.empty() ? _document.UniqueId(kind, true) : id;
    Making making(_document, kind + " " + made);
    if (!representation || !_document.Holds(representation) ||
        !FeatureKinds::IsRepresentation(FeatureKinds::TypeOf(representation)))
      making.Refuse(E_INVALIDARG, representation ? FeatureKinds::Named(representation) +
                                                       " is not a representation of the document"
                                                 : "it is given no representation");
    auto representationAccess = ModuleCalls::Representation(representation);
    if (!making.Refused() && !representationAccess)
      making.Refuse(E_NOINTERFACE,
                    "the module gives no access to " + FeatureKinds::Named(representation));

    // The values first: nothing is made of values the module would store
    // but no document could hold.
    Values values{making};
    // Runs even if the representation was refused above, which does no harm because the earlier
    // reason stays.
    std::visit(values, shape);
    const std::string madeType = type.empty() ? TypeOf(shape) : type;
    // A more specific type may be asked for, as long as it is of the shape's own type; the steps
    // for the shape then apply to it as well.
    if (!making.Refused() && !FeatureKinds::Is(madeType, TypeOf(shape)))
      making.Refuse(E_INVALIDARG, "a " + madeType + " is no kind of " + std::string(TypeOf(shape)));
    VORISpecObject* feature = making.Refused() ? nullptr : making.Make(madeType.c_str(), made);
    if (feature) {
      Steps steps{making, _document, feature};
      std::visit(steps, shape);
    }
    // The representation receives the feature only when it is fully set up, so a shape refused
    // halfway was never part of a drawing.
    if (feature && !making.Refused()) {
      // Texts and geometry are added through separate operations of the representation. A pin goes
      // in as geometry, and its connection point is not added here, since the pin already holds
      // it.
      const bool text = std::holds_alternative<Text>(shape);
      making.Check(text ? representationAccess->AddText(feature)
                        : representationAccess->AddGeometry(feature),
                   FeatureKinds::Named(representation) + " does not take it");
    }
    // A refused call passes a null or unfinished `feature` here; Outcome returns the refusal
    // without using it.
    result = Outcome(making, feature, representation, true);
    // A pin's connection point after it, in the pin's symbol.
    if (result && std::holds_alternative<Pin>(shape)) {
      try {
        long symbol = _document.SymbolOf(representation);
        VORISpecObject* point = _document.Find(made + ".end");
        if (symbol >= 0 && point) _document.List(static_cast<std::size_t>(symbol), point);
      } catch (const std::bad_alloc&) {
        // Held by its pin: saving lists it with the pin's symbol.
      }
    }
  } catch (const std::bad_alloc&) {
    result = Made();
    result.code = E_OUTOFMEMORY;
    result.reason = kind + ": not enough memory";
  } catch (const std::exception& error) {
    result = Made();
    result.code = E_UNEXPECTED;
    result.reason = kind + ": the module raised an error: " + error.what();
  }
  return result;
}

ShapeMaker::Made ShapeMaker::AddStyle(VORISpecObject* container, const Style& style,
                                      const std::vector<VORISpecObject*>& shapes,
                                      const std::string& id) {
  Made result;
  try {
    const std::string base = container ? std::string(container->GetFeatureId()) + ".style" : "";
    // Without an id, the new one is derived from the container's: a container S1 gives "S1.style"
    // as the base.
    const std::string made = id.empty() ? _document.UniqueId(base) : id;
    Making making(_document, "style " + made);
    if (!container || !_document.Holds(container) ||
        !FeatureKinds::IsSymbolContainer(FeatureKinds::TypeOf(container)))
      making.Refuse(E_INVALIDARG, container ? FeatureKinds::Named(container) +
                                                  " is not a symbol container of the document"
                                            : "it is given no symbol container");
    if (!std::isfinite(style.strokeWidth) || style.strokeWidth < 0)
      making.Refuse(E_INVALIDARG, "its stroke width " + PlainNumber(style.strokeWidth) +
                                      " is not a finite length of 0 or more");
    // Expects exactly three allowed words, since the refusal text names the first three of the
    // list. The comparison is case sensitive, and an empty value is refused too.
    auto oneOf = [&](const std::string& value, std::initializer_list<const char*> allowed,
                     const char* what) {
      for (const char* word : allowed)
        if (value == word) return;
      making.Refuse(E_INVALIDARG, std::string("its ") + what + " \"" + value + "\" is none of " +
                                      *allowed.begin() + ", " + allowed.begin()[1] + " and " +
                                      allowed.begin()[2]);
    };
    oneOf(style.lineCap, {"butt", "round", "square"}, "line cap");
    oneOf(style.lineJoin, {"miter", "round", "bevel"}, "line join");
    // All shapes are checked before the style is made. Null entries, features the document does
    // not hold and features that are no shapes are refused.
    for (VORISpecObject* shape : shapes)
      if (!making.Refused() && (!shape || !_document.Holds(shape) ||
                                !FeatureKinds::IsShape(FeatureKinds::TypeOf(shape))))
        making.Refuse(E_INVALIDARG, (shape ? FeatureKinds::Named(shape) : std::string("nothing")) +
                                        " is not a shape of the document");
    VORISpecObject* feature = making.Refused() ? nullptr : making.Make("DifGraphicStyle", made);
    if (feature) {
      FeatureAttributes attributes(feature);
      making.Check(attributes.SetReal("strokeWidth", style.strokeWidth),
                   "the feature modeler does not store its stroke width") &&
          making.Check(attributes.SetText("strokeType", style.strokeWidth > 0 ? "solid" : "none"),
                       "the feature modeler does not store its stroke type") &&
          making.Check(attributes.SetText("lineCap", style.lineCap),
                       "the feature modeler does not store its line cap") &&
          making.Check(attributes.SetText("lineJoin", style.lineJoin),
                       "the feature modeler does not store its line join");
      for (VORISpecObject* shape : shapes)
        if (!making.Refused())
          making.Check(attributes.Add("shapes", shape),
                       "the feature modeler does not list " + FeatureKinds::Named(shape));
      // The style is added to its container last, once it has its attributes and its shapes.
      if (!making.Refused())
        making.Check(FeatureAttributes(container).Add("styles", feature),
                     FeatureKinds::Named(container) + " does not take it");
    }
    // Passes false, so a style whose container is in no listed symbol is kept but not put under
    // the last one.
    result = Outcome(making, feature, container, false);
  } catch (const std::bad_alloc&) {
    result = Made();
    result.code = E_OUTOFMEMORY;
    result.reason = "style: not enough memory";
  }
  return result;
}
