// A document opened from Python: its life, its lock and what it holds.
#include "DocumentSession.h"

#include "DocumentLoader.h"
#include "ImportCommand.h"
#include "PythonValues.h"
#include "VORFeatureContainer.h"

namespace py = pybind11;

DocumentSession::DocumentSession(std::unique_ptr<SymbolDocument> document, std::string name,
                                 bool imported, std::vector<std::string> notes)
    : _document(std::move(document)),
      _name(std::move(name)),
      _imported(imported),
      _notes(std::move(notes)) {
  // Goes through `_document`, since the parameter has been moved from by now.
  VORIDibUndoHistory_var history(_document->Container());
  if (history) history->EnableUndo(true);
}

// No lock is needed: the last owner is gone, so no other thread can be using the session.
DocumentSession::~DocumentSession() { Release(); }

std::shared_ptr<DocumentSession> DocumentSession::Open(const std::string& path,
                                                       const ImportOptions& options) {
  std::unique_ptr<SymbolDocument> document;
  ImportReport report;
  bool imported = false;
  {
    // If the import throws, leaving this block takes the GIL back before the exception reaches
    // Python.
    py::gil_scoped_release unlocked;
    document = ImportCommand::Open(path, options, &report, nullptr, &imported);
  }
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<DocumentSession>(
      new DocumentSession(std::move(document), path, imported, std::move(report.notes)));
}

std::shared_ptr<DocumentSession> DocumentSession::New() {
  VORIContainer_var container = VORFeatureContainer::New();
  if (!container) throw std::bad_alloc();
  const std::string name = "<new>";
  return std::shared_ptr<DocumentSession>(
      new DocumentSession(std::make_unique<SymbolDocument>(name, container), name, false, {}));
}

// Safe to repeat: after Close, the destructor finds no document and returns. An open transaction
// ends while its container still exists.
void DocumentSession::Release() {
  if (!_document) return;
  if (InTransaction()) {
    VORIDibUndoHistory_var history(_document->Container());
    if (history) history->EndTransaction();
    EndedTransaction();
  }
  // Python's holds go first, so that the features go with their container.
  _held.clear();
  _document.reset();
}

void DocumentSession::Close() {
  // Tested first because Write raises ClosedError on a closed document.
  if (!_document) return;
  Write lock(*this);
  // The lock belongs to the session, not to the document, so it can still be released afterwards.
  Release();
}

VORISpecObject* DocumentSession::Hold(VORISpecObject* feature) {
  // A feature already held keeps its one entry. This changes the map even under a shared Read, so
  // callers must hold the GIL, which keeps two readers apart.
  if (feature) _held.try_emplace(feature, feature);
  return feature;
}

template <bool kExclusive>
bool DocumentSession::Locked<kExclusive>::TryLock() {
  return kExclusive ? _session._lock.try_lock() : _session._lock.try_lock_shared();
}

template <bool kExclusive>
void DocumentSession::Locked<kExclusive>::Lock() {
  if (kExclusive)
    _session._lock.lock();
  else
    _session._lock.lock_shared();
}

template <bool kExclusive>
void DocumentSession::Locked<kExclusive>::Unlock() {
  if (kExclusive)
    _session._lock.unlock();
  else
    _session._lock.unlock_shared();
}

template <bool kExclusive>
DocumentSession::Locked<kExclusive>::Locked(DocumentSession& session) : _session(session) {
  if (!session._document) PythonValues::RaiseClosed("document", session._name);
  if (!TryLock()) {
    // A save, a drawing or a close holds it, without the GIL: wait
    // without it too.
    py::gil_scoped_release unlocked;
    Lock();
  }
  // Asked again because a close may have finished during the wait. The destructor does not run
  // when a constructor throws, hence the explicit Unlock.
  if (!session._document) {
    Unlock();
    PythonValues::RaiseClosed("document", session._name);
  }
}

// The members are defined in this file, so both forms are instantiated here for the others to link
// against.
template class DocumentSession::Locked<false>;
template class DocumentSession::Locked<true>;
