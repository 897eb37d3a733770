// A symbol document in the feature modeler, with its symbols and its view.
#include "SymbolDocument.h"

#include <new>
#include <unordered_map>

#include "VORISpecAttrAccess.h"
#include "VORViewNode.h"

SymbolDocument::SymbolDocument(std::string file, VORIContainer_var container)
    : _file(std::move(file)), _container(std::move(container)) {}

SymbolDocument::~SymbolDocument() { ReleaseView(); }

void SymbolDocument::ReleaseView() {
  // The view nodes hold the features they show; let go of them before the
  // container goes. Nodes go from the top down: each node's children are
  // still held here when it goes, so no release runs into the depth.
  for (VORBaseUnknown_var& feature : _shownFeatures) VORViewNode::Hide(feature);
  _shownFeatures.clear();
  for (VORBaseUnknown_var& node : _viewNodes) node = VORBaseUnknown_var();
  _viewNodes.clear();
}

VORISpecObject* SymbolDocument::Find(const std::string& id) const {
  // The feature modeler's ids hold no U+0000: cut there, `id` would name
  // another feature.
  if (!_container || id.find('\0') != std::string::npos) return nullptr;
  return _container->FindFeature(id.c_str());
}

bool SymbolDocument::Holds(VORISpecObject* feature) const {
  return feature && _container && _container->FindFeature(feature->GetFeatureId()) == feature;
}

std::string SymbolDocument::UniqueId(const std::string& base, bool numbered) {
  if (!numbered && !Find(base)) return base;
  unsigned long& next = _nextNumber[base];
  if (next == 0) next = numbered ? 1 : 2;
  for (;; ++next) {
    std::string id = base + "-" + std::to_string(next);
    if (!Find(id)) {
      ++next;
      return id;
    }
  }
}

long SymbolDocument::SymbolOf(const VORISpecObject* feature) {
  auto found = _symbolOf.find(feature);
  if (found == _symbolOf.end()) {
    // The symbols added since the index was made first (an import adds
    // thousands, one after the other), then, should that not do, all.
    auto index = [&](std::size_t from) {
      for (std::size_t s = from; s < _symbols.size(); ++s)
        for (const VORISpecObject_var& listed : _symbols[s].features)
          _symbolOf.emplace(listed.GetPointer(), s);
      _indexed = _symbols.size();
      return _symbolOf.find(feature);
    };
    found = index(std::min(_indexed, _symbols.size()));
    if (found == _symbolOf.end()) {
      _symbolOf.clear();
      found = index(0);
    }
    if (found == _symbolOf.end()) return -1;
  }
  return static_cast<long>(found->second);
}

void SymbolDocument::DropSymbols(std::size_t count) {
  if (count >= _symbols.size()) return;
  // The index knows the dropped features, which may go now.
  _symbolOf.clear();
  _indexed = 0;
  _symbols.resize(count);
}

std::size_t SymbolDocument::AddSymbol(Symbol&& symbol) {
  // Entered in the index when it is next asked (SymbolOf enters the
  // symbols added since it was made).
  const std::size_t index = _symbols.size();
  _symbols.push_back(std::move(symbol));
  return index;
}

void SymbolDocument::List(std::size_t symbol, VORISpecObject* feature) {
  // Not entered in the index: a lookup of the feature makes the index
  // again. Lookups are of representations and containers, listed when
  // their symbol is made; entering every shape an import lists costs it a
  // tenth of its time.
  _symbols.at(symbol).features.emplace_back(feature);
}

namespace {

VORISpecAttrKey_var VertexKey(VORISpecAttrAccess* access) {
  return VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey("vertices"));
}

}  // namespace

std::vector<double> SymbolDocument::Vertices(VORISpecObject* feature) {
  std::vector<double> values;
  VORISpecAttrAccess_var access(feature);
  if (!access) return values;
  VORISpecAttrKey_var key = VertexKey(access);
  if (!key) return values;
  int count = access->CountListAttribute(key);
  values.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
  for (int i = 1; i <= count; ++i) values.push_back(access->ReadRealAttribute(key, i));
  return values;
}

HRESULT SymbolDocument::SetVertices(VORISpecObject* feature, const std::vector<double>& vertices) {
  VORISpecAttrAccess_var access(feature);
  if (!access) return E_FAIL;
  VORISpecAttrKey_var key = VertexKey(access);
  if (!key) return E_FAIL;
  HRESULT hr = access->ResetListAttribute(key);
  for (std::size_t i = 0; i < vertices.size() && hr >= 0; ++i)
    hr = access->WriteRealAttribute(key, vertices[i], static_cast<int>(i) + 1);
  return hr < 0 ? hr : S_OK;
}

bool SymbolDocument::BuildView(ViewDescription view, std::string* problem) {
  ReleaseView();
  _view.reset();
  if (view.nodes.empty()) {
    *problem = "the view has no top node";
    return false;
  }
  _viewNodes.resize(view.nodes.size());
  for (std::size_t index = 0; index < view.nodes.size(); ++index) {
    const ViewNodeDescription& description = view.nodes[index];
    VORBaseUnknown* raw =
        index == 0 ? VORViewNode::CreateTop(description.name.c_str(), view.scale.has_value(),
                                            view.scale.value_or(1.0))
                   : VORViewNode::CreateChild(_viewNodes[description.parent],
                                              description.name.c_str(), description.placement);
    if (!raw) {
      *problem = "view node \"" + description.name + "\" cannot be made";
      return false;
    }
    _viewNodes[index] = VORBaseUnknown_var(raw);
    raw->Release();
    if (description.isNavigationInstance &&
        !VORViewNode::SetNavigationInstance(raw, description.location.x, description.location.y)) {
      *problem = "view node \"" + description.name + "\" cannot be a navigation instance";
      return false;
    }
    for (const ViewShowing& showing : description.showings) {
      VORISpecObject* feature = Find(showing.featureId);
      if (!feature || !VORViewNode::Show(raw, feature, showing.placement)) {
        *problem = "feature \"" + showing.featureId + "\" cannot be shown at view node \"" +
                   description.name + "\"";
        return false;
      }
      _shownFeatures.emplace_back(feature);
    }
  }
  _view = std::move(view);
  return true;
}

VORBaseUnknown* SymbolDocument::ViewNode(std::size_t index) const {
  return index < _viewNodes.size() ? _viewNodes[index].GetPointer() : nullptr;
}

void SymbolDocument::AdoptUnlistedFeatures() {
  if (_symbols.empty()) _symbols.push_back(Symbol{"symbol", {}});
  // As loaded, and after most edits, the symbols list the container's
  // features in its order: then none is unlisted, which a walk along both
  // shows without an index of a million features.
  const int count = _container->CountFeatures();
  {
    int next = 1;
    bool inOrder = true;
    for (const Symbol& symbol : _symbols) {
      for (const VORISpecObject_var& feature : symbol.features) {
        inOrder = next <= count && _container->GetFeature(next) == feature.GetPointer();
        if (!inOrder) break;
        ++next;
      }
      if (!inOrder) break;
    }
    if (inOrder && next == count + 1) return;
  }
  // The symbol of each feature that is listed, or that was walked over.
  std::unordered_map<const VORBaseUnknown*, std::size_t> symbolOf;
  std::unordered_map<const VORBaseUnknown*, bool> listed;
  for (std::size_t s = 0; s < _symbols.size(); ++s)
    for (const VORISpecObject_var& feature : _symbols[s].features) {
      symbolOf.emplace(feature.GetPointer(), s);
      listed.emplace(feature.GetPointer(), true);
    }
  std::vector<const VORBaseUnknown*> walked;
  for (int i = 1; i <= count; ++i) {
    VORISpecObject* feature = _container->GetFeature(i);
    if (listed.count(feature)) continue;
    auto known = symbolOf.find(feature);
    std::size_t symbol = _symbols.size() - 1;
    if (known != symbolOf.end()) {
      symbol = known->second;
    } else {
      // Up the aggregation to a feature whose symbol is known; every
      // feature on the way gets that symbol, so each is walked over once.
      walked.clear();
      VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(feature->GetParentFeature());
      for (int steps = 0; parent && steps < count; ++steps) {
        auto found = symbolOf.find(parent.GetPointer());
        if (found != symbolOf.end()) {
          symbol = found->second;
          break;
        }
        walked.push_back(parent.GetPointer());
        parent = VORTakeHandedOut<VORISpecObject_var>(parent->GetParentFeature());
      }
      for (const VORBaseUnknown* on : walked) symbolOf.emplace(on, symbol);
      symbolOf.emplace(feature, symbol);
    }
    _symbols[symbol].features.emplace_back(feature);
    listed.emplace(feature, true);
  }
}
