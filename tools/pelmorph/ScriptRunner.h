// ScriptRunner: runs an edit script on a document, through the module.
//
// Each line prints its number, its text, the result code by name and the
// values it read; the module's assertion reports appear between them as
// they are made. The container's undo history is on while the script
// runs; each edit line closes the step it opened, so `undo` and `redo`
// step through the script's edits (a line whose operation dispatches
// several modification events leaves as many steps).
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "EditScript.h"
#include "SymbolDocument.h"
#include "VORTypes.h"

class ScriptRunner {
 public:
  /// What one line did: a result code (or why no call was made) and values.
  struct Outcome {
    bool called = true;
    bool hasCode = true;  ///< false for the operations that return nothing
    HRESULT hr = S_OK;
    std::string unavailable;  ///< when no call was made
    std::vector<std::pair<std::string, std::string>> values;
  };

  /// Runs one line on `document` and closes the undo step it opened (an
  /// edit line). Never throws: an error the runtime raises is an outcome
  /// without a call.
  static Outcome Execute(SymbolDocument& document, const EditScript::Line& line);
  /// Runs `lines` on `document`, writing to `out`. Returns true when every
  /// operation succeeded (a code that is not negative), false when one was
  /// refused or could not be made; later lines still run.
  static bool Run(SymbolDocument& document, const std::vector<EditScript::Line>& lines,
                  std::ostream& out, bool colour);
  /// The ids of `lines` that name no feature of `document`, as
  /// "LINE: id" texts; empty when every id is known.
  static std::vector<std::string> UnknownIds(const SymbolDocument& document,
                                             const std::vector<EditScript::Line>& lines);
};
