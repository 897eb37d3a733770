// ImportStep: an import into a document as one undo step, taken back when
// the import fails.
//
// While it lives, what is made is one transaction of the document's
// history. Unless Done is called, its end drops the symbols the import
// listed and undoes the step (where the history is on; a new document is
// dropped whole by its caller).
#pragma once

#include <optional>

#include "SymbolDocument.h"
#include "VORFeatureContainer.h"

class ImportStep {
 public:
  explicit ImportStep(SymbolDocument& document)
      : _document(document),
        _history(document.Container()),
        _symbols(document.Symbols().size()),
        _transaction(std::in_place, _history) {}
  ~ImportStep() {
    if (_done) return;
    _document.Symbols().resize(_symbols);
    _transaction.reset();
    if (_history && _history->IsUndoEnabled()) _history->Undo();
  }
  ImportStep(const ImportStep&) = delete;
  ImportStep& operator=(const ImportStep&) = delete;

  /// Keeps what was made: the step is closed, not undone.
  void Done() {
    _done = true;
    _transaction.reset();
  }

 private:
  SymbolDocument& _document;
  VORIDibUndoHistory_var _history;
  std::size_t _symbols;
  std::optional<VORUndoTransaction> _transaction;
  bool _done = false;
};
