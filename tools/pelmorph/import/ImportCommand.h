// ImportCommand: `pelmorph import FILE [-o OUT] [--symbol NAME]...
// [--skip-unknown] [--curves=polyline]`, and the opening of any input the
// tool reads as a document (its own JSON, or a format import knows).
//
// The input's format is known by its content (ImportFormats). The new
// document is checked whole before the output is touched, and written
// atomically; what the import leaves out or approximates is said on
// standard error, with a summary of what it made.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <string>

#include "ImportFormats.h"
#include "SymbolDocument.h"

class ImportCommand {
 public:
  struct Arguments {
    std::string path;
    std::string output = "-";
    ImportOptions options;
  };
  using Progress = std::function<void(std::size_t read, std::size_t size)>;

  /// Adds the command to `app`; what the command line gives goes to
  /// `arguments`, which must outlive the parse.
  static CLI::App* Define(CLI::App& app, Arguments* arguments);
  /// Imports and saves; the exit code (0). What was left out or
  /// approximated is said on standard error, or given to `notes` instead.
  /// Throws DocumentError naming the input or the output on the first
  /// fault; nothing is written then.
  static int Run(const Arguments& arguments, bool force, const Progress& progress = nullptr,
                 ImportReport* notes = nullptr);

  /// Throws DocumentError naming `output` when `written` (what is written
  /// there: "a symbol document", "a KiCad library") would replace what
  /// reading `input` reads: the file itself (through any link), or a
  /// library of the folder read. Import and export write another format
  /// than they read, so that would lose the input. Does nothing for
  /// standard input or output.
  static void RefuseOutputOntoInput(const std::string& input, const std::string& output,
                                    const std::string& written);

  /// Reads `path` ("-": standard input) as a document: a symbol document,
  /// or any input of a format import knows, imported with `options` into
  /// a new document (`report` then receives its notes, and `imported`, when
  /// given, is set). Throws DocumentError as the loader or the import does.
  static std::unique_ptr<SymbolDocument> Open(const std::string& path, const ImportOptions& options,
                                              ImportReport* report,
                                              const Progress& progress = nullptr,
                                              bool* imported = nullptr);
  /// Imports `path` into a new document, whatever the format (not a
  /// symbol document). Throws DocumentError as Open.
  static std::unique_ptr<SymbolDocument> Import(const std::string& path,
                                                const ImportOptions& options, ImportReport* report,
                                                const Progress& progress = nullptr);
};
