// pelmorph: inspects, draws and edits symbol documents through the
// VORPelmorph module, loaded into the host as the modeler loads it.
//
// Exit codes: 0 success, 1 an operation of a script was refused, 2 bad
// usage or bad input (nothing is written then).
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "AtomicFile.h"
#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "EditCommand.h"
#include "EditScript.h"
#include "EmbeddedSample.h"
#include "PelmorphModule.h"
#include "ScriptRunner.h"
#include "ShapeInspector.h"
#include "SvgRenderer.h"
#include "VORFeatureContainer.h"
#include "VORLogs.h"

namespace {

// Returned by Run alone, when the script was carried through but an operation in it failed; the
// other failures give kExitBadInput.
constexpr int kExitRefused = 1;
constexpr int kExitBadInput = 2;

// The descriptor must be that of the stream written to: 1 for standard output, 2 for standard
// error. NO_COLOR counts only when it is not empty, and an unset TERM does not turn colour off.
bool ColourOn(int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(fd) && !(noColour && *noColour) && !(term && std::strcmp(term, "dumb") == 0);
}

// Returns the exit code, so that a caller can report and leave in one statement: return
// Error(why).
int Error(const std::string& message) {
  const bool colour = ColourOn(2);
  std::cerr << (colour ? "\033[1;31m" : "") << "pelmorph: error: " << (colour ? "\033[0m" : "")
            << message << std::endl;
  return kExitBadInput;
}

// Shows the module's assertion reports as they are made, on the stream
// the command chose. In the development stage the module prints its
// report on standard output itself, so only error-log lines are shown.
struct ReportListener {
  std::ostream* out = &std::cerr;  ///< null: the command shows them itself
  // Static, so that it can be registered as a plain function; the listener itself comes back
  // through context. Its out is looked up at each call, so changing it redirects the very next
  // report.
  static void Receive(const char* text, bool abend, void* context) {
    if (abend || !static_cast<ReportListener*>(context)->out) return;
    std::ostream& out = *static_cast<ReportListener*>(context)->out;
    out << text;
    // The test for an empty text must come first: strlen would give 0, and 0 - 1 would index far
    // outside the text.
    if (!*text || text[std::strlen(text) - 1] != '\n') out << "\n";
    out.flush();
  }
};

// An empty path stands for the built-in sample; main passes one when no command is given.
std::unique_ptr<SymbolDocument> LoadDocument(const std::string& path) {
  if (path.empty()) return DocumentLoader::LoadText(EmbeddedSample::Text(), EmbeddedSample::Name());
  return DocumentLoader::LoadFile(path);
}

int Inspect(const std::string& path, bool asJson) {
  std::unique_ptr<SymbolDocument> document = LoadDocument(path);
  nlohmann::json inspection = ShapeInspector::Inspect(*document);
  // Added before the output form is chosen, so the JSON and the table are both given it.
  inspection["module"] = PelmorphModule::Path();
  if (asJson)
    std::cout << inspection.dump(2) << std::endl;
  else
    ShapeInspector::PrintTable(inspection, std::cout, ColourOn(1));
  return 0;
}

int Render(const std::string& path, const std::string& output, bool boxes) {
  std::unique_ptr<SymbolDocument> document = LoadDocument(path);
  // Drawn into memory first: if rendering throws, standard output has received nothing and the
  // output file has not been touched.
  std::ostringstream svg;
  SvgRenderer::Render(*document, svg, boxes);
  if (output == "-")
    std::cout << svg.str();
  else
    AtomicFile::Write(output, svg.str());
  return 0;
}

// Everything that can be checked beforehand is: the script is read and parsed, the document loaded
// and the ids looked up before the first line runs. An error in any of these returns or throws
// with no edit made.
int Run(const std::string& path, const std::string& scriptPath, const std::string& output,
        ReportListener& listener) {
  std::ifstream in(scriptPath, std::ios::binary);
  if (!in) return Error(scriptPath + ": cannot be read (no such file, or no permission)");
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<EditScript::Line> lines = EditScript::Parse(text.str(), scriptPath);

  std::unique_ptr<SymbolDocument> document = LoadDocument(path);
  std::vector<std::string> unknown = ScriptRunner::UnknownIds(*document, lines);
  // Only the first unknown id is reported; its entry continues the place that begins with the
  // script's path.
  if (!unknown.empty()) return Error(scriptPath + ":" + unknown.front());

  VORIDibUndoHistory_var history(document->Container());
  // The handle is null when the container does not answer the interface; the script then runs
  // without undo being enabled here.
  if (history) history->EnableUndo(true);
  listener.out = &std::cout;  // reports go between the lines that cause them
  bool succeeded = ScriptRunner::Run(*document, lines, std::cout, ColourOn(1));
  // Set back before saving, so that reports made during the save go to standard error and not
  // among the script's results.
  listener.out = &std::cerr;
  // Saving does not depend on succeeded: a script with a refused operation still writes its
  // document, and the exit code 1 tells of the refusal.
  if (!output.empty()) DocumentWriter::Save(*document, output);
  return succeeded ? 0 : kExitRefused;
}

// Built from the table of commands in EditScript, so a command added there shows up in the help of
// run by itself.
std::string CommandList() {
  std::string text = "Script commands (one per line, '#' starts a comment):\n";
  for (const EditScript::Command& command : EditScript::Commands())
    text += std::string("  ") + command.usage + "\n";
  return text;
}

}  // namespace

// Works in a fixed order: parse the arguments, install the report listener, load the module, then
// run one command. The commands use the module, so none may start before Load has succeeded.
int main(int argc, char** argv) {
  CLI::App app{
      "pelmorph: inspects, draws and edits diagram symbol documents through the VORPelmorph "
      "module.\nWithout a command it inspects the sample symbol built into the tool.",
      "pelmorph"};
  app.set_version_flag("--version", "pelmorph 0.1.0");
  std::string modulePath;
  app.add_option("--module", modulePath,
                 "The module file to load (default: $PELMORPH_MODULE, else "
                 "../lib/libVORPelmorph.so beside the tool)");
  app.footer(
      "Exit codes: 0 success, 1 an operation in a script was refused, 2 bad usage or bad input.");

  // The options are bound to these variables by reference and filled in by parse, so they must
  // live in main beside app.
  std::string inspectPath;
  bool inspectJson = false;
  CLI::App* inspect = app.add_subcommand("inspect", "Report every shape, representation and set");
  inspect->add_option("DOC", inspectPath, "The symbol document")->required();
  inspect->add_flag("--json", inspectJson, "Give the report as JSON");

  std::string renderPath, renderOutput;
  bool renderBoxes = false;
  CLI::App* render = app.add_subcommand("render", "Draw each representation as SVG");
  render->add_option("DOC", renderPath, "The symbol document")->required();
  render->add_option("-o,--output", renderOutput, "The SVG file to write ('-': standard output)")
      ->required();
  render->add_flag("--boxes", renderBoxes, "Draw each shape's box and the representation's box");

  std::string runPath, runScript, runOutput;
  CLI::App* run = app.add_subcommand("run", "Run a script of edits and queries on a document");
  run->add_option("DOC", runPath, "The symbol document")->required();
  run->add_option("SCRIPT", runScript, "The script")->required();
  run->add_option("-o,--output", runOutput,
                  "Save the edited document here (atomically); without it nothing is saved");
  run->footer(CommandList());

  std::string editPath, editOutput;
  int editPort = 0;
  bool editOpen = false;
  CLI::App* edit = app.add_subcommand(
      "edit", "Edit a document in the web browser, every change made through the module");
  edit->add_option("DOC", editPath, "The symbol document")->required();
  edit->add_option("-o,--output", editOutput,
                   "Save here (atomically); without it saving replaces DOC");
  edit->add_option("--port", editPort, "The port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(0, 65535));
  edit->add_flag("--open", editOpen, "Open the page in the desktop's web browser");
  edit->footer(
      "The editor listens on 127.0.0.1 only and prints its address, with a token that every "
      "request must carry. Ctrl+C ends it and names the changes that were not saved.");

  // None or one command: with none the sample is inspected at the end of main, and two are a usage
  // error.
  app.require_subcommand(0, 1);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version; exit prints their text and gives 0. Its other
    // codes are folded into 2. As this comes before the module is loaded, help works without one.
    int code = app.exit(error);
    return code == 0 ? 0 : kExitBadInput;
  }

  // Reports never abort the tool and never go to the logs' own output:
  // they are shown by the listener.
  VORLogCapture capture;
  ReportListener listener;
  VORSetLogListener(&ReportListener::Receive, &listener);
  struct RemoveListener {
    // Declared after listener and so destroyed before it, on every return below: the module's
    // reports can never reach a listener that is gone.
    ~RemoveListener() { VORSetLogListener(nullptr, nullptr); }
  } removeListener;

  std::string why;
  if (!PelmorphModule::Load(modulePath, argv[0], &why)) return Error(why);

  try {
    // The last test covers the call without a command, which inspects too. Only render and run
    // keep a stream here, and Run switches its own between standard error and standard output.
    if (*inspect || *edit || (!*render && !*run)) listener.out = nullptr;  // shown with each item
    if (*inspect) return Inspect(inspectPath, inspectJson);
    if (*render) return Render(renderPath, renderOutput, renderBoxes);
    if (*run) return Run(runPath, runScript, runOutput, listener);
    // Without -o the output is DOC itself, so saving in the editor replaces the document it was
    // loaded from.
    if (*edit)
      return EditCommand::Run(DocumentLoader::LoadFile(editPath),
                              editOutput.empty() ? editPath : editOutput, editPort, editOpen);
    return Inspect(std::string(), false);
  } catch (const DocumentError& error) {
    // The tool's own error types come before std::exception, whose handler marks the message as
    // unexpected. All three end with exit code 2.
    return Error(error.what());
  } catch (const ScriptError& error) {
    return Error(std::string(error.what()) + " (nothing was run or saved)");
  } catch (const std::exception& error) {
    return Error(std::string("unexpected failure: ") + error.what());
  }
}
