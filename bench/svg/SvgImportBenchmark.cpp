// The SVG import of all Tabler icons in one process, next to a bare XML
// parse of the same files by pugixml, measured in the same run.
//
// The files are read into memory first, so that neither side pays for
// the disk. Each benchmark does all icons once per iteration:
// - XmlParse: pugixml reads each file into a document (the options the
//   import uses), and nothing more;
// - SvgRead: the import's reading: XML, styles, transforms, paths and
//   curves into the shapes of this project, before any feature is made;
// - SvgImport: the whole import: each drawing made into a new document's
//   symbol, container, set, representation, shapes and styles, through
//   the module (what `pelmorph import` does but for the output).
// After the run a summary gives the time per icon and the ratio of each
// to the bare parse (target: the whole import at most 3 times the parse).
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "ImportFormats.h"
#include "PeerSummaryReporter.h"
#include "SvgImport.h"
#include "SvgReader.h"
#include "VORFeatureContainer.h"
#include "VOROMModule.h"

namespace {

struct Icon {
  std::string name;
  std::string text;
};

std::vector<Icon>& Icons() {
  static std::vector<Icon> icons;
  return icons;
}

bool ReadIcons(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".svg") != 0) continue;
    std::ifstream in(folder + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    Icons().push_back({name.substr(0, name.size() - 4), text.str()});
  }
  closedir(dir);
  std::sort(Icons().begin(), Icons().end(),
            [](const Icon& a, const Icon& b) { return a.name < b.name; });
  return !Icons().empty();
}

void Counters(benchmark::State& state) {
  state.counters["icons"] = static_cast<double>(Icons().size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Icons().size()));
}

void BM_XmlParse(benchmark::State& state) {
  std::size_t nodes = 0;
  for (auto _ : state)
    for (const Icon& icon : Icons()) {
      pugi::xml_document document;
      pugi::xml_parse_result parsed =
          document.load_buffer(icon.text.data(), icon.text.size(),
                               pugi::parse_default | pugi::parse_doctype, pugi::encoding_utf8);
      if (!parsed) state.SkipWithError(("cannot parse " + icon.name).c_str());
      nodes += document.document_element() ? 1 : 0;
      benchmark::DoNotOptimize(document);
    }
  benchmark::DoNotOptimize(nodes);
  Counters(state);
}
BENCHMARK(BM_XmlParse)->Unit(benchmark::kMillisecond);

void BM_SvgRead(benchmark::State& state) {
  std::size_t shapes = 0;
  for (auto _ : state)
    for (const Icon& icon : Icons()) {
      SvgDrawing drawing = SvgReader::Read(icon.text, icon.name, SvgReadOptions());
      shapes += drawing.shapes.size();
    }
  benchmark::DoNotOptimize(shapes);
  Counters(state);
}
BENCHMARK(BM_SvgRead)->Unit(benchmark::kMillisecond);

void BM_SvgImport(benchmark::State& state) {
  std::size_t features = 0;
  for (auto _ : state)
    for (const Icon& icon : Icons()) {
      SymbolDocument document(icon.name, VORFeatureContainer::New());
      ImportReport report;
      SvgImport::Make(SvgReader::Read(icon.text, icon.name, SvgReadOptions()), icon.name, icon.name,
                      document, &report);
      features += static_cast<std::size_t>(document.Container()->CountFeatures());
    }
  benchmark::DoNotOptimize(features);
  Counters(state);
}
BENCHMARK(BM_SvgImport)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  if (!ReadIcons(PELMORPH_ICONS_DIR)) {
    std::fprintf(stderr, "no icons in %s: run npm ci in tests/svg\n", PELMORPH_ICONS_DIR);
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PeerSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double parse = reporter.NanosecondsPerIteration("BM_XmlParse");
  const double icons = static_cast<double>(Icons().size());
  std::printf("\n%zu icons; per icon:\n", Icons().size());
  for (const char* name : {"BM_XmlParse", "BM_SvgRead", "BM_SvgImport"}) {
    const double ns = reporter.NanosecondsPerIteration(name);
    if (std::isnan(ns)) continue;
    std::printf("  %-13s %8.2f us   %5.2fx the bare parse%s\n", name + 3, ns / icons / 1000,
                ns / parse,
                std::string(name) == "BM_SvgImport"
                    ? (ns / parse <= 3 ? "  (target 3x: met)" : "  (target 3x: missed)")
                    : "");
  }
  benchmark::Shutdown();
  return 0;
}
