// Inspecting the shapes, representations and sets of a document.
#include "ShapeInspector.h"

#include <cstdio>

#include "ModuleCalls.h"
#include "PelmorphModule.h"
#include "ResultCode.h"
#include "VORLists.h"
#include "VORLogs.h"

namespace {

using json = nlohmann::json;

json Point(const VORMathPoint2D& p) { return json::array({p.x, p.y}); }

json Matrix(const VORMathTransformation2D& m) {
  json value = json::array();
  for (int i = 0; i < 6; ++i) value.push_back(m.Coef(i));
  return value;
}

// A value read by an operation, or the operation's failure code. The
// value is taken by reference, so that it is read after the call.
template <class T>
json Read(HRESULT hr, const T& value) {
  if (hr < 0) return json{{"result", ResultCode::Name(hr)}};
  return value;
}
json Read(HRESULT hr, const VORMathPoint2D& value) { return hr < 0 ? Read(hr, 0) : Point(value); }
json Read(HRESULT hr, const VORMathTransformation2D& value) {
  return hr < 0 ? Read(hr, 0) : Matrix(value);
}

bool IsShapeType(const std::string& type) {
  return type == "DifRectangle" || type == "DifPolyline" || type == "DifLine" ||
         type == "DifPoint" || type == "DifArcCircle" || type == "DifArcEllipse";
}

json Shape(VORISpecObject* feature, bool hasView) {
  json shape;
  shape["id"] = feature->GetFeatureId();
  shape["type"] = feature->GetFeatureTypeName();
  json unavailable = json::array();

  VORMathTransformation2D matrix;
  bool matrixKnown = false;
  auto access = ModuleCalls::ShapeAccess(feature);
  if (access) {
    VORMathPoint2D position;
    shape["position"] = Read(access->GetPosition(position), position);
    double width = 0, height = 0, angle = 0;
    shape["width"] = Read(access->GetWidth(width), width);
    shape["height"] = Read(access->GetHeight(height), height);
    shape["angle"] = Read(access->GetAngle(angle), angle);
    HRESULT filled = access->IsFilled();
    shape["filled"] = filled < 0 ? json{{"result", ResultCode::Name(filled)}} : json(filled != 0);
    HRESULT hr = access->GetMatrix(matrix);
    matrixKnown = hr >= 0;
    shape["matrix"] = Read(hr, matrix);
    if (hasView) {
      VORMathTransformation2D inView;
      shape["matrixInView"] = Read(access->GetMatrixInView(inView), inView);
    }
    VORBaseUnknown_var owner = access->GetOwner();
    shape["owner"] = owner ? json(ModuleCalls::FeatureId(owner)) : json(nullptr);
  } else {
    unavailable.push_back("VORIDif2DShapeAccess");
  }

  auto circle = ModuleCalls::ArcCircle(feature);
  auto ellipse = ModuleCalls::ArcEllipse(feature);
  std::string type = shape["type"];
  if (circle) {
    double radius = 0, start = 0, end = 0;
    shape["radius"] = Read(circle->GetRadius(radius), radius);
    shape["startAngle"] = Read(circle->GetStartAngle(start), start);
    shape["endAngle"] = Read(circle->GetEndAngle(end), end);
  } else if (type == "DifArcCircle") {
    unavailable.push_back("VORIDifArcCircleAccess");
  }
  if (ellipse) {
    double xRadius = 0, yRadius = 0, start = 0, end = 0;
    shape["xRadius"] = Read(ellipse->GetXRadius(xRadius), xRadius);
    shape["yRadius"] = Read(ellipse->GetYRadius(yRadius), yRadius);
    shape["startAngle"] = Read(ellipse->GetStartAngle(start), start);
    shape["endAngle"] = Read(ellipse->GetEndAngle(end), end);
  } else if (type == "DifArcEllipse") {
    unavailable.push_back("VORIDifArcEllipseAccess");
  }
  if (type == "DifRectangle") {
    auto rectangle = ModuleCalls::Rectangle(feature);
    if (rectangle) {
      double cornerRadius = 0;
      shape["cornerRadius"] = Read(rectangle->GetCornerRadius(cornerRadius), cornerRadius);
    } else {
      unavailable.push_back("VORIDifRectangle");
    }
  }

  auto box = ModuleCalls::BoundingBox(feature);
  if (box && matrixKnown) {
    VORMathPoint2D c1, c2, c3, c4;
    box->GetBoundingBox(matrix, c1, c2, c3, c4);
    shape["box"] = json::array({Point(c1), Point(c2), Point(c3), Point(c4)});
  } else if (!box && type != "DifPoint") {
    unavailable.push_back("VORIDifBoundingBoxAccess");
  }
  if (!unavailable.empty()) shape["unavailable"] = unavailable;
  return shape;
}

json Limits(VORIDifRepresentationAccess* representation, int withOrigin) {
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  representation->GetBoundingBoxLimits(xMin, xMax, yMin, yMax, withOrigin);
  return json{{"xMin", xMin}, {"xMax", xMax}, {"yMin", yMin}, {"yMax", yMax}};
}

json Ids(const VORListValVORBaseUnknown_var& list) {
  json ids = json::array();
  for (int i = 1; i <= list.Size(); ++i) ids.push_back(ModuleCalls::FeatureId(list[i]));
  return ids;
}

json Representation(VORISpecObject* feature) {
  json value;
  value["id"] = feature->GetFeatureId();
  value["type"] = feature->GetFeatureTypeName();
  auto representation = ModuleCalls::Representation(feature);
  if (!representation) {
    value["unavailable"] = json::array({"VORIDifRepresentationAccess"});
    return value;
  }
  VORListValVORBaseUnknown_var geometries, texts, pictures;
  HRESULT hr = representation->GetGeometries(geometries);
  value["geometries"] = hr < 0 ? json{{"result", ResultCode::Name(hr)}} : Ids(geometries);
  hr = representation->GetTexts(texts);
  value["texts"] = hr < 0 ? json{{"result", ResultCode::Name(hr)}} : Ids(texts);
  hr = representation->GetPictures(pictures);
  value["pictures"] = hr < 0 ? json{{"result", ResultCode::Name(hr)}} : Ids(pictures);
  value["box"] = Limits(representation.operator->(), 0);
  value["boxWithOrigin"] = Limits(representation.operator->(), 1);
  return value;
}

json RepresentationSet(VORISpecObject* feature) {
  json value;
  value["id"] = feature->GetFeatureId();
  value["type"] = feature->GetFeatureTypeName();
  auto set = ModuleCalls::RepresentationSet(feature);
  if (!set) {
    value["unavailable"] = json::array({"VORIDifRepresentationSetAccess"});
    return value;
  }
  VORBaseUnknown_var main = set->GetRepresentation();
  value["main"] = main ? json(ModuleCalls::FeatureId(main)) : json(nullptr);
  value["complementary"] = Ids(set->GetComplementaryRepresentations());
  VORBaseUnknown_var current = set->GetCurrentRepresentation();
  value["current"] = current ? json(ModuleCalls::FeatureId(current)) : json(nullptr);
  return value;
}

}  // namespace

namespace {

// The item `inspect` gives for `feature`, with the module's reports about
// it, or null for a feature that is not a shape, representation or set.
json Item(VORISpecObject* feature, bool hasView, json** list, json* shapes, json* representations,
          json* sets) {
  std::string type = feature->GetFeatureTypeName();
  VORLogCapture capture;
  json item;
  if (IsShapeType(type)) {
    item = Shape(feature, hasView);
    *list = shapes;
  } else if (type == "DifRepresentation" || type == "DifComplementaryRepresentation") {
    item = Representation(feature);
    *list = representations;
  } else if (type == "DifCompBaseRepresentation") {
    item = RepresentationSet(feature);
    *list = sets;
  } else {
    *list = nullptr;
    return json();
  }
  json reports = json::array();
  for (const std::vector<std::string>* log : {&capture.Errors(), &capture.Abends()})
    for (std::string text : *log) {
      while (!text.empty() && text.back() == '\n') text.pop_back();
      reports.push_back(text);
    }
  if (!reports.empty()) item["reports"] = reports;
  return item;
}

}  // namespace

nlohmann::json ShapeInspector::InspectFeature(SymbolDocument& document, VORISpecObject* feature) {
  json* list = nullptr;
  json none;
  return Item(feature, document.View().has_value(), &list, &none, &none, &none);
}

nlohmann::json ShapeInspector::Inspect(SymbolDocument& document) {
  json result;
  result["document"] = document.File();
  json shapes = json::array(), representations = json::array(), sets = json::array();
  VORIContainer* container = document.Container();
  bool hasView = document.View().has_value();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    json* list = nullptr;
    json item = Item(container->GetFeature(i), hasView, &list, &shapes, &representations, &sets);
    if (list) list->push_back(item);
  }
  result["shapes"] = shapes;
  result["representations"] = representations;
  result["representationSets"] = sets;
  return result;
}

namespace {

std::string Number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

std::string Text(const json& value) {
  if (value.is_null()) return "-";
  if (value.is_boolean()) return value.get<bool>() ? "yes" : "no";
  if (value.is_number()) return Number(value.get<double>());
  if (value.is_string()) return value.get<std::string>();
  if (value.is_object() && value.contains("result")) return value["result"].get<std::string>();
  if (value.is_object() && value.contains("xMin"))
    return "x " + Number(value["xMin"]) + " .. " + Number(value["xMax"]) + ", y " +
           Number(value["yMin"]) + " .. " + Number(value["yMax"]);
  if (value.is_array()) {
    // Matrices (six numbers) in brackets; points and lists of ids in parentheses.
    bool matrix = value.size() == 6 && value[0].is_number();
    std::string text = matrix ? "[" : "(";
    for (std::size_t i = 0; i < value.size(); ++i) text += (i ? ", " : "") + Text(value[i]);
    return text + (matrix ? "]" : ")");
  }
  return value.dump();
}

}  // namespace

void ShapeInspector::PrintTable(const nlohmann::json& inspection, std::ostream& out, bool colour) {
  const char* bold = colour ? "\033[1m" : "";
  const char* dim = colour ? "\033[2m" : "";
  const char* warn = colour ? "\033[33m" : "";
  const char* reset = colour ? "\033[0m" : "";
  auto row = [&](const char* label, const json& value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "    %-14s", label);
    bool failed = value.is_object() && value.contains("result");
    out << dim << buffer << reset << (failed ? warn : "") << Text(value) << (failed ? reset : "")
        << "\n";
  };
  auto unavailable = [&](const json& item) {
    if (item.contains("unavailable")) row("unavailable", item["unavailable"]);
    if (item.contains("reports"))
      for (const json& report : item["reports"])
        out << "    " << warn << report.get<std::string>() << reset << "\n";
  };

  out << bold << "Document " << inspection["document"].get<std::string>() << reset << "\n";
  out << "\n" << bold << "Shapes" << reset << "\n";
  static const char* kShapeRows[] = {
      "position", "width",      "height",   "angle",        "filled", "radius",       "xRadius",
      "yRadius",  "startAngle", "endAngle", "cornerRadius", "matrix", "matrixInView", "owner"};
  for (const json& shape : inspection["shapes"]) {
    out << "  " << bold << shape["id"].get<std::string>() << reset << "  "
        << shape["type"].get<std::string>() << "\n";
    for (const char* name : kShapeRows)
      if (shape.contains(name)) row(name, shape[name]);
    if (shape.contains("box")) {
      const json& box = shape["box"];
      for (std::size_t i = 0; i < box.size(); ++i) {
        std::string label = "box corner " + std::to_string(i + 1);
        row(label.c_str(), box[i]);
      }
    }
    unavailable(shape);
  }
  out << "\n" << bold << "Representations" << reset << "\n";
  for (const json& representation : inspection["representations"]) {
    out << "  " << bold << representation["id"].get<std::string>() << reset << "  "
        << representation["type"].get<std::string>() << "\n";
    for (const char* name : {"geometries", "texts", "pictures", "box", "boxWithOrigin"})
      if (representation.contains(name)) row(name, representation[name]);
    unavailable(representation);
  }
  out << "\n" << bold << "Representation sets" << reset << "\n";
  for (const json& set : inspection["representationSets"]) {
    out << "  " << bold << set["id"].get<std::string>() << reset << "  "
        << set["type"].get<std::string>() << "\n";
    for (const char* name : {"main", "complementary", "current"})
      if (set.contains(name)) row(name, set[name]);
    unavailable(set);
  }
}
