// KicadLibraryReader: reads a KiCad symbol library from its s-expression
// tokens into a kicad::Library, checking it as it goes.
//
// It knows the tokens of the library format from version 20200908 (the
// old arc form) to KiCad 10's: every list and flag it reads is one it
// understands and keeps, or one that carries nothing to keep (a property's
// id, `(embedded_fonts no)`). A token it does not know is refused with its
// name and place; with `skipUnknown` the list it heads is left out
// instead, and counted. A malformed file (a missing value, a number that
// is none, a list not closed) is always refused, with what was expected.
//
// The grammar's depth is fixed (a library, a symbol, a sub-symbol, an
// item, its effects, a font and its size), so reading recurses no deeper
// than that whatever the file holds; a skipped list is skipped by the
// tokens' own count of open lists.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "KicadLibrary.h"
#include "SExpressionReader.h"

class KicadLibraryReader {
 public:
  struct Options {
    bool skipUnknown = false;
  };
  /// A kind of token left out with `skipUnknown`: where it was first met,
  /// and how often.
  struct Skipped {
    std::string name;  ///< "graphic_style in symbol", "rounded in rectangle"
    std::size_t count = 0;
    kicad::Place first;
  };

  /// The most representations (units times body styles) a symbol may
  /// have: each is made, drawn or not, so a sub-symbol numbered in the
  /// millions would make a document of millions from a line. KiCad's own
  /// libraries have at most a few dozen.
  static constexpr long kMaxRepresentations = 4096;

  /// Reads the whole library. Throws DocumentError (the reader's name,
  /// line and column, and the problem) on the first fault; `skipped`
  /// receives what was left out, in the order first met.
  static kicad::Library Read(SExpressionReader& reader, const Options& options,
                             std::vector<Skipped>* skipped);

  /// Unit and body style of a sub-symbol named `subName` of the symbol
  /// `symbolName`: "NAME_U_B" with U and B decimal. False when the name is
  /// not of that form.
  static bool SubSymbolUnitAndStyle(const std::string& symbolName, const std::string& subName,
                                    int* unit, int* style);
};
