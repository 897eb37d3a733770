// `pelmorph export`.
#include "ExportCommand.h"

#include <iostream>
#include <sstream>

#include "DocumentError.h"
#include "ImportCommand.h"
#include "OutputFile.h"
#include "PngPicture.h"

// Defines the export subcommand and carries it out. Define binds the options to an Arguments the
// caller owns, which Run reads once parsing is done. Run settles the format, rejects a size the
// format has no use for, opens the output and then the document, builds the whole export in memory
// and commits it last. Faults leave as exceptions, so the exit code returned is 0 on both paths.
CLI::App* ExportCommand::Define(CLI::App& app, Arguments* arguments) {
  std::string formats;
  for (const ExportFormat& format : ExportFormats())
    formats += std::string(formats.empty() ? "" : ", ") + format.name + " (" + format.description +
               ", " + format.extension + ")";
  CLI::App* command = app.add_subcommand(
      "export", "Write a document's symbol containers in another format: " + formats);
  command->add_option("DOC", arguments->path, "The document ('-': standard input)")->required();
  command->add_option("-o,--output", arguments->output, "The file to write ('-': standard output)")
      ->required();
  command->add_option("--format", arguments->format,
                      "The format (default: the one OUT's extension names)");
  command->add_option("--symbol", arguments->options.symbols,
                      "Export only this symbol container (again for more; SVG and PNG draw "
                      "one, which may also be a representation or a set)");
  // The range starts at 1, so from the command line a size of 0 in Run means the option was not
  // given.
  command
      ->add_option("--size", arguments->options.size,
                   "PNG: the picture's larger side in pixels (default: the drawing's own size)")
      ->check(CLI::Range(1, PngPicture::kMaxSize));
  command->footer(
      "What the format cannot hold exactly (a turned rectangle, an arc of an ellipse) is "
      "written as a polyline within 0.001 mm and said on standard error.\nExit codes: 0 "
      "success, 2 bad usage, a document that cannot be read or exported, an output that is the "
      "document itself, or an output that cannot be written (it is left as it was).");
  return command;
}

int ExportCommand::Run(const Arguments& arguments, bool force, ExportReport* notes) {
  const ExportFormat* format = nullptr;
  // A format given by name wins and the extension is then not looked at. Standard output, '-',
  // ends in no known extension, so it needs --format.
  if (!arguments.format.empty()) {
    format = FindExportFormat(arguments.format);
    if (!format)
      throw DocumentError(arguments.output, "", "no format \"" + arguments.format + "\"");
  } else {
    format = ExportFormatOfPath(arguments.output);
    if (!format) {
      std::string names;
      for (const ExportFormat& known : ExportFormats())
        names += std::string(names.empty() ? "" : ", ") + known.extension;
      throw DocumentError(arguments.output, "",
                          "its name says no format (" + names + "); name one with --format");
    }
  }
  // An option that would do nothing is a mistake the user wants to hear of.
  if (arguments.options.size != 0 && std::string(format->name) != "png")
    throw DocumentError(arguments.output, "",
                        PngPicture::SizeWithoutPng(std::string("a ") + format->description));
  // Has to come before the output is opened, since a refusal must leave the document as it was.
  ImportCommand::RefuseOutputOntoInput(arguments.path, arguments.output,
                                       std::string("a ") + format->description);
  std::unique_ptr<OutputFile> out = OutputFile::Open(arguments.output, force);
  ImportReport opened;
  std::unique_ptr<SymbolDocument> document =
      ImportCommand::Open(arguments.path, ImportOptions(), &opened);
  // Whole before it goes out, so that a document that cannot be written
  // writes nothing, on a pipe too.
  std::ostringstream text;
  ExportReport report;
  format->write(*document, text, out->Name(), arguments.options, &report);
  out->Stream() << text.str();
  out->Commit();
  // A caller that passes notes gets the report appended to what it already holds, and nothing is
  // printed; without it the notes go to standard error.
  if (notes) {
    notes->notes.insert(notes->notes.end(), report.notes.begin(), report.notes.end());
    return 0;
  }
  for (const std::string& note : report.notes) std::cerr << "pelmorph export: " << note << "\n";
  return 0;
}
