// ImportFormats: the formats `pelmorph import` reads into symbol
// documents, one row each, and how an input is known to be of one: by its
// content (the first bytes of a file, the files of a folder), whatever its
// name says.
//
// A format's import adds to an open document, as one undo step: on a
// failure it takes back what it made (when the document's history is on;
// a new document is dropped by its caller) and throws DocumentError naming
// the file, the place and the problem.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "SymbolDocument.h"

class JsonSource;

/// What is to be imported.
struct ImportInput {
  std::string path;              ///< as given ("-": standard input)
  std::string name;              ///< what messages call it
  bool folder = false;           ///< `path` names a directory
  JsonSource* source = nullptr;  ///< a file's bytes, its head peeked at; null for a folder
  std::string_view head;         ///< the first bytes of a file; empty for a folder
};

/// The choices of the command line; each format reads those it has.
struct ImportOptions {
  std::vector<std::string> symbols;  ///< only these symbols (empty: every one)
  bool skipUnknown = false;          ///< leave out what the format's reader does not know
  std::string curves;                ///< curves without a shape here: "" refuses, "polyline"
  /// How far a curve drawn as a polyline may stray from it, in the
  /// drawing's units; 0: the format's default.
  double tolerance = 0;
};

/// What an import says besides the document, for standard error.
struct ImportReport {
  std::vector<std::string> notes;
};

struct ImportFormat {
  const char* name;         ///< "kicad"
  const char* description;  ///< for --help: "KiCad symbol library (.kicad_sym, .kicad_symdir)"
  /// Whether the input is of this format.
  bool (*recognizes)(const ImportInput& input);
  /// Adds the input's symbols to `document`, as one undo step.
  void (*import)(const ImportInput& input, SymbolDocument& document, const ImportOptions& options,
                 ImportReport* report);
};

/// Every format, in the order they are tried.
const std::vector<ImportFormat>& ImportFormats();
/// The format of `input`, or null when none knows it.
const ImportFormat* FindImportFormat(const ImportInput& input);
/// "a KiCad symbol library (.kicad_sym, .kicad_symdir) or ...": for the
/// message of an input no format knows.
std::string ImportFormatList();
