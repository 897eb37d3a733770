// CommandCalls: the tool's command table as Python reaches it.
//
// Each row of the table becomes a method of pelmorph.Document (made in
// pelmorph/_commands.py from Rows()); a method's values come here as
// Python values by parameter name, are made into the row's structured call
// (CommandCall::FromJson, as the editor's requests are) and run by
// ScriptRunner::Execute, as `pelmorph run` runs a line: one undo step, the
// module's reports collected. What the command gives back becomes Python
// values, or an error:
//
// - a negative result code: pelmorph.ModuleError, with the code, the
//   reason in plain words and the module's reports;
// - S_FALSE: pelmorph.RefusedError, unless the tool says there was
//   nothing to do ("nothing to do: the shape is filled already", "nothing
//   to undo"): the method then returns as after S_OK;
// - a command the tool did not run: ValueError with the tool's reason
//   (the feature is of the wrong kind, the document has no view, ...),
//   MemoryError, or pelmorph.ModuleError when the module or the host gave
//   nothing to call;
// - a call that does not fit its row: TypeError or ValueError.
//
// Values: a made feature ("id") is its feature object, made features
// ("ids") a list of them; the four corners of a box are a pelmorph.Box
// around them; a representation's box ("limits") a Box; a matrix a
// Matrix; a centre a Point; the history's counts a Steps; a command that
// gives one value returns it, several a dict by name, none None.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "CommandCall.h"
#include "DocumentSession.h"

class CommandCalls {
 public:
  /// The rows of the table: a list of dicts, as CommandTable::Describe
  /// gives them.
  static pybind11::object Rows();
  /// Runs row `index` on `session` with `arguments` (parameter name →
  /// value: a str or feature object for a feature, a number, a str for a
  /// choice or a text, True for a flag, a list for several values).
  static pybind11::object Run(const std::shared_ptr<DocumentSession>& session, std::size_t index,
                              const pybind11::dict& arguments);
  /// Sets what the row whose `field` is `field` sets (the value of its
  /// last parameters) on `feature`, as a call of that row.
  static void SetField(const std::shared_ptr<DocumentSession>& session, const std::string& id,
                       const char* field, pybind11::handle value);
  /// Runs the row named `name` on the feature `id` alone ("fill",
  /// "clear-current"), or with `second` as the value of its second
  /// parameter ("set-main": a representation; "shape-data": the values).
  static void RunOn(const std::shared_ptr<DocumentSession>& session, const char* name,
                    const std::string& id, pybind11::handle second = pybind11::handle());
  /// Runs the row named `name` on the feature `id` with `value` as the
  /// value of its parameter `parameter` alone ("pin" with "number").
  static void RunWith(const std::shared_ptr<DocumentSession>& session, const char* name,
                      const std::string& id, const char* parameter, pybind11::handle value);
  /// The lines of a script as the calls of the methods that run them: a
  /// list of (line, text, method, args, kwargs). Raises ValueError naming
  /// the line that does not parse.
  static pybind11::list ParseScript(const std::string& text, const std::string& name);
  /// The name of a row's method ("add_rectangle", "x_radius").
  static std::string MethodName(const CommandRow& row);
  /// Checks, once, that the table has every row the feature properties
  /// set their values with; throws std::logic_error naming what is
  /// missing.
  static void CheckFields();
};
