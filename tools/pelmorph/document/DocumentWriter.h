// DocumentWriter: writes a symbol document back from the feature modeler,
// as it goes (nothing of the document is held as a whole).
//
// Every attribute that holds a value and every knowledge parameter of the
// feature's type (its default when the document never set it) is read
// back through the feature's attribute access, in the order the feature
// catalog declares them, so that loading, saving and loading again gives
// the same document, and saving that again the same bytes. Numbers are
// written in the shortest form that reads back as the same double.
//
// Every save loads: a value that is not finite (JSON has no such number,
// and a document holding one would be refused) stops the save with a
// message naming the feature and the attribute, before the target is
// touched.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>

#include "SymbolDocument.h"

class OutputFile;

class DocumentWriter {
 public:
  using Progress = std::function<void(std::size_t done, std::size_t total)>;

  /// Writes the document as JSON text to `out`. Throws DocumentError
  /// naming `outputName` at the first value that is not finite; what was
  /// written before it is then incomplete.
  static void Write(SymbolDocument& document, std::ostream& out, const std::string& outputName,
                    const Progress& progress = nullptr);
  /// Throws as Write would, writing nothing.
  static void Check(SymbolDocument& document, const std::string& outputName);
  /// Saves the document to `output` and commits it. Where the output is
  /// not replaced atomically (standard output, a device, a pipe) the
  /// document is checked whole first, so that nothing is written when it
  /// cannot be saved. Throws DocumentError naming the output; a file
  /// target is then as it was.
  static void Save(SymbolDocument& document, OutputFile& output,
                   const Progress& progress = nullptr);
};
