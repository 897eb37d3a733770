// DocumentChecks: what `validate` finds in a document that loads: the
// values the module would refuse, and what loads but draws otherwise than
// it says.
//
// Errors are values the module keeps out when they are set through it
// (asked of the module where it has the rule: a rectangle's corner radius
// is given back to it): a corner radius over half the smaller side or
// below zero, a negative width or height, a polyline or line of one
// vertex, a radius parameter of an arc outside 0 .. 0.5 (a fraction
// of the box). Warnings are what the module accepts but a user would not
// mean: a polyline or line whose vertices do not fill its box, or that
// has none, a shape no representation, group or container lists.
//
// Each finding names the feature and the place of the value in the
// document, as a JSON pointer.
#pragma once

#include <string>
#include <vector>

#include "SymbolDocument.h"

struct DocumentFinding {
  bool error = true;  ///< else a warning
  std::string feature;
  /// Of the value in the document: "/symbols/0/features/3/parameters/cornerRadius".
  std::string pointer;
  /// "body: cornerRadius 50 is more than half the width 4".
  std::string message;
  /// The module's reports of its checks made while it was asked.
  std::vector<std::string> reports;
};

class DocumentChecks {
 public:
  /// The findings of `document`, as it was loaded (its features at their
  /// places in the file), errors and warnings in document order. It may
  /// write values back through the module as they stand, changing nothing.
  static std::vector<DocumentFinding> Check(SymbolDocument& document);
};
