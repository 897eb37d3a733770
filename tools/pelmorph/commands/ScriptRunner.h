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

  /// How `run` writes results: as text (`colour` adds terminal colours)
  /// or as one JSON object a line (which always holds the reports).
  struct Style {
    bool json = false;
    bool colour = false;
    /// Text also shows the module's assertion reports, under the result
    /// they concern; without it a line says how many there were.
    bool verbose = false;
  };

  /// Runs `calls` in order, writing each one's result to `out` in
  /// `style`. Returns true when no command failed or was refused
  /// (CommandResult::Failed); later lines still run after one. `progress`
  /// is told the lines done before each line.
  static bool Run(SymbolDocument& document, const std::vector<CommandCall>& calls,
                  std::ostream& out, const Style& style,
                  const std::function<void(std::size_t, std::size_t)>& progress = nullptr);

  /// The text form of a call's result: its header (the line's number and
  /// text), then the result with its reason, the values, and the reports
  /// (or, unless `verbose`, their count).
  static void PrintHeader(const CommandCall& call, std::ostream& out, bool colour);
  static void PrintResult(const CommandResult& result, std::ostream& out, bool colour,
                          bool verbose);
  /// The JSON form: {"line", "command", "result", "code", "refused"
  /// (the command did not do what it asked: not run, failed, or its value
  /// refused by the module), "reason", "values", "reports"}.
  static nlohmann::ordered_json ToJson(const CommandCall& call, const CommandResult& result);

  /// The ids of `calls` that name no feature of `document`, as
  /// "LINE: no feature has the id ..." texts; empty when every id is known.
  /// Ids behind the first command that makes features are not looked for
  /// (they may name what it makes).
  static std::vector<std::string> UnknownIds(const SymbolDocument& document,
                                             const std::vector<CommandCall>& calls);
};
