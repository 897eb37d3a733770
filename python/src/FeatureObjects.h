// FeatureObjects: the Python objects of a document's features, one Python
// class per feature type of the catalog (pelmorph.Rectangle for
// "DifRectangle", pelmorph.Symbol for "DifSymbolContainer", ...), each
// derived from the class of the type it derives from, all from
// pelmorph.Feature.
//
// Reads go through the module's operations (position, width, box, ...)
// under the document's read lock; writes run the command of the tool's
// command table that sets the value (its row's `field`), so that a write
// from Python is the same call, with the same refusals, as a line of
// `pelmorph run`, and one undo step.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "DocumentSession.h"

/// A feature as Python holds it: its session, and the feature, which the
/// session holds while the document is open.
struct FeatureRef {
  FeatureRef() = default;
  FeatureRef(const FeatureRef&) = delete;
  FeatureRef& operator=(const FeatureRef&) = delete;
  virtual ~FeatureRef() = default;

  std::shared_ptr<DocumentSession> session;
  VORISpecObject* feature = nullptr;
  std::string id;  ///< as it was when handed out, for messages after the end
};

/// A feature as handed out under a document's lock: enough to make its
/// Python object once the lock is let go. No Python object is made, and
/// no Python code runs, while a document's lock is held (a collection
/// could run a __del__ that uses the document).
struct HandedFeature {
  VORISpecObject* feature = nullptr;  ///< null: None
  std::string id;
  std::size_t cls = 0;  ///< its class, by index
};

class FeatureObjects {
 public:
  /// Adds the feature classes to `module`.
  static void Bind(pybind11::module_& module);
  /// `feature` (or null) held by `session` until the document closes,
  /// with what its Python object needs. Under the session's Read or Write,
  /// with the GIL held (which keeps two threads from holding at once).
  static HandedFeature Hand(DocumentSession& session, VORISpecObject* feature);
  /// The Python object of a handed feature, of the class of its type (None
  /// for none). Without the document's lock.
  static pybind11::object Make(const std::shared_ptr<DocumentSession>& session,
                               const HandedFeature& handed);
  /// The feature a Python feature object names, when it is one of
  /// `session`'s (null when `object` is no feature object); raises
  /// ValueError for a feature of another document. Without the lock: the
  /// caller checks under it that the document still holds the feature.
  static VORISpecObject* FeatureOf(pybind11::handle object, const DocumentSession& session,
                                   std::string* id);
  /// Whether `document` holds `feature` now (not deleted, its making not
  /// undone), as SymbolDocument::Holds says, from the container the
  /// feature has only while it is held: a pointer compared, where the look
  /// up of its id would hash it (a tenth of a box read from Python).
  static bool Held(const SymbolDocument& document, VORISpecObject* feature);
  /// The name of the Python class for feature type `type` ("Rectangle").
  static std::string ClassName(const std::string& type);
};
