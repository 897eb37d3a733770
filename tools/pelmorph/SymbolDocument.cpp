// A symbol document in the feature modeler, with its symbols and its view.
#include "SymbolDocument.h"

#include <set>

#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORViewNode.h"

// Keeps a set of modeled features together with what the features themselves cannot hold. Lookups
// go to the container by id; vertex reads and writes go through Find, then either to the feature's
// own list attribute or to the map kept here, as VertexAttribute decides from the type. BuildView
// turns a nested description into view nodes and records handles to the nodes and the shown
// features, which the destructor uses to undo the showing while the container is still alive.
SymbolDocument::SymbolDocument(std::string file, VORIContainer_var container)
    : _file(std::move(file)), _container(std::move(container)) {}

SymbolDocument::~SymbolDocument() {
  // The view nodes hold the features they show; let go of them before the
  // container goes.
  for (VORBaseUnknown_var& feature : _shownFeatures) VORViewNode::Hide(feature);
  // Both lists are emptied in the body, before the members, the container among them, are
  // destroyed.
  _shownFeatures.clear();
  _viewNodes.clear();
}

VORISpecObject* SymbolDocument::Find(const std::string& id) const {
  if (!_container) return nullptr;
  return _container->FindFeature(id.c_str());
}

std::string SymbolDocument::VertexAttribute(const std::string& type) {
  const VORFeatureType* featureType = VORFeatureCatalog::Find(type.c_str());
  if (!featureType) return std::string();
  int index = featureType->AttributeIndex("vertices");
  // The index is tested for being negative before the cast: as std::size_t, -1 would be a huge
  // position.
  if (index < 0 ||
      featureType->Attributes()[static_cast<std::size_t>(index)].kind != VORAttrKind::RealList)
    return std::string();
  return "vertices";
}

std::vector<double> SymbolDocument::Vertices(const std::string& id) const {
  VORISpecObject* feature = Find(id);
  if (!feature) return {};
  std::string attribute = VertexAttribute(feature->GetFeatureTypeName());
  // The map is consulted just for types without the attribute; a feature with no entry there gives
  // an empty list, as does an id that names no feature.
  if (attribute.empty()) {
    auto found = _vertices.find(id);
    return found == _vertices.end() ? std::vector<double>() : found->second;
  }
  VORISpecAttrAccess_var access(feature);
  if (!access) return {};
  VORISpecAttrKey_var key =
      VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(attribute.c_str()));
  std::vector<double> values;
  if (!key) return values;
  int count = access->CountListAttribute(key);
  // List positions in the modeler count from 1, so element 0 of the vector is at position 1.
  for (int i = 1; i <= count; ++i) values.push_back(access->ReadRealAttribute(key, i));
  return values;
}

bool SymbolDocument::SetVertices(const std::string& id, const std::vector<double>& vertices) {
  VORISpecObject* feature = Find(id);
  if (!feature) return false;
  std::string attribute = VertexAttribute(feature->GetFeatureTypeName());
  if (attribute.empty()) {
    _vertices[id] = vertices;
    return true;
  }
  VORISpecAttrAccess_var access(feature);
  if (!access) return false;
  VORISpecAttrKey_var key =
      VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(attribute.c_str()));
  if (!key) return false;
  // The old list is cleared first, so that going from six numbers to four leaves no old fifth and
  // sixth. When a write below is refused, the list holds what was written up to then.
  if (access->ResetListAttribute(key) < 0) return false;
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (access->WriteRealAttribute(key, vertices[i], static_cast<int>(i) + 1) < 0) return false;
  return true;
}

namespace {

bool BuildNode(VORBaseUnknown* node, const ViewNodeDescription& description,
               const SymbolDocument& document, std::vector<VORBaseUnknown_var>& nodes,
               std::vector<VORBaseUnknown_var>& shown, std::string* problem) {
  // The walk is depth first: a node's own showings come before its children, and the first failure
  // ends the whole walk with *problem set.
  if (description.isNavigationInstance &&
      !VORViewNode::SetNavigationInstance(node, description.location.x, description.location.y)) {
    *problem = "view node \"" + description.name + "\" cannot be a navigation instance";
    return false;
  }
  for (const ViewShowing& showing : description.showings) {
    VORISpecObject* feature = document.Find(showing.featureId);
    if (!feature || !VORViewNode::Show(node, feature, showing.placement)) {
      *problem = "feature \"" + showing.featureId + "\" cannot be shown at view node \"" +
                 description.name + "\"";
      return false;
    }
    // Recorded once the feature is shown, since the destructor hides what this list holds.
    shown.emplace_back(feature);
  }
  for (const ViewNodeDescription& child : description.children) {
    VORBaseUnknown* raw = VORViewNode::CreateChild(node, child.name.c_str(), child.placement);
    if (!raw) {
      *problem = "view node \"" + child.name + "\" cannot be made";
      return false;
    }
    // The handle in the list keeps the node alive, so the reference CreateChild handed out can be
    // given back and raw still used below.
    nodes.emplace_back(raw);
    raw->Release();
    if (!BuildNode(raw, child, document, nodes, shown, problem)) return false;
  }
  return true;
}

}  // namespace

bool SymbolDocument::BuildView(const ViewDescription& view, std::string* problem) {
  VORBaseUnknown* top = VORViewNode::CreateTop(view.top.name.c_str(), view.scale.has_value(),
                                               view.scale.value_or(1.0));
  if (!top) {
    *problem = "the view's top node cannot be made";
    return false;
  }
  _viewNodes.emplace_back(top);
  top->Release();
  // Stored before the nodes below the top are built, so View() returns the description even when
  // one of them fails.
  _view = view;
  return BuildNode(top, view.top, *this, _viewNodes, _shownFeatures, problem);
}

void SymbolDocument::AdoptUnlistedFeatures() {
  if (_symbols.empty()) _symbols.push_back(Symbol{"symbol", {}});
  // Maps a feature id to the position of its symbol; when two symbols list the same id, the later
  // one wins.
  std::map<std::string, std::size_t> symbolOf;
  for (std::size_t s = 0; s < _symbols.size(); ++s)
    for (const std::string& id : _symbols[s].featureIds) symbolOf[id] = s;
  int count = _container->CountFeatures();
  for (int i = 1; i <= count; ++i) {
    VORISpecObject* feature = _container->GetFeature(i);
    std::string id = feature->GetFeatureId();
    if (symbolOf.count(id)) continue;
    std::size_t symbol = _symbols.size() - 1;
    // Walk up the aggregation to a feature some symbol lists.
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
    std::set<std::string> seen;
    // The climb ends at a listed ancestor, at the top, or, through `seen`, when the parents form a
    // loop.
    while (parent) {
      std::string parentId = parent->GetFeatureId();
      if (!seen.insert(parentId).second) break;
      auto found = symbolOf.find(parentId);
      if (found != symbolOf.end()) {
        symbol = found->second;
        break;
      }
      parent = VORTakeHandedOut<VORISpecObject_var>(parent->GetParentFeature());
    }
    // An adopted feature enters the map at once, so that a later one aggregated under it finds the
    // same symbol. With symbols A and B, a clone under a feature of A goes to A, and one without a
    // listed ancestor to B.
    _symbols[symbol].featureIds.push_back(id);
    symbolOf[id] = symbol;
  }
}
