// The table of the formats `pelmorph import` reads.
#include "ImportFormats.h"

#include "KicadImport.h"
#include "SvgImport.h"

// Built on the first call and never changed afterwards, so the pointers FindImportFormat returns
// into it stay valid.
const std::vector<ImportFormat>& ImportFormats() {
  static const std::vector<ImportFormat> formats{
      {"kicad", "KiCad symbol library (.kicad_sym, or a .kicad_symdir folder)",
       &KicadImport::Recognizes, &KicadImport::Import},
      {"svg", "SVG drawing (.svg)", &SvgImport::Recognizes, &SvgImport::Import},
  };
  return formats;
}

// The first row that recognizes the input wins, so a format with a looser test belongs after the
// stricter ones.
const ImportFormat* FindImportFormat(const ImportInput& input) {
  for (const ImportFormat& format : ImportFormats())
    if (format.recognizes(input)) return &format;
  return nullptr;
}

// Two rows give "a X or a Y"; three would give "a X, a Y or a Z".
std::string ImportFormatList() {
  std::string list;
  const std::vector<ImportFormat>& formats = ImportFormats();
  for (std::size_t i = 0; i < formats.size(); ++i)
    list += std::string(i == 0                    ? ""
                        : i + 1 == formats.size() ? " or "
                                                  : ", ") +
            "a " + formats[i].description;
  return list;
}
