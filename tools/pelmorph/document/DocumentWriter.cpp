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
// What is written is handed to the stream in pieces of about this size.
constexpr std::size_t kPieceSize = 1 << 20;

void AppendIndent(std::string& out, std::size_t level) {
  out.append(2 * (level < kDeepestIndent ? level : kDeepestIndent), ' ');
}

// Texts laid out as a JSON array: item i is text[ends[i - 1], ends[i]).
struct Items {
  std::string text;
  std::vector<std::size_t> ends;

  void Clear() {
    text.clear();
    ends.clear();
  }
  /// Ends the item appended to `text` since the last one.
  void End() { ends.push_back(text.size()); }
  std::size_t Count() const { return ends.size(); }
  std::string_view At(std::size_t i) const {
    const std::size_t begin = i ? ends[i - 1] : 0;
    return std::string_view(text).substr(begin, ends[i] - begin);
  }

  /// Appends the list to `out`: on the line when it fits after `lead`,
  /// else an item a line at `level + 1`. True when it took several lines.
  bool AppendTo(std::string& out, std::size_t level, std::size_t lead) const {
    if (lead + 2 + text.size() + 2 * Count() <= kLineWidth) {
      out += '[';
      for (std::size_t i = 0; i < Count(); ++i) {
        if (i) out += ", ";
        out += At(i);
      }
      out += ']';
      return false;
    }
    out += "[\n";
    for (std::size_t i = 0; i < Count(); ++i) {
      AppendIndent(out, level + 1);
      out += At(i);
      out += i + 1 < Count() ? ",\n" : "\n";
    }
    AppendIndent(out, level);
    out += ']';
    return true;
  }
};

// The members of a JSON object, their values written in `values`.
struct Members {
  struct Member {
    const std::string* name;
    std::size_t begin, end;
    bool multiline;
  };
  std::string values;
  std::vector<Member> list;

  void Clear() {
    values.clear();
    list.clear();
  }
  /// Ends the member `name` whose value was appended to `values` since
  /// `begin`; one of no value is left out.
  void End(const std::string& name, std::size_t begin, bool multiline) {
    if (values.size() > begin) list.push_back(Member{&name, begin, values.size(), multiline});
  }

  /// {"a": 1, "b": 2} on the line when it fits after `lead` and no value
  /// takes several lines, else a member a line at `level + 1`.
  void AppendTo(std::string& out, std::size_t level, std::size_t lead) const {
    std::size_t length = lead + 2;
    bool multiline = false;
    for (const Member& member : list) {
      length += member.name->size() + (member.end - member.begin) + 6;
      multiline = multiline || member.multiline;
    }
    const bool inline_ = length <= kLineWidth && !multiline;
    out += inline_ ? "{" : "{\n";
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Member& member = list[i];
      if (inline_) {
        if (i) out += ", ";
      } else {
        AppendIndent(out, level + 1);
      }
      AppendJsonString(out, *member.name);
      out += ": ";
      out.append(values, member.begin, member.end - member.begin);
      if (!inline_) out += i + 1 < list.size() ? ",\n" : "\n";
    }
    if (!inline_) AppendIndent(out, level);
    out += '}';
  }
};

// Writes the document; with a null stream only reads and checks it.
class Emitter {
 public:
  Emitter(SymbolDocument& document, std::ostream* out, const std::string& outputName,
          const DocumentWriter::Progress& progress)
      : _document(document), _stream(out), _outputName(outputName), _progress(progress) {}

  void Document();

 private:
  // What is written so far goes to the stream once it is a good piece.
  void Flush(bool whole) {
    if (!whole && _out.size() < kPieceSize) return;
    if (_stream) _stream->write(_out.data(), static_cast<std::streamsize>(_out.size()));
    _out.clear();
  }

  // The shortest text that reads back as `value`, for a finite value;
  // `what()` names the value in the message otherwise.
  template <class What>
  void AppendNumber(std::string& out, double value, What what) {
    if (!std::isfinite(value))
      throw DocumentError(_outputName, "",
                          "not saved: the " + std::string(what()) + " of feature \"" + _featureId +
                              "\" is not finite (" +
                              (std::isnan(value) ? "nan"
                               : value > 0       ? "inf"
                                                 : "-inf") +
                              "), which a document cannot hold");
    AppendJsonNumber(out, value);
  }
  template <class What>
  void AppendNumbers(std::string& out, const double* values, std::size_t count, What what) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
      if (i) out += ", ";
      AppendNumber(out, values[i], what);
    }
    out += ']';
  }
  void AppendPlacement(std::string& out, const VORMathTransformation2D& placement) {
    double values[6];
    for (int i = 0; i < 6; ++i) values[i] = placement.Coef(i);
    AppendNumbers(out, values, 6, [] { return "placement"; });
  }
  static void AppendReference(std::string& out, VORISpecObject* feature) {
    out += "{\"ref\": ";
    AppendJsonString(out, feature ? feature->GetFeatureId() : "");
    out += '}';
  }

  // The catalog's type of `feature`; a document holds a few.
  const VORFeatureType* TypeOf(const char* name) {
    for (const VORFeatureType* type : _types)
      if (type->Name() == name) return type;
    const VORFeatureType* type = VORFeatureCatalog::Find(name);
    if (type) _types.push_back(type);
    return type;
  }

  bool AppendAttribute(std::string& out, VORISpecAttrAccess* access, VORISpecAttrKey* key,
                       const VORAttributeDeclaration& declaration, std::size_t level,
                       std::size_t lead);
  void Feature(VORISpecObject* feature, std::size_t level, bool last);
  void View(const ViewDescription& view);

  SymbolDocument& _document;
  std::ostream* _stream;
  const std::string& _outputName;
  const DocumentWriter::Progress& _progress;
  std::string _out;        // written, not yet handed to the stream
  std::string _featureId;  // the feature being written, for messages
  std::vector<const VORFeatureType*> _types;
  Members _members;  // of the object being written
  Items _items;      // of the list being written
  std::vector<double> _numbers;
};

// Appends the value of attribute `key`; true when it took several lines.
bool Emitter::AppendAttribute(std::string& out, VORISpecAttrAccess* access, VORISpecAttrKey* key,
                              const VORAttributeDeclaration& declaration, std::size_t level,
                              std::size_t lead) {
  auto what = [&] { return "attribute \"" + declaration.name + "\""; };
  switch (declaration.kind) {
    case VORAttrKind::Real:
      AppendNumber(out, access->ReadRealAttribute(key, 1), what);
      return false;
    case VORAttrKind::RealList: {
      _numbers.clear();
      const int count = access->CountListAttribute(key);
      for (int i = 1; i <= count; ++i) _numbers.push_back(access->ReadRealAttribute(key, i));
      AppendNumbers(out, _numbers.data(), _numbers.size(), what);
      return false;
    }
    case VORAttrKind::Boolean:
      out += access->ReadBooleanAttribute(key, 0) != 0 ? "true" : "false";
      return false;
    case VORAttrKind::Component: {
      VORISpecObject_var value =
          VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, 0));
      if (value) AppendReference(out, value);
      return false;
    }
    case VORAttrKind::ComponentList: {
      _items.Clear();
      const int count = access->CountListAttribute(key);
      for (int i = 1; i <= count; ++i) {
        VORISpecObject_var value =
            VORTakeHandedOut<VORISpecObject_var>(access->ReadComponentAttribute(key, i));
        if (!value) continue;
        AppendReference(_items.text, value);
        _items.End();
      }
      return _items.AppendTo(out, level, lead);
    }
    case VORAttrKind::String: {
      const char* value = access->ReadStringAttribute(key);
      AppendJsonString(out, value ? value : "");
      return false;
    }
  }
  return false;
}

void Emitter::Feature(VORISpecObject* feature, std::size_t level, bool last) {
  _featureId = feature->GetFeatureId();
  const char* typeName = feature->GetFeatureTypeName();
  AppendIndent(_out, level);
  _out += "{\n";
  AppendIndent(_out, level + 1);
  _out += "\"id\": ";
  AppendJsonString(_out, _featureId);
  _out += ",\n";
  AppendIndent(_out, level + 1);
  _out += "\"type\": ";
  AppendJsonString(_out, typeName);
  const VORFeatureType* type = TypeOf(typeName);
  VORISpecAttrAccess_var access(feature);
  if (type && access) {
    const bool hasVertices = DocumentFormat::HasVertices(type->Name());
    // What comes before an attribute value on its line, and before the
    // attributes or parameters object.
    const std::size_t memberLead = 2 * (level + 2) + 4;
    const std::size_t lead = 2 * (level + 1) + 14;
    _members.Clear();
    const std::vector<VORAttributeDeclaration>& attributes = type->Attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      const VORAttributeDeclaration& declaration = attributes[i];
      if (hasVertices && declaration.name == "vertices") continue;  // the feature's "vertices"
      VORISpecAttrKey* key = type->Key(static_cast<int>(i));
      if (!key || !access->HasAttributeValue(key)) continue;
      const std::size_t begin = _members.values.size();
      const bool multiline = AppendAttribute(_members.values, access, key, declaration, level + 2,
                                             memberLead + declaration.name.size());
      _members.End(declaration.name, begin, multiline);
    }
    if (!_members.list.empty()) {
      _out += ",\n";
      AppendIndent(_out, level + 1);
      _out += "\"attributes\": ";
      _members.AppendTo(_out, level + 1, lead);
    }

    _members.Clear();
    for (const VORParameterDeclaration& declaration : type->Parameters()) {
      // Every parameter the type declares is the feature's: a null handle
      // means the host could not hand it out (no memory), and a document
      // saved without it would lose its value.
      auto what = [&] { return "knowledge parameter \"" + declaration.name + "\""; };
      VORIZulParm_var parameter = VORZul_GetParm(access, declaration.name.c_str(), 1);
      VORIZulValue_var current;
      if (parameter) current = VORTakeHandedOut<VORIZulValue_var>(parameter->GetCurrentValue());
      if (!current)
        throw DocumentError(_outputName, "",
                            "not saved: not enough memory to read the " + what() +
                                " of feature \"" + _featureId + "\"");
      const std::size_t begin = _members.values.size();
      AppendNumber(_members.values, current->GetReal(), what);
      _members.End(declaration.name, begin, false);
    }
    if (!_members.list.empty()) {
      _out += ",\n";
      AppendIndent(_out, level + 1);
      _out += "\"parameters\": ";
      _members.AppendTo(_out, level + 1, lead);
    }

    const int vertexIndex = hasVertices ? type->AttributeIndex("vertices") : -1;
    if (vertexIndex >= 0) {
      VORISpecAttrKey* key = type->Key(vertexIndex);
      const int count = access->CountListAttribute(key);
      if (count > 0) {
        _items.Clear();
        auto what = [] { return "vertices"; };
        for (int i = 1; i + 1 <= count; i += 2) {
          const double xy[2] = {access->ReadRealAttribute(key, i),
                                access->ReadRealAttribute(key, i + 1)};
          AppendNumbers(_items.text, xy, 2, what);
          _items.End();
        }
        _out += ",\n";
        AppendIndent(_out, level + 1);
        _out += "\"vertices\": ";
        _items.AppendTo(_out, level + 1, lead);
      }
    }
  }
  _out += '\n';
  AppendIndent(_out, level);
  _out += last ? "}\n" : "},\n";
  Flush(false);
}

void Emitter::View(const ViewDescription& view) {
  _out += "  \"view\": {\n";
  if (view.scale) {
    _out += "    \"scale\": ";
    AppendNumber(_out, *view.scale, [] { return "view's scale"; });
    _out += ",\n";
  }
  _out += "    \"top\": ";
  // Depth first without recursion: a stack of (node, next child).
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, 0}};
  bool opening = true;
  while (!stack.empty()) {
    std::size_t index = stack.back().first;
    const ViewNodeDescription& node = view.nodes[index];
    std::size_t level = 1 + 2 * stack.size();  // the node's members
    if (opening) {
      _out += "{\n";
      AppendIndent(_out, level);
      _out += "\"name\": ";
      AppendJsonString(_out, node.name);
      if (index != 0) {
        _out += ",\n";
        AppendIndent(_out, level);
        _out += "\"placement\": ";
        AppendPlacement(_out, node.placement);
      }
      if (node.isNavigationInstance) {
        _out += ",\n";
        AppendIndent(_out, level);
        _out += "\"navigation\": {\"location\": ";
        const double location[2] = {node.location.x, node.location.y};
        AppendNumbers(_out, location, 2, [] { return "location"; });
        _out += '}';
      }
      if (!node.showings.empty()) {
        _items.Clear();
        for (const ViewShowing& showing : node.showings) {
          _items.text += "{\"feature\": {\"ref\": ";
          AppendJsonString(_items.text, showing.featureId);
          _items.text += "}, \"placement\": ";
          AppendPlacement(_items.text, showing.placement);
          _items.text += '}';
          _items.End();
        }
        _out += ",\n";
        AppendIndent(_out, level);
        _out += "\"shows\": ";
        _items.AppendTo(_out, level, 2 * level + 9);
      }
      if (!node.children.empty()) {
        _out += ",\n";
        AppendIndent(_out, level);
        _out += "\"children\": [\n";
      }
      opening = false;
    }
    std::size_t& next = stack.back().second;
    if (next < node.children.size()) {
      AppendIndent(_out, level + 1);
      stack.emplace_back(node.children[next++], 0);
      opening = true;
      continue;
    }
    // The node is complete.
    if (!node.children.empty()) {
      _out += '\n';
      AppendIndent(_out, level);
      _out += ']';
    }
    _out += '\n';
    AppendIndent(_out, level - 1);
    _out += '}';
    stack.pop_back();
    if (!stack.empty()) {
      const ViewNodeDescription& parent = view.nodes[stack.back().first];
      if (stack.back().second < parent.children.size()) _out += ",\n";
    }
    Flush(false);
  }
  _out += "\n  }\n";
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
  _out += "{\n  \"format\": \"";
  _out += DocumentFormat::kFormatName;
  _out += "\",\n  \"version\": " + std::to_string(DocumentFormat::kVersion) + ",\n";
  if (const std::optional<DocumentGrid>& grid = _document.Grid()) {
    _out += "  \"grid\": {\"spacing\": ";
    AppendNumber(_out, grid->spacing, [] { return "grid's spacing"; });
    _out += "},\n";
  }
  _out += "  \"symbols\": [\n";
  const std::vector<SymbolDocument::Symbol>& symbols = _document.Symbols();
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    const std::vector<VORISpecObject_var>& features = symbols[s].features;
    std::size_t end = features.size();  // one past the last feature held
    while (end > 0 && !held(features[end - 1])) --end;
    _out += "    {\n      \"name\": ";
    AppendJsonString(_out, symbols[s].name);
    _out += ",\n      \"features\": [";
    _out += end == 0 ? "]\n" : "\n";
    for (std::size_t f = 0; f < end; ++f) {
      if (!held(features[f])) continue;
      Feature(features[f], 4, f + 1 == end);
      if (_progress && (++done & 0xFFF) == 0) _progress(done, total);
    }
    if (end > 0) _out += "      ]\n";
    _out += s + 1 < symbols.size() ? "    },\n" : "    }\n";
  }
  _featureId.clear();
  const std::optional<ViewDescription>& view = _document.View();
  _out += view ? "  ],\n" : "  ]\n";
  if (view) View(*view);
  _out += "}\n";
  Flush(true);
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
