// pelmorph: inspects, draws, checks and edits symbol documents through the
// VORPelmorph module, loaded into the host as the modeler loads it.
//
// Exit codes: 0 success, 1 a command of a script failed or was refused, 2
// bad usage or bad input, or an output that cannot be written (nothing is
// left half written then).
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>

#include "CommandLineHelp.h"
#include "CommandTable.h"
#include "DocumentChecks.h"
#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "EditCommand.h"
#include "EditScript.h"
#include "EmbeddedSample.h"
#include "ExportCommand.h"
#include "GalleryCommand.h"
#include "ImportCommand.h"
#include "JsonReader.h"
#include "OutputFile.h"
#include "PelmorphModule.h"
#include "PngPicture.h"
#include "ProgressBar.h"
#include "ScriptRunner.h"
#include "ShapeInspector.h"
#include "SvgRenderer.h"
#include "VORFeatureContainer.h"
#include "VORLogs.h"

namespace {

// Defines the command line, parses it, loads the module and hands over to one function per
// command, whose result becomes the exit code. The command functions share a pattern: refuse
// arguments that do not go together, open the output, load the document, do the work, and commit
// the output last, so that an exception on the way skips the commit. Failures are returned through
// Fail or thrown and turned into a Fail in main. How they are worded depends on g_failures, which
// main sets before the parse and again after it, so it has to be settled before a command runs.
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// Colour needs a terminal on this descriptor, NO_COLOR unset or empty, and a TERM other than
// "dumb"; an unset TERM does not prevent it.
bool ColourOn(int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(fd) && !(noColour && *noColour) && !(term && std::strcmp(term, "dumb") == 0);
}

// How a failure is said, set once from the command line: one line on
// standard error, or with --json one object on standard output (standard
// error when standard output carries what the command writes).
struct FailureStyle {
  // Set in main from a plain scan of the arguments, then replaced by the parsed value once the
  // parse has succeeded.
  bool json = false;
  bool toStandardError = false;
};
FailureStyle g_failures;

// Chosen at the time of the call, so an answer written after main has set toStandardError does not
// mix with a document or picture on standard output.
std::ostream& JsonStream() { return g_failures.toStandardError ? std::cerr : std::cout; }

// Says that the command failed, naming the file and the place when there
// are: one line, or with --json {"error": {...}} (DocumentError::Json).
// The exit code (2).
int Fail(const DocumentError& error) {
  // Under --json the object replaces the plain line, so a reader of the stream gets one object and
  // no text around it.
  if (g_failures.json) {
    JsonStream() << error.Json() << std::endl;
    return kExitBadInput;
  }
  const bool colour = ColourOn(2);
  std::cerr << (colour ? "\033[1;31m" : "") << "pelmorph: error: " << (colour ? "\033[0m" : "")
            << error.what() << std::endl;
  return kExitBadInput;
}

// For failures that belong to no file: the file and the place are left empty.
int Error(const std::string& message) { return Fail(DocumentError("", "", message)); }

constexpr char kSeeHelp[] =
    "Run 'pelmorph --help' (or 'pelmorph COMMAND --help') for more information.";

// A command line that does not fit: the message, and where help is.
int UsageError(const std::string& message) {
  Error(message);
  // The pointer to the help is plain text, so it is left out when the failure was given as JSON.
  if (!g_failures.json) std::cerr << kSeeHelp << std::endl;
  return kExitBadInput;
}

// A command's answer under --json: one object, where a failure would go.
void JsonAnswer(const nlohmann::ordered_json& answer) {
  // An indent of -1 keeps the object on one line. The replace handler matters for paths and
  // messages that are not valid UTF-8: with the default, strict handler dump would throw on them.
  JsonStream() << answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
               << std::endl;
}

// For naming inputs. An output of '-' means the other stream, so Import and Export word that case
// themselves.
std::string Shown(const std::string& path) { return path == "-" ? "standard input" : path; }

std::unique_ptr<SymbolDocument> Load(const std::string& path) {
  // The bar lives as long as this function. When loading throws, its destructor erases it before
  // the error is printed in main.
  ProgressBar bar("reading " + Shown(path));
  std::unique_ptr<SymbolDocument> document = DocumentLoader::LoadFile(
      path, [&bar](std::size_t read, std::size_t size) { bar.Update(read, size, "bytes"); });
  return document;
}

// `path`, or the embedded sample for a null path.
std::unique_ptr<SymbolDocument> Load(const std::string* path) {
  // A null pointer means that no DOC was given; an empty path is still a path and goes to the
  // loader.
  if (!path) return DocumentLoader::LoadText(EmbeddedSample::Text(), EmbeddedSample::Name());
  return Load(*path);
}

struct Common {
  bool force = false;
  bool verbose = false;
  bool json = false;
};

// An empty symbol named after the file `out` ("opamp" for opamp.json): a
// representation set and its main representation, which is current.
std::unique_ptr<SymbolDocument> EmptySymbol(const std::string& out) {
  // Without a '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole of `out` is
  // taken.
  std::string name = out.substr(out.find_last_of('/') + 1);
  // The order of the two extensions matters: "opamp.pelmorph.json" loses .json first and .pelmorph
  // then, leaving "opamp". The size test keeps a name that is nothing but an extension, so ".json"
  // stays as it is.
  for (const char* extension : {".json", ".pelmorph"})
    if (name.size() > std::strlen(extension) &&
        name.compare(name.size() - std::strlen(extension), std::string::npos, extension) == 0)
      name.erase(name.size() - std::strlen(extension));
  // Reached when `out` ends in '/', which leaves nothing after the last slash.
  if (name.empty()) name = "symbol";
  const std::string main = name + ".main";
  // Both attributes refer by id to the one representation, which comes after the set in the
  // feature list below.
  nlohmann::json set = {
      {"id", name},
      {"type", "DifCompBaseRepresentation"},
      {"attributes",
       {{"compRepresentation", {{"ref", main}}}, {"currentRepresentation", {{"ref", main}}}}}};
  nlohmann::json representation = {{"id", main}, {"type", "DifRepresentation"}};
  // The doubled braces around the symbol make "symbols" an array of one object; with one pair
  // fewer it would become an object.
  nlohmann::json document = {{"format", "pelmorph-document"},
                             {"version", 1},
                             {"symbols", {{{"name", name}, {"features", {set, representation}}}}}};
  // The new symbol takes the same way in as a document read from disk: it is written out as text
  // and parsed by the loader, with `out` as the name for its messages.
  return DocumentLoader::LoadText(document.dump(), out);
}

int Edit(const std::string& path, const std::string& output, const std::string& fresh,
         const ImportOptions& symbols, int port, bool open, const Common& common) {
  // The two ways to start are kept apart: --new goes to the editor with an empty symbol from
  // inside this block, and what follows it deals with an existing DOC.
  if (!fresh.empty()) {
    // A new symbol is saved to its own file, which must not be there yet.
    if (!path.empty() || !output.empty())
      return Error(
          "edit --new OUT starts from an empty symbol saved to OUT: give no DOC and no -o");
    // Has to come before the stat below, which would look for a file called "-".
    if (fresh == "-") return Error("edit --new saves to a file: - is not one");
    struct stat existing;
    // A result of 0 means that something has this name, be it a file or a directory. --force does
    // not lift this refusal, since common.force is not looked at here.
    if (stat(fresh.c_str(), &existing) == 0)
      return Error(fresh + " is there already: edit it with `pelmorph edit " + fresh +
                   "`, or name a new file");
    return EditCommand::Run(EmptySymbol(fresh), fresh, common.force, port, open, common.json);
  }
  if (path.empty()) return Error("edit needs DOC, or --new OUT for a new symbol");
  // The editor saves to a file: standard output is where it talks.
  const std::string target = output.empty() ? path : output;
  // With no -o the target is DOC itself, so '-' can come from either argument; the message tells
  // the two cases apart.
  if (target == "-")
    return Error(output.empty() ? "edit saves over DOC: a document read from standard input "
                                  "needs -o OUT"
                                : "edit saves to a file: -o - is not one");
  // Found now, not at the first save.
  OutputFile::Check(target, common.force);
  // Edit does not use Load, because a file of another format may be opened here as well:
  // `imported` tells which of the two it was, and `report` collects the notes of an import.
  ProgressBar bar("reading " + Shown(path));
  ImportReport report;
  bool imported = false;
  std::unique_ptr<SymbolDocument> document = ImportCommand::Open(
      path, symbols, &report,
      [&bar](std::size_t read, std::size_t size) { bar.Update(read, size, "bytes"); }, &imported);
  // Erased before the errors and notes below go to the same terminal. The destructor calls Finish
  // again, which then does nothing.
  bar.Finish();
  // DOC was the target by default, and saving there would replace the library with a document of
  // another format.
  if (imported && output.empty())
    return Error("edit saves a document: " + Shown(path) +
                 " is imported, not written back; give -o OUT");
  if (imported) ImportCommand::RefuseOutputOntoInput(path, output, "a symbol document");
  if (!imported && !symbols.symbols.empty())
    return Error("--symbol chooses the symbols of a library to import; " + Shown(path) +
                 " is a symbol document");
  // The notes go to standard error, apart from what the editor itself says on standard output.
  for (const std::string& note : report.notes) std::cerr << "pelmorph edit: " << note << "\n";
  // The document is handed over for good; nothing here may use it after the move.
  return EditCommand::Run(std::move(document), target, common.force, port, open, common.json);
}

int Inspect(const std::string* path, bool asJson, const std::string& output, const Common& common) {
  // Opened before the document is loaded, so an output that cannot be had is reported without
  // waiting for a long read.
  std::unique_ptr<OutputFile> out = OutputFile::Open(output.empty() ? "-" : output, common.force);
  std::unique_ptr<SymbolDocument> document = Load(path);
  {
    // The braces end the bar's life before the report is committed, so its line is gone from the
    // terminal by then.
    ProgressBar bar("inspecting");
    ShapeInspector::Style style;
    style.json = asJson;
    // Colour is for a report with no -o. Giving `-o -` writes to the same stream but turns colour
    // off, because `output` is then not empty.
    style.colour = output.empty() && ColourOn(1);
    style.verbose = common.verbose;
    ShapeInspector::Inspect(
        *document, PelmorphModule::Path(), style, out->Stream(),
        [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  }
  // Reached when the inspection returned normally; an exception leaves the output uncommitted.
  out->Commit();
  return 0;
}

int Render(const std::string& path, const std::string& output, const SvgRenderer::Options& options,
           int size, const Common& common) {
  // A picture is written as its name says, never under a name of another
  // format.
  const std::string format = PngPicture::FormatOfPath(output);
  if (format.empty())
    return Fail(DocumentError(output, "", "its name says no picture format: name it .svg or .png"));
  // A size of 0 means that --size was not given, since the option's range starts at 1. A size for
  // a picture that is not PNG is refused here rather than ignored.
  if (size > 0 && format != "png")
    return Fail(DocumentError(output, "", PngPicture::SizeWithoutPng("an SVG drawing")));
  // Both refusals above come first, so a wrong name or size neither opens the output nor loads the
  // document.
  std::unique_ptr<OutputFile> out = OutputFile::Open(output, common.force);
  std::unique_ptr<SymbolDocument> document = Load(path);
  std::vector<SvgRenderer::PanelScale> panels;
  if (format == "png") {
    panels = SvgRenderer::RenderPng(*document, size, out->Stream(), out->Name(), options);
  } else {
    panels = SvgRenderer::Render(*document, out->Stream(), options);
  }
  out->Commit();
  // The answer comes after the commit, so it reports a picture that has been written. With `-o -`
  // the picture is on standard output and JsonStream sends this to standard error.
  if (common.json) {
    nlohmann::ordered_json drawn = nlohmann::ordered_json::array();
    for (const SvgRenderer::PanelScale& panel : panels)
      drawn.push_back({{"id", panel.id}, {"scale", panel.scale}});
    JsonAnswer({{"output", out->Name()}, {"format", format}, {"panels", drawn}});
  }
  return 0;
}

int Validate(const std::string& path, const Common& common) {
  // The output is opened with force off, as no existing file is replaced here.
  std::unique_ptr<OutputFile> out = OutputFile::Open("-", false);
  std::unique_ptr<SymbolDocument> document = Load(path);
  const std::vector<DocumentFinding> findings = DocumentChecks::Check(*document);
  // Findings are either errors or warnings, so the warnings are what is left after counting the
  // errors. The errors alone decide the exit code.
  const std::size_t errors = static_cast<std::size_t>(std::count_if(
      findings.begin(), findings.end(), [](const DocumentFinding& f) { return f.error; }));
  const std::size_t warnings = findings.size() - errors;
  std::size_t features = static_cast<std::size_t>(document->Container()->CountFeatures());
  std::size_t symbols = document->Symbols().size();
  if (common.json) {
    // lists[0] collects the errors and lists[1] the warnings, both in the order they were found.
    // They start as arrays so that a document without findings gives [] and not null.
    nlohmann::ordered_json answer,
        lists[2] = {nlohmann::ordered_json::array(), nlohmann::ordered_json::array()};
    for (const DocumentFinding& finding : findings) {
      nlohmann::ordered_json item{
          {"feature", finding.feature}, {"pointer", finding.pointer}, {"message", finding.message}};
      // The key is left out when the module reported nothing for this finding.
      if (!finding.reports.empty()) item["reports"] = finding.reports;
      lists[finding.error ? 0 : 1].push_back(item);
    }
    // The first error as every command gives a failure, then the whole.
    for (const DocumentFinding& finding : findings)
      if (finding.error && answer.empty())
        answer = nlohmann::ordered_json::parse(
            DocumentError(Shown(path), finding.pointer, finding.message).Json());
    // The keys from here on are added to what the first error put into `answer`. ordered_json
    // keeps the order of insertion, so "error" stays at the front; for a document without errors
    // "file" is the first key.
    answer["file"] = Shown(path);
    answer["valid"] = errors == 0;
    answer["features"] = features;
    answer["symbols"] = symbols;
    answer["viewNodes"] = document->View() ? document->View()->nodes.size() : 0;
    answer["errors"] = lists[0];
    answer["warnings"] = lists[1];
    JsonAnswer(answer);
    // Warnings alone still give 0.
    return errors ? kExitBadInput : 0;
  }
  // Findings are written to standard error, so that is the stream whose colour is asked about.
  const bool colour = ColourOn(2);
  for (const DocumentFinding& finding : findings) {
    std::cerr << (colour ? (finding.error ? "\033[1;31m" : "\033[1;33m") : "")
              << (finding.error ? "pelmorph: error: " : "pelmorph: warning: ")
              << (colour ? "\033[0m" : "")
              << DocumentError(Shown(path), finding.pointer, finding.message).what() << "\n";
    if (common.verbose)
      for (const std::string& report : finding.reports) std::cerr << "    " << report << "\n";
  }
  // The summary of an invalid document goes to standard error too, so the sentence about a valid
  // document is what standard output can carry.
  if (errors) {
    std::cerr << "pelmorph: " << Shown(path) << " is not valid: " << errors
              << (errors == 1 ? " error" : " errors") << "\n";
    return kExitBadInput;
  }
  // Example: "doc.json: a valid document: 5 features in 1 symbol", with the view and the warnings
  // added after it when there are some.
  out->Stream() << Shown(path) << ": a valid document: " << features
                << (features == 1 ? " feature" : " features") << " in " << symbols
                << (symbols == 1 ? " symbol" : " symbols");
  if (document->View())
    out->Stream() << ", a view of " << document->View()->nodes.size()
                  << (document->View()->nodes.size() == 1 ? " node" : " nodes");
  if (warnings) out->Stream() << "; " << warnings << (warnings == 1 ? " warning" : " warnings");
  out->Stream() << "\n";
  out->Commit();
  return 0;
}

int Run(const std::string& path, const std::string& scriptPath, const std::string& output,
        bool asJson, const Common& common) {
  // Standard input can be read through once, so it can serve one of the two.
  if (path == "-" && scriptPath == "-")
    return Error("the document and the script cannot both come from standard input");
  // The script is read and parsed before the document is touched. A ScriptError thrown here is
  // caught in main, which can therefore say that nothing was run or saved.
  std::unique_ptr<JsonSource> scriptSource = JsonSource::File(scriptPath);
  std::vector<CommandCall> lines = EditScript::Parse(scriptSource->ReadAll(), Shown(scriptPath));
  // The edited document may go to standard output; the report then goes
  // to standard error.
  std::unique_ptr<OutputFile> saved;
  // Opened before the run, so an output that cannot be had is found before the script does its
  // work.
  if (!output.empty()) saved = OutputFile::Open(output, common.force);
  const bool reportOnStderr = output == "-";
  // Null when the edited document takes standard output; the report then goes straight to
  // std::cerr and there is nothing to commit for it.
  std::unique_ptr<OutputFile> report = reportOnStderr ? nullptr : OutputFile::Open("-", false);

  std::unique_ptr<SymbolDocument> document = Load(path);
  // The ids are checked over the whole script before its first command runs, so a misspelt id near
  // the end does not leave the earlier edits done.
  std::vector<std::string> unknown = ScriptRunner::UnknownIds(*document, lines);
  if (!unknown.empty()) {
    // "LINE: problem"
    const std::string& first = unknown.front();
    // Split at the first ": ". From "7: no such feature" the place is "7", and the message starts
    // two characters after the colon.
    return Fail(DocumentError(Shown(scriptPath), first.substr(0, first.find(": ")),
                              first.substr(first.find(": ") + 2) + " (nothing was run or saved)"));
  }

  // Only undo and redo read the history: a script without them keeps
  // none, which spares each command the copy of every list it changes.
  const bool stepsBack = std::any_of(lines.begin(), lines.end(), [](const CommandCall& line) {
    return line.Row().effect == CommandEffect::History;
  });
  VORIDibUndoHistory_var history(document->Container());
  // Switched on before the first command, so that a later undo finds the steps made before it. The
  // test of `history` covers a container that does not offer the interface.
  if (history && stepsBack) history->EnableUndo(true);
  std::ostream& reportStream = report ? report->Stream() : std::cerr;
  // The report shows how far a script is when it goes to the terminal;
  // when it goes elsewhere, a bar does.
  const int reportFd = reportOnStderr ? 2 : 1;
  // The bar is enabled when the report's descriptor is not a terminal; otherwise the two would
  // write over each other on the screen.
  ProgressBar bar("running " + Shown(scriptPath), !isatty(reportFd));
  ScriptRunner::Style style;
  style.json = asJson;
  // Colour codes would break the JSON lines, so --json turns them off whatever the terminal.
  style.colour = !asJson && ColourOn(reportFd);
  style.verbose = common.verbose;
  bool succeeded =
      ScriptRunner::Run(*document, lines, reportStream, style,
                        [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  // The bar is erased before the report is committed and before an error about it can be printed.
  bar.Finish();
  if (report) report->Commit();
  // A report on standard error that could not be written stopped the
  // script where it did: what ran is not saved as if the whole had run.
  if (!report && !std::cerr)
    throw DocumentError("standard error", "",
                        "cannot write the report: the script stopped there and nothing was saved");
  // Not tied to `succeeded`: a script with a failed command is still saved, and the exit code
  // tells of the failure.
  if (saved) {
    ProgressBar bar("writing " + saved->Name());
    DocumentWriter::Save(*document, *saved,
                         [&bar](std::size_t done, std::size_t total) { bar.Update(done, total); });
  }
  // 1 is for commands that failed while the script ran; a script or document that could not be
  // read has given 2 before this.
  return succeeded ? 0 : kExitFailed;
}

// `pelmorph sample`: the built-in sample, as it is.
int WriteSample(const std::string& output, const Common& common) {
  std::unique_ptr<OutputFile> out = OutputFile::Open(output, common.force);
  // The text is copied without being loaded, so its layout is kept as it stands in the tool.
  out->Stream() << EmbeddedSample::Text();
  out->Commit();
  if (common.json) JsonAnswer({{"output", out->Name()}});
  return 0;
}

int Gallery(const GalleryCommand::Arguments& arguments, const Common& common) {
  ProgressBar bar("reading libraries");
  std::string summary;
  const int code = GalleryCommand::Run(
      arguments, common.force,
      [&bar](std::size_t done, std::size_t total) { bar.Update(done, total, "libraries"); },
      common.json ? &summary : nullptr);
  // The bar has to be off the terminal before the answer is printed, since that may show on the
  // same screen.
  bar.Finish();
  // Given whatever the code, so the caller has to look at the exit code as well.
  if (common.json) JsonAnswer({{"output", arguments.output}, {"made", summary}});
  return code;
}

int Import(const ImportCommand::Arguments& arguments, const Common& common) {
  // Without --json the command is run without a report object; with it, the notes are collected
  // and become part of the answer.
  if (!common.json) return ImportCommand::Run(arguments, common.force);
  ImportReport notes;
  const int code = ImportCommand::Run(arguments, common.force, nullptr, &notes);
  // Shown would call an output of '-' standard input, hence the separate wording for the output.
  JsonAnswer({{"input", Shown(arguments.path)},
              {"output", arguments.output == "-" ? "standard output" : arguments.output},
              {"notes", notes.notes}});
  return code;
}

int Export(const ExportCommand::Arguments& arguments, const Common& common) {
  // The same split as in Import: the notes are collected here when they are to go into the JSON
  // answer.
  if (!common.json) return ExportCommand::Run(arguments, common.force);
  ExportReport notes;
  const int code = ExportCommand::Run(arguments, common.force, &notes);
  JsonAnswer({{"input", Shown(arguments.path)},
              {"output", arguments.output == "-" ? "standard output" : arguments.output},
              {"notes", notes.notes}});
  return code;
}

// Built from the rows of CommandTable, so a command added to the table appears in the help of
// `run` without a change here.
std::string CommandList() {
  std::string text =
      "Script commands, one a line ('#' starts a comment; an id with blanks or '#' in quotes;\n"
      "lengths in model units, angles in degrees unless written with a unit: 1.2rad, 90deg):\n";
  for (const CommandRow& row : CommandTable::Rows()) {
    std::string usage = "  " + row.Usage();
    // Usages are padded to 46 columns to line up the summaries; a longer one is not cut, and the
    // blank added below still separates it.
    if (usage.size() < 46) usage.resize(46, ' ');
    text += usage + " " + row.summary + "\n";
  }
  // The words of choices the usage names by a word of their own, once.
  std::vector<std::string> named;
  for (const CommandRow& row : CommandTable::Rows())
    for (const ParameterRow& parameter : row.parameters) {
      // A choice without a display word is passed over, as its usage does not send the reader here
      // for the words.
      if (parameter.kind != ParameterKind::Choice || !parameter.display) continue;
      std::string line = "  " + std::string(parameter.display) + ": " + parameter.choices + "\n";
      // The whole line is compared, so two commands that share a word and its choices give one
      // line, while the same word with other choices gives a second.
      if (std::find(named.begin(), named.end(), line) != named.end()) continue;
      named.push_back(line);
      // The heading goes in with the first line, when `named` has just grown to one; without such
      // choices there is no heading.
      text += (named.size() == 1 ? "Choices ('|' between them):\n" : "") + line;
    }
  return text;
}

}  // namespace

// The order matters: options and commands are registered, the options common to the commands are
// added, the command word is checked, the line is parsed, the module is loaded, and then one
// command runs. Reports of the module left over are printed last.
int main(int argc, char** argv) {
  OutputFile::GuardStandardStreams();
  OutputFile::InstallSignalCleanup();
  CLI::App app{
      "pelmorph: inspects, draws, checks and edits diagram symbol documents through the "
      "VORPelmorph module.\n'pelmorph inspect' inspects the sample symbol built into the tool, "
      "'pelmorph sample' writes it.",
      "pelmorph"};
  app.set_version_flag("--version", "pelmorph " PELMORPH_VERSION);
  // Used by app.exit further down for errors of the parser, so that they look like the lines Fail
  // prints, without colour.
  app.failure_message([](const CLI::App*, const CLI::Error& error) {
    return "pelmorph: error: " + std::string(error.what()) + "\n" + kSeeHelp + "\n";
  });
  // Stays empty when --module is not given; the loader is then handed the empty path.
  std::string modulePath;
  app.add_option("--module", modulePath,
                 "The module file to load (default: $PELMORPH_MODULE, else the module "
                 "installed beside the host library)");
  app.footer(
      "A DOC or SCRIPT of '-' is read from standard input, an output of '-' goes to standard "
      "output.\nExit codes: 0 success, 1 a command of a script failed or was refused, 2 bad "
      "usage, bad input or an output that cannot be written.");
  // CLI11 binds options to variables by reference and fills them during the parse, so this and the
  // variables below have to live until the command has run. The commands share this one object,
  // since a single command runs per call.
  Common common;
  // The flag is registered on the commands it is called for rather than on the tool, as not all of
  // them write an output that could be replaced.
  auto forceOption = [&common](CLI::App* command) {
    command->add_flag("--force", common.force, "Replace the output even when it is read-only");
  };
  // The module's reports name its own source lines: a user reads the
  // plain reason, a developer asks for them.
  const char* verboseHelp =
      "Also show the module's reports of its failed checks, under what they concern";
  app.add_flag("-v,--verbose", common.verbose, verboseHelp);

  std::string inspectPath, inspectOutput;
  CLI::App* inspect = app.add_subcommand(
      "inspect",
      "Report every feature of a document: what the module answers for each shape "
      "(placement, size, box, place in the view), the contents of representations and "
      "sets, texts, pictures, groups and containers");
  // The option is kept because its count tells a missing DOC from one given as an empty string; a
  // missing one becomes the null pointer that selects the sample.
  CLI::Option* inspectDoc = inspect->add_option(
      "DOC", inspectPath,
      "The symbol document ('-': standard input); without it, the sample built into the tool");
  inspect->add_flag("--json", common.json,
                    "Give the report as one JSON document (numbers at full precision)");
  inspect->add_option("-o,--output", inspectOutput,
                      "Write the report here instead of standard output");
  forceOption(inspect);
  inspect->footer(
      "Exit codes: 0 success, 2 bad usage, a document that cannot be loaded, or an "
      "output that cannot be written.");

  std::string renderPath, renderOutput;
  SvgRenderer::Options renderOptions;
  CLI::App* render = app.add_subcommand(
      "render",
      "Draw a document as a picture (SVG or PNG): a panel for each representation, each symbol "
      "container and each group, or the view as placed");
  render->add_option("DOC", renderPath, "The symbol document ('-': standard input)")->required();
  // 0 stands for "not given". The range check below starts at 1, so a user cannot enter it.
  int renderSize = 0;
  render
      ->add_option("-o,--output", renderOutput,
                   "The picture to write: SVG, or PNG for a name ending in .png ('-': SVG on "
                   "standard output)")
      ->required();
  render->add_flag("--boxes", renderOptions.boxes,
                   "Also draw each shape's box and each representation's box");
  render->add_flag("--view", renderOptions.view,
                   "Draw the document's view: the shown symbols as placed in it");
  render->add_flag("--same-scale", renderOptions.sameScale,
                   "One scale for every panel, so that sizes compare");
  render
      ->add_option("--size", renderSize,
                   "PNG: the picture's larger side in pixels (default: the drawing's own size)")
      ->check(CLI::Range(1, PngPicture::kMaxSize));
  forceOption(render);
  render->footer(
      "Exit codes: 0 success, 2 bad usage, a document that cannot be loaded, or an "
      "output that cannot be written.");

  std::string validatePath;
  CLI::App* validate = app.add_subcommand(
      "validate",
      "Check a document: it loads, and its values are ones the module takes; each fault is named "
      "with its place");
  validate->add_option("DOC", validatePath, "The symbol document ('-': standard input)")
      ->required();
  validate->footer(
      "A document that does not load is named at its first fault. One that loads is checked as "
      "the module checks values when they are set: a corner radius over half the smaller side, "
      "a negative width or height, a line or polyline of one vertex, a radius parameter of an "
      "arc beyond 0 .. 0.5 are errors; vertices that do not fill their shape's box (or none), "
      "and a shape no representation lists, are warnings.\nExit codes: 0 the document is "
      "valid (warnings may be said), 2 it is not (or bad usage).");

  std::string runPath, runScript, runOutput;
  CLI::App* run = app.add_subcommand(
      "run", "Run a script of edits and queries on a document, each command one undo step");
  run->add_option("DOC", runPath, "The symbol document ('-': standard input)")->required();
  run->add_option("SCRIPT", runScript, "The script ('-': standard input)")->required();
  run->add_option("-o,--output", runOutput,
                  "Save the edited document here ('-': standard output, the report then goes to "
                  "standard error); without it nothing is saved");
  run->add_flag("--json", common.json,
                "Report each command as one JSON object a line (a failure too: {\"error\": ...})");
  forceOption(run);
  run->footer(CommandList() +
              "\nEach command prints its line, the result code with the reason in plain words, "
              "and the values read (with --verbose, also the module's reports).\nExit codes: 0 "
              "every command succeeded, 1 a command failed or the module refused its value "
              "(later ones still run and -o still saves), 2 bad usage, a script or document "
              "that cannot be read (nothing runs), or an output that cannot be written.");

  std::string editPath, editOutput, editNew;
  // 0 asks for a free port, and the range below lets a user ask for it as well.
  int editPort = 0;
  bool editOpen = false;
  CLI::App* edit = app.add_subcommand(
      "edit", "Edit a document in the web browser, every change made through the module");
  edit->add_option("DOC", editPath,
                   "The symbol document, or a file of a format import reads (a KiCad library)");
  ImportOptions editSymbols;
  edit->add_option("--new", editNew,
                   "Start from an empty symbol, saved to this file (which must not exist yet)");
  edit->add_option("--symbol", editSymbols.symbols,
                   "Of a library DOC, open only this symbol (again for more)");
  edit->add_option("-o,--output", editOutput,
                   "Save here (atomically); without it saving replaces DOC");
  edit->add_option("--port", editPort, "The port on 127.0.0.1 (default: a free one)")
      ->check(CLI::Range(0, 65535));
  edit->add_flag("--open", editOpen, "Open the page in the desktop's web browser");
  forceOption(edit);
  edit->footer(
      "The editor listens on 127.0.0.1 only and prints the page's address, with a token that "
      "every request must carry. Each change is one command of `run`, made through the module; "
      "a drag is one undo step. Ctrl+C ends the editor and names the changes that were not "
      "saved.\nExit codes: 0 ended by Ctrl+C, 2 bad usage, a document that cannot be loaded, an "
      "output that cannot be written (found at start) or a port that cannot be had.");

  ImportCommand::Arguments importArguments;
  // Define registers the command on `app`, and the parse fills the arguments through the pointer,
  // so the object is read after app.parse has returned.
  CLI::App* import = ImportCommand::Define(app, &importArguments);
  forceOption(import);
  ExportCommand::Arguments exportArguments;
  CLI::App* exportCommand = ExportCommand::Define(app, &exportArguments);
  forceOption(exportCommand);
  GalleryCommand::Arguments galleryArguments;
  CLI::App* gallery = GalleryCommand::Define(app, &galleryArguments);
  forceOption(gallery);

  std::string sampleOutput = "-";
  CLI::App* sample = app.add_subcommand(
      "sample", "Write the sample symbol document built into the tool, to try the commands on");
  sample->add_option("-o,--output", sampleOutput,
                     "The document to write ('-', the default: standard output)");
  forceOption(sample);
  sample->footer(
      "The sample is samples/sample-symbol.pelmorph.json of the sources: a valve with a "
      "rectangle, a polyline, a line, a point, two arcs and a text in two representations, "
      "and a view.\nExit codes: 0 success, 2 bad usage or an output that cannot be written.");

  // No command at all is allowed and leads to the short usage below; two are refused. The chain
  // that picks the command relies on there being at most one.
  app.require_subcommand(0, 1);
  // The tool's options, after a command too; every command says what it
  // did, or why it failed, as JSON on request.
  for (CLI::App* command : app.get_subcommands({})) {
    // inspect and run have a --json of their own, with a help text that fits them, and CLI11
    // throws when a name is added twice. The loop has to stand after the last command is
    // registered, or that command would miss these options.
    if (!command->get_option_no_throw("--json"))
      command->add_flag("--json", common.json,
                        "Say what was done as one JSON object, a failure too: {\"error\": "
                        "{\"file\", \"pointer\", \"message\"}} (exit codes as without it)");
    command->add_flag("-v,--verbose", common.verbose, verboseHelp);
    // Lets an option the command does not know be tried on the tool, so `pelmorph inspect --module
    // FILE` works as well as the other order.
    command->fallthrough();
  }
  // Before the command line is read, so that a command line that does not
  // fit is said as asked.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--json") == 0) g_failures.json = true;
  // A command word that names no command is said before anything else
  // is read as its arguments.
  if (const char* word = CommandLineHelp::CommandWord(argc, argv))
    if (!CommandLineHelp::CommandNamed(app, word))
      return UsageError(CommandLineHelp::UnknownCommand(app, word));
  // Fills the bound variables. CLI11 reports --help and --version by exceptions too, so the
  // handlers below also see requests that are no mistakes.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ExtrasError&) {
    const CLI::App* command = nullptr;
    // Without an argument get_subcommands gives the commands that were parsed, here at most one;
    // with the empty filter used above it gives the registered ones.
    for (const CLI::App* parsed : app.get_subcommands()) command = parsed;
    // What stands before the command's word is the tool's own.
    const std::vector<std::string> extras = app.remaining();
    if (command && !extras.empty()) {
      // For `pelmorph --bogus inspect` the first leftover word is found before "inspect", so
      // `command` becomes null and the message speaks of the tool's options. For `pelmorph inspect
      // --bogus` the loop stops at "inspect" and the command's options are named as well.
      const std::string word = command->get_name();
      for (int i = 1; i < argc && argv[i] != word; ++i)
        if (argv[i] == extras.front()) command = nullptr;
    }
    return UsageError(CommandLineHelp::UnexpectedArguments(app, command, extras));
  } catch (const CLI::ParseError& error) {
    // An exit code of 0 marks a request for help or the version. That is printed by app.exit even
    // under --json, while true errors become an object.
    if (error.get_exit_code() != 0 && g_failures.json) return UsageError(error.what());
    int code = app.exit(error);
    // CLI11 has its own numbers for the kinds of error; they are folded into the one code the help
    // promises.
    return code == 0 ? 0 : kExitBadInput;
  }
  // The scan before the parse also matched a --json that was meant as the value of something else;
  // from here on the parsed flag decides.
  g_failures.json = common.json;
  // Standard output carries what these commands write to "-".
  g_failures.toStandardError = (*render && renderOutput == "-") || (*run && runOutput == "-") ||
                               (*import && importArguments.output == "-") ||
                               (*exportCommand && exportArguments.output == "-") ||
                               (*sample && sampleOutput == "-");

  // Answered before the module is loaded, so the usage can be had without one.
  if (app.get_subcommands().empty()) {
    std::cout << CommandLineHelp::ShortUsage(app);
    return 0;
  }

  // Reports are shown with what they concern; in the development stage the
  // module prints them itself and a failed check stops the tool.
  std::optional<VORLogCapture> capture;
  // Made before the module is loaded, so reports from the loading are caught as well. It stays
  // empty in the development stage, which the code at the end tests for.
  if (!VORDevelopmentStage(0)) capture.emplace();

  std::string why;
  // The commands below reach the module through the document and the inspector, so none is started
  // without it.
  if (!PelmorphModule::Load(modulePath, &why)) return Error(why);

  // The chain below sets the code for the one command that was parsed; a parsed command converts
  // to true.
  int code = kExitBadInput;
  try {
    if (*inspect)
      code =
          Inspect(inspectDoc->count() ? &inspectPath : nullptr, common.json, inspectOutput, common);
    else if (*render)
      code = Render(renderPath, renderOutput, renderOptions, renderSize, common);
    else if (*validate)
      code = Validate(validatePath, common);
    else if (*run)
      code = Run(runPath, runScript, runOutput, common.json, common);
    else if (*edit)
      code = Edit(editPath, editOutput, editNew, editSymbols, editPort, editOpen, common);
    else if (*import)
      code = Import(importArguments, common);
    else if (*exportCommand)
      code = Export(exportArguments, common);
    else if (*gallery)
      code = Gallery(galleryArguments, common);
    else if (*sample)
      code = WriteSample(sampleOutput, common);
  } catch (const DocumentError& error) {
    // The exceptions of the commands end here rather than leaving main, so the leftover reports
    // below are still printed after a failure.
    code = Fail(error);
  } catch (const ScriptError& error) {
    // The script's line number takes the place that a pointer into the document has for a
    // DocumentError.
    code = Fail(DocumentError(error.File(), std::to_string(error.Line()),
                              error.Problem() + " (nothing was run or saved)"));
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is a std::exception, so this handler has to stand before the general one to
    // be reached.
    code = Error("not enough memory");
  } catch (const std::exception& error) {
    code = Error(std::string("unexpected failure: ") + error.what());
  }
  // Reports that no item took (made outside a command or an inspected
  // feature) are not lost.
  if (capture) {
    // Failed checks and abends are counted together, whether or not their text is printed.
    std::size_t reports = 0;
    for (const std::vector<std::string>* log : {&capture->Errors(), &capture->Abends()})
      for (const std::string& text : *log) {
        ++reports;
        if (common.verbose)
          std::cerr << "pelmorph: the module reported: " << text
                    << (text.empty() || text.back() != '\n' ? "\n" : "");
      }
    // Without --verbose the texts are summed up in one line, such as "the module reported 2 failed
    // checks (--verbose shows them)".
    if (reports && !common.verbose)
      std::cerr << "pelmorph: the module reported " << reports << " failed check"
                << (reports == 1 ? "" : "s") << " (--verbose shows "
                << (reports == 1 ? "it" : "them") << ")\n";
  }
  // The leftover reports do not change the code: a command that succeeded still gives 0.
  return code;
}
