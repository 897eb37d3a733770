// Inspecting every feature of a document, item by item.
#include "ShapeInspector.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Angle.h"
#include "FeatureAttributes.h"
#include "FeatureKinds.h"
#include "JsonText.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "ResultCode.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"
#include "VORLists.h"
#include "VORLogs.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

namespace {

using json = nlohmann::ordered_json;
// Marks a double that a call may leave unwritten. NaN compares unequal even to itself, so a test
// for it must use std::isnan, as Representation does; if it reaches Item it is written as null.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

// One inspected item's fields, in order, written straight as one line of
// JSON: a million shapes are inspected without a value made for each. The
// table reads the line back as a value (a table is for documents a person
// reads through).
class Item {
 public:
  // Must come before any other field of an item: it empties the text left by the previous feature,
  // since one Item is reused for a whole inspection.
  void Begin(VORISpecObject* feature) {
    _line.clear();
    Text("id", feature->GetFeatureId());
    Text("type", feature->GetFeatureTypeName());
  }
  void Text(const char* key, const std::string& text) {
    Key(key);
    AppendJsonString(_line, text);
  }
  void Null(const char* key) {
    Key(key);
    _line += "null";
  }
  void Boolean(const char* key, bool value) {
    Key(key);
    _line += value ? "true" : "false";
  }
  void Number(const char* key, double value) {
    Key(key);
    Append(value);
  }
  /// {"result": "E_..."}: what an operation that failed gave.
  void Failure(const char* key, HRESULT hr) {
    // The name is written without escaping, so it must hold no quote or backslash. Text and
    // TablePrinter::Row recognise a failure by the "result" member, so the key must stay the same
    // in all three places.
    Key(key);
    _line += "{\"result\":\"" + ResultCode::Name(hr) + "\"}";
  }
  /// `value` is read after the call that filled it: a reference, since the
  /// order in which a call's arguments are evaluated is not fixed.
  void Read(const char* key, HRESULT hr, const double& value) {
    // Only negative results count as failures; a positive result is a success and its value is
    // written.
    if (hr < 0)
      Failure(key, hr);
    else
      Number(key, value);
  }
  void Numbers(const char* key, const double* values, std::size_t count) {
    Key(key);
    AppendList(values, count);
  }
  void Point(const char* key, double x, double y) {
    const double xy[2] = {x, y};
    Numbers(key, xy, 2);
  }
  void Matrix(const char* key, const VORMathTransformation2D& m) {
    double c[6];
    for (int i = 0; i < 6; ++i) c[i] = m.Coef(i);
    Numbers(key, c, 6);
  }
  /// A list of points, x then y, as [[x, y], ...].
  void Points(const char* key, const std::vector<double>& flat) {
    Key(key);
    _line += '[';
    // Testing i + 1 drops an odd last number and also covers the empty list, where size() - 1
    // would wrap round. For example {0, 0, 4, 2} gives [[0,0],[4,2]].
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
      if (i) _line += ',';
      AppendList(&flat[i], 2);
    }
    _line += ']';
  }
  void Texts(const char* key, const std::vector<std::string>& texts) {
    Key(key);
    _line += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (i) _line += ',';
      AppendJsonString(_line, texts[i]);
    }
    _line += ']';
  }
  void Limits(const char* key, double xMin, double xMax, double yMin, double yMax) {
    Key(key);
    // The names carry their own braces and commas, so they must stay in the same order as the
    // values below. Text recognises this object by its "xMin" member.
    const char* names[] = {"{\"xMin\":", ",\"xMax\":", ",\"yMin\":", ",\"yMax\":"};
    const double values[] = {xMin, xMax, yMin, yMax};
    for (int i = 0; i < 4; ++i) {
      _line += names[i];
      Append(values[i]);
    }
    _line += '}';
  }
  /// Any value (the attributes of features the module has no interface for).
  void Value(const char* key, const json& value) {
    // dump() without an indent writes no line breaks, which keeps the item on one line. It throws
    // on a string that is not valid UTF-8.
    Key(key);
    _line += value.dump();
  }

  /// The item as one line of JSON.
  std::string Line() const { return _line + "}"; }

 private:
  void Key(const char* key) {
    // An empty line means no field has been written yet, so the first key opens the object and
    // each later one is preceded by a comma. Keys are not escaped, attribute names passed to Value
    // included, so they must be plain text.
    _line += _line.empty() ? "{\"" : ",\"";
    _line += key;
    _line += "\":";
  }
  // A number JSON can hold; it has none for an infinity or NaN.
  void Append(double value) {
    if (std::isfinite(value))
      AppendJsonNumber(_line, value);
    else
      _line += "null";
  }
  void AppendList(const double* values, std::size_t count) {
    _line += '[';
    for (std::size_t i = 0; i < count; ++i) {
      if (i) _line += ',';
      Append(values[i]);
    }
    _line += ']';
  }

  // The object is kept open here: Line() adds the closing brace to a copy, so fields such as
  // "reports" can still be appended afterwards.
  std::string _line;
};

// The module's lists count from 1 to Size() inclusive. Order and duplicates are kept in the
// result.
std::vector<std::string> Ids(const VORListValVORBaseUnknown_var& list) {
  std::vector<std::string> ids;
  for (int i = 1; i <= list.Size(); ++i) ids.push_back(ModuleCalls::FeatureId(list[i]));
  return ids;
}

// An attribute as the feature holds it: numbers, texts, ids of features.
json AttributeValue(VORISpecAttrAccess* access, const VORAttributeDeclaration& declaration) {
  VORISpecAttrKey_var key =
      VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(declaration.name.c_str()));
  // An unknown attribute and one without a value both become null, which the table shows as "-".
  if (!key || !access->HasAttributeValue(key)) return json(nullptr);
  // Single values are read with index 1 for reals and 0 for booleans and components, while list
  // elements are read from 1 up to the count. A kind with no case here falls through to the null
  // at the end.
  switch (declaration.kind) {
    case VORAttrKind::Real:
      return access->ReadRealAttribute(key, 1);
    case VORAttrKind::RealList: {
      json list = json::array();
      for (int i = 1; i <= access->CountListAttribute(key); ++i)
        list.push_back(access->ReadRealAttribute(key, i));
      return list;
    }
    case VORAttrKind::Boolean:
      return access->ReadBooleanAttribute(key, 0) != 0;
    case VORAttrKind::Component: {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
      return value ? json(value->GetFeatureId()) : json(nullptr);
    }
    case VORAttrKind::ComponentList: {
      json list = json::array();
      for (int i = 1; i <= access->CountListAttribute(key); ++i) {
        VORISpecObject_var value =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        // Empty components are skipped, so the list can be shorter than the attribute's count, and
        // a position in it need not match the attribute's own index. A single empty component, by
        // contrast, is written as null.
        if (value) list.push_back(value->GetFeatureId());
      }
      return list;
    }
    case VORAttrKind::String: {
      // The pointer is tested first because building a JSON string from a null pointer is
      // undefined.
      const char* text = access->ReadStringAttribute(key);
      return text ? json(text) : json(nullptr);
    }
  }
  return json(nullptr);
}

// An arc's angles, which the module keeps in radians, in degrees.
void ArcAngles(Item& item, HRESULT startRead, double start, HRESULT endRead, double end) {
  // Both angles are converted before the results are looked at; if a read failed, Read writes the
  // failure and leaves the converted number unused. An angle of pi / 2 comes out as 90.
  const double startDegrees = Angle::Radians(start).InDegrees();
  const double endDegrees = Angle::Radians(end).InDegrees();
  item.Read("startAngle", startRead, startDegrees);
  item.Read("endAngle", endRead, endDegrees);
}

// A radius parameter as the document stores it, a fraction of the box,
// under a name of its own ("radiusParameter"): the module's radius, a
// length, is "radius".
void Parameter(VORISpecObject* feature, const char* name, Item& item) {
  // A parameter without a value is still listed, as null, so arcs of the same kind show the same
  // fields.
  const std::optional<double> value = FeatureAttributes(feature).Parameter(name);
  const std::string key = std::string(name) + "Parameter";
  if (value)
    item.Number(key.c_str(), *value);
  else
    item.Null(key.c_str());
}

// Keeps what successive shapes can share: whether the document has a view, read once at
// construction, and the owner's details for the last parent seen. Inspect uses one instance for
// all features so that neighbouring shapes of one parent profit from it.
class Inspector {
 public:
  explicit Inspector(SymbolDocument& document) : _hasView(document.View().has_value()) {}

  void Shape(VORISpecObject* feature, Item& item);
  void Representation(VORISpecObject* feature, Item& item);
  void RepresentationSet(VORISpecObject* feature, Item& item);
  // Every attribute the feature's type declares, by name (texts, pictures,
  // groups, containers: features the module has no interface for).
  void Other(VORISpecObject* feature, Item& item);
  // What a type derived from a shape's type declares besides its base's
  // (a pin's number, name, electrical type, ...; a text box's text and
  // look), as the feature holds it; and where a pin's connection point
  // stands, as the module gives it.
  void Derived(VORISpecObject* feature, Item& item);

 private:
  // Writes the declared attributes from index `from` on, so Derived depends on inherited
  // attributes standing first in the type's list. With 5 attributes in the root type and 8 in the
  // derived one, from = 5 writes those at 5, 6 and 7. An undeclared type, or a feature without
  // attribute access, adds no fields.
  void Attributes(VORISpecObject* feature, std::size_t from, Item& item) {
    const VORFeatureType* type = FeatureKinds::Declared(feature->GetFeatureTypeName());
    VORISpecAttrAccess_var access(feature);
    if (!type || !access) return;
    for (std::size_t i = from; i < type->Attributes().size(); ++i)
      item.Value(type->Attributes()[i].name.c_str(), AttributeValue(access, type->Attributes()[i]));
  }

  // What is known of the owner for the shapes of one parent: the shapes
  // of a representation share their owner, and so the view's scale.
  struct Owned {
    // `noOwner` holds the reason when this is false. OwnedBy refreshes both together.
    bool ownerKnown;
    std::string noOwner;
    bool scaleAsked;  // the view's scale, asked once for the owner
    // The result and the scale mean something only once scaleAsked is true; OwnedBy resets that
    // flag but not these two.
    HRESULT scaleResult;
    double scale;
  };
  Owned& OwnedBy(VORISpecObject* shape);

  bool _hasView;
  // Serves only to compare identity with the next shape's parent; it is not dereferenced.
  const VORBaseUnknown* _lastParent = nullptr;
  bool _lastPoint = false;
  Owned _owned;
};

void Inspector::Other(VORISpecObject* feature, Item& item) { Attributes(feature, 0, item); }

void Inspector::Derived(VORISpecObject* feature, Item& item) {
  // Climbs to the topmost base type, whose attribute count tells how many to skip. A type without
  // a base has nothing of its own to add, so the function returns early.
  const VORFeatureType* root = FeatureKinds::Declared(feature->GetFeatureTypeName());
  if (!root || !root->Base()) return;
  while (root->Base()) root = root->Base();
  Attributes(feature, root->Attributes().size(), item);
  if (!FeatureKinds::IsPin(feature->GetFeatureTypeName())) return;
  VORISpecObject_var point = FeatureAttributes(feature).Feature("connection");
  auto access = point ? ModuleCalls::ShapeAccess(point) : ModuleInterface<VORIDif2DShapeAccess>();
  VORMathPoint2D at;
  // A connection feature without the shape interface is reported as E_NOINTERFACE. The missing
  // feature is tested before the result, so a pin with no connection shows null rather than that
  // failure.
  HRESULT hr = access ? access->GetPosition(at) : E_NOINTERFACE;
  if (!point)
    item.Null("connectionPoint");
  else if (hr < 0)
    item.Failure("connectionPoint", hr);
  else
    item.Point("connectionPoint", at.x, at.y);
}

Inspector::Owned& Inspector::OwnedBy(VORISpecObject* shape) {
  VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(shape->GetParentFeature());
  const bool point = FeatureKinds::IsPoint(FeatureKinds::TypeOf(shape));
  // The parent must be non-null to match: _lastParent starts as null, and a first shape without a
  // parent would otherwise get an _owned that was never filled. Points and other shapes of one
  // parent do not share an entry, so a change between the two asks again.
  if (parent && parent.GetPointer() == _lastParent && point == _lastPoint) return _owned;
  _lastParent = parent.GetPointer();
  _lastPoint = point;
  _owned.noOwner.clear();
  _owned.ownerKnown = FeatureKinds::OwnerKnown(shape, &_owned.noOwner);
  // The scale belongs to the previous entry, so it has to be asked again; only Shape asks for it,
  // and only when the shape turns out to be in the view.
  _owned.scaleAsked = false;
  return _owned;
}

// The steps depend on each other: the box corners need the local matrix, and the place in the view
// needs the owner. An interface that is not available is collected in `missing` and listed at the
// end, while an operation that fails is written under its own key.
void Inspector::Shape(VORISpecObject* feature, Item& item) {
  const std::string type = FeatureKinds::TypeOf(feature);
  const bool point = FeatureKinds::IsPoint(type);
  std::vector<std::string> missing;  // interfaces the module gives not

  VORMathTransformation2D matrix;
  bool matrixKnown = false;
  auto access = ModuleCalls::ShapeAccess(feature);
  if (access) {
    VORMathPoint2D position;
    HRESULT hr = access->GetPosition(position);
    if (hr < 0)
      item.Failure("position", hr);
    else
      item.Point("position", position.x, position.y);
    if (!point) {
      double width = 0, height = 0, angle = 0;
      item.Read("width", access->GetWidth(width), width);
      item.Read("height", access->GetHeight(height), height);
      item.Read("angle", access->GetAngle(angle), angle);
      // The result itself carries the answer: negative is a failure, 0 means not filled and any
      // other value means filled. A mere success test would lose the difference between 0 and 1.
      HRESULT filled = access->IsFilled();
      if (filled < 0)
        item.Failure("filled", filled);
      else
        item.Boolean("filled", filled != 0);
    }
  } else {
    missing.push_back("VORIDif2DShapeAccess");
  }
  if (FeatureKinds::IsRectangle(type)) {
    auto rectangle = ModuleCalls::Rectangle(feature);
    double radius = 0;
    if (rectangle)
      item.Read("cornerRadius", rectangle->GetCornerRadius(radius), radius);
    else
      missing.push_back("VORIDifRectangle");
  } else if (FeatureKinds::IsArcCircle(type)) {
    auto circle = ModuleCalls::ArcCircle(feature);
    double radius = 0, start = 0, end = 0;
    if (circle) {
      item.Read("radius", circle->GetRadius(radius), radius);
      Parameter(feature, "radius", item);
      // Both angles are read in a statement of their own because ArcAngles takes them by value:
      // with the calls placed among its arguments, it could receive the initial zeros. The ellipse
      // branch does the same.
      HRESULT startRead = circle->GetStartAngle(start), endRead = circle->GetEndAngle(end);
      ArcAngles(item, startRead, start, endRead, end);
    } else {
      missing.push_back("VORIDifArcCircleAccess");
    }
  } else if (FeatureKinds::IsArcEllipse(type)) {
    auto ellipse = ModuleCalls::ArcEllipse(feature);
    double xRadius = 0, yRadius = 0, start = 0, end = 0;
    if (ellipse) {
      item.Read("xRadius", ellipse->GetXRadius(xRadius), xRadius);
      item.Read("yRadius", ellipse->GetYRadius(yRadius), yRadius);
      Parameter(feature, "xRadius", item);
      Parameter(feature, "yRadius", item);
      HRESULT startRead = ellipse->GetStartAngle(start), endRead = ellipse->GetEndAngle(end);
      ArcAngles(item, startRead, start, endRead, end);
    } else {
      missing.push_back("VORIDifArcEllipseAccess");
    }
  } else if (FeatureKinds::HasVertices(type)) {  // a pin too
    item.Points("vertices", SymbolDocument::Vertices(feature));
  }
  Derived(feature, item);
  // Stays empty when there is no shape access, when the owner is not known, and when the module
  // returns none. The view part below relies on this.
  VORBaseUnknown_var owner;
  if (access) {
    HRESULT hr = access->GetMatrix(matrix);
    matrixKnown = hr >= 0;
    if (hr < 0)
      item.Failure("matrix", hr);
    else
      item.Matrix("matrix", matrix);
    // GetOwner is called only where OwnerKnown has said that it can be answered; otherwise the
    // reason is written beside a null owner.
    const Owned& owned = OwnedBy(feature);
    if (owned.ownerKnown) {
      owner = access->GetOwner();
      if (owner)
        item.Text("owner", ModuleCalls::FeatureId(owner));
      else
        item.Null("owner");
    } else {
      item.Null("owner");
      item.Text("noOwner", owned.noOwner);
    }
  }
  if (!point) {
    auto box = ModuleCalls::BoundingBox(feature);
    // If the box interface exists but the matrix could not be read, no box field is written: the
    // failure already stands under "matrix", or the shape interface is listed as unavailable.
    if (box && matrixKnown) {
      VORMathPoint2D c[4];
      box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
      item.Points("box", {c[0].x, c[0].y, c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y});
    } else if (!box) {
      missing.push_back("VORIDifBoundingBoxAccess");
    }
  }
  if (_hasView && access) {
    // The owner is checked before the path is built, and the scale call further down takes it as
    // an argument, so neither is reached without one.
    if (!owner) {
      item.Text("notInView", "its owner is unknown, so its place in the view is too");
    } else if (VORPathElement path; VORViewNode::BuildPathOf(feature, path) < 0) {
      item.Text("notInView", "neither it nor a feature aggregating it is shown in the view");
    } else {
      VORMathTransformation2D inView;
      HRESULT hr = access->GetMatrixInView(inView);
      if (hr < 0)
        item.Failure("matrixInView", hr);
      else
        item.Matrix("matrixInView", inView);
      // The view's scale is the owner's, the same for its every shape.
      Owned& owned = OwnedBy(feature);
      auto scaleOf = PelmorphModule::ViewScale();
      // A failed result is kept as well, so the following shapes of the parent repeat the failure
      // without another call. The scale starts as NaN, so a success that wrote no number shows as
      // null. Without the scale function the field is left out.
      if (scaleOf && !owned.scaleAsked) {
        owned.scale = kUnset;
        owned.scaleResult = scaleOf(owner, owned.scale);
        owned.scaleAsked = true;
      }
      if (owned.scaleAsked) item.Read("viewScale", owned.scaleResult, owned.scale);
    }
  }
  if (!missing.empty()) item.Texts("unavailable", missing);
}

void Inspector::Representation(VORISpecObject* feature, Item& item) {
  auto representation = ModuleCalls::Representation(feature);
  if (!representation) {
    item.Texts("unavailable", {"VORIDifRepresentationAccess"});
    return;
  }
  VORListValVORBaseUnknown_var geometries, texts, pictures;
  HRESULT hr = representation->GetGeometries(geometries);
  if (hr < 0)
    item.Failure("geometries", hr);
  else
    item.Texts("geometries", Ids(geometries));
  hr = representation->GetTexts(texts);
  if (hr < 0)
    item.Failure("texts", hr);
  else
    item.Texts("texts", Ids(texts));
  hr = representation->GetPictures(pictures);
  if (hr < 0)
    item.Failure("pictures", hr);
  else
    item.Texts("pictures", Ids(pictures));

  // A representation's box is the box of the list of its geometries and
  // pictures, which skips, with a report, what has no box (and has none
  // when the first has none). The list given here holds what has a box;
  // the rest is named as left out.
  VORListValVORBaseUnknown_var boxed;
  std::vector<std::string> leftOut;
  for (const VORListValVORBaseUnknown_var* list : {&geometries, &pictures})
    for (int i = 1; i <= list->Size(); ++i) {
      VORBaseUnknown* element = (*list)[i];
      VORISpecObject_var asFeature(element);
      std::string type = FeatureKinds::TypeOf(asFeature);
      // Only shapes other than points are asked for a box interface. What passes is appended with
      // geometries before pictures, and the ids of everything else go to "boxLeavesOut".
      if (FeatureKinds::IsShape(type) && !FeatureKinds::IsPoint(type) &&
          ModuleCalls::BoundingBox(element))
        boxed.Append(VORBaseUnknown_var(element));
      else
        leftOut.push_back(ModuleCalls::FeatureId(element));
    }
  // When some elements have a box but this function is not available, neither "box" nor "noBox" is
  // written.
  auto service = PelmorphModule::ListBox();
  if (boxed.Size() == 0) {
    item.Null("box");
    item.Text("noBox", geometries.Size() + pictures.Size() == 0
                           ? "it has no geometries and no pictures"
                           : "none of its geometries and pictures has a box");
  } else if (service) {
    // Asks twice, first with the flag 0 for "box", then with 1 for "boxWithOrigin".
    for (int withOrigin = 0; withOrigin <= 1; ++withOrigin) {
      // Filled afresh in each pass, so that a corner left untouched is still NaN and does not show
      // the numbers of the pass before.
      double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
      service(boxed, c[0], c[1], c[2], c[3], withOrigin);
      const char* key = withOrigin ? "boxWithOrigin" : "box";
      // The first corner serves as the minimum and the fourth as the maximum: (0, 0) and (4, 2)
      // give x from 0 to 4 and y from 0 to 2. The two corners between them are not used.
      if (std::isnan(c[0][0]))
        item.Null(key);
      else
        item.Limits(key, c[0][0], c[3][0], c[0][1], c[3][1]);
    }
  }
  if (!leftOut.empty()) item.Texts("boxLeavesOut", leftOut);
}

void Inspector::RepresentationSet(VORISpecObject* feature, Item& item) {
  auto set = ModuleCalls::RepresentationSet(feature);
  if (!set) {
    item.Texts("unavailable", {"VORIDifRepresentationSetAccess"});
    return;
  }
  // An empty main or current representation is written as null, so both keys are present whenever
  // the set's interface is.
  VORBaseUnknown_var main = set->GetRepresentation();
  if (main)
    item.Text("main", ModuleCalls::FeatureId(main));
  else
    item.Null("main");
  item.Texts("complementary", Ids(set->GetComplementaryRepresentations()));
  // An empty current representation is read without a report.
  VORBaseUnknown_var current = set->GetCurrentRepresentation();
  if (current)
    item.Text("current", ModuleCalls::FeatureId(current));
  else
    item.Null("current");
}

// --- output ---------------------------------------------------------------------

struct Section {
  const char* key;    // in the JSON form
  const char* title;  // in the table
  // Null marks the section that takes whatever no other section holds.
  bool (*holds)(const std::string& type);
};

// The order here is the order of output, and it also settles ties: Inspect puts a type into the
// first section that accepts it. The index is stored in an unsigned char, which bounds the table
// at 256 entries.
const Section kSections[] = {
    {"shapes", "Shapes", FeatureKinds::IsShape},
    {"texts", "Texts", FeatureKinds::IsText},
    {"pictures", "Pictures", FeatureKinds::IsPicture},
    {"groups", "Groups", FeatureKinds::IsGroup},
    {"symbolContainers", "Symbol containers", FeatureKinds::IsSymbolContainer},
    {"representations", "Representations", FeatureKinds::IsRepresentation},
    {"representationSets", "Representation sets", FeatureKinds::IsRepresentationSet},
    {"otherFeatures", "Other features", nullptr},
};

// The section without a test accepts a type only if every other section refuses it, so its answer
// does not depend on its place in the table.
bool InSection(const Section& section, const std::string& type) {
  if (section.holds) return section.holds(type);
  for (const Section& other : kSections)
    if (other.holds && other.holds(type)) return false;
  return true;
}

// Turns a value read back from an item's line into table text, calling itself for nested lists.
// Objects are told apart by their members: "result" is a failure, "xMin" a set of limits, and
// others are printed as JSON.
std::string Text(const json& value) {
  if (value.is_null()) return "-";
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  if (value.is_number()) return PlainNumber(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object() && value.contains("result")) return value["result"].get<std::string>();
  if (value.is_object() && value.contains("xMin"))
    return "x " + PlainNumber(value["xMin"]) + " .. " + PlainNumber(value["xMax"]) + ", y " +
           PlainNumber(value["yMin"]) + " .. " + PlainNumber(value["yMax"]);
  // Six plain numbers are taken as a matrix, whichever field they come from, while six points are
  // not, because their first element is itself a list. [[0,0],[4,2]] becomes ((0, 0), (4, 2)). The
  // size is tested first so that an empty list, shown as (), is not indexed.
  if (value.is_array()) {
    // Matrices (six numbers) in brackets; points and lists in parentheses.
    bool matrix = value.size() == 6 && value[0].is_number();
    std::string text = matrix ? "[" : "(";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + Text(value[i]);
    return text + (matrix ? "]" : ")");
  }
  return value.dump();
}

// Without colour the escape sequences are empty strings, so the printing code is the same in both
// cases.
class TablePrinter {
 public:
  TablePrinter(std::ostream& out, bool colour, bool verbose)
      : _out(out),
        _verbose(verbose),
        _bold(colour ? "\033[1m" : ""),
        _dim(colour ? "\033[2m" : ""),
        _warn(colour ? "\033[33m" : ""),
        _reset(colour ? "\033[0m" : "") {}

  void Header(const json& header) {
    _out << _bold << "Document " << header["document"].get<std::string>() << _reset << "\n";
    const json& view = header["view"];
    if (view.is_null()) {
      _out << "View: none\n";
    } else {
      _out << "View: top \"" << view["top"].get<std::string>() << "\", "
           << view["nodes"].get<std::size_t>() << (view["nodes"] == 1 ? " node" : " nodes")
           << ", scale " << (view["scale"].is_null() ? "none" : Text(view["scale"])) << "\n";
      for (const json& show : view["shows"])
        _out << "  shows " << show["feature"].get<std::string>() << " at node \""
             << show["node"].get<std::string>() << "\"\n";
    }
  }
  // The method's name hides the struct inside this class, hence the :: before the parameter's
  // type.
  void Section(const ::Section& section) {
    _out << "\n" << _bold << section.title << _reset << "\n";
  }
  void Item(const json& item) {
    _out << "  " << _bold << item["id"].get<std::string>() << _reset << "  "
         << item["type"].get<std::string>() << "\n";
    for (auto it = item.begin(); it != item.end(); ++it) {
      const std::string& name = it.key();
      // The id and type already stand on the heading line, and the reports are printed after all
      // the rows.
      if (name == "id" || name == "type" || name == "reports") continue;
      // A shape's box is a list of four corners and gets one row for each; a representation's box
      // is an object of limits, or null, and goes to Row like any other field.
      if (name == "box" && it->is_array()) {
        for (std::size_t i = 0; i < it->size(); ++i)
          Row(("box corner " + std::to_string(i + 1)).c_str(), (*it)[i]);
        continue;
      }
      Row(name.c_str(), *it);
    }
    if (!item.contains("reports")) return;
    const std::size_t reports = item["reports"].size();
    if (_verbose)
      for (const json& report : item["reports"])
        _out << "    " << _warn << report.get<std::string>() << _reset << "\n";
    else
      _out << "    " << _dim << "(" << reports << " report" << (reports == 1 ? "" : "s")
           << " of the module's checks: --verbose shows " << (reports == 1 ? "it" : "them") << ")"
           << _reset << "\n";
  }

 private:
  void Row(const char* label, const json& value) {
    char buffer[48];
    // One blank at least between a label and its value, however long.
    std::snprintf(buffer, sizeof buffer, "    %-17s ", label);
    bool failed = value.is_object() && value.contains("result");
    // Angles are degrees, said so.
    const std::string name = label;
    // The degree sign, written as its two UTF-8 bytes, is added to numbers only, so an angle that
    // is null or failed is shown without it.
    const bool angle =
        value.is_number() && (name == "angle" || name == "startAngle" || name == "endAngle");
    _out << _dim << buffer << _reset << (failed ? _warn : "") << Text(value)
         << (angle ? "\xC2\xB0" : "") << (failed ? _reset : "") << "\n";
  }
  std::ostream& _out;
  bool _verbose;
  const char *_bold, *_dim, *_warn, *_reset;
};

// A view must have at least one node, since the first one's name is taken as the top. A feature
// shown at two nodes gives two entries in "shows", and a view without a scale gets null.
json ViewHeader(const SymbolDocument& document) {
  const std::optional<ViewDescription>& view = document.View();
  if (!view) return nullptr;
  json shows = json::array();
  for (const ViewNodeDescription& node : view->nodes)
    for (const ViewShowing& showing : node.showings)
      shows.push_back(json{{"feature", showing.featureId}, {"node", node.name}});
  return json{{"top", view->nodes.front().name},
              {"nodes", view->nodes.size()},
              {"scale", view->scale ? json(*view->scale) : json(nullptr)},
              {"shows", shows}};
}

// Fills `item` with what the module says of `feature`, and the module's
// reports about it (in the development stage the module prints them
// itself, and stops).
void InspectItem(Inspector& inspector, VORISpecObject* feature, bool developmentStage, Item& item) {
  const std::string type = feature->GetFeatureTypeName();
  // The capture has to exist before the first call about the feature and live until its logs are
  // read below, so that the reports land under the item that caused them.
  std::optional<VORLogCapture> capture;
  if (!developmentStage) capture.emplace();
  item.Begin(feature);
  if (FeatureKinds::IsShape(type))
    inspector.Shape(feature, item);
  else if (FeatureKinds::IsRepresentation(type))
    inspector.Representation(feature, item);
  else if (FeatureKinds::IsRepresentationSet(type))
    inspector.RepresentationSet(feature, item);
  else
    inspector.Other(feature, item);
  // The "reports" key is written only if there is something to report; the table tests for the key
  // itself.
  if (capture && !(capture->Errors().empty() && capture->Abends().empty())) {
    std::vector<std::string> reports;
    for (const std::vector<std::string>* log : {&capture->Errors(), &capture->Abends()})
      for (std::string text : *log) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        // The loop works on a copy of each text, so the line breaks at its end are removed without
        // touching the log. Errors come before abends.
        reports.push_back(text);
      }
    item.Texts("reports", reports);
  }
}

}  // namespace

nlohmann::json ShapeInspector::InspectFeature(SymbolDocument& document, VORISpecObject* feature) {
  // A fresh Inspector shares no owner or scale with earlier calls. The returned type sorts its
  // keys by name, unlike the ordered one used for the table, so fields do not come back in the
  // order written.
  Inspector inspector(document);
  Item item;
  InspectItem(inspector, feature, VORDevelopmentStage(0) != 0, item);
  return nlohmann::json::parse(item.Line());
}

void ShapeInspector::Inspect(SymbolDocument& document, const std::string& modulePath,
                             const Style& style, std::ostream& out,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
  Inspector inspector(document);
  Item item;
  VORIContainer* container = document.Container();
  const std::size_t count = static_cast<std::size_t>(container->CountFeatures());
  json header{
      {"document", document.File()}, {"module", modulePath}, {"view", ViewHeader(document)}};
  const bool asJson = style.json;
  TablePrinter table(out, style.colour, style.verbose);
  if (asJson) {
    // The header is written without its closing brace, so each section can follow as a further
    // member after a comma; the last output of the function closes the object.
    std::string text = header.dump(2);
    text.pop_back();  // the closing brace: the sections follow
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    out << text;
  } else {
    table.Header(header);
  }
  const bool developmentStage = VORDevelopmentStage(0) != 0;
  // Each feature's section, found once.
  const std::size_t sections = sizeof kSections / sizeof kSections[0];
  // Features count from 1, so entry 0 is unused. With the section stored, the passes below compare
  // one byte for each feature instead of testing its type again.
  std::vector<unsigned char> sectionOf(count + 1, 0);
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string type = container->GetFeature(static_cast<int>(i))->GetFeatureTypeName();
    for (std::size_t s = 0; s < sections; ++s)
      if (InSection(kSections[s], type)) {
        sectionOf[i] = static_cast<unsigned char>(s);
        break;
      }
  }
  // Lets the table leave out the heading of an empty section. The JSON form lists every section,
  // an empty one as [].
  std::vector<std::size_t> inSection(sections, 0);
  for (std::size_t i = 1; i <= count; ++i) ++inSection[sectionOf[i]];
  std::size_t done = 0;
  for (std::size_t s = 0; s < sections; ++s) {
    const Section& section = kSections[s];
    bool first = true;
    if (asJson)
      out << ",\n  \"" << section.key << "\": [";
    else if (inSection[s] > 0)
      table.Section(section);
    // Testing the stream ends the work once writing has failed, rather than asking the module
    // about the remaining features.
    for (std::size_t i = 1; i <= count && out; ++i) {
      if (sectionOf[i] != s) continue;
      InspectItem(inspector, container->GetFeature(static_cast<int>(i)), developmentStage, item);
      if (asJson) {
        // One item a line: a document of a million shapes stays a
        // fraction of what one value a line would make it.
        out << (first ? "\n    " : ",\n    ") << item.Line();
      } else {
        // The table goes through the same JSON line, and the ordered type keeps the rows in the
        // order the fields were written.
        table.Item(json::parse(item.Line()));
      }
      first = false;
      // Reports once in 1024 features, when the low ten bits of the count are zero. The count
      // advances only if there is a function to tell.
      if (progress && (++done & 0x3FF) == 0) progress(done, count);
    }
    if (asJson) out << (first ? "]" : "\n  ]");
  }
  if (asJson) out << "\n}\n";
  // The loop reports multiples of 1024 only, so this call gives the end: 2500 features are told as
  // 1024, 2048 and 2500.
  if (progress) progress(count, count);
}
