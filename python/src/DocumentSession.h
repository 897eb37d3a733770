// DocumentSession: a symbol document opened from Python, and what keeps
// its use from Python sound.
//
// - The document lives as long as its session, and the session as long as
//   the Python document or any feature object taken from it. Close ends
//   the document at once: what still holds the session then raises
//   pelmorph.ClosedError instead of touching it.
// - The features handed out to Python are held here (one reference each)
//   until the document closes, so that a feature object never points at a
//   freed feature, even one deleted and dropped from the history; a feature
//   the container no longer holds raises pelmorph.RemovedError when used.
// - One lock keeps a change apart from every read: a Python thread reads
//   under Read, changes under Write. Python code runs under the GIL, but
//   loading, saving, importing and rendering run without it, so that other
//   threads go on meanwhile; a lock that is taken is waited for with the
//   GIL released, and nothing waits for the GIL while it holds the lock.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ImportFormats.h"
#include "SymbolDocument.h"

class DocumentSession : public std::enable_shared_from_this<DocumentSession> {
 public:
  /// Reads `path` as the tool does (a symbol document, or a file of a
  /// format the import table knows, by its content) with the GIL released,
  /// and turns its undo history on. Throws DocumentError.
  static std::shared_ptr<DocumentSession> Open(const std::string& path,
                                               const ImportOptions& options);
  /// An empty document: no symbol yet, its history on.
  static std::shared_ptr<DocumentSession> New();
  ~DocumentSession();

  DocumentSession(const DocumentSession&) = delete;
  DocumentSession& operator=(const DocumentSession&) = delete;

  /// The name messages and repr use: the path as given, or "<new>".
  const std::string& Name() const { return _name; }
  /// Whether the document came from another format (it is then saved only
  /// to a path given).
  bool Imported() const { return _imported; }
  /// What the import said of what it left out or approximated.
  const std::vector<std::string>& Notes() const { return _notes; }
  bool Closed() const { return !_document; }
  /// After a save to `path`: the document is that file now. Under Write.
  void SavedAs(const std::string& path) {
    _name = path;
    _imported = false;
  }

  /// Ends the document: every open transaction of the session ends, the
  /// features held for Python are let go, then the document. Closing
  /// again does nothing.
  void Close();

  /// The lock, for one read (shared) or one change (exclusive), taken for
  /// the life of the object. Raises pelmorph.ClosedError (a Python error)
  /// when the document is closed. Called with the GIL held.
  template <bool kExclusive>
  class Locked {
   public:
    explicit Locked(DocumentSession& session);
    ~Locked() { Unlock(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    SymbolDocument& Document() const { return *_session._document; }

   private:
    bool TryLock();
    void Lock();
    void Unlock();
    DocumentSession& _session;
  };
  using Read = Locked<false>;
  using Write = Locked<true>;

  /// `feature` held for Python until the document closes; the same
  /// pointer back. Under Read or Write.
  VORISpecObject* Hold(VORISpecObject* feature);

  /// The transaction Python opened on this document (`with
  /// doc.transaction()`), if any: how many undo steps the history had when
  /// it began. Under Write.
  bool InTransaction() const { return _transactionSteps >= 0; }
  void BeganTransaction(int undoSteps) { _transactionSteps = undoSteps; }
  int TransactionSteps() const { return _transactionSteps; }
  void EndedTransaction() { _transactionSteps = -1; }

 private:
  DocumentSession(std::unique_ptr<SymbolDocument> document, std::string name, bool imported,
                  std::vector<std::string> notes);
  void Release();

  std::unique_ptr<SymbolDocument> _document;  // null once closed
  std::string _name;
  bool _imported = false;
  std::vector<std::string> _notes;
  std::shared_mutex _lock;
  std::unordered_map<VORISpecObject*, VORISpecObject_var> _held;
  int _transactionSteps = -1;
};
