// DibShapeRepServices: cloning a feature into another container, and giving
// one representation set clones of the representations of another.
#include "DibShapeRepServices.h"

#include "VORDibServices.h"
#include "VORIContainer.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VOROsmCloningService.h"
#include "VORPelmorphAssertion.h"

DibShapeRepServices& DibShapeRepServices::operator=(const DibShapeRepServices&) = default;
DibShapeRepServices& DibShapeRepServices::operator=(DibShapeRepServices&&) = default;

namespace {

/// Sees every pair of a cloned feature and its clone: keeps the clone of
/// the source, and activates every accompanying clone that can be
/// activated. The source's own clone is activated by whoever attaches it.
class CloneVisitor : public VOROsmCloningService::Visitor {
 public:
  explicit CloneVisitor(const VORBaseUnknown_var& source) : _result(), _source(source) {}

  HRESULT Visit(VORBaseUnknown* item, VORBaseUnknown* itemClone) override {
    if (item && item->IsEqual(_source.GetPointer())) {
      _result = itemClone;
      return S_OK;
    }
    VORIDibComponentActivation_var activation(itemClone);
    VORCheck(!activation || SUCCEEDED(activation->Activate()), E_UNEXPECTED);
    return S_OK;
  }

  const VORBaseUnknown_var& Result() const { return _result; }

 private:
  VORBaseUnknown_var _result;
  VORBaseUnknown_var _source;
};

}  // namespace

VORISpecObject_var DibShapeRepServices::CloneFeature(VORBaseUnknown* feature,
                                                     VORBaseUnknown* target) {
  VORISpecObject_var source(feature);
  VORCheckPointer(source, VORISpecObject_var());
  // The clone goes into the target itself when it is a container, else
  // into the container that holds the target.
  VORIContainer_var container(target);
  if (!container) {
    VORISpecObject_var targetFeature(target);
    VORCheckPointer(targetFeature, VORISpecObject_var());
    container = VORTakeHandedOut<VORIContainer_var>(targetFeature->GetContainer());
    VORCheckPointer(container, VORISpecObject_var());
  }

  VOROsmCloningService cloning;
  VORCheck(SUCCEEDED(cloning.OpenTransaction(source, container)), VORISpecObject_var());
  VORCheck(SUCCEEDED(cloning.AddFeatureToClone(source, container)), VORISpecObject_var());
  VORCheck(SUCCEEDED(cloning.Clone()), VORISpecObject_var());
  CloneVisitor visitor(source);
  VORCheck(SUCCEEDED(cloning.VisitAssociations(visitor)), VORISpecObject_var());
  VORISpecObject_var clone(visitor.Result());
  VORCheckPointer(clone, VORISpecObject_var());
  return clone;
}

HRESULT DibShapeRepServices::CloneRepresentations(VORBaseUnknown* source, VORBaseUnknown* target) {
  if (!source || !target) {
    ReportAssertionFailure("ON POINTER ", "", __FILE__, __LINE__);
    return E_UNEXPECTED;
  }
  VORIDifRepresentationSetAccess_var sourceSet(source);
  VORCheckPointer(sourceSet, E_UNEXPECTED);
  VORBaseUnknown_var main = sourceSet->GetRepresentation();
  VORCheckPointer(main, E_UNEXPECTED);
  VORISpecObject_var targetFeature(target);
  VORCheckPointer(targetFeature, E_UNEXPECTED);
  VORIDifRepresentationSetAccess_var targetSet(targetFeature.GetPointer());
  VORCheckPointer(targetSet, E_UNEXPECTED);
  // Nothing is cloned unless the clones have somewhere to go.
  VORIContainer_var container(target);
  if (!container) container = VORTakeHandedOut<VORIContainer_var>(targetFeature->GetContainer());
  VORCheckPointer(container, E_UNEXPECTED);

  // The main representation: its content is activated while it is cloned,
  // the representation itself once it is attached.
  VORISpecObject_var clone = CloneFeature(main, target);
  VORCheckPointer(clone, E_UNEXPECTED);
  VORCheck(SUCCEEDED(targetSet->SetRepresentation(clone)), E_UNEXPECTED);
  VORIDibComponentActivation_var activation(clone.GetPointer());
  VORCheckPointer(activation, E_UNEXPECTED);
  VORCheck(SUCCEEDED(activation->Activate()), E_UNEXPECTED);

  // The complementary representations go behind those the target already
  // has, in the source's order; one that cannot be cloned is left out.
  VORListValVORBaseUnknown_var complementary = sourceSet->GetComplementaryRepresentations();
  for (int i = 1; i <= complementary.Size(); ++i) {
    VORISpecObject_var representation(complementary[i]->GetImpl(0));
    VORCheckPointer(representation, E_UNEXPECTED);
    VORISpecObject_var complementaryClone = CloneFeature(representation, target);
    if (!complementaryClone) {
      VORReportNullPointer();
      continue;
    }
    const HRESULT added = targetSet->AddComplementaryRepresentation(complementaryClone);
    VORCheck(SUCCEEDED(added), E_UNEXPECTED);
    VORIDibComponentActivation_var cloneActivation(complementaryClone.GetPointer());
    VORCheckPointer(cloneActivation, E_UNEXPECTED);
    VORCheck(SUCCEEDED(cloneActivation->Activate()), E_UNEXPECTED);
  }
  return S_OK;
}
