// VORFeature: the interfaces a feature answers. Those it answers itself
// (its facets, the tear-offs its type's traits give) are told apart by a
// filter; every other query finds what the feature keeps, then the
// dictionary's extensions of its type.
#include <cstdint>
#include <new>

#include "VORDictionary.h"
#include "VORFeature.h"
#include "VORFeatureTearOff.h"
#include "VORSymbolInterfaces.h"
#include "VORTie.h"

namespace {

// What a feature answers itself, for each interface it answers so.
enum class OwnAnswer {
  kAttrAccess,
  kSpecObject,
  kRecorder,
  kFeature,
  kShape2D,  // tear-offs, by the type's traits
  kStretchable,
  kGroup,
  kSymbolContainer,
  kActivation,
  kRedraw,
  kPathFromView
};

struct OwnInterface {
  const IID* iid;
  OwnAnswer answer;
};

// Every interface a feature answers itself, once; everything else comes
// from the extensions the dictionary holds for its type. The filter below
// is made from this table, so an interface added here is also one that the
// filter lets through.
const OwnInterface kOwnInterfaces[] = {
    {&IID_VORISpecAttrAccess, OwnAnswer::kAttrAccess},
    {&IID_VORISpecObject, OwnAnswer::kSpecObject},
    {&IID_VORIDibModificationRecorder, OwnAnswer::kRecorder},
    {&IID_VORBaseUnknown, OwnAnswer::kFeature},
    {&IID_VORIDif2DShape, OwnAnswer::kShape2D},
    {&IID_VORIDifStretchableComponent, OwnAnswer::kStretchable},
    {&IID_VORIDifGroup, OwnAnswer::kGroup},
    {&IID_VORIDifSymbolContainer, OwnAnswer::kSymbolContainer},
    {&IID_VORIDibComponentActivation, OwnAnswer::kActivation},
    {&IID_VORIRedrawEvent, OwnAnswer::kRedraw},
    {&IID_VORIDibBuildPathFromView, OwnAnswer::kPathFromView},
};

// Made of the same bits as the filters of the extension tables, so that a
// query computes its bit once.
std::uint64_t OwnInterfaceFilter() {
  std::uint64_t filter = 0;
  for (const OwnInterface& own : kOwnInterfaces) filter |= VORMetaClass::InterfaceBit(*own.iid);
  return filter;
}

// The interfaces of the table above as a 64-bit filter. Most queries of a
// feature are for the extensions the dictionary holds; a query whose bit is
// clear skips the comparisons with the table and goes to what the feature
// keeps at once. A set bit only means "compare": the table decides.
// Computed when the library loads: the identifiers are constants, set
// before any code runs.
const std::uint64_t kOwnInterfaceFilter = OwnInterfaceFilter();

}  // namespace

// The path to what the feature keeps is kept free of the registers and
// stack frame the comparisons need.
HRESULT VORFeature::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  const std::uint32_t hash = VORMetaClass::InterfaceHash(iid);
  const std::uint64_t bit = std::uint64_t{1} << (hash >> 26);  // InterfaceBit(iid)
  if (!(kOwnInterfaceFilter & bit)) {
    // Most queries find what the feature keeps, without the dictionary.
    if (VORBaseUnknown* kept = FindKept(iid, hash)) {
      *out = kept;
      return S_OK;
    }
    return QueryExtensionRows(iid, bit, out);
  }
  return QueryOwnInterface(iid, out);
}

__attribute__((noinline)) HRESULT VORFeature::QueryExtensionRows(const IID& iid, std::uint64_t bit,
                                                                 void** out) {
  // A query of an interface no extension row of the type names ends here,
  // on the tables as published now (a row registered later is found by the
  // next query).
  const VORMetaClass* lateType = _type->LateType();
  if (!lateType || !lateType->HasExtensionInChain(iid, bit)) return E_NOINTERFACE;
  return kvr::internal::QueryExtensionRows(this, lateType, iid, out);
}

__attribute__((noinline)) HRESULT VORFeature::QueryOwnInterface(const IID& iid, void** out) {
  const OwnInterface* own = nullptr;
  for (const OwnInterface& row : kOwnInterfaces)
    if (*row.iid == iid) {
      own = &row;
      break;
    }
  // Everything else (and a trait interface the type lacks) comes from the
  // dictionary's extensions of the late type and its bases.
  if (!own) return kvr::internal::QueryExtension(this, _type->LateType(), iid, out);
  VORBaseUnknown* answer = nullptr;
  switch (own->answer) {
    case OwnAnswer::kAttrAccess:
      answer = &_attrAccess;
      break;
    case OwnAnswer::kSpecObject:
      answer = &_specObject;
      break;
    case OwnAnswer::kRecorder:
      answer = &_recorder;
      break;
    case OwnAnswer::kFeature:
      answer = this;
      break;
    default:
      break;
  }
  if (answer) {
    AddRef();
    *out = answer;
    return S_OK;
  }
  // Interfaces given by the type's traits: tear-offs, made per query.
  VORBaseUnknown* tearOff = nullptr;
  try {
    switch (own->answer) {
      case OwnAnswer::kShape2D:
        if (_type->HasTrait(VORTraitShape2D)) tearOff = new VORFeatureTearOff<VORIDif2DShape>(this);
        break;
      case OwnAnswer::kStretchable:
        if (ParentHasTrait(VORTraitStretchableParent))
          tearOff = new VORFeatureTearOff<VORIDifStretchableComponent>(this);
        break;
      case OwnAnswer::kGroup:
        if (_type->HasTrait(VORTraitGroup)) tearOff = new VORFeatureTearOff<VORIDifGroup>(this);
        break;
      case OwnAnswer::kSymbolContainer:
        if (_type->HasTrait(VORTraitSymbolContainer))
          tearOff = new VORFeatureTearOff<VORIDifSymbolContainer>(this);
        break;
      case OwnAnswer::kActivation:
        if (_type->HasTrait(VORTraitActivation)) tearOff = new VORFeatureActivation(this);
        break;
      case OwnAnswer::kRedraw:
        if (_type->HasTrait(VORTraitRedraw)) tearOff = new VORFeatureRedraw(this);
        break;
      case OwnAnswer::kPathFromView:
        if (_type->HasTrait(VORTraitViewable)) tearOff = new VORFeaturePathFromView(this);
        break;
      default:
        break;
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (tearOff) {
    *out = tearOff;
    return S_OK;
  }
  return kvr::internal::QueryExtension(this, _type->LateType(), iid, out);
}
