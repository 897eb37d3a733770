// FeatureKinds: what kind of feature a document feature is, in the terms
// the tool's commands and reports use, and how numbers are written for
// people (the JSON forms keep full precision).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "VORFeatureCatalog.h"
#include "VORISpecObject.h"
#include "VORMath.h"

struct FeatureKinds {
  static std::string TypeOf(VORISpecObject* feature) {
    return feature ? feature->GetFeatureTypeName() : "";
  }
  /// The catalog's type `name`, or null. The few types a document uses
  /// are kept at hand: a million features ask the catalog a few times.
  static const VORFeatureType* Declared(const std::string& name) {
    thread_local std::vector<const VORFeatureType*> seen;
    for (const VORFeatureType* type : seen)
      if (type->Name() == name) return type;
    const VORFeatureType* type = VORFeatureCatalog::Find(name.c_str());
    if (type) seen.push_back(type);
    return type;
  }
  /// The built-in type `type` is drawn as: itself, or the type it derives
  /// from at the root of its bases (a DifPin is a DifLine, a DifProperty
  /// a DifText). Empty for an undeclared type.
  static std::string DrawnAs(const std::string& type) {
    const VORFeatureType* declared = Declared(type);
    if (!declared) return std::string();
    while (declared->Base()) declared = declared->Base();
    return declared->Name();
  }
  /// Whether the catalog's type `type` is `base` or derives from it (a
  /// DifPin is a DifLine, a DifTextBox a DifRectangle). What a feature is
  /// asked or told follows from this, never from its type's name alone, so
  /// that a type derived from another behaves as its base does.
  static bool Is(const std::string& type, const char* base) {
    for (const VORFeatureType* t = Declared(type); t; t = t->Base())
      if (t->Name() == base) return true;
    return false;
  }
  static bool HasTrait(const std::string& type, VORFeatureTrait trait) {
    const VORFeatureType* declared = Declared(type);
    return declared && declared->HasTrait(trait);
  }
  /// A 2D shape: rectangle, polyline, line, point or arc.
  static bool IsShape(const std::string& type) { return HasTrait(type, VORTraitShape2D); }
  static bool IsPoint(const std::string& type) { return Is(type, "DifPoint"); }
  static bool IsRectangle(const std::string& type) { return Is(type, "DifRectangle"); }
  static bool IsArcCircle(const std::string& type) { return Is(type, "DifArcCircle"); }
  static bool IsArcEllipse(const std::string& type) { return Is(type, "DifArcEllipse"); }
  static bool IsArc(const std::string& type) { return IsArcCircle(type) || IsArcEllipse(type); }
  /// Polylines and lines, and what derives from them: drawn through
  /// vertices in their own frame.
  static bool HasVertices(const std::string& type) {
    return Is(type, "DifPolyline") || Is(type, "DifLine");
  }
  /// A pin of a schematic symbol: a line with a connection point.
  static bool IsPin(const std::string& type) { return Is(type, "DifPin"); }
  static bool IsRepresentation(const std::string& type) {
    return Is(type, "DifRepresentation") || Is(type, "DifComplementaryRepresentation");
  }
  static bool IsRepresentationSet(const std::string& type) {
    return Is(type, "DifCompBaseRepresentation");
  }
  /// What answers the host's group interface (DifGroup).
  static bool IsGroup(const std::string& type) { return HasTrait(type, VORTraitGroup); }
  /// What answers the host's symbol container interface (DifSymbolContainer,
  /// DifSymbolReference).
  static bool IsSymbolContainer(const std::string& type) {
    return HasTrait(type, VORTraitSymbolContainer);
  }
  static bool IsText(const std::string& type) { return Is(type, "DifText"); }
  static bool IsPicture(const std::string& type) { return Is(type, "DifPicture"); }

  /// Whether the module's GetOwner names an owner for `shape` (else it
  /// reports and gives none); when not, `why` says so in plain words. A
  /// shape's owner is the representation set its representation lies in,
  /// or its group or symbol container; a point's is its symbol container.
  static bool OwnerKnown(VORISpecObject* shape, std::string* why) {
    VORISpecObject_var parent = VORTakeHandedOut<VORISpecObject_var>(shape->GetParentFeature());
    if (!parent) {
      *why = "it lies in no representation, group or symbol container";
      return false;
    }
    const std::string type = TypeOf(parent);
    if (IsPoint(TypeOf(shape))) {
      if (IsSymbolContainer(type)) return true;
      *why = "a point's owner is its symbol container, and it lies in " + Named(parent);
      return false;
    }
    if (IsGroup(type) || IsSymbolContainer(type)) return true;
    if (IsRepresentation(type)) {
      VORISpecObject_var set = VORTakeHandedOut<VORISpecObject_var>(parent->GetParentFeature());
      if (set && IsRepresentationSet(TypeOf(set))) return true;
      *why = "its representation " + std::string(parent->GetFeatureId()) +
             " lies in no representation set";
      return false;
    }
    *why =
        "it lies in " + Named(parent) + ", which is no representation, group or symbol container";
    return false;
  }

  /// "valve.main, a DifRepresentation".
  static std::string Named(VORISpecObject* feature) {
    if (!feature) return "nothing";
    std::string type = TypeOf(feature);
    const char* article =
        !type.empty() && std::string("AEIOU").find(type[0]) != std::string::npos ? "an " : "a ";
    return std::string(feature->GetFeatureId()) + ", " + article + type;
  }
};

/// Numbers as people read them: ten significant digits, no "-0".
inline std::string PlainNumber(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.10g", value);
  std::string text = buffer;
  return text == "-0" ? "0" : text;
}

inline std::string PlainPoint(double x, double y) {
  return "(" + PlainNumber(x) + ", " + PlainNumber(y) + ")";
}

inline std::string PlainMatrix(const VORMathTransformation2D& m) {
  std::string text = "[";
  for (int i = 0; i < 6; ++i) text += (i ? ", " : "") + PlainNumber(m.Coef(i));
  return text + "]";
}
