// `pelmorph import`, and opening any input as a document.
#include "ImportCommand.h"

#include <sys/stat.h>

#include <iostream>

#include "DocumentError.h"
#include "DocumentLoader.h"
#include "DocumentWriter.h"
#include "JsonReader.h"
#include "OutputFile.h"
#include "VORFeatureContainer.h"

namespace {

// Standard input is never a folder, even when a directory named "-" exists. stat follows links, so
// a link to a directory counts as one. A path that cannot be examined gives false and goes on to
// be opened as a file.
bool IsFolder(const std::string& path) {
  struct stat status;
  return path != "-" && stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::unique_ptr<JsonSource> OpenSource(const std::string& path,
                                       const ImportCommand::Progress& progress) {
  std::unique_ptr<JsonSource> source = JsonSource::File(path);
  // Calling an empty std::function throws, so no callback is installed without one. The lambda
  // holds copies of both values because the source, and the lambda with it, outlives this call.
  if (progress) {
    const std::size_t size = source->Size();
    source->OnProgress([progress, size](std::size_t read) { progress(read, size); });
  }
  return source;
}

// Import and Open both end here once the format is known. The unique_ptr owns the document before
// the format's import runs, so an exception from there drops the half-made document.
std::unique_ptr<SymbolDocument> ImportInto(ImportInput& input, const ImportFormat& format,
                                           const ImportOptions& options, ImportReport* report) {
  VORIContainer_var container = VORFeatureContainer::New();
  if (!container) throw DocumentError(input.name, "", "not enough memory to import it");
  auto document = std::make_unique<SymbolDocument>(input.name, container);
  format.import(input, *document, options, report);
  return document;
}

}  // namespace

CLI::App* ImportCommand::Define(CLI::App& app, Arguments* arguments) {
  std::string formats;
  // The descriptions come from the format table, so a row added there shows up in the help with no
  // change here.
  for (const ImportFormat& format : ImportFormats())
    formats += std::string(formats.empty() ? "" : "; ") + format.description;
  CLI::App* command = app.add_subcommand(
      "import", "Read symbols of another format into a new symbol document (" + formats + ")");
  command->add_option("FILE", arguments->path, "The file or folder to read ('-': standard input)")
      ->required();
  command->add_option("-o,--output", arguments->output,
                      "The document to write ('-', the default: standard output)");
  command->add_option("--symbol", arguments->options.symbols,
                      "Import only this symbol (again for more)");
  command->add_flag("--skip-unknown", arguments->options.skipUnknown,
                    "Leave out what the reader does not know (each kind is listed once, with "
                    "its count), instead of refusing the file");
  // Any other word is turned down while parsing, so from the command line the importers see either
  // "polyline" or the empty string, which refuses.
  command
      ->add_option("--curves", arguments->options.curves,
                   "Curves no shape here draws (a KiCad bezier): refused unless 'polyline', "
                   "which draws each as a polyline within 0.001 mm of it")
      ->check(CLI::IsMember({"polyline"}));
  // Only values above zero are accepted, so a tolerance of 0 in the options means that none was
  // given and the format's default applies.
  command
      ->add_option("--tolerance", arguments->options.tolerance,
                   "How far an SVG curve drawn as a polyline may stray from it, in the "
                   "drawing's units (default: 1/10,000 of the larger side of its view box)")
      ->check(CLI::PositiveNumber);
  command->footer(
      "The format is known by the content, not by the name. Each KiCad symbol becomes a symbol "
      "container NAME with one representation NAME:UNIT:STYLE per unit and body style. An SVG "
      "drawing becomes one symbol container, named after its title, its id or the file, with one "
      "representation NAME.main; its curves are drawn as polylines within --tolerance.\nExit "
      "codes: 0 success, 2 bad usage, an input that cannot be read or imported (the message "
      "names the file, the line and column, and the problem; nothing is written), an output "
      "that is the input itself, or an output that cannot be "
      "written.");
  return command;
}

std::unique_ptr<SymbolDocument> ImportCommand::Import(const std::string& path,
                                                      const ImportOptions& options,
                                                      ImportReport* report,
                                                      const Progress& progress) {
  ImportInput input;
  input.path = path;
  input.name = path == "-" ? "standard input" : path;
  // Owns what input.source points to, so it has to live until ImportInto returns. It stays null
  // for a folder, whose files the format opens itself.
  std::unique_ptr<JsonSource> source;
  if (IsFolder(path)) {
    input.folder = true;
  } else {
    source = OpenSource(path, progress);
    input.source = source.get();
    input.head = source->Head();
  }
  const ImportFormat* format = FindImportFormat(input);
  if (!format)
    throw DocumentError(input.name, "",
                        "not a format pelmorph imports: expected " + ImportFormatList());
  return ImportInto(input, *format, options, report);
}

// Tries the import formats first and falls back to the symbol document loader, so a file that no
// format recognizes gets the loader's error and not the list of formats. A folder has no such
// fallback: Import throws when no format knows it.
std::unique_ptr<SymbolDocument> ImportCommand::Open(const std::string& path,
                                                    const ImportOptions& options,
                                                    ImportReport* report, const Progress& progress,
                                                    bool* imported) {
  // Set before any work, so it is already true if an import throws. It turns false only once no
  // format has recognized the file.
  if (imported) *imported = true;
  if (IsFolder(path)) return Import(path, options, report, progress);
  // One source serves both recognition and reading, since standard input cannot be opened again
  // from its start.
  std::unique_ptr<JsonSource> source = OpenSource(path, progress);
  ImportInput input;
  input.path = path;
  input.name = source->Name();
  input.source = source.get();
  input.head = source->Head();
  if (const ImportFormat* format = FindImportFormat(input))
    return ImportInto(input, *format, options, report);
  if (imported) *imported = false;
  return DocumentLoader::Load(*source);
}

void ImportCommand::RefuseOutputOntoInput(const std::string& input, const std::string& output,
                                          const std::string& written) {
  if (input == "-" || output == "-") return;
  struct stat in, out;
  // An output that does not exist yet has nothing to lose, and one that is not a regular file,
  // such as /dev/null, holds no contents to replace; both pass. An input that cannot be examined
  // passes too, leaving the error to the reading.
  if (stat(input.c_str(), &in) != 0 || stat(output.c_str(), &out) != 0 || !S_ISREG(out.st_mode))
    return;
  // Device and inode together identify a file, so another spelling of the path, a symbolic link or
  // a hard link compares equal where the strings would differ.
  auto same = [](const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  };
  bool replaced = same(in, out);
  if (!replaced && S_ISDIR(in.st_mode)) {
    // The folder's libraries are its .kicad_sym files.
    const std::string::size_type slash = output.find_last_of('/');
    // The slash is kept so that an output in the root folder gives "/" and not an empty string:
    // "lib/a.kicad_sym" gives "lib/", while "a.kicad_sym" gives ".".
    const std::string folder = slash == std::string::npos ? "." : output.substr(0, slash + 1);
    const std::string suffix = ".kicad_sym";
    struct stat parent;
    // This is the name test of KicadImport::LibraryFiles, so the two must change together. An
    // existing file of the folder with another ending may still be the output.
    replaced = output.size() > suffix.size() &&
               output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0 &&
               stat(folder.c_str(), &parent) == 0 && same(in, parent);
  }
  if (replaced)
    throw DocumentError(output, "",
                        "is what is being read (" + input + "): " + written +
                            " written there would replace it; name another output");
}

int ImportCommand::Run(const Arguments& arguments, bool force, const Progress& progress,
                       ImportReport* notes) {
  // Comes before the output is opened and takes no account of `force`, so forcing an overwrite
  // cannot get past it.
  RefuseOutputOntoInput(arguments.path, arguments.output, "a symbol document");
  std::unique_ptr<OutputFile> out = OutputFile::Open(arguments.output, force);
  // Notes collect here first and are passed on only after Save has returned, so a failed import or
  // save adds nothing to `notes` and prints none of them.
  ImportReport report;
  std::unique_ptr<SymbolDocument> document =
      Import(arguments.path, arguments.options, &report, progress);
  DocumentWriter::Save(*document, *out);
  if (notes) {
    notes->notes.insert(notes->notes.end(), report.notes.begin(), report.notes.end());
    return 0;
  }
  for (const std::string& note : report.notes) std::cerr << "pelmorph import: " << note << "\n";
  return 0;
}
