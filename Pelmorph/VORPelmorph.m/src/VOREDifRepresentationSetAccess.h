// VOREDifRepresentationSetAccess: the representations of a component symbol,
// kept by its "DifCompBaseRepresentation" feature: the main representation,
// the complementary ones and the current one. Nothing ties the three
// together; each operation reads or writes its own attribute only.
#pragma once

#include "VORIDifRepresentationSetAccess.h"
#include "VORPelmorphModule.h"

class VOREDifRepresentationSetAccess : public VORIDifRepresentationSetAccess {
  VORDeclareExtensionClass(VOREDifRepresentationSetAccess);

 public:
  /// Makes `representation` the main one; no event. E_UNEXPECTED after a
  /// report, with nothing written, for a null handle or a feature without
  /// the attribute; E_UNEXPECTED after a report when the write is refused.
  HRESULT SetRepresentation(const VORBaseUnknown_var& representation) override;
  /// Appends `representation` to the complementary ones and asks the set
  /// for one redraw. E_UNEXPECTED after a report when the append is refused
  /// or the set cannot be redrawn (the representation then stays added).
  HRESULT AddComplementaryRepresentation(const VORBaseUnknown_var& representation) override;
  /// The main representation as its VORIDifRepresentationAccess; null,
  /// silently, when the set has none, and null after a report when the set
  /// has no attribute access or the value is no representation.
  VORBaseUnknown_var GetRepresentation() override;
  /// The complementary representations in list order; an empty list after
  /// a report when they cannot be read.
  VORListValVORBaseUnknown_var GetComplementaryRepresentations() override;
  /// The current representation as it is stored; null when it is unset,
  /// and null after a report when the set lacks the attribute.
  VORBaseUnknown_var GetCurrentRepresentation() override;
  /// Makes `representation` the current one, or unsets it for a null
  /// handle; S_OK whatever the feature modeler answers, no event, no check
  /// of membership. E_UNEXPECTED after a report when the set lacks the
  /// attribute.
  HRESULT SetCurrentRepresentation(const VORBaseUnknown_var& representation) override;
};
