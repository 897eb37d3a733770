// KicadImport: KiCad symbol libraries as symbol documents, the KiCad row
// of ImportFormats.
//
// A library is a `.kicad_sym` file, or a `.kicad_symdir` folder of them
// (KiCad 10: one symbol a file), known by the content "(kicad_symbol_lib".
// Each symbol becomes a symbol container (a DifLibrarySymbol named as the
// symbol) whose representation set holds one representation NAME:UNIT:STYLE
// for every unit and body style; (1, 1) is the main one. A derived symbol
// takes the graphics of the symbol it extends (through chains of any
// depth) and keeps its own properties. KicadSymbolBuilder says what each
// item becomes.
#pragma once

#include <string>
#include <vector>

#include "ImportFormats.h"

class KicadImport {
 public:
  /// A file whose content starts (after a byte-order mark and blanks) with
  /// "(kicad_symbol_lib"; a folder whose first `.kicad_sym` file does.
  static bool Recognizes(const ImportInput& input);
  /// Reads the library whole, then makes the chosen symbols (every one
  /// without `options.symbols`) in `document`, as one undo step. Throws
  /// DocumentError naming the file, the line and column and the problem:
  /// a malformed file, an unknown token (unless `skipUnknown`), a curve
  /// (unless `curves`), a symbol named twice, a parent that is missing or
  /// a chain of parents that comes back to its start, a symbol asked for
  /// that the library does not hold.
  static void Import(const ImportInput& input, SymbolDocument& document,
                     const ImportOptions& options, ImportReport* report);
  /// The `.kicad_sym` files of folder `folder`, sorted by name (none for a
  /// folder that cannot be read).
  static std::vector<std::string> LibraryFiles(const std::string& folder);
};
