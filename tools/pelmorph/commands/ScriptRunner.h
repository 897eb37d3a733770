// ScriptRunner: runs edit-script commands on a document, through the
// module, one at a time.
//
// Execute runs one command and gives back what happened as data: the
// result code the module returned (or why the tool did not call it), the
// reason in plain words when the code is not plain success, the values
// read, and the module's assertion reports made meanwhile. It is the one
// place where a command is executed; `run` prints its results as text or
// as one JSON object a line.
//
// The container's undo history is on while a script runs, and each command
// is one undo step (it runs in one transaction of the history), so `undo`
// and `redo` step through the commands.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "EditScript.h"
#include "SymbolDocument.h"
#include "VORTypes.h"

struct CommandResult {
  /// Whether the module was called; when not, `reason` says why (the
  /// feature is of the wrong kind, the document has no view, ...).
  bool called = true;
  /// Whether the operation returns a result code (some return nothing).
  bool hasCode = true;
  HRESULT code = S_OK;
  /// Plain words next to the code: why it was refused or had nothing to
  /// do, why nothing was called, or what is missing ("no box: ...").
  std::string reason;
  struct Value {
    std::string name;
    nlohmann::ordered_json data;  ///< numbers at full precision
    std::string text;             ///< as `run` prints it
  };
  std::vector<Value> values;
  /// The module's assertion reports made by the command, as it made them.
  std::vector<std::string> reports;

  /// Not called, or a negative code: the command failed.
  bool Failed() const { return !called || (hasCode && code < 0); }
};

class ScriptRunner {
 public:
  /// Executes `line` on `document` and says what happened. Module reports
  /// are collected into the result (unless the runtime is in its
  /// development stage: the module then prints them and stops itself).
  static CommandResult Execute(SymbolDocument& document, const EditScript::Line& line);

  /// Runs `lines` in order, writing each line's result to `out` as text
  /// (`json` false) or as one JSON object a line. Returns true when every
  /// command succeeded; later lines still run after a failure. `progress`
  /// is told the lines done before each line.
  static bool Run(SymbolDocument& document, const std::vector<EditScript::Line>& lines,
                  std::ostream& out, bool json, bool colour,
                  const std::function<void(std::size_t, std::size_t)>& progress = nullptr);

  /// The text form of a line's result: its header (the line's number and
  /// text), then the reports, the result and the values.
  static void PrintHeader(const EditScript::Line& line, std::ostream& out, bool colour);
  static void PrintResult(const CommandResult& result, std::ostream& out, bool colour);
  /// The JSON form: {"line", "command", "result", "code", "reason",
  /// "values", "reports"}.
  static nlohmann::ordered_json ToJson(const EditScript::Line& line, const CommandResult& result);

  /// The ids of `lines` that name no feature of `document`, as
  /// "LINE: no feature has the id ..." texts; empty when every id is known.
  static std::vector<std::string> UnknownIds(const SymbolDocument& document,
                                             const std::vector<EditScript::Line>& lines);
};
