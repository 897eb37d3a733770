// VORFeatureCatalog: the declaration of every feature type the host knows.
//
// The built-in types are declared when the host library loads, so their
// keys (components that live as long as the process) exist before any
// caller counts live components. Each type is also given its value layout
// and a small hash table of its attribute names, so that looking a key up
// by name, which the module does on every operation, allocates nothing.
#include "VORFeatureCatalog.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "VORAttributeKey.h"
#include "VORDictionary.h"
#include "VORMetaClass.h"

namespace {

// Hash of an attribute name of `length` characters (FNV-1a). Names that
// collide only cost a comparison more.
inline unsigned HashName(const char* name, std::size_t length) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(name[i]);
    h *= 16777619u;
  }
  return h;
}

// Whether the `length` characters at `a` and `b` are the same.
inline bool SameCharacters(const char* a, const char* b, std::size_t length) {
  return std::memcmp(a, b, length) == 0;
}

struct Catalog {
  std::mutex mutex;
  std::vector<std::unique_ptr<VORFeatureType>> types;
  // Keyed by each type's own name, so that a look-up by a caller's text
  // allocates nothing (and cannot fail).
  std::unordered_map<std::string_view, const VORFeatureType*> byName;
};

Catalog& TheCatalog() {
  // Never destroyed: features released during shutdown still read their
  // type.
  static Catalog* c = new Catalog;
  return *c;
}

unsigned Align8(unsigned n) { return (n + 7u) & ~7u; }

}  // namespace

int VORFeatureType::AttributeIndex(const char* name) const { return FindAttribute(name); }

int VORFeatureType::ParameterIndex(const char* name) const {
  if (!name) return -1;
  const std::size_t length = std::strlen(name);
  for (std::size_t i = 0; i < _parameters.size(); ++i) {
    const std::string& candidate = _parameters[i].name;
    if (candidate.size() == length && SameCharacters(candidate.data(), name, length))
      return static_cast<int>(i);
  }
  return -1;
}

int VORFeatureType::FindAttribute(const char* name) const {
  if (!name || _hashSlots.empty()) return -1;
  const std::size_t length = std::strlen(name);
  const unsigned h = HashName(name, length);
  const std::size_t mask = _hashSlots.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    int index = _hashSlots[i];
    if (index < 0) return -1;
    if (_hashCodes[i] != h) continue;
    const std::string& candidate = _attributes[static_cast<std::size_t>(index)].name;
    if (candidate.size() == length && SameCharacters(candidate.data(), name, length)) return index;
  }
}

int VORFeatureType::KeyIndex(const VORISpecAttrKey* key) const {
  // A key of this type lies inside the type's key block; anything else
  // (null, another type's key, a key of someone else's making) does not.
  if (!key || !_keyBlock) return -1;
  std::uintptr_t p = reinterpret_cast<std::uintptr_t>(key);
  std::uintptr_t first = reinterpret_cast<std::uintptr_t>(_keyBlock);
  std::uintptr_t end = first + _attributes.size() * sizeof(VORAttributeKey);
  if (p < first || p >= end) return -1;
  std::size_t index = (p - first) / sizeof(VORAttributeKey);
  if (static_cast<const VORISpecAttrKey*>(&_keyBlock[index]) != key) return -1;
  return static_cast<int>(index);
}

// Builds a type, step by step: its declarations (the base's first), the
// layout of its values, its keys and name table, its late type; then
// enters it. Called under the catalog's lock.
struct VORFeatureTypeBuilder {
  static const VORFeatureType* DeclareLocked(
      Catalog& c, const char* name, const char* baseName, unsigned traits,
      const std::vector<VORAttributeDeclaration>& attributes,
      const std::vector<VORParameterDeclaration>& parameters) {
    const VORFeatureType* base = nullptr;
    if (!NameIsFree(c, name) || !FindBase(c, baseName, base)) return nullptr;
    auto type = std::make_unique<VORFeatureType>();
    if (!Declare(*type, name, base, traits, attributes, parameters)) return nullptr;
    LayOutValues(*type);
    MakeKeys(*type);
    BindLateType(*type);
    return Enter(c, std::move(type));
  }

 private:
  static bool NameIsFree(const Catalog& c, const char* name) {
    return name && *name && !c.byName.count(name);
  }

  /// The type named `baseName` (none for a null name); false when there is
  /// no such type.
  static bool FindBase(const Catalog& c, const char* baseName, const VORFeatureType*& base) {
    base = nullptr;
    if (!baseName) return true;
    auto it = c.byName.find(baseName);
    if (it == c.byName.end()) return false;
    base = it->second;
    return true;
  }

  /// Name, base, traits (the base's added), attributes and parameters (the
  /// base's first). False when an attribute name is declared twice.
  static bool Declare(VORFeatureType& type, const char* name, const VORFeatureType* base,
                      unsigned traits, const std::vector<VORAttributeDeclaration>& attributes,
                      const std::vector<VORParameterDeclaration>& parameters) {
    type._name = name;
    type._base = base;
    type._traits = traits | (base ? base->Traits() : 0u);
    if (base) {
      type._attributes = base->Attributes();
      type._parameters = base->Parameters();
    }
    for (const VORAttributeDeclaration& a : attributes) {
      for (const VORAttributeDeclaration& b : type._attributes)
        if (b.name == a.name) return false;  // a name is declared once per type
      type._attributes.push_back(a);
    }
    for (const VORParameterDeclaration& p : parameters) type._parameters.push_back(p);
    return true;
  }

  // Value layout: the attributes' values in declaration order, then one
  // double per parameter, each 8-aligned; then a count byte per bounded
  // list and the flag bits. Flags rather than a set member per value keep
  // a value 8 bytes instead of 16.
  static void LayOutValues(VORFeatureType& type) {
    unsigned offset = 0;
    unsigned counts = 0;  // count bytes so far
    unsigned flags = 0;   // flag bits so far
    for (const VORAttributeDeclaration& a : type._attributes) {
      VORAttributeSlot slot{offset, 0, 0, VORAttributeSlot::Real};
      unsigned size = 0;
      switch (a.kind) {
        case VORAttrKind::Real:
          slot.storage = VORAttributeSlot::Real;
          size = sizeof(double);
          slot.flag = flags++;
          break;
        case VORAttrKind::RealList:
          if (a.maxSize > 0 && a.maxSize <= 8) {
            slot.storage = VORAttributeSlot::BoundedRealList;
            size = 8u * static_cast<unsigned>(a.maxSize);
            slot.count = counts++;
          } else {
            slot.storage = VORAttributeSlot::RealList;
            size = sizeof(std::vector<double>);
          }
          break;
        case VORAttrKind::Boolean:
          slot.storage = VORAttributeSlot::Boolean;
          slot.flag = flags;
          flags += 2;
          break;
        case VORAttrKind::Component:
          slot.storage = VORAttributeSlot::Component;
          size = sizeof(void*);
          type._hasComponents = true;
          break;
        case VORAttrKind::ComponentList:
          slot.storage = VORAttributeSlot::ComponentList;
          size = sizeof(std::vector<void*>);
          type._hasComponents = true;
          break;
        case VORAttrKind::String:
          slot.storage = VORAttributeSlot::String;
          size = sizeof(std::string);
          slot.flag = flags++;
          break;
      }
      type._slots.push_back(slot);
      offset = Align8(offset + size);
    }
    type._parameterOffset = offset;
    offset += 8u * static_cast<unsigned>(type._parameters.size());
    type._flagBytesOffset = offset;
    const unsigned flagBits = 8u * (offset + counts);  // the flag bits' start, in bits
    type._parameterFlag = flagBits + flags;
    flags += static_cast<unsigned>(type._parameters.size());
    for (VORAttributeSlot& slot : type._slots) {
      slot.count += offset;
      slot.flag += flagBits;
    }
    type._storageSize = offset + counts + (flags + 7u) / 8u;
  }

  // Keys, contiguous, so that KeyIndex can tell them by address, and the
  // hash table of the names, open addressing at most half full.
  static void MakeKeys(VORFeatureType& type) {
    const int count = static_cast<int>(type._attributes.size());  // attribute indexes are ints
    if (count <= 0) return;
    const std::size_t n = static_cast<std::size_t>(count);
    type._keyBlock = new VORAttributeKey[n];
    for (std::size_t i = 0; i < n; ++i) {
      type._keyBlock[i].Bind(&type, static_cast<int>(i));
      type._keys.push_back(&type._keyBlock[i]);
    }
    std::size_t buckets = 4;
    while (buckets < 2 * n) buckets *= 2;
    type._hashSlots.assign(buckets, -1);
    type._hashCodes.assign(buckets, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const std::string& attributeName = type._attributes[i].name;
      const unsigned h = HashName(attributeName.data(), attributeName.size());
      std::size_t j = h & (buckets - 1);
      while (type._hashSlots[j] >= 0) j = (j + 1) & (buckets - 1);
      type._hashSlots[j] = static_cast<int>(i);
      type._hashCodes[j] = h;
    }
  }

  // The late type is the runtime's meta class of the name; a base type
  // becomes its base, so that extensions registered on the base apply.
  static void BindLateType(VORFeatureType& type) {
    type._lateType = kvr::internal::fct_FindMetaObject(type._name.c_str());
    if (type._base && type._lateType) type._lateType->SetBaseMetaObject(type._base->LateType());
  }

  static const VORFeatureType* Enter(Catalog& c, std::unique_ptr<VORFeatureType> type) {
    const VORFeatureType* result = type.get();
    c.types.reserve(c.types.size() + 1);
    c.byName[std::string_view(result->Name())] = result;
    c.types.push_back(std::move(type));  // room was made
    return result;
  }
};

namespace {
using Builder = VORFeatureTypeBuilder;

void DeclareBuiltInTypes(Catalog& c) {
  using K = VORAttrKind;
  const VORAttributeDeclaration position{"position", K::RealList, 2, false};
  const VORAttributeDeclaration width{"width", K::Real, 1, false};
  const VORAttributeDeclaration height{"height", K::Real, 1, false};
  const VORAttributeDeclaration angle{"angle", K::Real, 1, false};
  const VORAttributeDeclaration fill{"fill", K::Boolean, 1, false};
  const VORAttributeDeclaration vertices{"vertices", K::RealList, 0, false};
  const VORAttributeDeclaration startAngle{"startAngle", K::Real, 1, false};
  const VORAttributeDeclaration endAngle{"endAngle", K::Real, 1, false};
  const std::vector<VORAttributeDeclaration> placed{position, width, height, angle, fill};
  const unsigned shape = VORTraitShape2D | VORTraitActivation;
  auto with = [](std::vector<VORAttributeDeclaration> list,
                 std::initializer_list<VORAttributeDeclaration> more) {
    list.insert(list.end(), more);
    return list;
  };
  auto aggregating = [](const char* name) {
    return VORAttributeDeclaration{name, K::ComponentList, 0, true};
  };

  Builder::DeclareLocked(c, "DifRectangle", nullptr, shape, placed, {{"cornerRadius", 0.0}});
  Builder::DeclareLocked(c, "DifPolyline", nullptr, shape, with(placed, {vertices}), {});
  Builder::DeclareLocked(c, "DifLine", nullptr, shape, with(placed, {vertices}), {});
  Builder::DeclareLocked(c, "DifPoint", nullptr, shape, {position}, {});
  Builder::DeclareLocked(c, "DifArcCircle", nullptr, shape, with(placed, {startAngle, endAngle}),
                         {{"radius", 0.5}});
  Builder::DeclareLocked(c, "DifArcEllipse", nullptr, shape, with(placed, {startAngle, endAngle}),
                         {{"xRadius", 0.5}, {"yRadius", 0.5}});
  // A representation may be named (a unit of a symbol, its body style),
  // and keep the view box of the drawing it was made from (x, y, width,
  // height), which a picture of it shows.
  const std::vector<VORAttributeDeclaration> content{aggregating("geometries"),
                                                     aggregating("text"),
                                                     aggregating("pictures"),
                                                     {"name", K::String, 1, false},
                                                     {"viewBox", K::RealList, 4, false}};
  Builder::DeclareLocked(c, "DifRepresentation", nullptr, VORTraitActivation, content, {});
  Builder::DeclareLocked(c, "DifComplementaryRepresentation", nullptr, VORTraitActivation, content,
                         {});
  Builder::DeclareLocked(c, "DifCompBaseRepresentation", nullptr,
                         VORTraitRedraw | VORTraitActivation | VORTraitViewable,
                         {{"compRepresentation", K::Component, 1, true},
                          aggregating("compComplementaryRepresentation"),
                          {"currentRepresentation", K::Component, 1, false}},
                         {});
  Builder::DeclareLocked(c, "DifGroup", nullptr,
                         VORTraitGroup | VORTraitViewable | VORTraitActivation,
                         {aggregating("members")}, {});
  // A symbol container holds the graphic styles of its shapes.
  Builder::DeclareLocked(c, "DifSymbolContainer", nullptr,
                         VORTraitSymbolContainer | VORTraitViewable | VORTraitActivation,
                         {aggregating("components"),
                          {"representations", K::Component, 1, true},
                          aggregating("styles")},
                         {});
  Builder::DeclareLocked(c, "DifSymbolReference", nullptr,
                         VORTraitSymbolContainer | VORTraitStretchableParent | VORTraitViewable,
                         {aggregating("components")}, {});
  Builder::DeclareLocked(c, "DifText", nullptr, VORTraitActivation,
                         {{"text", K::String, 1, false}, position}, {});
  Builder::DeclareLocked(c, "DifPicture", nullptr, VORTraitActivation,
                         {{"source", K::String, 1, false}, position, width, height}, {});

  // What a schematic symbol library keeps besides the graphics, so that a
  // symbol read from one can be written back to it. Each type derives from
  // the drawing type it is drawn as, so that the module's behaviour of that
  // type (placement, box) is its behaviour.
  auto text = [](const char* name) { return VORAttributeDeclaration{name, K::String, 1, false}; };
  auto flag = [](const char* name) { return VORAttributeDeclaration{name, K::Boolean, 1, false}; };
  auto real = [](const char* name) { return VORAttributeDeclaration{name, K::Real, 1, false}; };
  // How a text is set: size (height, width), stroke thickness, face,
  // bold, italic, justification ("left top", ...), hidden.
  const std::vector<VORAttributeDeclaration> textLook{{"textSize", K::RealList, 2, false},
                                                      real("textThickness"),
                                                      text("fontFace"),
                                                      flag("bold"),
                                                      flag("italic"),
                                                      text("justify"),
                                                      flag("hidden")};
  Builder::DeclareLocked(c, "DifSymbolText", "DifText", 0, with(textLook, {angle}), {});
  Builder::DeclareLocked(c, "DifProperty", "DifSymbolText", 0,
                         {text("name"), flag("showName"), flag("doNotAutoplace")}, {});
  Builder::DeclareLocked(c, "DifTextBox", "DifRectangle", 0, with(textLook, {text("text")}), {});
  // A pin is drawn as its line, from the connection point (the first
  // vertex, and the point the pin aggregates) outwards.
  Builder::DeclareLocked(c, "DifPinAlternate", nullptr, 0,
                         {text("name"), text("electricalType"), text("pinStyle")}, {});
  Builder::DeclareLocked(c, "DifPin", "DifLine", 0,
                         {text("number"),
                          text("name"),
                          text("electricalType"),
                          text("pinStyle"),
                          flag("hidden"),
                          {"nameTextSize", K::RealList, 2, false},
                          {"numberTextSize", K::RealList, 2, false},
                          {"connection", K::Component, 1, true},
                          aggregating("alternates")},
                         {});
  // The stroke and fill of the shapes it lists (by reference); the ends
  // and corners of the strokes as SVG names them ("butt", "round",
  // "square"; "miter", "round", "bevel").
  Builder::DeclareLocked(c, "DifGraphicStyle", nullptr, 0,
                         {real("strokeWidth"),
                          text("strokeType"),
                          {"strokeColor", K::RealList, 4, false},
                          text("fillKind"),
                          {"fillColor", K::RealList, 4, false},
                          {"shapes", K::ComponentList, 0, false},
                          text("lineCap"),
                          text("lineJoin")},
                         {});
  Builder::DeclareLocked(
      c, "DifLibrarySymbol", "DifSymbolContainer", 0,
      {aggregating("properties"), flag("power"), flag("pinNumbersHidden"), flag("pinNamesHidden"),
       real("pinNameOffset"), flag("inBom"), flag("onBoard"), flag("excludeFromSim")},
      {});
}

Catalog& LoadedCatalog() {
  static Catalog& c = []() -> Catalog& {
    Catalog& fresh = TheCatalog();
    std::lock_guard<std::mutex> lock(fresh.mutex);
    DeclareBuiltInTypes(fresh);
    return fresh;
  }();
  return c;
}

// Declares the built-in types as the host library loads.
[[maybe_unused]] const bool g_builtInTypesDeclared = (LoadedCatalog(), true);

}  // namespace

const VORFeatureType* VORFeatureCatalog::Find(const char* name) {
  if (!name) return nullptr;
  Catalog& c = LoadedCatalog();
  std::lock_guard<std::mutex> lock(c.mutex);
  auto it = c.byName.find(name);
  return it == c.byName.end() ? nullptr : it->second;
}

std::vector<const VORFeatureType*> VORFeatureCatalog::All() {
  Catalog& c = LoadedCatalog();
  std::lock_guard<std::mutex> lock(c.mutex);
  std::vector<const VORFeatureType*> all;
  for (const auto& t : c.types) all.push_back(t.get());
  return all;
}

const VORFeatureType* VORFeatureCatalog::Declare(
    const char* name, const char* baseName, unsigned traits,
    const std::vector<VORAttributeDeclaration>& attributes,
    const std::vector<VORParameterDeclaration>& parameters) {
  Catalog& c = LoadedCatalog();
  std::lock_guard<std::mutex> lock(c.mutex);
  return VORFeatureTypeBuilder::DeclareLocked(c, name, baseName, traits, attributes, parameters);
}
