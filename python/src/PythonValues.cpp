// The Python types the extension makes and raises.
#include "PythonValues.h"

#include <pybind11/stl.h>

#include "OutputFile.h"
#include "ResultCode.h"

namespace py = pybind11;

namespace {

// Taken once, with a reference of their own kept for the life of the
// interpreter: the extension is never unloaded, and nothing may release
// them after the interpreter is gone.
struct Types {
  // Null until Load fills them; the extension's init calls Load before it binds anything that
  // could use these.
  PyTypeObject* point = nullptr;
  PyTypeObject* box = nullptr;
  PyTypeObject* matrix = nullptr;
  PyTypeObject* steps = nullptr;
  PyObject* documentError = nullptr;
  PyObject* closedError = nullptr;
  PyObject* removedError = nullptr;
  PyObject* refusedError = nullptr;
  PyObject* moduleError = nullptr;
  PyObject* moduleWarning = nullptr;
};
Types g_types;

// The attribute comes as an owned object, and release gives that reference up without dropping it,
// so the caller holds it for good. A name the module lacks throws the Python AttributeError out of
// Load.
PyObject* Take(const py::module_& module, const char* name) {
  return py::object(module.attr(name)).release().ptr();
}

// A named tuple of `count` floats made the way tuple.__new__ makes one of a
// subclass, without calling into Python: the type's own allocation, then
// the items.
py::object Tuple(PyTypeObject* type, const double* values, Py_ssize_t count) {
  // The item slots start out null, and the tuple must not reach Python code until the loop has
  // filled them all.
  PyObject* tuple = type->tp_alloc(type, count);
  if (!tuple) throw py::error_already_set();
  // Owned from here on, so a float that can't be made below frees the half-filled tuple; tuple
  // deallocation skips null slots.
  py::object result = py::reinterpret_steal<py::object>(tuple);
  for (Py_ssize_t i = 0; i < count; ++i) {
    PyObject* item = PyFloat_FromDouble(values[i]);
    if (!item) throw py::error_already_set();
    // Takes over the reference to item, so there is no decref here.
    PyTuple_SET_ITEM(tuple, i, item);
  }
  return result;
}

// "refused: a width of 5 ..." or the result's name: the first words of
// an error's message.
std::string Summary(const CommandResult& result) {
  // A code counts only when the call was made and returned one. Code name N with reason R gives
  // "N: R", either one alone gives just itself, and neither gives "failed".
  const std::string name = result.called && result.hasCode ? ResultCode::Name(result.code) : "";
  if (result.reason.empty()) return name.empty() ? "failed" : name;
  return name.empty() ? result.reason : name + ": " + result.reason;
}

}  // namespace

void PythonValues::Load() {
  py::module_ geometry = py::module_::import("pelmorph.geometry");
  py::module_ errors = py::module_::import("pelmorph.errors");
  g_types.point = reinterpret_cast<PyTypeObject*>(Take(geometry, "Point"));
  g_types.box = reinterpret_cast<PyTypeObject*>(Take(geometry, "Box"));
  g_types.matrix = reinterpret_cast<PyTypeObject*>(Take(geometry, "Matrix"));
  g_types.steps = reinterpret_cast<PyTypeObject*>(Take(geometry, "Steps"));
  g_types.documentError = Take(errors, "DocumentError");
  g_types.closedError = Take(errors, "ClosedError");
  g_types.removedError = Take(errors, "RemovedError");
  g_types.refusedError = Take(errors, "RefusedError");
  g_types.moduleError = Take(errors, "ModuleError");
  g_types.moduleWarning = Take(errors, "ModuleWarning");
}

py::object PythonValues::Point(double x, double y) {
  const double values[2] = {x, y};
  return Tuple(g_types.point, values, 2);
}

py::object PythonValues::Box(double xmin, double ymin, double xmax, double ymax) {
  const double values[4] = {xmin, ymin, xmax, ymax};
  return Tuple(g_types.box, values, 4);
}

py::object PythonValues::Matrix(const double (&coefficients)[6]) {
  return Tuple(g_types.matrix, coefficients, 6);
}

py::object PythonValues::Steps(int undo, int redo) {
  // Calls the type as Python would, because Tuple makes only floats and these two counts must stay
  // ints.
  return py::reinterpret_borrow<py::object>(reinterpret_cast<PyObject*>(g_types.steps))(undo, redo);
}

// The error must be set before the throw: error_already_set takes the pending Python error into
// itself when it is constructed.
void PythonValues::Raise(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  throw py::error_already_set();
}

void PythonValues::RaiseDocumentError(const DocumentError& raised) {
  // The tool's option is a keyword argument here.
  static const std::string kOption = OutputFile::kForceAdvice, kArgument = "pass force=True";
  // Searched from the end, so only the last mention of the option is reworded and an earlier one
  // stays as written.
  const std::string::size_type option = raised.Problem().rfind(kOption);
  // The error is built anew instead of patching the finished message, so that what() and the
  // problem attribute carry the same wording.
  const DocumentError error =
      option == std::string::npos
          ? raised
          : DocumentError(raised.File(), raised.Place(),
                          std::string(raised.Problem()).replace(option, kOption.size(), kArgument));
  py::object type = py::reinterpret_borrow<py::object>(g_types.documentError);
  py::object instance =
      type(error.what(), py::arg("file") = error.File(), py::arg("place") = error.Place(),
           py::arg("problem") = error.Problem());
  // Takes its own reference to the instance, so the local one may go when the throw unwinds.
  PyErr_SetObject(g_types.documentError, instance.ptr());
  throw py::error_already_set();
}

void PythonValues::RaiseClosed(const std::string& what, const std::string& name) {
  Raise(g_types.closedError, what + ": the document " + name + " is closed");
}

void PythonValues::RaiseRemoved(const std::string& id) {
  Raise(g_types.removedError, id + " is no longer in its document (deleted, or its making undone)");
}

void PythonValues::RaiseCallError(PyObject* type, const std::string& message,
                                  const CommandResult& result) {
  // Python sees code None and an empty result name when no code came back, which keeps that apart
  // from a real code of 0.
  py::object code = py::none();
  std::string name;
  if (result.called && result.hasCode) {
    code = py::int_(static_cast<long>(result.code));
    name = ResultCode::Name(result.code);
  }
  py::object instance = py::reinterpret_borrow<py::object>(type)(
      message, py::arg("code") = code, py::arg("result") = name, py::arg("reason") = result.reason,
      py::arg("reports") = result.reports);
  PyErr_SetObject(type, instance.ptr());
  throw py::error_already_set();
}

void PythonValues::RaiseFailure(const std::string& call, const CommandResult& result) {
  // S_FALSE is a success code by HRESULT rules, so a SUCCEEDED test would not find a refusal; it
  // is compared by value. Everything else, a call never made included, becomes ModuleError.
  const bool refused = result.called && result.hasCode && result.code == S_FALSE;
  RaiseCallError(refused ? g_types.refusedError : g_types.moduleError,
                 call + ": " + Summary(result), result);
}

void PythonValues::RaiseModuleError(const std::string& what, HRESULT code,
                                    const std::vector<std::string>& reports) {
  CommandResult result = CommandResult::Code(code);
  // Always set, so the message has words after the code's name even when the module reported
  // nothing.
  result.reason = reports.empty() ? "failed" : "failed: the module's report says where";
  result.reports = reports;
  RaiseCallError(g_types.moduleError, what + ": " + Summary(result), result);
}

void PythonValues::WarnReports(const std::string& call, const std::vector<std::string>& reports,
                               int level) {
  for (const std::string& report : reports) {
    const std::string text = call + ": the module reported: " + report;
    // A negative return means a warnings filter turned the warning into an exception. It is passed
    // on at once, and the remaining reports are not warned of.
    if (PyErr_WarnEx(g_types.moduleWarning, text.c_str(), level) < 0) throw py::error_already_set();
  }
}
