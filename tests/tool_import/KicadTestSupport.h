// What the KiCad tests share: importing a library text in process,
// exporting it, and the module's box of a representation.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ExportFormats.h"
#include "ImportFormats.h"
#include "JsonReader.h"
#include "KicadExport.h"
#include "KicadImport.h"
#include "KicadOracle.h"
#include "ModuleCalls.h"
#include "VORFeatureContainer.h"

namespace kicadtest {

/// The library `text` (named `name`) imported into a new document.
inline std::unique_ptr<SymbolDocument> Import(const std::string& text, const std::string& name,
                                              const ImportOptions& options = ImportOptions(),
                                              ImportReport* report = nullptr) {
  std::unique_ptr<JsonSource> source = JsonSource::Text(text, name);
  ImportInput input;
  input.path = input.name = name;
  input.source = source.get();
  input.head = source->Head();
  auto document = std::make_unique<SymbolDocument>(name, VORFeatureContainer::New());
  ImportReport ignored;
  KicadImport::Import(input, *document, options, report ? report : &ignored);
  return document;
}

inline std::string Export(SymbolDocument& document, ExportReport* report = nullptr) {
  std::ostringstream out;
  ExportReport ignored;
  KicadExport::Write(document, out, "exported", ExportOptions(), report ? report : &ignored);
  return out.str();
}

/// The module's box of representation `id` (empty when it has nothing
/// with a box), through the representation access.
inline oracle::Box ModuleBox(SymbolDocument& document, const std::string& id) {
  oracle::Box box;
  auto access = ModuleCalls::Representation(document.Find(id));
  if (!access) {
    ADD_FAILURE() << id << " answers no representation access";
    return box;
  }
  VORListValVORBaseUnknown_var geometries;
  access->GetGeometries(geometries);
  if (geometries.Size() == 0) return box;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
  access->GetBoundingBoxLimits(xMin, xMax, yMin, yMax, 0);
  box.Add(xMin, yMin);
  box.Add(xMax, yMax);
  return box;
}

/// The largest distance between two boxes' sides (0 for two empty boxes,
/// infinity when one only is empty).
inline double Apart(const oracle::Box& a, const oracle::Box& b) {
  if (a.Empty() || b.Empty()) return a.Empty() == b.Empty() ? 0 : HUGE_VAL;
  return std::max({std::fabs(a.xMin - b.xMin), std::fabs(a.xMax - b.xMax),
                   std::fabs(a.yMin - b.yMin), std::fabs(a.yMax - b.yMax)});
}

/// "NAME:UNIT:STYLE".
inline std::string RepresentationId(const std::string& symbol, int unit, int style) {
  return symbol + ":" + std::to_string(unit) + ":" + std::to_string(style);
}

}  // namespace kicadtest
