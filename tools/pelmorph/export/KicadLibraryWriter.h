// KicadLibraryWriter: a kicad::Library as the text of a `.kicad_sym` file,
// laid out as KiCad lays out its own.
//
// The version written is the oldest that holds what the library uses:
// 20211014 (KiCad 6), 20220914 when a text box or a unit's name is
// written, 20231120 when a symbol is excluded from simulation. Numbers are
// written to 1e-10 mm (KiCad keeps 1e-6), without trailing zeros, so that
// what was read from a file is written as the file wrote it; strings are
// quoted with KiCad's escapes.
#pragma once

#include <ostream>
#include <string>

#include "KicadLibrary.h"

class KicadLibraryWriter {
 public:
  static void Write(const kicad::Library& library, std::ostream& out);
  /// The version Write gives `library`.
  static long Version(const kicad::Library& library);
  /// One item as Write writes it, at `indent` spaces, with its line end.
  static std::string ItemText(const kicad::Item& item, int indent);
  /// `value` as the file writes a number: "1.27", "-2.54", "0".
  static std::string Number(double value);
  /// `text` as a quoted string.
  static std::string Quoted(const std::string& text);
};
