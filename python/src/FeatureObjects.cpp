// The feature classes of the Python module, their reads through the module
// and their writes through the command table.
#include "FeatureObjects.h"

#include <pybind11/stl.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "Angle.h"
#include "CommandCalls.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PythonValues.h"
#include "VORISpecAttrAccess.h"
#include "VORLists.h"
#include "VORLogs.h"

namespace py = pybind11;

namespace {

// One C++ type per Python class: pybind11 gives a feature object the class
// of its dynamic type.
struct ShapeRef : FeatureRef {};
// The C++ bases here mirror the Python ones: Class<R, Base> in Bind hands both to pybind11, so a
// type moved under another base here has to be moved in its Class call too, and the new base must
// be bound before it.
struct RectangleRef : ShapeRef {};
struct PolylineRef : ShapeRef {};
struct LineRef : ShapeRef {};
struct PointRef : ShapeRef {};
struct ArcCircleRef : ShapeRef {};
struct ArcEllipseRef : ShapeRef {};
struct TextRef : FeatureRef {};
struct PictureRef : FeatureRef {};
struct RepresentationRef : FeatureRef {};
struct ComplementaryRepresentationRef : RepresentationRef {};
struct RepresentationSetRef : FeatureRef {};
struct GroupRef : FeatureRef {};
struct SymbolRef : FeatureRef {};
struct SymbolReferenceRef : FeatureRef {};
struct GraphicStyleRef : FeatureRef {};
struct PinAlternateRef : FeatureRef {};
// A pin is a line in C++ as well, so the lambdas bound on Shape and Line (position, width,
// vertices and the rest) accept it unchanged, and PinDetail can end with VertexDetail.
struct PinRef : LineRef {};
struct TextBoxRef : RectangleRef {};
struct SymbolTextRef : TextRef {};
struct PropertyRef : SymbolTextRef {};
struct LibrarySymbolRef : SymbolRef {};

// The catalog's types with a class of their own, their Python names, and
// how their objects are made. A type that is not here takes the class of
// the nearest type it derives from that is, else Shape for a 2D shape,
// else Feature.
struct ClassRow {
  // Catalog name that ClassIndex compares with; empty for the two fallback rows, which its search
  // skips.
  const char* type;
  // Must equal the name the class is bound under in Bind, because _feature_classes looks the class
  // up on the module by this text.
  const char* name;
  // Returns a new object that the caller owns; Make puts it in a unique_ptr at once. The session,
  // feature and id are filled in afterwards.
  FeatureRef* (*make)();
};
// One instance per row gives the table a plain function pointer that creates the right dynamic
// type, which is what decides the Python class of the result.
template <class R>
FeatureRef* MakeRef() {
  return new R();
}
// The first two rows must stay first and in this order, since kFeatureClass, kShapeClass and the
// search from row 2 rely on their positions. The order of the other rows is free, as each type
// name occurs once. A new row needs a struct above and a Class call in Bind under the same name.
const ClassRow kClasses[] = {
    {"", "Feature", MakeRef<FeatureRef>},
    {"", "Shape", MakeRef<ShapeRef>},
    {"DifRectangle", "Rectangle", MakeRef<RectangleRef>},
    {"DifPolyline", "Polyline", MakeRef<PolylineRef>},
    {"DifLine", "Line", MakeRef<LineRef>},
    {"DifPoint", "Point", MakeRef<PointRef>},
    {"DifArcCircle", "ArcCircle", MakeRef<ArcCircleRef>},
    {"DifArcEllipse", "ArcEllipse", MakeRef<ArcEllipseRef>},
    {"DifText", "Text", MakeRef<TextRef>},
    {"DifPicture", "Picture", MakeRef<PictureRef>},
    {"DifRepresentation", "Representation", MakeRef<RepresentationRef>},
    {"DifComplementaryRepresentation", "ComplementaryRepresentation",
     MakeRef<ComplementaryRepresentationRef>},
    {"DifCompBaseRepresentation", "RepresentationSet", MakeRef<RepresentationSetRef>},
    {"DifGroup", "Group", MakeRef<GroupRef>},
    {"DifSymbolContainer", "Symbol", MakeRef<SymbolRef>},
    {"DifSymbolReference", "SymbolReference", MakeRef<SymbolReferenceRef>},
    {"DifGraphicStyle", "GraphicStyle", MakeRef<GraphicStyleRef>},
    {"DifPinAlternate", "PinAlternate", MakeRef<PinAlternateRef>},
    {"DifPin", "Pin", MakeRef<PinRef>},
    {"DifTextBox", "TextBox", MakeRef<TextBoxRef>},
    {"DifSymbolText", "SymbolText", MakeRef<SymbolTextRef>},
    {"DifProperty", "Property", MakeRef<PropertyRef>},
    {"DifLibrarySymbol", "LibrarySymbol", MakeRef<LibrarySymbolRef>},
};
constexpr std::size_t kFeatureClass = 0;
constexpr std::size_t kShapeClass = 1;

// Walks from the declared type up through its bases and scans the table at each step, so the
// nearest type with a row wins. For "DifProperty" the type itself matches and gives row 21; a type
// without a row whose base is DifLine gives row 4. A name the catalog does not declare skips the
// loop and gives row 0, Feature.
std::size_t ClassIndex(const std::string& type) {
  const VORFeatureType* declared = FeatureKinds::Declared(type);
  for (const VORFeatureType* t = declared; t; t = t->Base())
    for (std::size_t i = 2; i < std::size(kClasses); ++i)
      if (t->Name() == kClasses[i].type) return i;
  // Reached when neither the type nor a base of it has a row. The null check matters for
  // undeclared names, which have no traits to ask for.
  return declared && declared->HasTrait(VORTraitShape2D) ? kShapeClass : kFeatureClass;
}

using Handed = HandedFeature;

py::object MakeHanded(const std::shared_ptr<DocumentSession>& session, const Handed& handed) {
  return FeatureObjects::Make(session, handed);
}

// Call it inside a read, where the feature may be asked for its id and type; the result then
// carries all that MakeHanded needs after the lock is gone.
Handed Hand(DocumentSession& session, VORISpecObject* feature) {
  return FeatureObjects::Hand(session, feature);
}

// Keeps the order of `handed`. An entry without a feature would become None in the list, so the
// callers that gather lists leave null items out beforehand.
py::list MakeAll(const std::shared_ptr<DocumentSession>& session,
                 const std::vector<Handed>& handed) {
  py::list list;
  for (const Handed& h : handed) list.append(MakeHanded(session, h));
  return list;
}

// Gives null both for a null component and for one that yields no feature interface, so callers
// have one test to make. The _var gives up its own reference on return; the pointer it leaves
// behind is not an owning one.
VORISpecObject* AsFeature(VORBaseUnknown* component) {
  if (!component) return nullptr;
  VORISpecObject_var feature(component);
  return static_cast<VORISpecObject*>(feature);  // the container holds it
}

// What a read under the lock found besides its value: nothing wrong, the
// feature gone from the document, a failed module call or what the
// feature does not have.
struct Problem {
  // Stays None while the read goes well. A read that sets it decides the error itself, and Reading
  // then leaves kind, code and what as they are.
  enum Kind { None, Removed, Failed, Missing } kind = None;
  // Filled for Failed; the other kinds are raised without a code.
  HRESULT code = S_OK;
  std::string what;
  // The module's messages during the read: part of the error when the read failed, a warning when
  // it succeeded.
  std::vector<std::string> reports;
};

// The cases have no break, so each relies on its Raise call throwing; one that returned would run
// on into the next case. Missing becomes an AttributeError, so Python's hasattr answers False for
// something the feature does not have.
[[noreturn]] void RaiseProblem(const FeatureRef& self, const Problem& problem) {
  switch (problem.kind) {
    case Problem::Removed:
      PythonValues::RaiseRemoved(self.id);
    case Problem::Failed:
      PythonValues::RaiseModuleError(problem.what + " of " + self.id, problem.code,
                                     problem.reports);
    default:
      PythonValues::Raise(PyExc_AttributeError, self.id + ": " + problem.what);
  }
}

// Runs `read` on the feature under the document's read lock, with the
// module's reports collected; raises what it found wrong once the lock is
// let go. `read` fills the value and returns the module's code (a
// negative code is a failure of `what`).
template <class Read>
void Reading(const FeatureRef& self, const char* what, Read&& read) {
  Problem problem;
  {
    // Checked before the lock is taken, so a closed document raises its own error instead of being
    // asked for its contents.
    if (self.session->Closed()) PythonValues::RaiseClosed(self.id, self.session->Name());
    DocumentSession::Read lock(*self.session);
    // A Python object can outlive its feature's place in the document, for instance after a
    // deletion, so this is asked again at each read and under the same lock as the read itself.
    if (!FeatureObjects::Held(lock.Document(), self.feature)) {
      problem.kind = Problem::Removed;
    } else {
      std::optional<VORLogCapture> capture;
      if (!VORDevelopmentStage(0)) capture.emplace();
      const HRESULT code = read(lock.Document(), self.feature, problem);
      // Missing also returns a negative code, E_FAIL. The test on kind keeps that from being
      // overwritten as Failed, which would turn an AttributeError into a module error.
      if (code < 0 && problem.kind == Problem::None) {
        problem.kind = Problem::Failed;
        problem.code = code;
        problem.what = what;
      }
      if (capture) {
        // Copied out while the capture is alive, errors first and abends after them; the capture
        // ends with this block. Without a capture the list stays empty and there is nothing to
        // warn of.
        problem.reports = capture->Errors();
        for (const std::string& abend : capture->Abends()) problem.reports.push_back(abend);
      }
    }
  }
  // Both the raise and the warning come after the block, when the lock has been released: warning
  // can run Python code, and a filter may turn the warning into an exception.
  if (problem.kind != Problem::None) RaiseProblem(self, problem);
  PythonValues::WarnReports(std::string(what) + " of " + self.id, problem.reports);
}

// Missing: what the feature lacks ("the module gives no shape access").
HRESULT Missing(Problem& problem, const std::string& what) {
  problem.kind = Problem::Missing;
  problem.what = what;
  return E_FAIL;
}

// A double the module reads through `I`, reached on the feature by `query`.
template <class I>
double ReadDouble(const FeatureRef& self, const char* what,
                  ModuleInterface<I> (*query)(VORBaseUnknown*), HRESULT (I::*get)(double&)) {
  // Starts as NaN so that a module call that succeeds without writing its result shows up as NaN
  // and not as a plausible number.
  double value = std::numeric_limits<double>::quiet_NaN();
  Reading(self, what, [&](SymbolDocument&, VORISpecObject* feature, Problem& problem) {
    auto access = query(feature);
    if (!access) return Missing(problem, std::string("the module gives no ") + what);
    // The member pointer needs a raw interface pointer on its left, so operator->() is called by
    // name to get one out of the handle.
    return (access.operator->()->*get)(value);
  });
  return value;
}

// Adds property `name` to `cls`: a number the module reads through `I`
// (`what`, for messages), set by the row of the command table whose field
// is `field`.
template <class I, class Cls>
Cls& Number(Cls& cls, const char* name, const char* what,
            ModuleInterface<I> (*query)(VORBaseUnknown*), HRESULT (I::*get)(double&),
            const char* field, const char* doc) {
  using Ref = typename Cls::type;
  cls.def_property(
      name, [what, query, get](const Ref& self) { return ReadDouble<I>(self, what, query, get); },
      [field](const Ref& self, py::object value) {
        CommandCalls::SetField(self.session, self.id, field, value);
      },
      doc);
  return cls;
}

// The corners the module gives for the shape under its own placement, as
// the `box` command asks for them.
struct Corners {
  VORMathPoint2D c[4];
};
// The matrix is read first because the module computes the corners under the matrix it is given.
// Both interfaces are required: a shape with a placement but no box raises AttributeError, as does
// the reverse.
Corners ShapeCorners(const FeatureRef& self) {
  Corners corners;
  Reading(self, "the box", [&](SymbolDocument&, VORISpecObject* feature, Problem& problem) {
    auto access = ModuleCalls::ShapeAccess(feature);
    auto box = ModuleCalls::BoundingBox(feature);
    if (!access || !box) return Missing(problem, "the module gives it no box");
    VORMathTransformation2D matrix;
    const HRESULT code = access->GetMatrix(matrix);
    if (code < 0) return code;
    box->GetBoundingBox(matrix, corners.c[0], corners.c[1], corners.c[2], corners.c[3]);
    return S_OK;
  });
  return corners;
}

// The smallest box square to the axes around four corners in whatever order. A unit square turned
// by 45 degrees about its first corner has corners near (0, 0), (0.71, 0.71), (-0.71, 0.71) and
// (0, 1.41), and gives Box(-0.71, 0, 0.71, 1.41). std::fmin and std::fmax pass over a NaN when the
// other operand is a number.
py::object Envelope(const VORMathPoint2D (&c)[4]) {
  double xmin = c[0].x, xmax = c[0].x, ymin = c[0].y, ymax = c[0].y;
  for (const VORMathPoint2D& p : c) {
    xmin = std::fmin(xmin, p.x);
    xmax = std::fmax(xmax, p.x);
    ymin = std::fmin(ymin, p.y);
    ymax = std::fmax(ymax, p.y);
  }
  return PythonValues::Box(xmin, ymin, xmax, ymax);
}

// Copies the six coefficients in the order GetCoef fills them; PythonValues::Matrix receives them
// in that same order.
py::object MatrixValue(const VORMathTransformation2D& matrix) {
  double c[6];
  matrix.GetCoef(c);
  return PythonValues::Matrix(c);
}

// Features the module lists for a representation (geometries, texts,
// pictures).
py::list RepresentationList(
    const FeatureRef& self, const char* what,
    HRESULT (VORIDifRepresentationAccess::*get)(VORListValVORBaseUnknown_var&)) {
  // Filled under the lock and turned into Python objects after it, since Reading returns before
  // MakeAll runs.
  std::vector<Handed> handed;
  Reading(self, what, [&](SymbolDocument&, VORISpecObject* feature, Problem& problem) {
    auto access = ModuleCalls::Representation(feature);
    if (!access) return Missing(problem, "the module gives no representation access");
    VORListValVORBaseUnknown_var list;
    const HRESULT code = (access.operator->()->*get)(list);
    // The module's lists count from 1 and include Size(). Items that are not features are skipped,
    // so the result can be shorter than the list. The code is returned after the loop; if it is
    // negative, Reading raises and what was gathered is dropped.
    for (int i = 1; i <= list.Size(); ++i)
      if (VORISpecObject* item = AsFeature(list[i])) handed.push_back(Hand(*self.session, item));
    return code;
  });
  return MakeAll(self.session, handed);
}

// A feature the module gives for a representation set.
py::object SetMember(const FeatureRef& self, const char* what,
                     VORBaseUnknown_var (VORIDifRepresentationSetAccess::*get)()) {
  Handed handed;
  Reading(self, what, [&](SymbolDocument&, VORISpecObject* feature, Problem& problem) {
    auto access = ModuleCalls::RepresentationSet(feature);
    if (!access) return Missing(problem, "the module gives no representation set access");
    VORBaseUnknown_var member = (access.operator->()->*get)();
    handed = Hand(*self.session, AsFeature(member));
    return S_OK;
  });
  return MakeHanded(self.session, handed);
}

// The value of an attribute, as the catalog declares its kind; features
// as handed ones, made into objects once the lock is let go.
struct AttributeValue {
  // Has no default, so whoever creates a value must set it; Attribute does so before its read,
  // ReadAttribute from the declaration.
  VORAttrKind kind;
  // False means that the attribute is declared but has no value. Attribute then gives None, and
  // the `attributes` dictionary leaves the name out.
  bool held = false;
  std::vector<double> reals;
  bool flag = false;
  std::string text;
  std::vector<Handed> features;
  int maxSize = 1;
};

// Runs under the read lock and makes no Python object. The declared kind selects both the module
// call and the member that gets filled, and AttributeObject must read that same member for the
// same kind. For Real and Component exactly one entry is pushed, which is what allows front()
// there.
AttributeValue ReadAttribute(DocumentSession& session, VORISpecAttrAccess* access,
                             VORISpecAttrKey* key, const VORAttributeDeclaration& declared) {
  AttributeValue value;
  value.kind = declared.kind;
  value.maxSize = declared.maxSize;
  value.held = access->HasAttributeValue(key);
  // The calls below are made for an attribute that has a value; without one the empty members stay
  // as they are.
  if (!value.held) return value;
  switch (declared.kind) {
    case VORAttrKind::Real:
      value.reals.push_back(access->ReadRealAttribute(key, 1));
      break;
    case VORAttrKind::RealList:
      // List positions count from 1 up to and including the count, unlike the vector being filled.
      for (int i = 1; i <= access->CountListAttribute(key); ++i)
        value.reals.push_back(access->ReadRealAttribute(key, i));
      break;
    case VORAttrKind::Boolean:
      value.flag = access->ReadBooleanAttribute(key, 0) != 0;
      break;
    case VORAttrKind::String: {
      const char* text = access->ReadStringAttribute(key);
      // A null pointer must not reach std::string, so it becomes an empty text. As `held` is true,
      // Python then sees '' and not None.
      value.text = text ? text : "";
      break;
    }
    case VORAttrKind::Component: {
      VORISpecObject_var feature =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
      // Pushed even when the feature is null: Hand gives an empty handle and AttributeObject a
      // None, while leaving it out would make front() read an empty vector.
      value.features.push_back(Hand(session, feature));
      break;
    }
    case VORAttrKind::ComponentList:
      for (int i = 1; i <= access->CountListAttribute(key); ++i) {
        VORISpecObject_var feature =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        // Null entries are dropped here, unlike in the single component case, so a Python list of
        // features has no None in it but may be shorter than the module's count.
        if (feature) value.features.push_back(Hand(session, feature));
      }
      break;
  }
  return value;
}

// Called once the lock has been released, since it builds Python objects. `held` must be tested
// first: the vectors are empty without it and front() would be undefined.
py::object AttributeObject(const std::shared_ptr<DocumentSession>& session,
                           const AttributeValue& value) {
  if (!value.held) return py::none();
  switch (value.kind) {
    case VORAttrKind::Real:
      return py::float_(value.reals.front());
    case VORAttrKind::RealList:
      return py::cast(value.reals);
    case VORAttrKind::Boolean:
      return py::bool_(value.flag);
    case VORAttrKind::String:
      return py::str(value.text);
    case VORAttrKind::Component:
      return MakeHanded(session, value.features.front());
    case VORAttrKind::ComponentList:
      return MakeAll(session, value.features);
  }
  return py::none();
}

// The attribute `name` of the feature, through its attribute access.
py::object Attribute(const FeatureRef& self, const char* name) {
  AttributeValue value;
  value.kind = VORAttrKind::String;
  Reading(self, name, [&](SymbolDocument&, VORISpecObject* feature, Problem& problem) {
    const VORFeatureType* type = FeatureKinds::Declared(feature->GetFeatureTypeName());
    // An undeclared type takes the same path as an unknown name, so that the key and the
    // declaration below are looked up with a valid index.
    const int index = type ? type->AttributeIndex(name) : -1;
    VORISpecAttrAccess_var access(feature);
    if (index < 0 || !access) return Missing(problem, std::string("it has no ") + name);
    value = ReadAttribute(*self.session, access, type->Key(index),
                          type->Attributes()[static_cast<std::size_t>(index)]);
    return S_OK;
  });
  return AttributeObject(self.session, value);
}

// Passes None through and also gives None for a list that does not have exactly two numbers: [3,
// 4] becomes Point(3, 4), while [3] or [3, 4, 5] becomes None.
py::object PointOfReals(const py::object& reals) {
  if (reals.is_none()) return reals;
  auto values = reals.cast<std::vector<double>>();
  if (values.size() != 2) return py::none();
  return PythonValues::Point(values[0], values[1]);
}

std::string Plain(double value) { return PlainNumber(value); }

// Takes whatever Python object pybind11 can read as a pair of numbers. None is not one, so callers
// whose position can be None test for it first.
std::string At(const py::object& point) {
  auto p = point.cast<std::pair<double, double>>();
  return "at (" + Plain(p.first) + ", " + Plain(p.second) + ")";
}

// The singular is used for exactly 1: "1 vertex", "2 vertices" and also "0 vertices".
std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

double Real(py::handle object, const char* name) { return object.attr(name).cast<double>(); }

// What repr says of an object of each class after its class and id.
using Detail = std::string (*)(py::handle object);
std::string TypeDetail(py::handle o) { return o.attr("type").cast<std::string>(); }
std::string SizeDetail(py::handle o) {
  return Plain(Real(o, "width")) + " x " + Plain(Real(o, "height")) + " " + At(o.attr("position"));
}
std::string VertexDetail(py::handle o) {
  return Count(py::len(o.attr("vertices")), "vertex", "vertices") + " " + At(o.attr("position"));
}
std::string PointDetail(py::handle o) { return At(o.attr("position")); }
// "'1' 'IN' input, 2 vertices at (0, 0)": number, name, electrical type.
std::string PinDetail(py::handle o) {
  std::string text;
  for (const char* field : {"number", "name"}) {
    py::object value = o.attr(field);
    if (!value.is_none()) text += std::string(py::repr(value)) + " ";
  }
  py::object type = o.attr("electrical_type");
  if (!type.is_none()) text += type.cast<std::string>() + ", ";
  return text + VertexDetail(o);
}
std::string CircleDetail(py::handle o) {
  return "radius " + Plain(Real(o, "radius")) + " " + At(o.attr("position"));
}
std::string EllipseDetail(py::handle o) {
  return Plain(Real(o, "x_radius")) + " x " + Plain(Real(o, "y_radius")) + " " +
         At(o.attr("position"));
}
std::string TextDetail(py::handle o) {
  py::object position = o.attr("position");
  return std::string(py::repr(o.attr("text"))) + (position.is_none() ? "" : " " + At(position));
}
std::string PictureDetail(py::handle o) {
  py::object position = o.attr("position");
  return std::string(py::repr(o.attr("source"))) + (position.is_none() ? "" : " " + At(position));
}
std::string RepresentationDetail(py::handle o) {
  return Count(py::len(o.attr("shapes")()), "shape", "shapes");
}
// Gives "main 'r1', 2 complementary", "main 'r1'" when there are no others, and "no main" when the
// set names none.
std::string SetDetail(py::handle o) {
  py::object main = o.attr("main");
  const std::size_t others = py::len(o.attr("complementary"));
  return (main.is_none() ? std::string("no main")
                         : "main '" + main.attr("id").cast<std::string>() + "'") +
         (others ? ", " + std::to_string(others) + " complementary" : "");
}
// A group whose attribute holds no value gives None and not an empty list, and len(None) would
// raise, so None counts as 0.
std::string MembersDetail(py::handle o) {
  py::object members = o.attr("members");
  return Count(members.is_none() ? 0 : py::len(members), "member", "members");
}
std::string ComponentsDetail(py::handle o) {
  py::object components = o.attr("components");
  return Count(components.is_none() ? 0 : py::len(components), "component", "components");
}

// "<Rectangle 'body' 40 x 24 at (0, 0)>", or what keeps it from being
// described.
std::string Describe(py::handle object, Detail detail) {
  const FeatureRef& self = object.cast<const FeatureRef&>();
  // Taken from the Python type, so a class that inherits its repr still shows its own name: a
  // Rectangle uses Shape's detail and prints "<Rectangle ...".
  const std::string cls = py::str(py::type::handle_of(object).attr("__name__"));
  const std::string head = "<" + cls + " '" + self.id + "'";
  if (self.session->Closed()) return head + " (closed document)>";
  try {
    return head + " " + detail(object) + ">";
  } catch (py::error_already_set& error) {
    // RemovedError gets a fixed text; other Python errors, such as the AttributeError of a missing
    // box, show their own message in the brackets.
    if (error.matches(py::module_::import("pelmorph.errors").attr("RemovedError")))
      return head + " (not in the document)>";
    return head + " (" + std::string(py::str(error.value())) + ")>";
  }
}

template <Detail D>
std::string Repr(py::handle object) {
  return Describe(object, D);
}

// A feature class; with `detail`, its repr says that.
template <class R, class Base>
py::class_<R, Base> Class(py::module_& module, const char* name, const char* doc,
                          Detail detail = nullptr) {
  py::class_<R, Base> cls(module, name, doc);
  // Defined only with a detail. A class without one inherits __repr__ through Python: TextBox
  // shows a size as Shape does, GraphicStyle its type as Feature does.
  if (detail) cls.def("__repr__", [detail](py::handle object) { return Describe(object, detail); });
  return cls;
}

}  // namespace

// Compares the identity of the containers, so a feature that has no container, or that sits in
// another one, is not held. `feature` must not be null, and the callers here hold the document's
// read lock, so the answer stays true for as long as they keep it.
bool FeatureObjects::Held(const SymbolDocument& document, VORISpecObject* feature) {
  VORIContainer_var container = VORTakeHandedOut<VORIContainer_var>(feature->GetContainer());
  return container && static_cast<VORIContainer*>(container) == document.Container();
}

std::string FeatureObjects::ClassName(const std::string& type) {
  return kClasses[ClassIndex(type)].name;
}

// Gathers all that Make needs, including the table row, while the feature may be read; Make then
// touches neither the module nor the lock. A null feature gives an empty handle, which Make turns
// into None, so callers need no null test of their own.
HandedFeature FeatureObjects::Hand(DocumentSession& session, VORISpecObject* feature) {
  HandedFeature handed;
  if (!feature) return handed;
  handed.feature = session.Hold(feature);
  handed.id = feature->GetFeatureId();
  handed.cls = ClassIndex(feature->GetFeatureTypeName());
  return handed;
}

py::object FeatureObjects::Make(const std::shared_ptr<DocumentSession>& session,
                                const HandedFeature& handed) {
  if (!handed.feature) return py::none();
  // Owned from the start, so the object is freed if one of the lines below throws. The final cast
  // moves it into the Python object, and pybind11 picks the class from the dynamic type that the
  // row's function created.
  std::unique_ptr<FeatureRef> ref(kClasses[handed.cls].make());
  ref->session = session;
  ref->feature = handed.feature;
  ref->id = handed.id;
  return py::cast(std::move(ref));
}

// An object that is no feature gives null and leaves `*id` alone, so the caller can treat it as
// another kind of value. A feature of a different session raises ValueError, because its id could
// name something else in this document. Whether the feature is still in the document is not
// checked here; Held tells that.
VORISpecObject* FeatureObjects::FeatureOf(py::handle object, const DocumentSession& session,
                                          std::string* id) {
  if (!py::isinstance<FeatureRef>(object)) return nullptr;
  const FeatureRef& ref = object.cast<const FeatureRef&>();
  if (ref.session.get() != &session)
    PythonValues::Raise(PyExc_ValueError,
                        ref.id + " is a feature of another document (" + ref.session->Name() + ")");
  *id = ref.id;
  return ref.feature;
}

// pybind11 needs a base class registered before the classes derived from it, so the order of the
// blocks matters: Feature, then Shape, then Rectangle before TextBox, Line before Pin, Text before
// SymbolText and Property, Symbol before LibrarySymbol.
void FeatureObjects::Bind(py::module_& m) {
  py::class_<FeatureRef>(m, "Feature",
                         "A feature of a document: its id, its type in the catalog, its parent "
                         "and its attributes. Every feature type has a class of its own, "
                         "derived from this one.")
      .def_property_readonly(
          "id", [](const FeatureRef& self) { return self.id; }, "Its id in the document.")
      .def_property_readonly(
          "type",
          [](const FeatureRef& self) {
            std::string type;
            // Asked anew at each access, unlike the id, which was copied when the object was made.
            // So `id` still answers for a removed feature or a closed document, while `type`
            // raises.
            Reading(self, "the type", [&](SymbolDocument&, VORISpecObject* f, Problem&) {
              type = f->GetFeatureTypeName();
              return S_OK;
            });
            return type;
          },
          "Its feature type in the catalog (\"DifRectangle\").")
      .def_property_readonly(
          "document", [](const FeatureRef& self) { return py::cast(self.session); },
          "The document it belongs to.")
      .def_property_readonly(
          "parent",
          [](const FeatureRef& self) {
            Handed parent;
            Reading(self, "the parent", [&](SymbolDocument&, VORISpecObject* f, Problem&) {
              // A feature without a parent gives a null pointer here, which Hand and MakeHanded
              // carry through to None.
              VORISpecObject_var p = VORTakeHandedOut<VORISpecObject_var>(f->GetParentFeature());
              parent = Hand(*self.session, p);
              return S_OK;
            });
            return MakeHanded(self.session, parent);
          },
          "The feature that aggregates it (a representation, a set, a group, a symbol), or "
          "None.")
      .def_property_readonly(
          "in_document",
          [](const FeatureRef& self) {
            // Does not go through Reading, which would raise for the two conditions this property
            // reports as False.
            if (self.session->Closed()) return false;
            DocumentSession::Read lock(*self.session);
            return FeatureObjects::Held(lock.Document(), self.feature);
          },
          "Whether its document is open and holds it (False once it is deleted, or its making "
          "undone).")
      .def_property_readonly(
          "attributes",
          [](const FeatureRef& self) {
            std::vector<std::pair<std::string, AttributeValue>> values;
            Reading(self, "the attributes", [&](SymbolDocument&, VORISpecObject* f, Problem&) {
              const VORFeatureType* type = FeatureKinds::Declared(f->GetFeatureTypeName());
              VORISpecAttrAccess_var access(f);
              // Leaves the dictionary empty instead of raising, unlike a read of one attribute by
              // name: here nothing in particular was asked for.
              if (!type || !access) return S_OK;
              for (std::size_t i = 0; i < type->Attributes().size(); ++i)
                values.emplace_back(
                    type->Attributes()[i].name,
                    ReadAttribute(*self.session, access, type->Key(static_cast<int>(i)),
                                  type->Attributes()[i]));
              return S_OK;
            });
            py::dict dict;
            // The objects are made after the read, and attributes without a value are left out, so
            // a missing key means "no value" and not "not declared".
            for (const auto& [name, value] : values)
              if (value.held) dict[py::str(name)] = AttributeObject(self.session, value);
            return dict;
          },
          "Its attributes that hold a value, by name, as the catalog declares them: numbers, "
          "lists of numbers, True or False, texts, features and lists of features.")
      .def("__repr__", Repr<TypeDetail>)
      .def("__eq__",
           [](const FeatureRef& self, py::object other) {
             if (!py::isinstance<FeatureRef>(other)) return false;
             const FeatureRef& o = other.cast<const FeatureRef&>();
             // Make creates a new Python object at each read, so identity would tell two reads of
             // one feature apart. Equality compares the session and the feature, which makes
             // `shape.parent == shape.parent` true.
             return o.session == self.session && o.feature == self.feature;
           })
      .def("__hash__",
           [](const FeatureRef& self) { return std::hash<const void*>()(self.feature); });

  auto shape =
      Class<ShapeRef, FeatureRef>(
          m, "Shape",
          "A 2D shape: its placement and fill, read and written through the module's shape "
          "access, and its box.",
          SizeDetail)
          .def_property(
              "position",
              [](const ShapeRef& self) {
                VORMathPoint2D p;
                Reading(self, "the position", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
                  auto access = ModuleCalls::ShapeAccess(f);
                  if (!access) return Missing(pr, "the module gives it no shape access");
                  return access->GetPosition(p);
                });
                return PythonValues::Point(p.x, p.y);
              },
              [](const ShapeRef& self, py::object value) {
                CommandCalls::SetField(self.session, self.id, "position", value);
              },
              "Where it stands, a Point(x, y) in its owner's frame; set with any pair of numbers.")
          .def_property(
              "filled",
              [](const ShapeRef& self) {
                HRESULT filled = S_FALSE;
                Reading(self, "the fill", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
                  auto access = ModuleCalls::ShapeAccess(f);
                  if (!access) return Missing(pr, "the module gives it no shape access");
                  // One return value carries both things: a negative one is a failure that Reading
                  // raises, and 1 means filled. It is kept outside the lambda because Reading does
                  // not return the code.
                  filled = access->IsFilled();
                  return filled;
                });
                return filled == 1;
              },
              [](const ShapeRef& self, py::object value) {
                // Takes real booleans and no truthy values such as 1 or 'no'. After this test the
                // value is either Py_True or Py_False, so comparing pointers is enough to choose
                // the command.
                if (!PyBool_Check(value.ptr()))
                  PythonValues::Raise(PyExc_TypeError, "filled must be True or False");
                CommandCalls::RunOn(self.session, value.ptr() == Py_True ? "fill" : "unfill",
                                    self.id);
              },
              "Whether it is filled.")
          .def(
              "box", [](const ShapeRef& self) { return Envelope(ShapeCorners(self).c); },
              "Its box as the module computes it under its placement: Box(xmin, ymin, xmax, ymax) "
              "around the four corners of corners().")
          .def(
              "corners",
              [](const ShapeRef& self) {
                Corners c = ShapeCorners(self);
                return py::make_tuple(PythonValues::Point(c.c[0].x, c.c[0].y),
                                      PythonValues::Point(c.c[1].x, c.c[1].y),
                                      PythonValues::Point(c.c[2].x, c.c[2].y),
                                      PythonValues::Point(c.c[3].x, c.c[3].y));
              },
              "The four corners of its box as the module gives them, (xmin, ymin), (xmax, ymin), "
              "(xmin, ymax), (xmax, ymax) of its own frame placed as the shape is: not square to "
              "the axes when it is turned.")
          .def(
              "matrix",
              [](const ShapeRef& self) {
                VORMathTransformation2D matrix;
                Reading(self, "the matrix", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
                  auto access = ModuleCalls::ShapeAccess(f);
                  if (!access) return Missing(pr, "the module gives it no shape access");
                  return access->GetMatrix(matrix);
                });
                return MatrixValue(matrix);
              },
              "Its placement in its owner's frame, a Matrix.")
          .def(
              "matrix_in_view",
              [](py::object self) { return self.attr("document").attr("matrix_in_view")(self); },
              "The placement of its owner in the document's view, a Matrix (the command "
              "matrix_in_view).")
          .def_property_readonly(
              "owner",
              [](const ShapeRef& self) {
                Handed owner;
                Reading(self, "the owner", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
                  std::string why;
                  // Asked before the module is: where the owner is not known, the read ends well
                  // with an empty handle and the property is None, without a call to GetOwner.
                  if (!FeatureKinds::OwnerKnown(f, &why)) return S_OK;
                  auto access = ModuleCalls::ShapeAccess(f);
                  if (!access) return Missing(pr, "the module gives it no shape access");
                  owner = Hand(*self.session, AsFeature(access->GetOwner()));
                  return S_OK;
                });
                return MakeHanded(self.session, owner);
              },
              "What the module says owns it: its representation's set, its group or its symbol "
              "container; None where it names none.");

  Number(shape, "width", "the width", ModuleCalls::ShapeAccess, &VORIDif2DShapeAccess::GetWidth,
         "width", "Its width, in model units.");
  Number(shape, "height", "the height", ModuleCalls::ShapeAccess, &VORIDif2DShapeAccess::GetHeight,
         "height", "Its height, in model units.");
  Number(shape, "angle", "the angle", ModuleCalls::ShapeAccess, &VORIDif2DShapeAccess::GetAngle,
         "angle",
         "The angle it is turned by, in degrees (set: a number of degrees, or a str with its "
         "unit, \"1.2rad\").");

  auto rectangle =
      Class<RectangleRef, ShapeRef>(m, "Rectangle", "A rectangle, with rounded corners or not.");
  // Bound on Rectangle, so TextBox inherits it. The upper limit named in the doc string is not
  // tested here; the value goes to the command table as given.
  Number(rectangle, "corner_radius", "the corner radius", ModuleCalls::Rectangle,
         &VORIDifRectangle::GetCornerRadius, "cornerRadius",
         "The radius of its corners, a length; at most half its smaller side.");

  // Takes a FeatureRef and not a class of its own, so one lambda serves both Polyline and Line;
  // Pin gets it by inheriting from Line.
  auto vertices = [](const FeatureRef& self) {
    std::vector<double> values;
    Reading(self, "the vertices", [&](SymbolDocument&, VORISpecObject* f, Problem&) {
      values = SymbolDocument::Vertices(f);
      return S_OK;
    });
    py::list points;
    // The values come as x, y, x, y. Testing i + 1 < size keeps both reads in range and drops an
    // odd last value: five numbers give two points. Written as i < size - 1 it would wrap around
    // for an empty vector.
    for (std::size_t i = 0; i + 1 < values.size(); i += 2)
      points.append(PythonValues::Point(values[i], values[i + 1]));
    return points;
  };
  // The whole list is replaced by one command; changing the list that the getter returned has no
  // effect on the shape, since that list is a fresh copy.
  auto setVertices = [](const FeatureRef& self, py::object value) {
    CommandCalls::RunOn(self.session, "shape-data", self.id, value);
  };
  const char* verticesDoc =
      "Its vertices, a list of Points in its own frame; set with pairs of numbers (through "
      "the module's shape data, which sizes it to them).";
  Class<PolylineRef, ShapeRef>(m, "Polyline", "A polyline through two vertices or more.",
                               VertexDetail)
      .def_property("vertices", vertices, setVertices, verticesDoc);
  Class<LineRef, ShapeRef>(m, "Line", "A line between two vertices.", VertexDetail)
      .def_property("vertices", vertices, setVertices, verticesDoc);

  // Point inherits from Shape but lacks part of what Shape offers, so these properties cover the
  // inherited ones and raise AttributeError. `box` and `corners` are methods on Shape but
  // properties here, so merely naming them raises, before any call. Having no setter, they also
  // block assignment through Shape. position and matrix() remain.
  auto noSuch = [](const char* what) {
    return [what](const PointRef& self) -> py::object {
      PythonValues::Raise(PyExc_AttributeError, self.id + ": a point has no " + what);
    };
  };
  Class<PointRef, ShapeRef>(m, "Point",
                            "A point: a position, and nothing of width, height, angle, fill "
                            "or box.",
                            PointDetail)
      .def_property_readonly("width", noSuch("width"))
      .def_property_readonly("height", noSuch("height"))
      .def_property_readonly("angle", noSuch("angle"))
      .def_property_readonly("filled", noSuch("fill"))
      .def_property_readonly("box", noSuch("box"))
      .def_property_readonly("corners", noSuch("box"));

  // Serves both arc classes by asking for the circle interface first and the ellipse one next;
  // having neither is the Missing case. The module's value is in radians and is converted once the
  // read is over, so pi/2 comes out as 90.
  auto startAngle = [](const FeatureRef& self) -> double {
    double radians = std::numeric_limits<double>::quiet_NaN();
    Reading(self, "the start angle", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
      if (auto circle = ModuleCalls::ArcCircle(f)) return circle->GetStartAngle(radians);
      if (auto ellipse = ModuleCalls::ArcEllipse(f)) return ellipse->GetStartAngle(radians);
      return Missing(pr, "the module gives it no arc access");
    });
    return Angle::Radians(radians).InDegrees();
  };
  auto endAngle = [](const FeatureRef& self) -> double {
    double radians = std::numeric_limits<double>::quiet_NaN();
    Reading(self, "the end angle", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
      if (auto circle = ModuleCalls::ArcCircle(f)) return circle->GetEndAngle(radians);
      if (auto ellipse = ModuleCalls::ArcEllipse(f)) return ellipse->GetEndAngle(radians);
      return Missing(pr, "the module gives it no arc access");
    });
    return Angle::Radians(radians).InDegrees();
  };
  // Passes the value on unconverted: a plain number is in degrees, matching the getter, and a str
  // may carry its own unit. The field name is the command table's, not the Python one.
  auto setStart = [](const FeatureRef& self, py::object value) {
    CommandCalls::SetField(self.session, self.id, "startAngle", value);
  };
  auto setEnd = [](const FeatureRef& self, py::object value) {
    CommandCalls::SetField(self.session, self.id, "endAngle", value);
  };
  const char* startDoc =
      "Where it starts, in degrees from its x axis (set: degrees, or a str with its unit).";
  const char* endDoc = "Where it ends, in degrees, counter-clockwise from its x axis.";
  auto circle = Class<ArcCircleRef, ShapeRef>(m, "ArcCircle", "An arc of a circle.", CircleDetail)
                    .def_property("start_angle", startAngle, setStart, startDoc)
                    .def_property("end_angle", endAngle, setEnd, endDoc);
  Number(circle, "radius", "the radius", ModuleCalls::ArcCircle, &VORIDifArcCircleAccess::GetRadius,
         "radius", "Its radius, a length.");
  auto ellipse =
      Class<ArcEllipseRef, ShapeRef>(m, "ArcEllipse", "An arc of an ellipse.", EllipseDetail)
          .def_property("start_angle", startAngle, setStart, startDoc)
          .def_property("end_angle", endAngle, setEnd, endDoc);
  Number(ellipse, "x_radius", "the x radius", ModuleCalls::ArcEllipse,
         &VORIDifArcEllipseAccess::GetXRadius, "xRadius", "Its radius along its x axis, a length.");
  Number(ellipse, "y_radius", "the y radius", ModuleCalls::ArcEllipse,
         &VORIDifArcEllipseAccess::GetYRadius, "yRadius", "Its radius along its y axis, a length.");

  Class<TextRef, FeatureRef>(m, "Text", "A text of a representation.", TextDetail)
      .def_property_readonly(
          "text", [](const TextRef& self) { return Attribute(self, "text"); }, "What it says.")
      .def_property_readonly(
          "position", [](const TextRef& self) { return PointOfReals(Attribute(self, "position")); },
          "Where it stands, a Point, or None.");
  Class<PictureRef, FeatureRef>(m, "Picture", "A picture: its source, drawn in a framed box.",
                                PictureDetail)
      .def_property_readonly(
          "source", [](const PictureRef& self) { return Attribute(self, "source"); },
          "What it shows: a file or a name.")
      .def_property_readonly(
          "position",
          [](const PictureRef& self) { return PointOfReals(Attribute(self, "position")); },
          "Its centre, a Point, or None.");

  Class<RepresentationRef, FeatureRef>(
      m, "Representation",
      "A representation: the geometries, texts and pictures of one look of a symbol.",
      RepresentationDetail)
      .def(
          "shapes",
          [](const RepresentationRef& self) {
            return RepresentationList(self, "the geometries",
                                      &VORIDifRepresentationAccess::GetGeometries);
          },
          "Its geometries, as the module lists them.")
      .def(
          "texts",
          [](const RepresentationRef& self) {
            return RepresentationList(self, "the texts", &VORIDifRepresentationAccess::GetTexts);
          },
          "Its texts.")
      .def(
          "pictures",
          [](const RepresentationRef& self) {
            return RepresentationList(self, "the pictures",
                                      &VORIDifRepresentationAccess::GetPictures);
          },
          "Its pictures.")
      .def(
          "box",
          [](const RepresentationRef& self, bool withOrigin) -> py::object {
            const double unset = std::numeric_limits<double>::quiet_NaN();
            // Four corners of x and y, set to NaN as a mark for "not written". The module reports
            // that there is no box by leaving them alone, and the test after the read relies on
            // that.
            double c[4][2] = {{unset, unset}, {unset, unset}, {unset, unset}, {unset, unset}};
            Reading(self, "the box", [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
              auto access = ModuleCalls::Representation(f);
              if (!access) return Missing(pr, "the module gives it no representation access");
              access->GetBoundingBoxCorners(c[0], c[1], c[2], c[3], withOrigin ? 1 : 0);
              return S_OK;
            });
            if (std::isnan(c[0][0])) return py::none();
            // Uses the first and the last corner as the two opposite ones, (xmin, ymin) and (xmax,
            // ymax). That needs no envelope as in Shape's box, because these corners are in the
            // representation's own frame.
            return PythonValues::Box(c[0][0], c[0][1], c[3][0], c[3][1]);
          },
          py::arg("with_origin") = false,
          "The box of its geometries and pictures as the module computes it, a Box, or None "
          "when it has none (no geometries and no pictures, or a first one without a box); "
          "with_origin: stretched to take in the origin of its frame.");
  Class<ComplementaryRepresentationRef, RepresentationRef>(
      m, "ComplementaryRepresentation",
      "A complementary representation: another look of a symbol, beside its main one.");

  Class<RepresentationSetRef, FeatureRef>(
      m, "RepresentationSet",
      "A representation set: a symbol's main representation, its complementary ones and the "
      "current one.",
      SetDetail)
      .def_property(
          "main",
          [](const RepresentationSetRef& self) {
            return SetMember(self, "the main representation",
                             &VORIDifRepresentationSetAccess::GetRepresentation);
          },
          [](const RepresentationSetRef& self, py::object representation) {
            CommandCalls::RunOn(self.session, "set-main", self.id, representation);
          },
          "Its main representation, or None.")
      .def_property(
          "current",
          [](const RepresentationSetRef& self) {
            return SetMember(self, "the current representation",
                             &VORIDifRepresentationSetAccess::GetCurrentRepresentation);
          },
          [](const RepresentationSetRef& self, py::object representation) {
            // None has a command of its own, which takes no representation. For `main` there is no
            // such branch: its value goes to "set-main" as it is.
            if (representation.is_none())
              CommandCalls::RunOn(self.session, "clear-current", self.id);
            else
              CommandCalls::RunOn(self.session, "set-current", self.id, representation);
          },
          "Its current representation, or None (set None to leave it without one).")
      .def_property_readonly(
          "complementary",
          [](const RepresentationSetRef& self) {
            std::vector<Handed> handed;
            Reading(self, "the complementary representations",
                    [&](SymbolDocument&, VORISpecObject* f, Problem& pr) {
                      auto access = ModuleCalls::RepresentationSet(f);
                      if (!access) return Missing(pr, "the module gives no set access");
                      VORListValVORBaseUnknown_var list = access->GetComplementaryRepresentations();
                      // Counts from 1 and skips null items, as RepresentationList does; it is
                      // written out here because this list comes as a return value and without a
                      // code.
                      for (int i = 1; i <= list.Size(); ++i)
                        if (VORISpecObject* item = AsFeature(list[i]))
                          handed.push_back(Hand(*self.session, item));
                      return S_OK;
                    });
            return MakeAll(self.session, handed);
          },
          "Its complementary representations, as the module lists them.");

  Class<GroupRef, FeatureRef>(m, "Group", "A group of shapes and other groups.", MembersDetail)
      .def_property_readonly(
          "members", [](const GroupRef& self) { return Attribute(self, "members"); },
          "What it groups.");
  Class<SymbolRef, FeatureRef>(
      m, "Symbol",
      "A symbol container: its components, its representation set and its graphic styles.",
      ComponentsDetail)
      .def_property_readonly(
          "components", [](const SymbolRef& self) { return Attribute(self, "components"); },
          "What it holds.")
      .def_property_readonly(
          "set", [](const SymbolRef& self) { return Attribute(self, "representations"); },
          "Its representation set, or None.");
  Class<SymbolReferenceRef, FeatureRef>(m, "SymbolReference",
                                        "A reference to a symbol, with components of its own.",
                                        ComponentsDetail)
      .def_property_readonly(
          "components",
          [](const SymbolReferenceRef& self) { return Attribute(self, "components"); },
          "What it holds.");
  Class<GraphicStyleRef, FeatureRef>(m, "GraphicStyle",
                                     "How shapes are stroked and filled (its attributes).");
  Class<PinAlternateRef, FeatureRef>(m, "PinAlternate", "Another name and kind of a pin.");
  // A pin's fields, read as it holds them and set through the command
  // "pin", one undo step each.
  auto pinText = [](const char* attribute, const char* option) {
    return std::make_pair([attribute](const PinRef& self) { return Attribute(self, attribute); },
                          [option](const PinRef& self, py::object value) {
                            CommandCalls::RunWith(self.session, "pin", self.id, option, value);
                          });
  };
  auto pin = Class<PinRef, LineRef>(m, "Pin",
                                    "A pin of a schematic symbol: a line from its connection "
                                    "point outwards, with its number, name, electrical type and "
                                    "style, as KiCad names them.",
                                    PinDetail);
  const struct {
    const char* property;
    const char* attribute;
    const char* option;
    const char* doc;
  } kPinTexts[] = {
      {"number", "number", "number", "Its number, a str (None when it has none)."},
      {"name", "name", "name", "Its name, a str (None when it has none; '~' is no name)."},
      {"electrical_type", "electricalType", "type",
       "Its electrical type, as KiCad names it ('input', 'passive', 'power_in', ...)."},
      {"style", "pinStyle", "style",
       "How it is drawn, as KiCad names it ('line', 'inverted', 'clock', ...)."},
  };
  for (const auto& text : kPinTexts) {
    auto [get, set] = pinText(text.attribute, text.option);
    pin.def_property(text.property, get, set, text.doc);
  }
  pin.def_property(
         "hidden",
         [](const PinRef& self) {
           py::object hidden = Attribute(self, "hidden");
           // A pin whose attribute holds no value gives None, which counts as not hidden, so the
           // property is a bool in each case.
           return !hidden.is_none() && hidden.cast<bool>();
         },
         [](const PinRef& self, py::object value) {
           if (!PyBool_Check(value.ptr()))
             PythonValues::Raise(PyExc_TypeError, "hidden must be True or False");
           // The command has one switch for each state instead of a value: False is sent as
           // "shown" set to true, and not as "hidden" set to false.
           CommandCalls::RunWith(self.session, "pin", self.id,
                                 value.ptr() == Py_True ? "hidden" : "shown", py::bool_(true));
         },
         "Whether it is hidden.")
      .def_property_readonly(
          "connection", [](const PinRef& self) { return Attribute(self, "connection"); },
          "The Point where it connects (its line starts there; moving the pin moves it), or "
          "None.");
  // This class and the three after it add no members; they exist so that each type gets its own
  // name in Python and isinstance works along the chain, for example Property, SymbolText, Text,
  // Feature.
  Class<TextBoxRef, RectangleRef>(m, "TextBox", "A rectangle with a text in it.");
  Class<SymbolTextRef, TextRef>(m, "SymbolText", "A text of a library symbol, with its look.");
  Class<PropertyRef, SymbolTextRef>(m, "Property", "A named field of a library symbol.");
  Class<LibrarySymbolRef, SymbolRef>(m, "LibrarySymbol",
                                     "A symbol of a library, with its properties and flags.");

  m.def(
      "_feature_classes",
      [m]() {
        py::dict classes;
        for (const VORFeatureType* type : VORFeatureCatalog::All())
          classes[py::str(type->Name())] = m.attr(ClassName(type->Name()).c_str());
        return classes;
      },
      "The class of each feature type of the catalog.");
}
