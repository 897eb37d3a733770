// Checking a symbol document and building its features.
#include "DocumentLoader.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "DocumentError.h"
#include "DocumentFormat.h"
#include "JsonReader.h"
#include "VORFeatureCatalog.h"
#include "VORISpecAttrAccess.h"
#include "VORKnowledge.h"

namespace {

using json = nlohmann::json;

// Escapes a member name for use as one step of a JSON pointer: "a/b~c" becomes "a~1b~0c". Going
// character by character matters, since the "~" that an escape adds must not be escaped again.
// Array indexes are appended without it because digits need no escaping.
std::string Token(const std::string& key) {
  std::string out;
  for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return out;
}

// Gives the "found ..." half of the message built by Expect, so the results carry their own
// article. The three JSON number kinds share one wording because the checks treat them alike.
std::string KindOf(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "a value of another kind";
  }
}

// The cast to unsigned makes a negative HRESULT print as its bit pattern, so -1 gives 0xFFFFFFFF.
// That is ten characters and a terminator, which fits the buffer.
std::string CodeText(HRESULT hr) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
  return buffer;
}

// A reference to another feature found while checking.
struct Reference {
  // Id as written in the document; it may belong to a feature that comes later, so it is looked up
  // only after the whole document has been read.
  std::string target;
  std::string pointer;
  // Copied from the attribute's declaration. True makes the referring feature the parent of the
  // target, which brings in the single-parent and no-cycle rules of CheckReferences.
  bool aggregating;
};

// What the checking pass learns about one feature and the building pass uses again, so the build
// needs no second validation.
struct FeatureEntry {
  // Points into the parsed JSON tree and owns nothing. The tree has to stay alive and unmodified
  // while entries exist; LoadText keeps it as a local for that reason.
  const json* value;
  std::string pointer;
  std::string id;
  // Null until CheckFeature has found the type in the catalog; the build dereferences it without a
  // test.
  const VORFeatureType* type;
  std::vector<Reference> references;
};

// Holds the rules of the format. Its methods touch no modeler object: they throw at the first
// problem, with a JSON pointer to it, or hand back plain values and descriptions. LoadText runs
// them to the end before it creates a feature, so a badly formed document is refused before the
// build starts.
class Checker {
 public:
  explicit Checker(std::string file) : _file(std::move(file)) {}

  // Being noreturn, it lets callers go on as if the tested condition holds, with no else branch.
  // An empty pointer stands for the document itself and is shown as "/".
  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
    throw DocumentError(_file, pointer.empty() ? "/" : pointer, problem);
  }

  // Returns a reference into the given object, so the result must not outlive the JSON tree.
  // Callers check first that the value is an object, otherwise the message would speak of a
  // missing member instead of the wrong kind.
  const json& Member(const json& object, const std::string& pointer, const char* name) const {
    if (!object.contains(name))
      Fail(pointer, std::string("the member \"") + name + "\" is missing");
    return object.at(name);
  }

  // The condition is worked out by the caller; the value is passed along just so that the message
  // can say what was found in its place.
  void Expect(bool ok, const json& value, const std::string& pointer, const char* expected) const {
    if (!ok) Fail(pointer, std::string("expected ") + expected + ", found " + KindOf(value));
  }

  // Refuses members outside the list, so a misspelt optional member such as "paramters" is
  // reported instead of being silently ignored. The pointer names the stray member itself. The
  // value must already be known to be an object, because the iterator's key() is valid for objects
  // only.
  void OnlyMembers(const json& object, const std::string& pointer,
                   std::initializer_list<const char*> allowed) const {
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool known = false;
      for (const char* name : allowed) known = known || it.key() == name;
      if (!known) Fail(pointer + "/" + Token(it.key()), "unknown member \"" + it.key() + "\"");
    }
  }

  // Integers pass too and are converted, so 3 is read as 3.0. The finiteness test keeps infinities
  // and NaN away from the modeler, since the build reads the same values again without testing
  // them.
  double Number(const json& value, const std::string& pointer) const {
    Expect(value.is_number(), value, pointer, "a number");
    double number = value.get<double>();
    if (!std::isfinite(number)) Fail(pointer, "the number is not finite");
    return number;
  }

  std::string Text(const json& value, const std::string& pointer) const {
    Expect(value.is_string(), value, pointer, "a string");
    return value.get<std::string>();
  }

  VORMathTransformation2D Placement(const json& value, const std::string& pointer) const {
    Expect(value.is_array(), value, pointer, "an array of 6 numbers (a, b, c, d, tx, ty)");
    // The count is exact because the loop below reads six elements by index, and the
    // transformation takes them in the order given in the document.
    if (value.size() != 6)
      Fail(pointer,
           "a placement has 6 numbers (a, b, c, d, tx, ty), found " + std::to_string(value.size()));
    double c[6];
    for (std::size_t i = 0; i < 6; ++i) c[i] = Number(value[i], pointer + "/" + std::to_string(i));
    return VORMathTransformation2D(c);
  }

  // Checks the form of a reference and returns its id. Whether a feature with that id exists is
  // left to CheckReferences and ViewNode, which have the table of ids.
  std::string ReferenceId(const json& value, const std::string& pointer) const {
    Expect(value.is_object(), value, pointer, "a reference {\"ref\": \"<feature id>\"}");
    OnlyMembers(value, pointer, {"ref"});
    std::string id = Text(Member(value, pointer, "ref"), pointer + "/ref");
    if (id.empty()) Fail(pointer + "/ref", "a reference names a feature id, found an empty string");
    return id;
  }

  // Checks a value against its declared kind and notes the references it holds in the entry for
  // CheckReferences. WriteAttribute later reads the same value with unchecked conversions, so the
  // two switches must accept the same shapes; a new kind needs a case in both.
  void CheckAttribute(FeatureEntry& entry, const VORAttributeDeclaration& declaration,
                      const json& value, const std::string& pointer) const {
    const std::string& name = declaration.name;
    switch (declaration.kind) {
      case VORAttrKind::Real:
        Number(value, pointer);
        break;
      case VORAttrKind::RealList: {
        Expect(value.is_array(), value, pointer, "an array of numbers");
        // For numbers a positive maxSize is an exact count: with 2, lists of 1 or 3 numbers are
        // refused. Zero or less leaves the length free.
        if (declaration.maxSize > 0 &&
            value.size() != static_cast<std::size_t>(declaration.maxSize))
          Fail(pointer, "the attribute \"" + name + "\" holds " +
                            std::to_string(declaration.maxSize) + " numbers, found " +
                            std::to_string(value.size()));
        for (std::size_t i = 0; i < value.size(); ++i)
          Number(value[i], pointer + "/" + std::to_string(i));
        break;
      }
      case VORAttrKind::Boolean:
        Expect(value.is_boolean(), value, pointer, "true or false");
        break;
      case VORAttrKind::Component:
        entry.references.push_back({ReferenceId(value, pointer), pointer, declaration.aggregating});
        break;
      case VORAttrKind::ComponentList:
        Expect(value.is_array(), value, pointer, "an array of references");
        // For references maxSize is an upper bound: with 2, lists of 0, 1 or 2 features pass and 3
        // are refused.
        if (declaration.maxSize > 0 && value.size() > static_cast<std::size_t>(declaration.maxSize))
          Fail(pointer, "the attribute \"" + name + "\" holds at most " +
                            std::to_string(declaration.maxSize) + " features, found " +
                            std::to_string(value.size()));
        for (std::size_t i = 0; i < value.size(); ++i) {
          std::string itemPointer = pointer + "/" + std::to_string(i);
          entry.references.push_back(
              {ReferenceId(value[i], itemPointer), itemPointer, declaration.aggregating});
        }
        break;
      case VORAttrKind::String:
        Text(value, pointer);
        break;
    }
  }

  // Fills in the entry's id, type and references while checking. The type is settled before the
  // optional members, since attributes, parameters and vertices are judged by what that type
  // declares.
  void CheckFeature(FeatureEntry& entry) const {
    const json& feature = *entry.value;
    const std::string& pointer = entry.pointer;
    Expect(feature.is_object(), feature, pointer, "a feature object");
    OnlyMembers(feature, pointer, {"id", "type", "attributes", "parameters", "vertices"});
    entry.id = Text(Member(feature, pointer, "id"), pointer + "/id");
    if (entry.id.empty()) Fail(pointer + "/id", "a feature id is not empty");
    std::string typeName = Text(Member(feature, pointer, "type"), pointer + "/type");
    entry.type = VORFeatureCatalog::Find(typeName.c_str());
    if (!entry.type) Fail(pointer + "/type", "unknown feature type \"" + typeName + "\"");

    if (feature.contains("attributes")) {
      const json& attributes = feature.at("attributes");
      std::string at = pointer + "/attributes";
      Expect(attributes.is_object(), attributes, at, "an object of attributes");
      for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        std::string attributePointer = at + "/" + Token(it.key());
        // A negative index means the type does not declare the name. Refusing it here is what
        // allows the build to index the declarations without testing again.
        int index = entry.type->AttributeIndex(it.key().c_str());
        if (index < 0)
          Fail(attributePointer,
               "feature type " + typeName + " has no attribute \"" + it.key() + "\"");
        // The vertices have a member of their own, in pairs, so that a
        // document has one way to give them.
        if (DocumentFormat::HasVertices(typeName) &&
            it.key() == SymbolDocument::VertexAttribute(typeName))
          Fail(attributePointer,
               "give the vertices as the feature's \"vertices\" member, [[x, y], ...]");
        CheckAttribute(entry, entry.type->Attributes()[static_cast<std::size_t>(index)], it.value(),
                       attributePointer);
      }
    }
    if (feature.contains("parameters")) {
      const json& parameters = feature.at("parameters");
      std::string at = pointer + "/parameters";
      Expect(parameters.is_object(), parameters, at, "an object of knowledge parameters");
      for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        std::string parameterPointer = at + "/" + Token(it.key());
        if (entry.type->ParameterIndex(it.key().c_str()) < 0)
          Fail(parameterPointer,
               "feature type " + typeName + " has no knowledge parameter \"" + it.key() + "\"");
        Number(it.value(), parameterPointer);
      }
    }
    if (feature.contains("vertices")) {
      std::string at = pointer + "/vertices";
      if (!DocumentFormat::HasVertices(typeName))
        Fail(at, "features of type " + typeName + " have no vertices");
      const json& vertices = feature.at("vertices");
      Expect(vertices.is_array(), vertices, at, "an array of [x, y] vertices");
      // An empty array passes and reaches SetVertices as an empty list; no minimum number of
      // vertices is set here.
      for (std::size_t i = 0; i < vertices.size(); ++i) {
        std::string vertexPointer = at + "/" + std::to_string(i);
        const json& vertex = vertices[i];
        Expect(vertex.is_array(), vertex, vertexPointer, "a vertex [x, y]");
        // Exactly two numbers per vertex keep x and y in step when the build flattens the pairs
        // into one list.
        if (vertex.size() != 2)
          Fail(vertexPointer, "a vertex has 2 numbers, found " + std::to_string(vertex.size()));
        Number(vertex[0], vertexPointer + "/0");
        Number(vertex[1], vertexPointer + "/1");
      }
    }
  }

  // Every reference names a feature; aggregation is a forest.
  void CheckReferences(const std::vector<FeatureEntry>& features,
                       const std::map<std::string, std::size_t>& byId) const {
    std::map<std::string, std::pair<std::string, std::string>>
        parentOf;  // child -> parent, pointer
    for (const FeatureEntry& entry : features) {
      for (const Reference& reference : entry.references) {
        if (!byId.count(reference.target))
          Fail(reference.pointer,
               "dangling reference: no feature has the id \"" + reference.target + "\"");
        // Plain references need just an existing target; they may share targets or form loops.
        if (!reference.aggregating) continue;
        auto found = parentOf.find(reference.target);
        // The same parent may aggregate a child more than once, for example through two
        // attributes; a second, different parent is refused. The pointer of the first mention is
        // the one kept.
        if (found != parentOf.end() && found->second.first != entry.id)
          Fail(reference.pointer, "feature \"" + reference.target +
                                      "\" is already aggregated by \"" + found->second.first +
                                      "\" (at " + found->second.second + ")");
        if (found == parentOf.end()) parentOf[reference.target] = {entry.id, reference.pointer};
      }
    }
    for (const auto& link : parentOf) {
      // With one parent per child the way up is unique. If A aggregates B, B aggregates C and C
      // aggregates A, the walk from A collects A, C, B, A.
      std::vector<std::string> chain{link.first};
      std::set<std::string> seen{link.first};
      std::string current = link.first;
      for (;;) {
        auto up = parentOf.find(current);
        if (up == parentOf.end()) break;
        current = up->second.first;
        chain.push_back(current);
        // Back at the start, so the start lies on the cycle. A feature that aggregates itself ends
        // here after one step.
        if (current == link.first) {
          std::string text;
          // The chain was collected from child to parent; reading it backwards gives the
          // parent-to-child order, "A -> B -> C -> A" in the case above.
          for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            text += (text.empty() ? "" : " -> ") + *it;
          Fail(parentOf.at(link.first).second,
               "cyclic reference: the aggregation " + text + " comes back to its start");
        }
        // Without this stop the walk would not end when the start merely hangs below a cycle. If B
        // also aggregates D, the walk from D goes B, A, C and meets B again without returning to
        // D.
        if (!seen.insert(current).second) break;  // a cycle elsewhere, found from its own start
      }
    }
  }

  // Checks one node and its children recursively and returns the description that BuildView takes.
  // The set of shown ids is shared by the whole tree, so a feature shown in one branch cannot be
  // shown in another. The top node may not have a placement, which is why its list of members
  // differs.
  ViewNodeDescription ViewNode(const json& node, const std::string& pointer, bool top,
                               const std::map<std::string, std::size_t>& byId,
                               std::set<std::string>& shown) const {
    Expect(node.is_object(), node, pointer, "a view node object");
    if (top)
      OnlyMembers(node, pointer, {"name", "navigation", "shows", "children"});
    else
      OnlyMembers(node, pointer, {"name", "placement", "navigation", "shows", "children"});
    ViewNodeDescription description;
    description.name = Text(Member(node, pointer, "name"), pointer + "/name");
    if (node.contains("placement"))
      description.placement = Placement(node.at("placement"), pointer + "/placement");
    if (node.contains("navigation")) {
      std::string at = pointer + "/navigation";
      const json& navigation = node.at("navigation");
      Expect(navigation.is_object(), navigation, at, "an object {\"location\": [x, y]}");
      OnlyMembers(navigation, at, {"location"});
      const json& location = Member(navigation, at, "location");
      // The array test comes first so that the size is asked of an array. Once "navigation" is
      // present its location is required.
      Expect(location.is_array() && location.size() == 2, location, at + "/location",
             "a location [x, y]");
      // The presence of "navigation" is what makes the node a navigation instance; without it the
      // description keeps its defaults.
      description.isNavigationInstance = true;
      description.location = VORMathPoint2D(Number(location[0], at + "/location/0"),
                                            Number(location[1], at + "/location/1"));
    }
    if (node.contains("shows")) {
      std::string at = pointer + "/shows";
      const json& shows = node.at("shows");
      Expect(shows.is_array(), shows, at, "an array of shown features");
      for (std::size_t i = 0; i < shows.size(); ++i) {
        std::string showPointer = at + "/" + std::to_string(i);
        const json& show = shows[i];
        Expect(show.is_object(), show, showPointer,
               "{\"feature\": <reference>, \"placement\": [...]}");
        OnlyMembers(show, showPointer, {"feature", "placement"});
        ViewShowing showing;
        showing.featureId =
            ReferenceId(Member(show, showPointer, "feature"), showPointer + "/feature");
        if (!byId.count(showing.featureId))
          Fail(showPointer + "/feature/ref",
               "dangling reference: no feature has the id \"" + showing.featureId + "\"");
        // insert reports whether the id was new, so one call both tests for a repeat and records
        // the feature.
        if (!shown.insert(showing.featureId).second)
          Fail(showPointer + "/feature/ref",
               "feature \"" + showing.featureId + "\" is shown in the view twice");
        if (show.contains("placement"))
          showing.placement = Placement(show.at("placement"), showPointer + "/placement");
        description.showings.push_back(showing);
      }
    }
    if (node.contains("children")) {
      std::string at = pointer + "/children";
      const json& children = node.at("children");
      Expect(children.is_array(), children, at, "an array of view nodes");
      for (std::size_t i = 0; i < children.size(); ++i)
        description.children.push_back(
            ViewNode(children[i], at + "/" + std::to_string(i), false, byId, shown));
    }
    return description;
  }

 private:
  std::string _file;
};

// Writes a value that CheckAttribute has accepted, hence the conversions without tests. Component
// references are resolved through the document, so the target features must have been created. A
// negative result means failure and is passed back for the caller to report.
HRESULT WriteAttribute(VORISpecAttrAccess* access, VORISpecAttrKey* key,
                       const VORAttributeDeclaration& declaration, const json& value,
                       const SymbolDocument& document) {
  switch (declaration.kind) {
    case VORAttrKind::Real:
      return access->WriteRealAttribute(key, value.get<double>(), 1);
    case VORAttrKind::RealList: {
      // The list is reset before elements are written. The loop then stops at the first failure,
      // or does not start if the reset failed, so the code returned is that of the failing step.
      HRESULT hr = access->ResetListAttribute(key);
      // Positions in the modeler's list count from 1, so element 0 of the JSON array is written at
      // index 1.
      for (std::size_t i = 0; i < value.size() && hr >= 0; ++i)
        hr = access->WriteRealAttribute(key, value[i].get<double>(), static_cast<int>(i) + 1);
      return hr;
    }
    case VORAttrKind::Boolean:
      return access->WriteBooleanAttribute(key, value.get<bool>() ? 1 : 0, 0);
    case VORAttrKind::Component:
      return access->WriteComponentAttribute(key, document.Find(value.at("ref").get<std::string>()),
                                             0, false);
    case VORAttrKind::ComponentList: {
      // Component lists follow the same pattern, but the items are written in document order with
      // position 0 instead of a running index.
      HRESULT hr = access->ResetListAttribute(key);
      for (std::size_t i = 0; i < value.size() && hr >= 0; ++i)
        hr = access->WriteComponentAttribute(
            key, document.Find(value[i].at("ref").get<std::string>()), 0, false);
      return hr;
    }
    case VORAttrKind::String:
      return access->WriteStringAttribute(key, value.get<std::string>().c_str());
  }
  // Reached only if the declaration holds a kind that has no case above; the caller then reports
  // it as a refused value.
  return E_INVALIDARG;
}

}  // namespace

// Works in two passes: the first checks the document and collects entries, the second creates
// features, writes their values and builds the view. The order is needed because the second pass
// relies on the first for types, indexes and existing targets. A failure in either throws, and the
// unique_ptr drops what was built, so a caller does not receive a half-filled document.
std::unique_ptr<SymbolDocument> DocumentLoader::LoadText(const std::string& text,
                                                         const std::string& file) {
  json document = JsonReader::Read(text, file);
  Checker check(file);

  check.Expect(document.is_object(), document, "", "a document object");
  check.OnlyMembers(document, "", {"format", "version", "symbols", "view"});
  std::string format = check.Text(check.Member(document, "", "format"), "/format");
  if (format != DocumentFormat::kFormatName)
    check.Fail("/format", "expected \"" + std::string(DocumentFormat::kFormatName) +
                              "\", found \"" + format + "\"");
  const json& version = check.Member(document, "", "version");
  // The integer test comes first because converting a string or an array would throw a JSON
  // exception instead of a DocumentError. A version written with a decimal point is refused even
  // if its value is equal; dump() shows whatever was found.
  if (!version.is_number_integer() || version.get<long long>() != DocumentFormat::kVersion)
    check.Fail("/version", "this tool reads version " + std::to_string(DocumentFormat::kVersion) +
                               " documents, found " + version.dump());
  const json& symbols = check.Member(document, "", "symbols");
  check.Expect(symbols.is_array(), symbols, "/symbols", "an array of symbols");
  if (symbols.empty()) check.Fail("/symbols", "a document holds at least one symbol");

  std::vector<FeatureEntry> features;
  // Maps an id to its position in features. It spans the whole document, so ids must be unique
  // across symbols and not just within one.
  std::map<std::string, std::size_t> byId;
  std::vector<SymbolDocument::Symbol> symbolList;
  for (std::size_t s = 0; s < symbols.size(); ++s) {
    std::string at = "/symbols/" + std::to_string(s);
    const json& symbol = symbols[s];
    check.Expect(symbol.is_object(), symbol, at, "a symbol object");
    check.OnlyMembers(symbol, at, {"name", "features"});
    SymbolDocument::Symbol entry;
    entry.name = check.Text(check.Member(symbol, at, "name"), at + "/name");
    const json& list = check.Member(symbol, at, "features");
    check.Expect(list.is_array(), list, at + "/features", "an array of features");
    for (std::size_t f = 0; f < list.size(); ++f) {
      // Id and type start empty and are filled in by CheckFeature, which must therefore run before
      // the duplicate test below.
      FeatureEntry feature{&list[f], at + "/features/" + std::to_string(f), "", nullptr, {}};
      check.CheckFeature(feature);
      auto found = byId.find(feature.id);
      if (found != byId.end())
        check.Fail(feature.pointer + "/id", "duplicate feature id \"" + feature.id +
                                                "\" (first given at " +
                                                features[found->second].pointer + "/id)");
      // The size before push_back is the index the entry is about to get. The id is also copied to
      // the symbol first, because the move on the last line empties the entry.
      byId[feature.id] = features.size();
      entry.featureIds.push_back(feature.id);
      features.push_back(std::move(feature));
    }
    symbolList.push_back(std::move(entry));
  }
  // Has to wait for the end of the loop: before that, a reference to a later feature would look
  // dangling.
  check.CheckReferences(features, byId);

  std::optional<ViewDescription> view;
  // The view is optional; without it no description is made and BuildView is not called.
  if (document.contains("view")) {
    const json& value = document.at("view");
    check.Expect(value.is_object(), value, "/view", "a view object");
    check.OnlyMembers(value, "/view", {"scale", "top"});
    ViewDescription description;
    if (value.contains("scale")) description.scale = check.Number(value.at("scale"), "/view/scale");
    // One set for the whole view, handed down through the recursion to catch a feature shown
    // twice.
    std::set<std::string> shown;
    description.top =
        check.ViewNode(check.Member(value, "/view", "top"), "/view/top", true, byId, shown);
    view = description;
  }

  // Build: every feature first, so that references find their targets.
  auto result = std::make_unique<SymbolDocument>(file, VORFeatureContainer::New());
  if (!result->Container()) throw DocumentError(file, "", "the host gives no feature container");
  result->Symbols() = std::move(symbolList);
  for (const FeatureEntry& entry : features) {
    // The returned object serves here just to tell whether creation worked; the steps below get
    // the feature back from the document by its id.
    VORISpecObject_var made = VORTakeHandedOut<VORISpecObject_var>(
        result->Container()->CreateFeature(entry.type->Name().c_str(), entry.id.c_str()));
    if (!made)
      check.Fail(entry.pointer,
                 "the feature modeler cannot make a feature of type " + entry.type->Name());
  }
  for (const FeatureEntry& entry : features) {
    const json& feature = *entry.value;
    VORISpecAttrAccess_var access(result->Find(entry.id));
    if (!access) check.Fail(entry.pointer, "the feature has no attribute access");
    if (feature.contains("attributes")) {
      const json& attributes = feature.at("attributes");
      for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        std::string at = entry.pointer + "/attributes/" + Token(it.key());
        // The index is used without a test because CheckFeature has refused names the type does
        // not declare.
        const VORAttributeDeclaration& declaration =
            entry.type->Attributes()[static_cast<std::size_t>(
                entry.type->AttributeIndex(it.key().c_str()))];
        VORISpecAttrKey_var key =
            VORTakeHandedOut<VORISpecAttrKey_var>(access->LookupAttributeKey(it.key().c_str()));
        if (!key) check.Fail(at, "the feature modeler gives no key for \"" + it.key() + "\"");
        HRESULT hr = WriteAttribute(access, key, declaration, it.value(), *result);
        // Only negative codes are failures; a success code other than zero is accepted. The checks
        // above cover the form of a value, and the modeler may still refuse its content.
        if (hr < 0) check.Fail(at, "the feature modeler refuses the value (" + CodeText(hr) + ")");
      }
    }
    if (feature.contains("parameters")) {
      const json& parameters = feature.at("parameters");
      for (auto it = parameters.begin(); it != parameters.end(); ++it) {
        std::string at = entry.pointer + "/parameters/" + Token(it.key());
        VORIZulParm_var parameter = VORZul_GetParm(access, it.key().c_str(), 1);
        // The catalog declared this parameter when the document was checked, but the created
        // feature is asked again, and a missing one is reported instead of dereferenced.
        if (!parameter)
          check.Fail(at, "the feature has no knowledge parameter \"" + it.key() + "\"");
        HRESULT hr = parameter->SetRealValue(it.value().get<double>());
        if (hr < 0) check.Fail(at, "the parameter refuses the value (" + CodeText(hr) + ")");
      }
    }
    if (feature.contains("vertices")) {
      // SetVertices takes one flat list: [[0, 0], [10, 5]] becomes 0, 0, 10, 5. It comes after the
      // feature's attributes and parameters have been written.
      std::vector<double> flat;
      for (const json& vertex : feature.at("vertices")) {
        flat.push_back(vertex[0].get<double>());
        flat.push_back(vertex[1].get<double>());
      }
      if (!result->SetVertices(entry.id, flat))
        check.Fail(entry.pointer + "/vertices", "the feature modeler refuses the vertices");
    }
  }
  // The view comes last because it shows features by id, and these now exist with their values
  // set. The problem text from BuildView becomes the message, placed at "/view" as a whole.
  if (view) {
    std::string problem;
    if (!result->BuildView(*view, &problem)) check.Fail("/view", problem);
  }
  return result;
}

std::unique_ptr<SymbolDocument> DocumentLoader::LoadFile(const std::string& path) {
  // Binary mode passes the bytes on unchanged, with no newline translation on platforms that do
  // it.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DocumentError(path, "", "cannot be read (no such file, or no permission)");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw DocumentError(path, "", "cannot be read");
  // The path doubles as the document's name, so errors found in the content name the file just as
  // the errors above do. An empty file also gets this far and is judged as empty text.
  return LoadText(text.str(), path);
}
