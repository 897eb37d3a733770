// ImportStep: an import into a document as one undo step, taken back whole
// when the import fails.
//
// While it lives, what is made is one transaction of the document's
// history (ShapeMaker::Batch). Unless Done is called, its end discards
// every feature made since it began while that step is still open, so
// that the history keeps no trace of them (no step to undo, nothing to
// redo), and drops the symbols the import added.
#pragma once

#include <new>
#include <vector>

#include "ShapeMaker.h"
#include "SymbolDocument.h"
#include "VORFeatureContainer.h"

class ImportStep {
 public:
  explicit ImportStep(SymbolDocument& document)
      : _document(document),
        _batch(document),
        _symbols(document.Symbols().size()),
        _features(document.Container()->CountFeatures()) {}
  ~ImportStep() {
    if (_done) return;
    try {
      // What the import made: the container's features after those it held.
      std::vector<VORISpecObject*> made;
      VORIContainer* container = _document.Container();
      for (int i = _features + 1; i <= container->CountFeatures(); ++i)
        made.push_back(container->GetFeature(i));
      VORIContainerRemoval_var removal(container);
      if (removal && !made.empty())
        removal->DiscardFeatures(made.data(), static_cast<int>(made.size()));
    } catch (const std::bad_alloc&) {
      // No room to name them: what was made stays, and saving adopts it.
    }
    _document.DropSymbols(_symbols);
  }
  ImportStep(const ImportStep&) = delete;
  ImportStep& operator=(const ImportStep&) = delete;

  /// Keeps what was made, as one step; nothing may fail after it.
  void Done() { _done = true; }

 private:
  SymbolDocument& _document;
  ShapeMaker::Batch _batch;
  std::size_t _symbols;
  int _features;
  bool _done = false;
};
