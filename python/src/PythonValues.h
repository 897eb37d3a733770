// PythonValues: the Python types the C++ side makes and raises, defined in
// pure Python (pelmorph.geometry, pelmorph.errors) and taken once when the
// extension is imported: the value tuples, and the errors with what they
// carry.
//
// Every Raise function sets the Python error and throws
// pybind11::error_already_set, which pybind11 hands to Python as it is.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "CommandResult.h"
#include "DocumentError.h"

class PythonValues {
 public:
  /// Takes the types from pelmorph.geometry and pelmorph.errors.
  static void Load();

  /// geometry.Point(x, y), Box(xmin, ymin, xmax, ymax), Matrix(a, b, c, d,
  /// tx, ty), Steps(undo, redo).
  static pybind11::object Point(double x, double y);
  static pybind11::object Box(double xmin, double ymin, double xmax, double ymax);
  static pybind11::object Matrix(const double (&coefficients)[6]);
  static pybind11::object Steps(int undo, int redo);

  /// errors.DocumentError naming the file, the place and the problem.
  [[noreturn]] static void RaiseDocumentError(const DocumentError& error);
  /// errors.ClosedError: `what` (a document, a feature) used after its
  /// document `name` was closed.
  [[noreturn]] static void RaiseClosed(const std::string& what, const std::string& name);
  /// errors.RemovedError for feature `id`.
  [[noreturn]] static void RaiseRemoved(const std::string& id);
  /// errors.RefusedError or errors.ModuleError for what `call` (the call as
  /// a line of a script) got: a refusal, a failure or nothing.
  [[noreturn]] static void RaiseFailure(const std::string& call, const CommandResult& result);
  /// errors.ModuleError for a read the module failed: `what` ("the width
  /// of body"), the code it returned, and its reports.
  [[noreturn]] static void RaiseModuleError(const std::string& what, HRESULT code,
                                            const std::vector<std::string>& reports);
  /// ValueError, TypeError, RuntimeError: Python's own.
  [[noreturn]] static void Raise(PyObject* type, const std::string& message);

  /// Warns, with errors.ModuleWarning, of each report made by a call that
  /// succeeded all the same; `level` 2 names the caller of the Python
  /// function that made the call (a method made from the command table).
  static void WarnReports(const std::string& call, const std::vector<std::string>& reports,
                          int level = 1);

 private:
  [[noreturn]] static void RaiseCallError(PyObject* type, const std::string& message,
                                          const CommandResult& result);
};
