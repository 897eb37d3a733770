// Running commands through their handlers, one undo step each.
#include "ScriptRunner.h"

#include <optional>

#include "ResultCode.h"
#include "VORFeatureContainer.h"
#include "VORLogs.h"

namespace {

using json = nlohmann::ordered_json;

// Strips the newlines at the end of each text, since the printer and the JSON form set their own
// line ends. "a\n\n" becomes "a", while a newline inside a text stays. Each text is taken by
// value, so the originals are not touched.
std::vector<std::string> Lines(const std::vector<std::string>& texts) {
  std::vector<std::string> lines;
  for (std::string text : texts) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  return lines;
}

}  // namespace

CommandResult ScriptRunner::Execute(SymbolDocument& document, const CommandCall& call) {
  // Every id is looked up before the capture and the transaction are made, so a command with an
  // unknown id never reaches its handler and opens no undo step.
  for (const std::string& id : call.FeatureIds())
    if (!document.Find(id)) return CommandResult::NotRun("no feature has the id \"" + id + "\"");
  const bool developmentStage = VORDevelopmentStage(0) != 0;
  std::optional<VORLogCapture> capture;
  // Made before the transaction and read after it is gone, so that reports raised while the
  // transaction closes are collected as well.
  if (!developmentStage) capture.emplace();
  CommandResult result;
  {
    // One command, one undo step, however many modification events the
    // module sends for it (undo and redo step through the history instead).
    VORIDibUndoHistory_var history(document.Container());
    // Undo and redo move through the history, so they must not run inside a transaction opened on
    // it; they get a null history instead.
    const bool historyCommand = call.Row().effect == CommandEffect::History;
    VORUndoTransaction transaction(historyCommand ? nullptr
                                                  : static_cast<VORIDibUndoHistory*>(history));
    // The try block lies inside the transaction's scope: an exception is turned into a result
    // first, and the transaction closes afterwards as it does for any other command.
    try {
      if (transaction.Opened())
        result = call.Row().handler(document, call);
      else
        result = CommandResult::NotRun("not enough memory to make the command one undo step");
    } catch (const std::bad_alloc&) {
      // std::bad_alloc is itself a std::exception, so its handler has to come first or the general
      // one would take it. Either handler replaces the whole result, including values the command
      // had added.
      result = CommandResult::NotRun("not enough memory");
    } catch (const std::exception& error) {
      // The runtime's null-handle error, raised by the module or the host.
      result = CommandResult::NotRun(std::string("the operation raised an error: ") + error.what());
    }
  }
  if (capture) {
    result.reports = Lines(capture->Errors());
    for (const std::string& abend : Lines(capture->Abends())) result.reports.push_back(abend);
  }
  // Fills in a reason only where the handler gave none, so a handler's own wording is kept.
  // Without a capture there are no reports here, and the text is plain "failed".
  if (result.called && result.hasCode && result.code < 0 && result.reason.empty())
    result.reason =
        result.reports.empty() ? "failed" : "failed: a check of the module did not hold";
  return result;
}

void ScriptRunner::PrintHeader(const CommandCall& call, std::ostream& out, bool colour) {
  out << (colour ? "\033[2m" : "") << "[" << call.Line() << "] " << (colour ? "\033[0m" : "")
      << call.Text() << "\n";
}

void ScriptRunner::PrintResult(const CommandResult& result, std::ostream& out, bool colour,
                               bool verbose) {
  // Without colour these are empty strings, so the same output statements serve both forms.
  const char* good = colour ? "\033[32m" : "";
  const char* bad = colour ? "\033[31m" : "";
  const char* dim = colour ? "\033[2m" : "";
  const char* warn = colour ? "\033[33m" : "";
  const char* reset = colour ? "\033[0m" : "";
  std::string reason = result.reason.empty() ? "" : ": " + result.reason;
  if (!result.called) {
    out << "    " << bad << "not run" << reset << reason << "\n";
  } else if (!result.hasCode) {
    out << "    " << dim << "(returns no result code)" << reset << reason << "\n";
  } else {
    // Failed() picks the colour, not the sign of the code: a refusal can carry S_FALSE, as a
    // rectangle's width does, and is still shown as bad.
    out << "    " << (result.Failed() ? bad : good) << ResultCode::Name(result.code) << reset
        << reason << "\n";
  }
  for (const CommandResult::Value& value : result.values)
    out << "    " << value.name << ": " << value.text << "\n";
  // The module's own reports name its source lines: what a user acts on
  // is the reason above.
  if (verbose) {
    for (const std::string& report : result.reports)
      out << "    " << warn << report << reset << "\n";
  } else if (!result.reports.empty()) {
    out << "    " << dim << "(" << result.reports.size() << " report"
        << (result.reports.size() == 1 ? "" : "s") << " of the module's checks: --verbose shows "
        << (result.reports.size() == 1 ? "it" : "them") << ")" << reset << "\n";
  }
}

nlohmann::ordered_json ScriptRunner::ToJson(const CommandCall& call, const CommandResult& result) {
  json object;
  object["line"] = call.Line();
  object["command"] = call.Text();
  if (!result.called)
    object["result"] = "not run";
  else if (result.hasCode)
    object["result"] = ResultCode::Name(result.code);
  else
    object["result"] = nullptr;
  // The code is written as a signed number, so a failure is negative: 0x80004005 appears as
  // -2147467259. The key is left out when there is no code.
  if (result.called && result.hasCode) object["code"] = static_cast<std::int64_t>(result.code);
  object["refused"] = result.Failed();
  if (!result.reason.empty()) object["reason"] = result.reason;
  json values = json::object();
  // Values are keyed by name, so two of the same name would leave only the last. Handlers number
  // theirs for this ("corner 1", "corner 2"). The text form prints them all.
  for (const CommandResult::Value& value : result.values) values[value.name] = value.data;
  object["values"] = values;
  object["reports"] = result.reports;
  return object;
}

std::vector<std::string> ScriptRunner::UnknownIds(const SymbolDocument& document,
                                                  const std::vector<CommandCall>& calls) {
  std::vector<std::string> unknown;
  for (const CommandCall& call : calls) {
    // Behind a command that makes features, an id may name one of them:
    // it is looked for when its command runs.
    if (call.Row().effect == CommandEffect::Make) break;
    for (const std::string& id : call.FeatureIds())
      if (!document.Find(id))
        unknown.push_back(std::to_string(call.Line()) + ": no feature has the id \"" + id + "\"");
  }
  return unknown;
}

bool ScriptRunner::Run(SymbolDocument& document, const std::vector<CommandCall>& lines,
                       std::ostream& out, const Style& style,
                       const std::function<void(std::size_t, std::size_t)>& progress) {
  const bool developmentStage = VORDevelopmentStage(0) != 0;
  bool allSucceeded = true;
  std::size_t done = 0;
  for (const CommandCall& line : lines) {
    // The count is passed before it is raised: three lines report 0, 1 and 2 of 3. The final 3 of
    // 3 is left to the caller.
    if (progress) progress(done++, lines.size());
    // In the development stage the module prints its reports itself: the
    // line they concern must be out first.
    if (!style.json) PrintHeader(line, out, style.colour);
    if (developmentStage) out.flush();
    CommandResult result = Execute(document, line);
    // A failure is remembered but does not stop the loop. With no lines at all the answer is true.
    if (result.Failed()) allSucceeded = false;
    if (style.json)
      out << ToJson(line, result).dump() << "\n";
    else
      PrintResult(result, out, style.colour, style.verbose);
    // The return value tells only how the commands went, so a caller has to look at the stream
    // itself to learn that writing stopped.
    if (!out) break;  // the output is gone: the failure is reported by its owner
  }
  return allSucceeded;
}
