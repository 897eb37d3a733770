// The table of the formats `pelmorph export` writes.
#include "ExportFormats.h"

#include "KicadExport.h"
#include "SvgExport.h"

// Keeps the export formats in one static table and finds a row by exact name or by the end of a
// path. The lookups return pointers into that table, which stay valid while the program runs.
const std::vector<ExportFormat>& ExportFormats() {
  static const std::vector<ExportFormat> formats{
      {"kicad", "KiCad symbol library", ".kicad_sym", &KicadExport::Write},
      {"svg", "SVG drawing of one symbol", ".svg", &SvgExport::WriteSvg},
      {"png", "PNG picture of one symbol", ".png", &SvgExport::WritePng},
  };
  return formats;
}

const ExportFormat* FindExportFormat(const std::string& name) {
  for (const ExportFormat& format : ExportFormats())
    if (name == format.name) return &format;
  return nullptr;
}

const ExportFormat* ExportFormatOfPath(const std::string& path) {
  for (const ExportFormat& format : ExportFormats()) {
    const std::string extension = format.extension;
    // The path must be longer than the extension: ".svg" alone names no format.
    if (path.size() > extension.size() &&
        path.compare(path.size() - extension.size(), extension.size(), extension) == 0)
      return &format;
  }
  return nullptr;
}
