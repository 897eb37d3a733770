// ScriptRunner: runs commands on a document, through the module, one at a
// time.
//
// Execute runs one command through its row's handler and gives back what
// happened as data (CommandResult), the module's assertion reports made
// meanwhile included. It is the one place where a command is executed;
// `run` prints its results as text or as one JSON object a line, and the
// editor answers with them.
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

#include "CommandCall.h"
#include "CommandResult.h"
#include "SymbolDocument.h"

class ScriptRunner {
 public:
  /// Executes `call` on `document` and says what happened. Module reports
  /// are collected into the result (unless the runtime is in its
  /// development stage: the module then prints them and stops itself).
  static CommandResult Execute(SymbolDocument& document, const CommandCall& call);

  /// Runs `calls` in order, writing each one's result to `out` as text
  /// (`json` false) or as one JSON object a line. Returns true when every
  /// command succeeded; later lines still run after a failure. `progress`
  /// is told the lines done before each line.
  static bool Run(SymbolDocument& document, const std::vector<CommandCall>& calls,
                  std::ostream& out, bool json, bool colour,
                  const std::function<void(std::size_t, std::size_t)>& progress = nullptr);

  /// The text form of a call's result: its header (the line's number and
  /// text), then the reports, the result and the values.
  static void PrintHeader(const CommandCall& call, std::ostream& out, bool colour);
  static void PrintResult(const CommandResult& result, std::ostream& out, bool colour);
  /// The JSON form: {"line", "command", "result", "code", "reason",
  /// "values", "reports"}.
  static nlohmann::ordered_json ToJson(const CommandCall& call, const CommandResult& result);

  /// The ids of `calls` that name no feature of `document`, as
  /// "LINE: no feature has the id ..." texts; empty when every id is known.
  /// Ids behind the first command that makes features are not looked for
  /// (they may name what it makes).
  static std::vector<std::string> UnknownIds(const SymbolDocument& document,
                                             const std::vector<CommandCall>& calls);
};
