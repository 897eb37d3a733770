// DocumentObject: pelmorph.Document, a symbol document as Python holds it,
// and the module's functions that open and make documents.
//
// A document reads its features (doc[id], doc.features(), doc.symbols()),
// is saved as the tool saves (atomically, with the same refusals) and
// drawn as the tool draws, with the GIL released meanwhile; it is a
// context manager that closes it, and `with doc.transaction():` makes
// everything inside one undo step, taken back when an exception leaves
// it. The methods of the command table's rows are added in
// pelmorph/_commands.py, over Document._run.
#pragma once

#include <pybind11/pybind11.h>

class DocumentObject {
 public:
  /// Adds pelmorph.Document, pelmorph.Transaction and the functions open,
  /// new and parse_script to `module`.
  static void Bind(pybind11::module_& module);
};
