// VOROsmCloningService: clones features with their aggregated content.
//
// OpenTransaction names the source and the container that receives the
// clones; AddFeatureToClone adds a feature to clone; Clone copies each
// added feature and everything it aggregates (attribute values, knowledge
// parameters, aggregated features) into the container as new features.
// References to features inside the cloned set are re-pointed to their
// clones; references outside it are kept. VisitAssociations calls the
// visitor once per pair of a cloned feature and its clone, the added
// features included.
#pragma once

#include <vector>

#include "VORIContainer.h"

class VORFeature;

class ExportedByVORHost VOROsmCloningService {
 public:
  class ExportedByVORHost Visitor {
   public:
    virtual ~Visitor();
    virtual HRESULT Visit(VORBaseUnknown* item, VORBaseUnknown* itemClone) = 0;
  };

  VOROsmCloningService();
  ~VOROsmCloningService();
  VOROsmCloningService(const VOROsmCloningService&) = delete;
  VOROsmCloningService& operator=(const VOROsmCloningService&) = delete;

  /// E_INVALIDARG when either is null or `container` is no container;
  /// E_UNEXPECTED when a transaction is already open.
  HRESULT OpenTransaction(VORBaseUnknown* source, VORBaseUnknown* container);
  /// E_INVALIDARG when `feature` is no feature of the host, or `container`
  /// is neither null nor the transaction's container (every clone goes
  /// there); E_UNEXPECTED outside a transaction; E_OUTOFMEMORY.
  HRESULT AddFeatureToClone(VORBaseUnknown* feature, VORBaseUnknown* container);
  /// Makes the clones, once: one change of the container's undo history.
  /// E_UNEXPECTED outside a transaction, when
  /// nothing was added or after a first Clone; E_FAIL when the container
  /// makes a feature that is no host feature, E_OUTOFMEMORY when it makes
  /// none or memory runs out: the clones made so far are then taken out of
  /// a host container again (with their journal entries), and Clone may
  /// be called again.
  HRESULT Clone();
  /// Visits the pairs in pre-order (each added feature, then what it
  /// aggregates, in declaration and list order). The visitor's first
  /// negative result stops the visit and is returned; E_UNEXPECTED before
  /// Clone.
  HRESULT VisitAssociations(Visitor& visitor);

 private:
  struct Pair {
    VORBaseUnknown_var item;
    VORBaseUnknown_var clone;
  };
  /// Clone's work; `clones` receives each clone as soon as it is made.
  HRESULT CloneInto(std::vector<VORFeature*>& clones);
  VORIContainer_var _container;
  VORBaseUnknown_var _source;
  std::vector<VORBaseUnknown_var> _toClone;
  std::vector<Pair> _pairs;
  bool _open = false;
  bool _cloned = false;
};
