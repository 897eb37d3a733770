// Writing a symbol document from the feature modeler, as it goes.
#include "DocumentWriter.h"

#include <cmath>
#include <vector>

#include "DocumentError.h"
#include "DocumentFormat.h"
#include "JsonText.h"
#include "OutputFile.h"
#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

namespace {

// Lines longer than this are broken, one item per line.
constexpr std::size_t kLineWidth = 120;
// Deeper levels (a view of any depth) are indented as this one, so that a
// deep view does not make the file grow with the square of its depth.
constexpr std::size_t kDeepestIndent = 16;

std::string Indent(std::size_t level) {
  return std::string(2 * (level < kDeepestIndent ? level : kDeepestIndent), ' ');
}

// Writes the document; with a null stream only reads and checks it.
class Emitter {
 public:
  Emitter(SymbolDocument& document, std::ostream* out, const std::string& outputName,
          const DocumentWriter::Progress& progress)
      : _document(document), _out(out), _outputName(outputName), _progress(progress) {}

  void Document();

 private:
  void Put(const std::string& text) {
    if (_out) _out->write(text.data(), static_cast<std::streamsize>(text.size()));
  }

  // The shortest text that reads back as `value`, for a finite value.
  void AppendNumber(std::string& out, double value, const char* what) {
    if (!std::isfinite(value))
      throw DocumentError(_outputName, "",
                          "not saved: the " + std::string(what) + " of feature \"" + _featureId +
                              "\" is not finite (" +
                              (std::isnan(value) ? "nan"
                               : value > 0       ? "inf"
                                                 : "-inf") +
                              "), which a document cannot hold");
    AppendJsonNumber(out, value);
  }

  std::string NumberList(const std::vector<double>& values, const char* what) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i) text += ", ";
      AppendNumber(text, values[i], what);
    }
    return text + "]";
  }

  static std::string Reference(VORISpecObject* feature) {
    std::string text = "{\"ref\": ";
    AppendJsonString(text, feature ? feature->GetFeatureId() : "");
    return text + "}";
  }

  // `name`: `items` inline when they fit after `lead`, else one per line.
  static std::string List(const std::vector<std::string>& items, std::size_t level,
                          std::size_t lead) {
    std::size_t length = lead + 2;
    for (const std::string& item : items) length += item.size() + 2;
    if (length <= kLineWidth) {
      std::string text = "[";
      for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
      return text + "]";
    }
    std::string text = "[\n";
    for (std::size_t i = 0; i < items.size(); ++i)
      text += Indent(level + 1) + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return text + Indent(level) + "]";
  }

  // {"a": 1, "b": 2} inline when it fits after `lead`, else one member a line.
  static std::string Object(const std::vector<std::pair<std::string, std::string>>& members,
                            std::size_t level, std::size_t lead) {
    std::size_t length = lead + 2;
    bool multiline = false;
    for (const auto& member : members) {
      length += member.first.size() + member.second.size() + 6;
      multiline = multiline || member.second.find('\n') != std::string::npos;
    }
    std::string text;
    if (length <= kLineWidth && !multiline) {
      text = "{";
      for (std::size_t i = 0; i < members.size(); ++i) {
        text += i ? ", " : "";
        AppendJsonString(text, members[i].first);
        text += ": " + members[i].second;
      }
      return text + "}";
    }
    text = "{\n";
    for (std::size_t i = 0; i < members.size(); ++i) {
      text += Indent(level + 1);
      AppendJsonString(text, members[i].first);
      text += ": " + members[i].second + (i + 1 < members.size() ? ",\n" : "\n");
    }
    return text + Indent(level) + "}";
  }

  std::string AttributeValue(VORISpecAttrAccess* access, VORISpecAttrKey* key,
                             const VORAttributeDeclaration& declaration, std::size_t level,
                             std::size_t lead);
  void Feature(VORISpecObject* feature, std::size_t level, bool last);
  void View(const ViewDescription& view);
  std::string Placement(const VORMathTransformation2D& placement) {
    std::vector<double> values;
    for (int i = 0; i < 6; ++i) values.push_back(placement.Coef(i));
    return NumberList(values, "placement");
  }

  SymbolDocument& _document;
  std::ostream* _out;
  const std::string& _outputName;
  const DocumentWriter::Progress& _progress;
  std::string _featureId;  // the feature being written, for messages
};

std::string Emitter::AttributeValue(VORISpecAttrAccess* access, VORISpecAttrKey* key,
                                    const VORAttributeDeclaration& declaration, std::size_t level,
                                    std::size_t lead) {
  std::string what = "attribute \"" + declaration.name + "\"";
  std::string text;
  switch (declaration.kind) {
    case VORAttrKind::Real:
      AppendNumber(text, access->ReadRealAttribute(key, 1), what.c_str());
      return text;
    case VORAttrKind::RealList: {
      std::vector<double> values;
      int count = access->CountListAttribute(key);
      for (int i = 1; i <= count; ++i) values.push_back(access->ReadRealAttribute(key, i));
      return NumberList(values, what.c_str());
    }
    case VORAttrKind::Boolean:
      return access->ReadBooleanAttribute(key, 0) != 0 ? "true" : "false";
    case VORAttrKind::Component: {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
      return value ? Reference(value) : std::string();
    }
    case VORAttrKind::ComponentList: {
      std::vector<std::string> items;
      int count = access->CountListAttribute(key);
      for (int i = 1; i <= count; ++i) {
        VORISpecObject_var value =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        if (value) items.push_back(Reference(value));
      }
      return List(items, level, lead);
    }
    case VORAttrKind::String: {
      const char* value = access->ReadStringAttribute(key);
      AppendJsonString(text, value ? value : "");
      return text;
    }
  }
  return std::string();
}

void Emitter::Feature(VORISpecObject* feature, std::size_t level, bool last) {
  _featureId = feature->GetFeatureId();
  std::string typeName = feature->GetFeatureTypeName();
  std::string text = Indent(level) + "{\n" + Indent(level + 1) + "\"id\": ";
  AppendJsonString(text, _featureId);
  text += ",\n" + Indent(level + 1) + "\"type\": ";
  AppendJsonString(text, typeName);
  const VORFeatureType* type = VORFeatureCatalog::Find(typeName.c_str());
  VORISpecAttrAccess_var access(feature);
  if (type && access) {
    // What comes before an attribute value on its line, and before the
    // attributes or parameters object.
    const std::size_t memberLead = 2 * (level + 2) + 4;
    const std::size_t lead = 2 * (level + 1) + 14;
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const VORAttributeDeclaration& declaration : type->Attributes()) {
      if (declaration.name == "vertices" && DocumentFormat::HasVertices(typeName))
        continue;  // written as the feature's "vertices"
      VORISpecAttrKey_var key = VORTakeHandedOut<VORISpecAttrKey_var>(
          access->LookupAttributeKey(declaration.name.c_str()));
      if (!key || !access->HasAttributeValue(key)) continue;
      std::string value =
          AttributeValue(access, key, declaration, level + 2, memberLead + declaration.name.size());
      if (!value.empty()) attributes.emplace_back(declaration.name, std::move(value));
    }
    if (!attributes.empty())
      text += ",\n" + Indent(level + 1) + "\"attributes\": " + Object(attributes, level + 1, lead);

    std::vector<std::pair<std::string, std::string>> parameters;
    for (const VORParameterDeclaration& declaration : type->Parameters()) {
      // Every parameter the type declares is the feature's: a null handle
      // means the host could not hand it out (no memory), and a document
      // saved without it would lose its value.
      std::string what = "knowledge parameter \"" + declaration.name + "\"";
      VORIZulParm_var parameter = VORZul_GetParm(access, declaration.name.c_str(), 1);
      VORIZulValue_var current;
      if (parameter) current = VORTakeHandedOut<VORIZulValue_var>(parameter->GetCurrentValue());
      if (!current)
        throw DocumentError(_outputName, "",
                            "not saved: not enough memory to read the " + what + " of feature \"" +
                                _featureId + "\"");
      std::string value;
      AppendNumber(value, current->GetReal(), what.c_str());
      parameters.emplace_back(declaration.name, std::move(value));
    }
    if (!parameters.empty())
      text += ",\n" + Indent(level + 1) + "\"parameters\": " + Object(parameters, level + 1, lead);

    if (DocumentFormat::HasVertices(typeName)) {
      std::vector<double> flat = SymbolDocument::Vertices(feature);
      if (!flat.empty()) {
        std::vector<std::string> vertices;
        for (std::size_t i = 0; i + 1 < flat.size(); i += 2)
          vertices.push_back(NumberList({flat[i], flat[i + 1]}, "vertices"));
        text += ",\n" + Indent(level + 1) + "\"vertices\": " + List(vertices, level + 1, lead);
      }
    }
  }
  text += "\n" + Indent(level) + (last ? "}\n" : "},\n");
  Put(text);
}

void Emitter::View(const ViewDescription& view) {
  std::string text = "  \"view\": {\n";
  if (view.scale) {
    text += "    \"scale\": ";
    AppendNumber(text, *view.scale, "view's scale");
    text += ",\n";
  }
  text += "    \"top\": ";
  Put(text);
  // Depth first without recursion: a stack of (node, next child).
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
  bool opening = true;
  while (!stack.empty()) {
    std::size_t index = stack.back().first;
    const ViewNodeDescription& node = view.nodes[index];
    std::size_t level = 1 + 2 * stack.size();  // the node's members
    if (opening) {
      std::string out = "{\n" + Indent(level) + "\"name\": ";
      AppendJsonString(out, node.name);
      if (index != 0) out += ",\n" + Indent(level) + "\"placement\": " + Placement(node.placement);
      if (node.isNavigationInstance) {
        std::string location = NumberList({node.location.x, node.location.y}, "location");
        out += ",\n" + Indent(level) + "\"navigation\": {\"location\": " + location + "}";
      }
      if (!node.showings.empty()) {
        std::vector<std::string> shows;
        for (const ViewShowing& showing : node.showings) {
          std::string item = "{\"feature\": {\"ref\": ";
          AppendJsonString(item, showing.featureId);
          item += "}, \"placement\": " + Placement(showing.placement) + "}";
          shows.push_back(item);
        }
        out += ",\n" + Indent(level) + "\"shows\": " + List(shows, level, 2 * level + 9);
      }
      if (!node.children.empty()) out += ",\n" + Indent(level) + "\"children\": [\n";
      Put(out);
      opening = false;
    }
    std::size_t& next = stack.back().second;
    if (next < node.children.size()) {
      Put(Indent(level + 1));
      stack.emplace_back(node.children[next++], 0);
      opening = true;
      continue;
    }
    // The node is complete.
    std::string out;
    if (!node.children.empty()) out += "\n" + Indent(level) + "]";
    out += "\n" + Indent(level - 1) + "}";
    stack.pop_back();
    if (!stack.empty()) {
      const ViewNodeDescription& parent = view.nodes[stack.back().first];
      if (stack.back().second < parent.children.size()) out += ",\n";
    }
    Put(out);
  }
  Put("\n  }\n");
}

void Emitter::Document() {
  _document.AdoptUnlistedFeatures();
  // The features the container holds, in the symbols' order: one listed
  // but taken out (its making undone, or deleted) is not saved. Every
  // feature the container holds is listed now, once, so when the counts
  // agree every listed one is held, and none needs looking up.
  std::size_t listed = 0;
  for (const SymbolDocument::Symbol& symbol : _document.Symbols()) listed += symbol.features.size();
  const std::size_t total = static_cast<std::size_t>(_document.Container()->CountFeatures());
  const bool allHeld = listed == total;
  auto held = [&](VORISpecObject* feature) { return allHeld || _document.Holds(feature); };
  std::size_t done = 0;
  Put(std::string("{\n  \"format\": \"") + DocumentFormat::kFormatName +
      "\",\n  \"version\": " + std::to_string(DocumentFormat::kVersion) + ",\n");
  if (const std::optional<DocumentGrid>& grid = _document.Grid()) {
    std::string text = "  \"grid\": {\"spacing\": ";
    AppendNumber(text, grid->spacing, "grid's spacing");
    Put(text + "},\n");
  }
  Put("  \"symbols\": [\n");
  const std::vector<SymbolDocument::Symbol>& symbols = _document.Symbols();
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    const std::vector<VORISpecObject_var>& features = symbols[s].features;
    std::size_t end = features.size();  // one past the last feature held
    while (end > 0 && !held(features[end - 1])) --end;
    std::string text = "    {\n      \"name\": ";
    AppendJsonString(text, symbols[s].name);
    text += ",\n      \"features\": [";
    text += end == 0 ? "]\n" : "\n";
    Put(text);
    for (std::size_t f = 0; f < end; ++f) {
      if (!held(features[f])) continue;
      Feature(features[f], 4, f + 1 == end);
      if (_progress && (++done & 0xFFF) == 0) _progress(done, total);
    }
    if (end > 0) Put("      ]\n");
    Put(s + 1 < symbols.size() ? "    },\n" : "    }\n");
  }
  _featureId.clear();
  const std::optional<ViewDescription>& view = _document.View();
  Put(view ? "  ],\n" : "  ]\n");
  if (view) View(*view);
  Put("}\n");
  if (_progress) _progress(total, total);
}

}  // namespace

void DocumentWriter::Write(SymbolDocument& document, std::ostream& out,
                           const std::string& outputName, const Progress& progress) {
  Emitter(document, &out, outputName, progress).Document();
  // A stream turns an error of its buffer (a write, or memory to grow)
  // into a state, not an exception: a save that did not arrive whole fails.
  if (!out.flush())
    throw DocumentError(outputName, "", "not saved: the output could not be written");
}

void DocumentWriter::Check(SymbolDocument& document, const std::string& outputName) {
  Emitter(document, nullptr, outputName, nullptr).Document();
}

void DocumentWriter::Save(SymbolDocument& document, OutputFile& output, const Progress& progress) {
  if (!output.ReplacesAtomically()) Check(document, output.Name());
  // The output file checks its own stream, naming the system's error.
  Emitter(document, &output.Stream(), output.Name(), progress).Document();
  output.Commit();
}
