// Writing a symbol document from the feature modeler.
#include "DocumentWriter.h"

#include "AtomicFile.h"
#include "DocumentFormat.h"
#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

namespace {

using json = nlohmann::json;

// The six coefficients go out in the index order of Coef, so a reader has to take them back in
// that same order.
json Placement(const VORMathTransformation2D& placement) {
  json value = json::array();
  for (int i = 0; i < 6; ++i) value.push_back(placement.Coef(i));
  return value;
}

// A missing feature becomes JSON null. Feature drops a lone component that is null, but inside a
// component list the null stays as an element, so the entries after it keep their positions.
json Reference(VORISpecObject* feature) {
  if (!feature) return nullptr;
  return json{{"ref", feature->GetFeatureId()}};
}

// Picks the read call from the declared kind, so the declaration must be the one that belongs to
// `key`. A null result tells Feature to leave the attribute out.
json AttributeValue(VORISpecAttrAccess* access, VORISpecAttrKey* key,
                    const VORAttributeDeclaration& declaration) {
  switch (declaration.kind) {
    case VORAttrKind::Real:
      return access->ReadRealAttribute(key, 1);
    case VORAttrKind::RealList: {
      json list = json::array();
      // List positions start at 1: a count of 3 reads positions 1, 2 and 3. A count of 0 gives an
      // empty array, which is not null and is therefore still written.
      int count = access->CountListAttribute(key);
      for (int i = 1; i <= count; ++i) list.push_back(access->ReadRealAttribute(key, i));
      return list;
    }
    case VORAttrKind::Boolean:
      return access->ReadBooleanAttribute(key, 0) != 0;
    case VORAttrKind::Component: {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
      return Reference(value);
    }
    case VORAttrKind::ComponentList: {
      json list = json::array();
      int count = access->CountListAttribute(key);
      for (int i = 1; i <= count; ++i) {
        VORISpecObject_var value =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        list.push_back(Reference(value));
      }
      return list;
    }
    case VORAttrKind::String: {
      const char* text = access->ReadStringAttribute(key);
      // A JSON string cannot be built from a null pointer, so a null text is written as an empty
      // string.
      return text ? text : "";
    }
  }
  return nullptr;
}

// Builds one feature's entry. The id and type are set first and unconditionally; attributes,
// parameters and vertices appear only when they have content.
json Feature(SymbolDocument& document, VORISpecObject* feature) {
  json value;
  std::string id = feature->GetFeatureId();
  std::string typeName = feature->GetFeatureTypeName();
  value["id"] = id;
  value["type"] = typeName;
  const VORFeatureType* type = VORFeatureCatalog::Find(typeName.c_str());
  VORISpecAttrAccess_var access(feature);
  // Without a catalog type or attribute access the entry keeps just its id and type, so references
  // to the feature still find a target in the document.
  if (!type || !access) return value;

  std::string vertexAttribute = SymbolDocument::VertexAttribute(typeName);
  json attributes = json::object();
  for (const VORAttributeDeclaration& declaration : type->Attributes()) {
    if (declaration.name == vertexAttribute) continue;  // written as "vertices"
    VORISpecAttrKey_var key =
        VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(declaration.name.c_str()));
    // An attribute without a value is skipped rather than written with a default, which keeps
    // unset distinct from set.
    if (!key || !access->HasAttributeValue(key)) continue;
    json attribute = AttributeValue(access, key, declaration);
    if (attribute.is_null()) continue;
    attributes[declaration.name] = attribute;
  }
  if (!attributes.empty()) value["attributes"] = attributes;

  json parameters = json::object();
  for (const VORParameterDeclaration& declaration : type->Parameters()) {
    VORIZulParm_var parameter = VORZul_GetParm(access, declaration.name.c_str(), 1);
    if (!parameter) continue;
    VORIZulValue_var current = VORTakeHandedOut<VORIZulValue_var>(parameter->GetCurrentValue());
    if (!current) continue;
    parameters[declaration.name] = current->GetReal();
  }
  if (!parameters.empty()) value["parameters"] = parameters;

  if (DocumentFormat::HasVertices(typeName)) {
    std::vector<double> flat = document.Vertices(id);
    if (!flat.empty()) {
      json vertices = json::array();
      // The flat list holds x and y in turn: 1, 2, 3, 4 becomes [1, 2] and [3, 4]. The bound i + 1
      // keeps the pair inside the list, so an odd last value is not written.
      for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
        vertices.push_back({flat[i], flat[i + 1]});
      value["vertices"] = vertices;
    }
  }
  return value;
}

// Calls itself for the children with `top` false, so the root is the one node written without a
// placement.
json ViewNode(const ViewNodeDescription& node, bool top) {
  json value;
  value["name"] = node.name;
  if (!top) value["placement"] = Placement(node.placement);
  if (node.isNavigationInstance)
    value["navigation"] = {{"location", {node.location.x, node.location.y}}};
  if (!node.showings.empty()) {
    json shows = json::array();
    for (const ViewShowing& showing : node.showings)
      shows.push_back(
          {{"feature", {{"ref", showing.featureId}}}, {"placement", Placement(showing.placement)}});
    value["shows"] = shows;
  }
  if (!node.children.empty()) {
    json children = json::array();
    for (const ViewNodeDescription& child : node.children)
      children.push_back(ViewNode(child, false));
    value["children"] = children;
  }
  return value;
}

}  // namespace

nlohmann::json DocumentWriter::ToJson(SymbolDocument& document) {
  // Must run before Symbols is read, because the loop below reaches features only through the
  // symbols' id lists.
  document.AdoptUnlistedFeatures();
  json value;
  value["format"] = DocumentFormat::kFormatName;
  value["version"] = DocumentFormat::kVersion;
  json symbols = json::array();
  for (const SymbolDocument::Symbol& symbol : document.Symbols()) {
    json features = json::array();
    for (const std::string& id : symbol.featureIds) {
      VORISpecObject* feature = document.Find(id);
      // An id that no longer resolves to a feature is left out, with no null entry in its place.
      if (feature) features.push_back(Feature(document, feature));
    }
    symbols.push_back({{"name", symbol.name}, {"features", features}});
  }
  value["symbols"] = symbols;
  if (document.View()) {
    json view;
    if (document.View()->scale) view["scale"] = *document.View()->scale;
    view["top"] = ViewNode(document.View()->top, true);
    value["view"] = view;
  }
  return value;
}

void DocumentWriter::Save(SymbolDocument& document, const std::string& path) {
  // The whole text is built before the write begins, so an exception while reading the features
  // leaves the file at `path` untouched.
  AtomicFile::Write(path, ToJson(document).dump(2) + "\n");
}
