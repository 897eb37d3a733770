// pelmorph._pelmorph: the extension behind `import pelmorph`. Importing it
// loads the VORPelmorph module into the host as the tool loads it (the
// module beside the host library, or $PELMORPH_MODULE) and takes the value
// and error types from the package's pure Python part.
//
// No C++ exception reaches Python untranslated: pelmorph's own errors are
// raised as Python errors where they arise, a document error becomes
// pelmorph.DocumentError, a call that does not fit its command ValueError,
// running out of memory MemoryError, and anything else RuntimeError.
#include <pybind11/pybind11.h>

#include "CommandCall.h"
#include "CommandCalls.h"
#include "DocumentObject.h"
#include "EditScript.h"
#include "FeatureObjects.h"
#include "PelmorphModule.h"
#include "PythonValues.h"
#include "VORBaseUnknown.h"

namespace py = pybind11;

PYBIND11_MODULE(_pelmorph, m) {
  m.doc() = "The C++ side of pelmorph: documents, features and the command table.";
  PythonValues::Load();
  CommandCalls::CheckFields();
  std::string why;
  if (!PelmorphModule::Load("", &why)) throw py::import_error("pelmorph: " + why);
  m.attr("module_path") = py::module_::import("os.path").attr("normpath")(PelmorphModule::Path());

  py::register_exception_translator([](std::exception_ptr raised) {
    try {
      if (raised) std::rethrow_exception(raised);
    } catch (const DocumentError& error) {
      try {
        PythonValues::RaiseDocumentError(error);
      } catch (py::error_already_set& set) {
        set.restore();
      }
    } catch (const CommandError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    } catch (const ScriptError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });

  FeatureObjects::Bind(m);
  DocumentObject::Bind(m);
  m.def("commands", &CommandCalls::Rows,
        "The rows of the tool's command table: a list of dicts (command, variant, method, "
        "usage, summary, effect, field, parameters: name, python_name, kind, least, most, "
        "step, option, help, choices).");
  m.def("_live_components", &VORLiveComponentCount,
        "How many components of the runtime are alive (for leak checks).");
}
