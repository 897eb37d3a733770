// ExportFormats: the formats `pelmorph export` writes a symbol document
// as, one row each, chosen by name or by the output's extension.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "SymbolDocument.h"

/// The choices of the command line; each format reads those it has.
struct ExportOptions {
  std::vector<std::string> symbols;  ///< only these symbol containers (empty: every one)
  int size = 0;                      ///< a picture's larger side in pixels (0: its own size)
};

/// What an export says besides what it writes (what it approximated or
/// left out), for standard error.
struct ExportReport {
  std::vector<std::string> notes;
};

struct ExportFormat {
  const char* name;         ///< "kicad"
  const char* description;  ///< for --help
  const char* extension;    ///< ".kicad_sym": an output so named is of this format
  /// Writes `document` to `out`. Throws DocumentError naming `outputName`
  /// (or the document) when it cannot be written in this format; what was
  /// written to `out` is then incomplete.
  void (*write)(SymbolDocument& document, std::ostream& out, const std::string& outputName,
                const ExportOptions& options, ExportReport* report);
};

/// Every format.
const std::vector<ExportFormat>& ExportFormats();
/// The format named `name`, or null.
const ExportFormat* FindExportFormat(const std::string& name);
/// The format whose extension ends `path`, or null.
const ExportFormat* ExportFormatOfPath(const std::string& path);
