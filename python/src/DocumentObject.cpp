// pelmorph.Document: reading, saving, drawing and closing a document, its
// transactions, and the functions that open and make documents.
#include "DocumentObject.h"

#include <pybind11/stl.h>

#include <cmath>
#include <optional>
#include <unordered_set>

#include "CommandCalls.h"
#include "DocumentSession.h"
#include "DocumentWriter.h"
#include "FeatureKinds.h"
#include "FeatureObjects.h"
#include "ImportCommand.h"
#include "OutputFile.h"
#include "PngPicture.h"
#include "PythonValues.h"
#include "ShapeMaker.h"
#include "SvgRenderer.h"
#include "VORFeatureContainer.h"
#include "VORLogs.h"

namespace py = pybind11;

namespace {

using Session = std::shared_ptr<DocumentSession>;

// A path (a str, bytes or an os.PathLike) as the tool takes it. A NUL,
// which would end the path early and so name another file, and a name
// that is not UTF-8 raise ValueError.
std::string PathOf(py::handle path) {
  // `text` must outlive `bytes`, which points into it, until `named` has copied the characters. On
  // POSIX, fsdecode turns a byte it cannot decode into a lone surrogate (0xFF becomes U+DCFF where
  // names are UTF-8); such a string has no UTF-8 form and is refused just below.
  py::object text = py::module_::import("os").attr("fsdecode")(path);
  Py_ssize_t size = 0;
  const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (!bytes) {
    // The failed conversion left a Python error set. It goes before repr runs, since Python code
    // must not be called with an error pending, and the ValueError takes its place.
    PyErr_Clear();
    PythonValues::Raise(PyExc_ValueError,
                        "the path " + std::string(py::str(py::repr(path))) + " is not UTF-8");
  }
  // Built with its length, not as a C string: a path of "a", NUL, "b" keeps its three characters,
  // so the search below meets the NUL. From the pointer alone it would become "a" and pass.
  std::string named(bytes, static_cast<std::size_t>(size));
  if (named.find('\0') != std::string::npos)
    PythonValues::Raise(PyExc_ValueError, "the path " + std::string(py::str(py::repr(path))) +
                                              " holds a NUL character");
  return named;
}

// The features of the document in document order: each symbol's, as saved,
// then those no symbol lists, in the order they were made. Under the lock.
std::vector<HandedFeature> Features(DocumentSession& session, SymbolDocument& document,
                                    bool (*wanted)(VORISpecObject*)) {
  // `wanted` picks the features to give, null for no filter. Each chosen one goes through
  // FeatureObjects::Hand here, while the caller's lock still keeps the document from changing.
  std::vector<HandedFeature> features;
  std::unordered_set<VORISpecObject*> listed;
  for (const SymbolDocument::Symbol& symbol : document.Symbols())
    for (const VORISpecObject_var& feature : symbol.features) {
      VORISpecObject* f = static_cast<VORISpecObject*>(feature);
      // A feature the document no longer holds is passed over before it is marked. `insert` gives
      // false the second time, so a feature listed by two symbols comes once, at its first place.
      // Marking goes before `wanted`, so that one the filter turns down here is not asked about
      // again below.
      if (!FeatureObjects::Held(document, f) || !listed.insert(f).second) continue;
      if (!wanted || wanted(f)) features.push_back(FeatureObjects::Hand(session, f));
    }
  VORIContainer* container = document.Container();
  const int count = container->CountFeatures();
  // The container counts its features from 1, so the last index is `count` itself.
  for (int i = 1; i <= count; ++i) {
    VORISpecObject* f = container->GetFeature(i);
    if (f && !listed.count(f) && (!wanted || wanted(f)))
      features.push_back(FeatureObjects::Hand(session, f));
  }
  return features;
}

// The id a str names, false when it can name none: a lone surrogate has
// no UTF-8 form, and no id holds a NUL.
bool IdOf(py::handle key, std::string* id) {
  // The length is asked for so that a NUL inside the str stays visible to the search at the end.
  // `id` may have been written even when the answer is false, so callers use it only after true.
  Py_ssize_t size = 0;
  const char* bytes = PyUnicode_AsUTF8AndSize(key.ptr(), &size);
  if (!bytes) {
    PyErr_Clear();
    return false;
  }
  id->assign(bytes, static_cast<std::size_t>(size));
  return id->find('\0') == std::string::npos;
}

// The result's `feature` is null when the document has none of that id, which get and __getitem__
// test for. The lock ends with this call, so the Python object is made from the result without it.
HandedFeature Find(const Session& session, const std::string& id) {
  DocumentSession::Read lock(*session);
  return FeatureObjects::Hand(*session, lock.Document().Find(id));
}

bool IsSymbol(VORISpecObject* feature) {
  return FeatureKinds::Is(FeatureKinds::TypeOf(feature), "DifSymbolContainer");
}

// The objects of the features Features gives.
py::list Listed(const Session& session, bool (*wanted)(VORISpecObject*)) {
  // Two steps: the features are gathered under the lock, and their Python objects made after it is
  // released. Making objects can run other Python code, such as a finalizer, and the lock is not
  // recursive: code that asked for it again on this thread could wait forever.
  std::vector<HandedFeature> features;
  {
    DocumentSession::Read lock(*session);
    features = Features(*session, lock.Document(), wanted);
  }
  py::list list;
  for (const HandedFeature& feature : features) list.append(FeatureObjects::Make(session, feature));
  return list;
}

// Runs `work` on the document without the GIL, under the lock `Lock`;
// raises the DocumentError it threw once the GIL is back.
template <class Lock, class Work>
void WithoutGil(DocumentSession& session, Work&& work) {
  // A Python error can only be set with the GIL held, so a failure inside is carried out of the
  // block as plain C++ data and raised at the end, when the lock is released too.
  std::optional<DocumentError> failed;
  bool noMemory = false;
  {
    // The lock is taken while the GIL is still held, as its constructor needs: it may raise
    // ClosedError, and it lets the GIL go by itself if it has to wait.
    Lock lock(session);
    py::gil_scoped_release unlocked;
    try {
      // From here to the end of the block no Python object may be touched. The work passed in by
      // save and render therefore uses only C++ values, such as the path already converted by
      // PathOf.
      work(lock.Document());
    } catch (const DocumentError& error) {
      failed = error;
    } catch (const std::bad_alloc&) {
      noMemory = true;
    }
  }
  if (noMemory) throw std::bad_alloc();
  if (failed) PythonValues::RaiseDocumentError(*failed);
}

// `with doc.transaction():`, one undo step for what is done inside.
class Transaction {
 public:
  // Holds a share of the session, so the session outlives the `with` block even if the Python
  // document is dropped inside it.
  explicit Transaction(Session session) : _session(std::move(session)) {}

  // `_state` becomes Open only at the very end. An attempt refused because another transaction is
  // open leaves it New, and the same object can still be entered once that other one has ended.
  void Enter() {
    if (_state != State::New)
      PythonValues::Raise(PyExc_RuntimeError, "a transaction is entered once");
    // Checked under the same exclusive lock that begins the transaction, so that no second one can
    // begin between the test and the start. The error itself is raised after the lock is released.
    bool nested = false;
    {
      DocumentSession::Write lock(*_session);
      if (_session->InTransaction()) {
        nested = true;
      } else {
        VORIDibUndoHistory_var history(lock.Document().Container());
        history->BeginTransaction();
        // The count of undo steps at the start is kept in the session. Exit compares with it to
        // learn whether the block has added a step of its own.
        _session->BeganTransaction(history->CountUndoSteps());
      }
    }
    if (nested)
      PythonValues::Raise(PyExc_RuntimeError,
                          "a transaction of " + _session->Name() +
                              " is open already: transactions do not nest (the open one is "
                              "one undo step already)");
    _state = State::Open;
  }

  // Ends the step; with an exception leaving it, takes the step back.
  bool Exit(py::handle type) {
    if (_state != State::Open) PythonValues::Raise(PyExc_RuntimeError, "no transaction is open");
    // Set before anything that can fail, so that a second Exit is refused even when this one
    // raises.
    _state = State::Ended;
    // Close has already ended the transaction in Release. Taking the lock now would raise
    // ClosedError and hide the exception that may be leaving the block.
    if (_session->Closed()) return false;  // closed inside: nothing to end
    HRESULT undone = S_OK;
    {
      DocumentSession::Write lock(*_session);
      VORIDibUndoHistory_var history(lock.Document().Container());
      // The transaction is ended first, whether or not an exception is leaving, because only then
      // does the count show what it left as a step.
      history->EndTransaction();
      // Undo runs only if the block added a step. With 3 steps at the start and 4 now, the fourth
      // is taken back; with 3 still, nothing was recorded, and an Undo would take back a change
      // made before the block.
      if (!type.is_none() && history->CountUndoSteps() > _session->TransactionSteps())
        undone = history->Undo();
      _session->EndedTransaction();
    }
    // Raised after the session has forgotten the transaction, so that a failed Undo does not keep
    // later transactions from opening.
    if (undone < 0) {
      CommandResult result = CommandResult::Code(undone);
      result.reason = "the transaction's changes could not be taken back";
      PythonValues::RaiseFailure("transaction", result);
    }
    // False tells Python not to swallow the exception: it goes on to the caller after the step is
    // taken back.
    return false;
  }

 private:
  enum class State { New, Open, Ended };
  Session _session;
  State _state = State::New;
};

// A closed document is answered first, because Read would raise ClosedError and repr should still
// work then. An open one reads like "<Document 'a.json' 1 symbol, 3 features>".
std::string Describe(DocumentSession& session) {
  if (session.Closed()) return "<Document '" + session.Name() + "' (closed)>";
  std::size_t symbols, features;
  {
    DocumentSession::Read lock(session);
    symbols = lock.Document().Symbols().size();
    features = static_cast<std::size_t>(lock.Document().Container()->CountFeatures());
  }
  return "<Document '" + session.Name() + "' " + std::to_string(symbols) +
         (symbols == 1 ? " symbol, " : " symbols, ") + std::to_string(features) +
         (features == 1 ? " feature>" : " features>");
}

}  // namespace

void DocumentObject::Bind(py::module_& m) {
  // Bound without a constructor, so Python code gets one only from doc.transaction(), tied to that
  // document's session.
  py::class_<Transaction>(m, "Transaction",
                          "One undo step for everything done inside `with doc.transaction():`; "
                          "an exception leaving it takes the step back.")
      .def("__enter__",
           [](py::object self) {
             // Returns the same Python object, which is what `as` binds in the `with` statement.
             self.cast<Transaction&>().Enter();
             return self;
           })
      .def("__exit__", [](Transaction& self, py::object type, py::object, py::object) {
        // Only the exception's type is passed on: None means the block ended normally, anything
        // else that the step is to be taken back.
        return self.Exit(type);
      });

  // The holder is the shared_ptr that feature objects and transactions copy, so dropping the
  // Python document leaves the session alive while one of them remains. There is no constructor
  // here either: documents come from open and new.
  py::class_<DocumentSession, Session>(
      m, "Document",
      "A symbol document: its features by id, in document order, and every command of the "
      "tool's command table as a method. Use it in a `with` block, or close() it.")
      .def_property_readonly("name", &DocumentSession::Name,
                             "The file it was read from or last saved to, as given; \"<new>\" "
                             "for a new document not saved yet.")
      .def_property_readonly("imported", &DocumentSession::Imported,
                             "Whether it was imported from another format (KiCad, SVG) and not "
                             "saved since: save() then needs a path.")
      .def_property_readonly(
          "notes", [](const DocumentSession& self) { return self.Notes(); },
          "What its import left out or approximated, in plain words.")
      .def_property_readonly("closed", &DocumentSession::Closed, "Whether it is closed.")
      .def("__repr__", [](DocumentSession& self) { return Describe(self); })
      .def(
          "__len__",
          [](DocumentSession& self) {
            // Raises ClosedError on a closed document, so len() fails there and does not answer 0.
            DocumentSession::Read lock(self);
            return static_cast<std::size_t>(lock.Document().Container()->CountFeatures());
          },
          "The number of its features.")
      .def(
          "get",
          [](const Session& self, const py::str& key, py::object otherwise) {
            std::string id;
            // A str that can be no id is simply not found, so it gives the default without taking
            // the lock.
            if (!IdOf(key, &id)) return otherwise;
            HandedFeature feature = Find(self, id);
            return feature.feature ? FeatureObjects::Make(self, feature) : otherwise;
          },
          py::arg("id"), py::arg("default") = py::none(),
          "The feature `id`, or `default` when it has none of that id.")
      .def(
          "__getitem__",
          [](const Session& self, const py::str& key) {
            std::string id;
            HandedFeature feature;
            // When the str can be no id, `feature` stays empty and takes the same way to KeyError
            // as an id that is not found.
            if (IdOf(key, &id)) feature = Find(self, id);
            if (!feature.feature) {
              PyErr_SetObject(PyExc_KeyError, key.ptr());  // the key as given, whole
              throw py::error_already_set();
            }
            return FeatureObjects::Make(self, feature);
          },
          "The feature `id` (KeyError when it has none), as an object of its type's class.")
      .def(
          "__contains__",
          [](const Session& self, py::handle key) {
            std::string id;
            // Stays null for a str key, where the id alone decides. For a feature object it is
            // compared at the end, since the id may by then belong to another feature.
            VORISpecObject* feature = nullptr;
            if (PyUnicode_Check(key.ptr())) {
              if (!IdOf(key, &id)) return false;
            } else if (py::isinstance(key, py::module_::import("pelmorph").attr("Feature"))) {
              const FeatureRef& ref = key.cast<const FeatureRef&>();
              // An object taken from another document is never in this one, even if both have a
              // feature of the same id.
              if (ref.session != self) return false;
              id = ref.id;
              feature = ref.feature;
            } else {
              return false;
            }
            DocumentSession::Read lock(*self);
            VORISpecObject* found = lock.Document().Find(id);
            // If "r1" was deleted and a new "r1" made, the old object finds the new feature under
            // its id, but the pointers differ and the answer is False. The str "r1" gives True.
            return found && (!feature || found == feature);
          },
          "Whether it holds the feature (an id or a feature object).")
      .def(
          "features", [](const Session& self) { return Listed(self, nullptr); },
          "Its features, in document order: each symbol's as it is saved, then the features no "
          "symbol lists yet.")
      .def("__iter__",
           [](const Session& self) { return py::iter(py::cast(self).attr("features")()); })
      .def(
          "symbols", [](const Session& self) { return Listed(self, IsSymbol); },
          "Its symbol containers (pelmorph.Symbol and its kinds, such as a library's "
          "LibrarySymbol), in document order.")
      .def(
          "add_symbol",
          [](const Session& self, const std::string& name, const std::string& id,
             const std::vector<std::string>& complementary, int current) {
            // Declared outside the block so that the outcome can be turned into a Python object or
            // error once the lock is released.
            ShapeMaker::MadeSymbol made;
            HandedFeature container;
            std::vector<std::string> reports;
            {
              DocumentSession::Write lock(*self);
              std::optional<VORLogCapture> capture;
              // Reports are captured only when VORDevelopmentStage(0) is false; otherwise
              // `reports` stays empty. They are read before the block ends, as the capture ends
              // with it.
              if (!VORDevelopmentStage(0)) capture.emplace();
              ShapeMaker maker(lock.Document());
              made = maker.MakeSymbol(ShapeMaker::Symbol(name, id, complementary, current));
              // Handed out under the same lock that made it, before another thread can change the
              // document.
              container = FeatureObjects::Hand(*self, made.container);
              if (capture) reports = capture->Errors();
            }
            if (!made) {
              CommandResult result = CommandResult::Code(made.code);
              result.reason = made.reason;
              result.reports = reports;
              // The two codes with a Python exception of their own go first: out of memory becomes
              // MemoryError, a bad argument ValueError with the reason. Any other failure keeps
              // its code and the collected reports.
              if (made.code == E_OUTOFMEMORY) throw std::bad_alloc();
              if (made.code == E_INVALIDARG)
                PythonValues::Raise(PyExc_ValueError, "add_symbol(): " + made.reason);
              PythonValues::RaiseFailure("add_symbol", result);
            }
            return FeatureObjects::Make(self, container);
          },
          py::arg("name"), py::kw_only(), py::arg("id") = "",
          py::arg("complementary") = std::vector<std::string>(), py::arg("current") = 0,
          "Makes a symbol, one undo step: its container (id `id`, else the name), its "
          "representation set (\"<id>.set\") with a main representation (\"<id>.main\") and a "
          "complementary one for each id of `complementary` (\"\": one is made); `current` is "
          "the set's current one (0: the main one, k: the k-th complementary one, -1: none). "
          "Returns the Symbol.")
      .def(
          "save",
          [](const Session& self, py::object path, bool force) {
            std::string target;
            // Without a path, the session's name has to be a file that was read or saved as a
            // document. The name of an imported document is its source in another format, and
            // "<new>" is no file, so both are refused.
            if (path.is_none()) {
              if (self->Imported())
                PythonValues::Raise(PyExc_ValueError,
                                    self->Name() +
                                        " was imported, not read as a document: save it to a "
                                        "path of its own");
              if (self->Name() == "<new>")
                PythonValues::Raise(PyExc_ValueError, "a new document is saved to a path");
              target = self->Name();
            } else {
              target = PathOf(path);
              if (self->Imported()) {
                try {
                  // For an imported document the name is still the file it came from, and this
                  // check keeps the save from replacing that source. After a first save Imported()
                  // is false and the check no longer applies.
                  ImportCommand::RefuseOutputOntoInput(self->Name(), target, "a symbol document");
                } catch (const DocumentError& error) {
                  PythonValues::RaiseDocumentError(error);
                }
              }
            }
            // Tested under a short read lock of its own, before the output is opened; the error is
            // raised once that lock is released.
            bool noSymbol = false;
            {
              DocumentSession::Read lock(*self);
              noSymbol = lock.Document().Symbols().empty();
            }
            if (noSymbol)
              PythonValues::RaiseDocumentError(DocumentError(
                  target, "", "a document holds one symbol or more: add one (add_symbol)"));
            // Saving lists what no symbol lists yet: a change.
            WithoutGil<DocumentSession::Write>(*self, [&](SymbolDocument& document) {
              // Opened inside the work, so a DocumentError from opening the file is carried back
              // across the GIL like one from writing it.
              std::unique_ptr<OutputFile> output = OutputFile::Open(target, force);
              DocumentWriter::Save(document, *output);
            });
            DocumentSession::Write lock(*self);
            // Reached only when the save raised nothing. From now on save() without a path writes
            // to this target. It runs with the GIL back, because Name() and Imported() are read
            // from Python without the lock.
            self->SavedAs(target);
          },
          py::arg("path") = py::none(), py::kw_only(), py::arg("force") = false,
          "Writes the document to `path` (by default the file it was read from or last saved "
          "to) as the tool saves: through a temporary renamed over the file, which keeps its "
          "permissions; a read-only file only with force=True; a link's target replaced, not "
          "the link; a device or pipe written to. Raises pelmorph.DocumentError naming the "
          "file, the place and the problem, leaving the file as it was.")
      .def(
          "render",
          [](const Session& self, py::object path, bool boxes, bool view, bool sameScale, int size,
             bool force) {
            // The path, the format and the size are all checked before the lock is taken or the
            // output opened, so a bad argument leaves the target alone.
            const std::string target = PathOf(path);
            const std::string format = PngPicture::FormatOfPath(target);
            if (format.empty())
              PythonValues::Raise(PyExc_ValueError,
                                  target +
                                      ": its name says no picture format: name it .svg or "
                                      ".png");
            // 0 is allowed and is the default. The range is checked for SVG as well, though only
            // the PNG drawing is given the size.
            if (size < 0 || size > PngPicture::kMaxSize)
              PythonValues::Raise(PyExc_ValueError,
                                  "size must be 0 to " + std::to_string(PngPicture::kMaxSize));
            SvgRenderer::Options options;
            options.boxes = boxes;
            options.view = view;
            options.sameScale = sameScale;
            // Drawing takes the shared lock, so other reads and drawings can go on beside it,
            // while a change waits. save needs the exclusive one.
            WithoutGil<DocumentSession::Read>(*self, [&](SymbolDocument& document) {
              std::unique_ptr<OutputFile> output = OutputFile::Open(target, force);
              if (format == "png") {
                SvgRenderer::RenderPng(document, size, output->Stream(), output->Name(), options);
              } else {
                SvgRenderer::Render(document, output->Stream(), options);
              }
              // Reached only when the drawing did not throw; a failed one leaves the block without
              // a commit.
              output->Commit();
            });
          },
          py::arg("path"), py::kw_only(), py::arg("boxes") = false, py::arg("view") = false,
          py::arg("same_scale") = false, py::arg("size") = 0, py::arg("force") = false,
          "Draws the document as `pelmorph render` does, to `path`: SVG, or PNG for a name "
          "ending in .png (`size`: its larger side in pixels); boxes, view and same_scale as "
          "--boxes, --view and --same-scale. Written atomically, as save() writes.")
      .def("close", &DocumentSession::Close,
           "Closes the document: its features are let go, and every object of it raises "
           "pelmorph.ClosedError from then on. Closing again does nothing.")
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__",
           [](DocumentSession& self, py::object, py::object, py::object) {
             // The document is closed whether or not an exception is leaving, and false lets that
             // exception go on.
             self.Close();
             return false;
           })
      .def(
          "transaction", [](const Session& self) { return Transaction(self); },
          "A context manager: everything done inside `with doc.transaction():` is one undo "
          "step; an exception leaving it takes the step back. Transactions do not nest; undo "
          "and redo wait for its end.")
      .def(
          "_run",
          [](const Session& self, std::size_t index, const py::dict& arguments) {
            return CommandCalls::Run(self, index, arguments);
          },
          "Runs row `index` of the command table with `arguments` by parameter name.");

  m.def(
      "open",
      [](py::object path, std::optional<std::vector<std::string>> symbols, bool skipUnknown,
         std::optional<std::string> curves, double tolerance) {
        // As import's command line checks them.
        if (curves && *curves != "polyline")
          PythonValues::Raise(
              PyExc_ValueError,
              "open(): curves must be \"polyline\" or None, not \"" + *curves + "\"");
        // Written as a negation so that NaN is refused: NaN >= 0 is false, which makes the test
        // true. Infinity passes the first half and is caught by isfinite.
        if (!(tolerance >= 0) || !std::isfinite(tolerance))
          PythonValues::Raise(PyExc_ValueError,
                              "open(): tolerance must be a positive number (0: the default)");
        // Arguments given as None leave the options at their own defaults.
        ImportOptions options;
        if (symbols) options.symbols = *symbols;
        options.skipUnknown = skipUnknown;
        if (curves) options.curves = *curves;
        options.tolerance = tolerance;
        // PathOf calls Python, so it has to run here, before Open releases the GIL.
        return DocumentSession::Open(PathOf(path), options);
      },
      py::arg("path"), py::kw_only(), py::arg("symbols") = py::none(),
      py::arg("skip_unknown") = false, py::arg("curves") = py::none(), py::arg("tolerance") = 0.0,
      "Reads a document: a symbol document (JSON), or a file of a format the tool imports, "
      "known by its content (a KiCad symbol library, an SVG drawing). symbols, skip_unknown, "
      "curves and tolerance are import's --symbol, --skip-unknown, --curves and --tolerance. "
      "Raises pelmorph.DocumentError naming the file, the place and the problem.");
  m.def(
      "new", []() { return DocumentSession::New(); },
      "A new, empty document: add a symbol (add_symbol) before saving it.");
  // Needs no document: the lines are only parsed, and the caller decides which document to run the
  // calls on.
  m.def(
      "parse_script",
      [](const std::string& text, const std::string& name) {
        return CommandCalls::ParseScript(text, name);
      },
      py::arg("text"), py::arg("name") = "<script>",
      "The lines of a `pelmorph run` script as the calls of the Document methods that run "
      "them: a list of (line, text, method, args, kwargs). Raises ValueError naming the line "
      "that does not parse.");
}
