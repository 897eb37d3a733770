// Debian's KiCad library (package kicad-symbols), every file read in place:
// each imports; the box of each representation is the oracle's box of
// the file's geometry; and import, export, import gives the same
// representations, the same feature counts and the same boxes to 1e-9 mm.
// The counts are printed.
//
// PELMORPH_KICAD_SYMBOLS names another folder of libraries to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "DocumentError.h"
#include "FeatureKinds.h"
#include "KicadTestSupport.h"
#include "PelmorphTestSupport.h"

namespace {

// Sends each KiCad library in a folder through import, export and import again, and measures the
// outcome against independent figures. For each file the oracle first works out the expected boxes
// from the text alone; Hold then reduces the imported document to counts and boxes, which are set
// against the oracle's and later against those of the document read back. A mismatch or a refused
// first import is recorded and the loop goes on to the next file. An unset or empty environment
// variable means the system's folder.
std::string Folder() {
  const char* folder = std::getenv("PELMORPH_KICAD_SYMBOLS");
  return folder && *folder ? folder : "/usr/share/kicad/symbols";
}

std::vector<std::string> Libraries() { return KicadImport::LibraryFiles(Folder()); }

// Opened as binary so that the bytes reach the oracle and the importer unchanged. A file that
// cannot be opened gives an empty string, not an error.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a document holds, to compare two of them.
struct Holdings {
  // Each representation's geometries and texts, by id.
  std::map<std::string, std::pair<int, int>> representations;
  std::map<std::string, oracle::Box> boxes;
  // Features by type.
  std::map<std::string, int> types;
};

// Counts the features of each type, walking the container from 1 to CountFeatures() inclusive; a
// representation also gets its numbers of geometries and texts and its box, filed under its id.
Holdings Hold(SymbolDocument& document) {
  Holdings h;
  VORIContainer* container = document.Container();
  for (int i = 1; i <= container->CountFeatures(); ++i) {
    VORISpecObject* feature = container->GetFeature(i);
    const std::string type = FeatureKinds::TypeOf(feature);
    ++h.types[type];
    if (!FeatureKinds::IsRepresentation(type)) continue;
    const std::string id = feature->GetFeatureId();
    auto access = ModuleCalls::Representation(feature);
    VORListValVORBaseUnknown_var geometries, texts;
    access->GetGeometries(geometries);
    access->GetTexts(texts);
    h.representations[id] = {geometries.Size(), texts.Size()};
    h.boxes[id] = kicadtest::ModuleBox(document, id);
  }
  return h;
}

TEST(KicadLibraryTest, EveryFileImportsWithTheOraclesBoxesAndRoundTrips) {
  const std::vector<std::string> files = Libraries();
  ASSERT_FALSE(files.empty()) << "no .kicad_sym file in " << Folder()
                              << ": install Debian's kicad-symbols (tools/setup/ensure-packages "
                                 "test), or name a folder in PELMORPH_KICAD_SYMBOLS";
  LiveComponentsScope live;
  oracle::Census total;
  std::size_t features = 0, refused = 0;
  // Old-form arcs may have end points off their circle, so distances for boxes with slack are kept
  // apart; mixed in, they would hide how exact the other boxes are.
  double worst = 0, worstOld = 0, worstRoundTrip = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string text = Read(file);
    oracle::Census census;
    const std::map<std::string, oracle::SymbolBoxes> expected = oracle::Boxes(text, &census);
    std::unique_ptr<SymbolDocument> first;
    try {
      first = kicadtest::Import(text, file);
    } catch (const DocumentError& error) {
      ++refused;
      ADD_FAILURE() << "refused: " << error.what();
      continue;
    }
    const Holdings a = Hold(*first);
    std::size_t representations = 0;
    for (const auto& [name, boxes] : expected)
      for (const auto& [unitAndStyle, box] : boxes) {
        const std::string id =
            kicadtest::RepresentationId(name, unitAndStyle.first, unitAndStyle.second);
        auto got = a.boxes.find(id);
        if (got == a.boxes.end()) {
          ADD_FAILURE() << id << " was not imported";
          continue;
        }
        ++representations;
        const double apart = kicadtest::Apart(got->second, box);
        (box.slack > 0 ? worstOld : worst) = std::max(box.slack > 0 ? worstOld : worst, apart);
        // The slack is how far the file's own figures disagree: with a slack of 0.002 a distance
        // up to 0.002000001 passes, with none just 1e-9.
        EXPECT_LE(apart, 1e-9 + box.slack) << id;
      }
    // Each expected id was counted once when found, so equal numbers mean the import holds no
    // representation beyond the oracle's.
    EXPECT_EQ(representations, a.representations.size()) << "representations the oracle has not";

    ExportReport notes;
    const std::string exported = kicadtest::Export(*first, &notes);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(notes.notes.empty()) << notes.notes.front();
    std::unique_ptr<SymbolDocument> second = kicadtest::Import(exported, file + " exported");
    const Holdings b = Hold(*second);
    EXPECT_EQ(a.representations, b.representations);
    EXPECT_EQ(a.types, b.types);
    for (const auto& [id, box] : a.boxes) {
      auto other = b.boxes.find(id);
      // A missing id has already failed the comparison of representations above, so it is passed
      // over here.
      if (other == b.boxes.end()) continue;
      const double apart = kicadtest::Apart(box, other->second);
      worstRoundTrip = std::max(worstRoundTrip, apart);
      // No slack is allowed here: both boxes come from the module, so figures that disagree inside
      // the file do not excuse a difference.
      EXPECT_LE(apart, 1e-9) << id << " after the round trip";
    }
    const int count = first->Container()->CountFeatures();
    features += static_cast<std::size_t>(count);
    std::printf("%s: %zu symbols (%zu derived), %zu representations, %d features, %zu pins\n",
                file.c_str(), census.symbols, census.derived, census.representations, count,
                static_cast<std::size_t>(a.types.count("DifPin") ? a.types.at("DifPin") : 0));
    total.symbols += census.symbols;
    total.derived += census.derived;
    total.representations += census.representations;
    total.pins += a.types.count("DifPin") ? static_cast<std::size_t>(a.types.at("DifPin")) : 0;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%zu files: %zu symbols (%zu derived), %zu representations, %zu features, %zu pins; %zu "
      "refused. Boxes against the oracle: at most %.3g mm apart (%.3g for the old arc form); "
      "after the round trip %.3g mm. %.1f s\n",
      files.size(), total.symbols, total.derived, total.representations, features, total.pins,
      refused, worst, worstOld, worstRoundTrip, seconds);
}

}  // namespace
