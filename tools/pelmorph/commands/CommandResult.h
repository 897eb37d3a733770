// CommandResult: what one command did, as data: the result code the
// module returned (or why the tool did not call it), whether the module
// refused the value asked for, the reason in plain words when the code is
// not plain success, the values read or made, and the module's assertion
// reports made meanwhile.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "VORTypes.h"

struct CommandResult {
  /// Whether the module was called; when not, `reason` says why (the
  /// feature is of the wrong kind, the document has no view, ...).
  bool called = true;
  /// Whether the operation returns a result code (some return nothing).
  bool hasCode = true;
  HRESULT code = S_OK;
  /// The module (or the tool, keeping one of the module's rules) refused
  /// the value asked for, and nothing changed: whatever the code, S_FALSE
  /// included (a rectangle narrower than its corners). A code of S_FALSE
  /// alone says only that there was nothing to do.
  bool refused = false;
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

  /// Not called, a negative code, or refused: the command did not do
  /// what it was asked.
  bool Failed() const { return !called || (hasCode && code < 0) || refused; }

  /// A result of a command that did not call the module, saying why.
  static CommandResult NotRun(const std::string& why) {
    CommandResult result;
    result.called = false;
    result.reason = why;
    return result;
  }
  /// The result of a module call that returned `code`.
  static CommandResult Code(HRESULT code) {
    CommandResult result;
    result.code = code;
    return result;
  }
  /// The result of a module call that returned `code` and refused the
  /// value, for the reason `why` (plain words, "refused: " put before).
  static CommandResult Refused(HRESULT code, const std::string& why) {
    CommandResult result;
    result.code = code;
    result.refused = true;
    result.reason = "refused: " + why;
    return result;
  }
  void Add(const std::string& name, nlohmann::ordered_json data, const std::string& text) {
    values.push_back(Value{name, std::move(data), text});
  }
};
