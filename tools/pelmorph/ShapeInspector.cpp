// Inspecting every feature of a document, item by item.
#include "ShapeInspector.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "ResultCode.h"
#include "VORISpecAttrAccess.h"
#include "VORLists.h"
#include "VORLogs.h"
#include "VORPathElement.h"
#include "VORViewNode.h"

namespace {

using json = nlohmann::ordered_json;
// Marks an output the module has not written. NaN survives a call that leaves its argument alone,
// so a later std::isnan test tells "no answer" from a real zero; in JSON output NaN is written as
// null.
constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();

json Point(double x, double y) { return json::array({x, y}); }

// The coefficients keep the module's order, 0 to 5, the last two being the translation. Text()
// recognises a matrix by its six numbers, so a change in length here also changes how the table
// shows it.
json Matrix(const VORMathTransformation2D& m) {
  json value = json::array();
  for (int i = 0; i < 6; ++i) value.push_back(m.Coef(i));
  return value;
}

// A value read by an operation, or the operation's failure code.
json Failure(HRESULT hr) { return json{{"result", ResultCode::Name(hr)}}; }
// `value` is read after the call that filled it: a reference, since the
// order in which a call's arguments are evaluated is not fixed.
json Read(HRESULT hr, const double& value) { return hr < 0 ? Failure(hr) : json(value); }

// The module's lists count from 1 to Size() inclusive. An empty list gives an empty array, not
// null, so a reader can tell "none" from a value that could not be read.
json Ids(const VORListValVORBaseUnknown_var& list) {
  json ids = json::array();
  for (int i = 1; i <= list.Size(); ++i) ids.push_back(ModuleCalls::FeatureId(list[i]));
  return ids;
}

// An attribute as the feature holds it: numbers, texts, ids of features.
json AttributeValue(VORISpecAttrAccess* access, const VORAttributeDeclaration& declaration) {
  // The key stands for the declared name in the calls below, so it is looked up once and reused
  // for the value test, the count and the reads.
  VORISpecAttrKey_var key =
      VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(declaration.name.c_str()));
  // An undeclared or unset attribute becomes null here, before any typed read, so the cases below
  // deal with attributes that hold a value.
  if (!key || !access->HasAttributeValue(key)) return json(nullptr);
  switch (declaration.kind) {
    case VORAttrKind::Real:
      // A single real is read at index 1, as the first element of a list would be. Booleans and
      // single components are read at index 0 instead; the index follows the kind, so copy the
      // matching case when adding one.
      return access->ReadRealAttribute(key, 1);
    case VORAttrKind::RealList: {
      json list = json::array();
      for (int i = 1; i <= access->CountListAttribute(key); ++i)
        list.push_back(access->ReadRealAttribute(key, i));
      return list;
    }
    // The stored value is turned into a JSON boolean, which the table prints as yes or no instead
    // of as a number.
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
        // An empty component is dropped, not shown as null, so the array can be shorter than the
        // attribute's count and its positions need not match the module's indexes.
        if (value) list.push_back(value->GetFeatureId());
      }
      return list;
    }
    case VORAttrKind::String: {
      const char* text = access->ReadStringAttribute(key);
      // A null text has to be caught first: building a JSON string from a null pointer is
      // undefined behaviour.
      return text ? json(text) : json(nullptr);
    }
  }
  // Reached when the kind matches none of the cases above, which gives null instead of running off
  // the end of the function.
  return json(nullptr);
}

// Every attribute the feature's type declares, by name (texts, pictures,
// groups, containers: features the module has no interface for).
void Attributes(VORISpecObject* feature, json& item) {
  // The declaration supplies the names and kinds, the access interface the values. When either is
  // absent the item keeps what the caller put in it, its id and type.
  const VORFeatureType* type = FeatureKinds::Declared(feature->GetFeatureTypeName());
  VORISpecAttrAccess_var access(feature);
  if (!type || !access) return;
  for (const VORAttributeDeclaration& declaration : type->Attributes())
    item[declaration.name] = AttributeValue(access, declaration);
}

// Builds the JSON item of one feature; Item() chooses the method by type. It refers to the
// document without owning it, so the document must outlive the inspector.
class Inspector {
 public:
  Inspector(SymbolDocument& document) : _document(document), _hasView(document.View().has_value()) {}

  json Shape(VORISpecObject* feature);
  json Representation(VORISpecObject* feature);
  json RepresentationSet(VORISpecObject* feature);
  json Other(VORISpecObject* feature) {
    json item{{"id", feature->GetFeatureId()}, {"type", feature->GetFeatureTypeName()}};
    Attributes(feature, item);
    return item;
  }

 private:
  SymbolDocument& _document;
  // Taken once at construction. An inspector made before the document gains or loses its view
  // would keep the old answer.
  bool _hasView;
};

// Gathers the entries in the order the table prints them, since ordered_json keeps insertion
// order. The order of calls matters too: the matrix is read before the box, which is computed
// under it, and the owner before the view part, which depends on it. A call that fails fills its
// own entry with the code and the rest goes on.
json Inspector::Shape(VORISpecObject* feature) {
  json shape{{"id", feature->GetFeatureId()}, {"type", feature->GetFeatureTypeName()}};
  const std::string type = FeatureKinds::TypeOf(feature);
  // A point has no width, height, angle or fill to report and no box, so those calls are skipped
  // for it instead of being listed as failures.
  const bool point = type == "DifPoint";
  json missing = json::array();  // interfaces the module gives not

  // Declared outside the access block because the box further down needs the same matrix.
  // matrixKnown stays false when the access is missing or GetMatrix fails, so an unfilled matrix
  // is not handed on.
  VORMathTransformation2D matrix;
  bool matrixKnown = false;
  auto access = ModuleCalls::ShapeAccess(feature);
  VORBaseUnknown_var owner;
  if (access) {
    VORMathPoint2D position;
    HRESULT hr = access->GetPosition(position);
    shape["position"] = hr < 0 ? Failure(hr) : Point(position.x, position.y);
    if (!point) {
      double width = 0, height = 0, angle = 0;
      // The call and the variable it fills stand in the same argument list. That works because
      // Read takes the variable by reference and looks at it after the call has returned.
      shape["width"] = Read(access->GetWidth(width), width);
      shape["height"] = Read(access->GetHeight(height), height);
      shape["angle"] = Read(access->GetAngle(angle), angle);
      // The result code doubles as the answer: negative is a failure, 0 is not filled, and a
      // positive value is filled.
      HRESULT filled = access->IsFilled();
      shape["filled"] = filled < 0 ? Failure(filled) : json(filled != 0);
    }
  } else {
    missing.push_back("VORIDif2DShapeAccess");
  }
  // The type decides which further interface is asked for. A type without a branch here gets the
  // common entries alone, while a type whose interface is not given is named in `missing`.
  if (type == "DifRectangle") {
    auto rectangle = ModuleCalls::Rectangle(feature);
    double radius = 0;
    if (rectangle)
      shape["cornerRadius"] = Read(rectangle->GetCornerRadius(radius), radius);
    else
      missing.push_back("VORIDifRectangle");
  } else if (type == "DifArcCircle") {
    auto circle = ModuleCalls::ArcCircle(feature);
    double radius = 0, start = 0, end = 0;
    if (circle) {
      shape["radius"] = Read(circle->GetRadius(radius), radius);
      shape["startAngle"] = Read(circle->GetStartAngle(start), start);
      shape["endAngle"] = Read(circle->GetEndAngle(end), end);
    } else {
      missing.push_back("VORIDifArcCircleAccess");
    }
  } else if (type == "DifArcEllipse") {
    auto ellipse = ModuleCalls::ArcEllipse(feature);
    double xRadius = 0, yRadius = 0, start = 0, end = 0;
    if (ellipse) {
      shape["xRadius"] = Read(ellipse->GetXRadius(xRadius), xRadius);
      shape["yRadius"] = Read(ellipse->GetYRadius(yRadius), yRadius);
      shape["startAngle"] = Read(ellipse->GetStartAngle(start), start);
      shape["endAngle"] = Read(ellipse->GetEndAngle(end), end);
    } else {
      missing.push_back("VORIDifArcEllipseAccess");
    }
  } else if (type == "DifPolyline" || type == "DifLine") {
    std::vector<double> flat = SymbolDocument::Vertices(feature);
    json vertices = json::array();
    // The vertices come as x, y, x, y and so on. For 0, 0, 4, 0, 4, 3 this gives (0, 0), (4, 0)
    // and (4, 3); the i + 1 bound keeps an odd last number from being read as half a point.
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) vertices.push_back(Point(flat[i], flat[i + 1]));
    shape["vertices"] = vertices;
  }
  if (access) {
    HRESULT hr = access->GetMatrix(matrix);
    matrixKnown = hr >= 0;
    shape["matrix"] = hr < 0 ? Failure(hr) : Matrix(matrix);
    std::string why;
    // Asked before GetOwner, which is called just when the owner can be known. Otherwise `why`
    // holds the reason and is shown in place of the owner, and `owner` stays empty for the view
    // part below.
    if (FeatureKinds::OwnerKnown(feature, &why)) {
      owner = access->GetOwner();
      shape["owner"] = owner ? json(ModuleCalls::FeatureId(owner)) : json(nullptr);
    } else {
      shape["owner"] = nullptr;
      shape["noOwner"] = why;
    }
  }
  if (!point) {
    auto box = ModuleCalls::BoundingBox(feature);
    // Without a known matrix the box is left out silently even though the interface exists: the
    // failed matrix entry, or the missing shape access, already tells why.
    if (box && matrixKnown) {
      VORMathPoint2D c1, c2, c3, c4;
      box->GetBoundingBox(matrix, c1, c2, c3, c4);
      shape["box"] = json::array({Point(c1.x, c1.y), Point(c2.x, c2.y), Point(c3.x, c3.y),
                                  Point(c4.x, c4.y)});
    } else if (!box) {
      missing.push_back("VORIDifBoundingBoxAccess");
    }
  }
  // The questions go from the weakest condition to the strongest: a known owner, then a path in
  // the view, then the matrix and scale. An unmet condition is explained in notInView, so the
  // later calls are not made for a shape that has no place in the view.
  if (_hasView && access) {
    VORPathElement path;
    if (!owner) {
      // BuildPathOf is used for its result code; the path it builds is not read afterwards.
      shape["notInView"] = "its owner is unknown, so its place in the view is too";
    } else if (VORViewNode::BuildPathOf(feature, path) < 0) {
      shape["notInView"] = "neither it nor a feature aggregating it is shown in the view";
    } else {
      VORMathTransformation2D inView;
      HRESULT hr = access->GetMatrixInView(inView);
      shape["matrixInView"] = hr < 0 ? Failure(hr) : Matrix(inView);
      auto scaleOf = PelmorphModule::ViewScale();
      // The scale function may be absent from the module; then viewScale is left out and the rest
      // of the item stands.
      if (scaleOf) {
        double scale = kUnset;
        hr = scaleOf(owner, scale);
        shape["viewScale"] = Read(hr, scale);
      }
    }
  }
  // Written last and just when something is missing, so a complete shape has no "unavailable"
  // entry.
  if (!missing.empty()) shape["unavailable"] = missing;
  return shape;
}

// Reads the three member lists, then works out the box from the geometries and pictures. Texts are
// listed but take no part in the box.
json Inspector::Representation(VORISpecObject* feature) {
  json value{{"id", feature->GetFeatureId()}, {"type", feature->GetFeatureTypeName()}};
  auto representation = ModuleCalls::Representation(feature);
  if (!representation) {
    value["unavailable"] = json::array({"VORIDifRepresentationAccess"});
    return value;
  }
  VORListValVORBaseUnknown_var geometries, texts, pictures;
  HRESULT hr = representation->GetGeometries(geometries);
  value["geometries"] = hr < 0 ? Failure(hr) : Ids(geometries);
  hr = representation->GetTexts(texts);
  value["texts"] = hr < 0 ? Failure(hr) : Ids(texts);
  hr = representation->GetPictures(pictures);
  value["pictures"] = hr < 0 ? Failure(hr) : Ids(pictures);

  // A representation's box is the box of the list of its geometries and
  // pictures, which skips, with a report, what has no box (and has none
  // when the first has none). The list given here holds what has a box;
  // the rest is named as left out.
  VORListValVORBaseUnknown_var boxed;
  json leftOut = json::array();
  for (const VORListValVORBaseUnknown_var* list : {&geometries, &pictures})
    for (int i = 1; i <= list->Size(); ++i) {
      VORBaseUnknown* item = (*list)[i];
      VORISpecObject_var asFeature(item);
      std::string type = FeatureKinds::TypeOf(asFeature);
      // An item enters the box list when its type is a shape other than a point and the module
      // gives it a box interface. Whatever fails one of these tests is named in boxLeavesOut, so
      // the reader can see what the limits do not cover.
      if (FeatureKinds::IsShape(type) && type != "DifPoint" && ModuleCalls::BoundingBox(item))
        boxed.Append(VORBaseUnknown_var(item));
      else
        leftOut.push_back(ModuleCalls::FeatureId(item));
    }
  auto service = PelmorphModule::ListBox();
  // The service is not called with an empty list. The box is then null, and noBox separates a
  // representation with nothing in it from one whose items have no box. With items to measure but
  // no service in the module, neither entry is written.
  if (boxed.Size() == 0) {
    value["box"] = nullptr;
    value["noBox"] = geometries.Size() + pictures.Size() == 0
                         ? "it has no geometries and no pictures"
                         : "none of its geometries and pictures has a box";
  } else if (service) {
    // Two passes over the same list: 0 gives the limits of the items alone, as "box", and 1 counts
    // the origin in, as "boxWithOrigin".
    for (int withOrigin = 0; withOrigin <= 1; ++withOrigin) {
      // Made anew for each pass, so the second cannot pick up the numbers of the first when the
      // service writes nothing.
      double c[4][2] = {{kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}, {kUnset, kUnset}};
      service(boxed, c[0], c[1], c[2], c[3], withOrigin);
      // The limits come from two opposite corners: c[0] holds the minima and c[3] the maxima. A
      // first corner still NaN means that the service gave no box, and the entry becomes null.
      json limits = std::isnan(c[0][0]) ? json(nullptr)
                                        : json{{"xMin", c[0][0]},
                                               {"xMax", c[3][0]},
                                               {"yMin", c[0][1]},
                                               {"yMax", c[3][1]}};
      value[withOrigin ? "boxWithOrigin" : "box"] = limits;
    }
  }
  if (!leftOut.empty()) value["boxLeavesOut"] = leftOut;
  return value;
}

// The main and current representations are single features, null when the set has none; the
// complementary ones are a list, which may be empty.
json Inspector::RepresentationSet(VORISpecObject* feature) {
  json value{{"id", feature->GetFeatureId()}, {"type", feature->GetFeatureTypeName()}};
  auto set = ModuleCalls::RepresentationSet(feature);
  if (!set) {
    value["unavailable"] = json::array({"VORIDifRepresentationSetAccess"});
    return value;
  }
  VORBaseUnknown_var main = set->GetRepresentation();
  value["main"] = main ? json(ModuleCalls::FeatureId(main)) : json(nullptr);
  value["complementary"] = Ids(set->GetComplementaryRepresentations());
  // An empty current representation is read without a report.
  VORBaseUnknown_var current = set->GetCurrentRepresentation();
  value["current"] = current ? json(ModuleCalls::FeatureId(current)) : json(nullptr);
  return value;
}

// --- output ---------------------------------------------------------------------

struct Section {
  const char* key;    // in the JSON form
  const char* title;  // in the table
  // Null marks the section that takes whatever the others refuse; InSection handles it.
  bool (*holds)(const std::string& type);
};

// The order here is the order of the output in both forms. A new section needs just an entry: the
// catch-all consults the whole table, so it stops claiming the new types by itself.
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

bool InSection(const Section& section, const std::string& type) {
  // The catch-all holds a type that no section with a test accepts. Together with it the table
  // covers each type, so the search in Inspect finds a section for any feature.
  if (section.holds) return section.holds(type);
  for (const Section& other : kSections)
    if (other.holds && other.holds(type)) return false;
  return true;
}

// The one-line form of a value for the table. The tests on objects go by their keys: "result"
// marks a failure code and "xMin" a set of limits; an object with neither is dumped as JSON.
std::string Text(const json& value) {
  if (value.is_null()) return "-";
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  if (value.is_number()) return PlainNumber(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object() && value.contains("result")) return value["result"].get<std::string>();
  if (value.is_object() && value.contains("xMin"))
    return "x " + PlainNumber(value["xMin"]) + " .. " + PlainNumber(value["xMax"]) + ", y " +
           PlainNumber(value["yMin"]) + " .. " + PlainNumber(value["yMax"]);
  if (value.is_array()) {
    // Matrices (six numbers) in brackets; points and lists in parentheses.
    bool matrix = value.size() == 6 && value[0].is_number();
    // Elements are formatted by recursion, so a list of points comes out as ((0, 0), (4, 0)). The
    // choice of brackets rests on the form alone: six elements, the first a number.
    std::string text = matrix ? "[" : "(";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + Text(value[i]);
    return text + (matrix ? "]" : ")");
  }
  return value.dump();
}

// Writes the same JSON items as the JSON form does, as labelled rows. Without colour the four
// codes are empty strings, so the printing code writes them unconditionally.
class TablePrinter {
 public:
  TablePrinter(std::ostream& out, bool colour)
      : _out(out),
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
  // The method's name hides the struct inside this class, so the type has to be written as
  // ::Section.
  void Section(const ::Section& section) { _out << "\n" << _bold << section.title << _reset << "\n"; }
  void Item(const json& item) {
    _out << "  " << _bold << item["id"].get<std::string>() << _reset << "  "
         << item["type"].get<std::string>() << "\n";
    for (auto it = item.begin(); it != item.end(); ++it) {
      const std::string& name = it.key();
      // These are printed elsewhere: id and type in the heading line, the reports after the rows,
      // where they stand out in the warning colour.
      if (name == "id" || name == "type" || name == "reports") continue;
      // A shape's box is an array of four corners and gets a row for each. A representation's box
      // is an object of limits or null, and goes through the ordinary row below.
      if (name == "box" && it->is_array()) {
        for (std::size_t i = 0; i < it->size(); ++i)
          Row(("box corner " + std::to_string(i + 1)).c_str(), (*it)[i]);
        continue;
      }
      Row(name.c_str(), *it);
    }
    if (item.contains("reports"))
      for (const json& report : item["reports"])
        _out << "    " << _warn << report.get<std::string>() << _reset << "\n";
  }

 private:
  void Row(const char* label, const json& value) {
    // Labels are padded to 16 characters so that the values line up. A longer label pushes its
    // value to the right, and snprintf cuts one that would not fit the buffer.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "    %-16s", label);
    bool failed = value.is_object() && value.contains("result");
    _out << _dim << buffer << _reset << (failed ? _warn : "") << Text(value)
         << (failed ? _reset : "") << "\n";
  }
  std::ostream& _out;
  const char *_bold, *_dim, *_warn, *_reset;
};

// The pretty JSON of `value` at `depth` levels of two spaces.
std::string Indented(const json& value, int depth) {
  std::string text = value.dump(2);
  std::string pad(static_cast<std::size_t>(2 * depth), ' ');
  std::string out = pad;
  // The padding goes in front of the first line and after each line break. Breaks inside JSON
  // strings are escaped by dump, so the ones found here are layout and no text is altered.
  for (char c : text) {
    out += c;
    if (c == '\n') out += pad;
  }
  return out;
}

json ViewHeader(const SymbolDocument& document) {
  const std::optional<ViewDescription>& view = document.View();
  // Null stands for a document without a view, which the table prints as "View: none".
  if (!view) return nullptr;
  json shows = json::array();
  for (const ViewNodeDescription& node : view->nodes)
    for (const ViewShowing& showing : node.showings)
      shows.push_back(json{{"feature", showing.featureId}, {"node", node.name}});
  // The first node is taken as the top, so a view must have at least one node.
  return json{{"top", view->nodes.front().name},
              {"nodes", view->nodes.size()},
              {"scale", view->scale ? json(*view->scale) : json(nullptr)},
              {"shows", shows}};
}

// The item of `feature` with the module's reports about it (in the
// development stage the module prints them itself, and stops).
json Item(Inspector& inspector, VORISpecObject* feature, bool developmentStage) {
  const std::string type = feature->GetFeatureTypeName();
  std::optional<VORLogCapture> capture;
  // The capture has to exist before the item is gathered, because the calls made there cause the
  // reports. It lives until this function returns, so each item gets its own reports and not those
  // of its neighbours.
  if (!developmentStage) capture.emplace();
  json item;
  if (FeatureKinds::IsShape(type))
    item = inspector.Shape(feature);
  else if (FeatureKinds::IsRepresentation(type))
    item = inspector.Representation(feature);
  else if (FeatureKinds::IsRepresentationSet(type))
    item = inspector.RepresentationSet(feature);
  else
    item = inspector.Other(feature);
  if (capture) {
    json reports = json::array();
    // Errors come first, then abends, so the list does not give the order in which the two kinds
    // were made relative to each other.
    for (const std::vector<std::string>* log : {&capture->Errors(), &capture->Abends()})
      for (std::string text : *log) {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        reports.push_back(text);
      }
    if (!reports.empty()) item["reports"] = reports;
  }
  return item;
}

}  // namespace

// Makes a new inspector for the call, so the presence of a view is looked up afresh, which matters
// when the document is edited between calls.
nlohmann::json ShapeInspector::InspectFeature(SymbolDocument& document, VORISpecObject* feature) {
  Inspector inspector(document);
  return Item(inspector, feature, VORDevelopmentStage(0) != 0);
}

// Writes item by item while it gathers them, so a large document is not held in memory as one JSON
// value. First the header, then a pass that sorts features into sections, then one pass for each
// section.
void ShapeInspector::Inspect(SymbolDocument& document, const std::string& modulePath, bool asJson,
                             bool colour, std::ostream& out,
                             const std::function<void(std::size_t, std::size_t)>& progress) {
  Inspector inspector(document);
  VORIContainer* container = document.Container();
  const std::size_t count = static_cast<std::size_t>(container->CountFeatures());
  json header{{"document", document.File()}, {"module", modulePath}, {"view", ViewHeader(document)}};
  TablePrinter table(out, colour);
  if (asJson) {
    std::string text = header.dump(2);
    // The header is dumped as a complete object and then reopened. Removing the outer brace and
    // the break before it leaves the text ending with the view's value, after which each section
    // adds a comma and its own key.
    text.pop_back();  // the closing brace: the sections follow
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    out << text;
  } else {
    table.Header(header);
  }
  const bool developmentStage = VORDevelopmentStage(0) != 0;
  // Each feature's section, found once.
  const std::size_t sections = sizeof kSections / sizeof kSections[0];
  // Features count from 1, so slot 0 is unused. The type tests run once for each feature here, and
  // the section passes below just compare numbers.
  std::vector<unsigned char> sectionOf(count + 1, 0);
  for (std::size_t i = 1; i <= count; ++i) {
    const std::string type = container->GetFeature(static_cast<int>(i))->GetFeatureTypeName();
    for (std::size_t s = 0; s < sections; ++s)
      if (InSection(kSections[s], type)) {
        sectionOf[i] = static_cast<unsigned char>(s);
        break;
      }
  }
  std::vector<std::size_t> inSection(sections, 0);
  // The counts let the table leave out the heading of an empty section; the JSON form keeps the
  // key with an empty array.
  for (std::size_t i = 1; i <= count; ++i) ++inSection[sectionOf[i]];
  std::size_t done = 0;
  for (std::size_t s = 0; s < sections; ++s) {
    const Section& section = kSections[s];
    bool first = true;
    if (asJson)
      out << ",\n  \"" << section.key << "\": [";
    else if (inSection[s] > 0)
      table.Section(section);
    // Testing the stream ends the loop once writing has failed, for instance when the reader of a
    // pipe has gone, instead of inspecting the remaining features for nothing.
    for (std::size_t i = 1; i <= count && out; ++i) {
      if (sectionOf[i] != s) continue;
      VORISpecObject* feature = container->GetFeature(static_cast<int>(i));
      const std::string type = feature->GetFeatureTypeName();
      // The module's reports about an item are shown with the item (in
      // the development stage the module prints them itself, and stops).
      json item = Item(inspector, feature, developmentStage);
      if (asJson) {
        out << (first ? "\n" : ",\n") << Indented(item, 2);
      } else {
        table.Item(item);
      }
      first = false;
      // Reports after every 1024 items: with 2500 features the calls come at 1024 and 2048, then
      // the closing one at 2500.
      if (progress && (++done & 0x3FF) == 0) progress(done, count);
    }
    // An empty section closes right after its bracket, as []; otherwise the bracket goes on a line
    // of its own under the items.
    if (asJson) out << (first ? "]" : "\n  ]");
  }
  if (asJson) out << "\n}\n";
  // Made even when there are no features or the loop stopped early, so a progress display can
  // finish.
  if (progress) progress(count, count);
}
