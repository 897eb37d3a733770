// ExportCommand: `pelmorph export DOC -o OUT [--format NAME]
// [--symbol NAME]...`: a symbol document written in another format, the
// format named or given by OUT's extension.
//
// DOC is anything the tool opens as a document (its own JSON, or a
// format import reads). The output is written atomically; what the
// format approximates or leaves out is said on standard error.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "ExportFormats.h"

class ExportCommand {
 public:
  struct Arguments {
    std::string path;
    std::string output;
    std::string format;
    ExportOptions options;
  };
  /// Adds the command to `app`; what the command line gives goes to
  /// `arguments`, which must outlive the parse.
  static CLI::App* Define(CLI::App& app, Arguments* arguments);
  /// Exports; the exit code (0). Throws DocumentError naming the document
  /// or the output on the first fault; the output is then untouched.
  static int Run(const Arguments& arguments, bool force, ExportReport* notes = nullptr);
};
