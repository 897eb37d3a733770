// The cost of a call from Python: the box of each of 100,000 shapes read
// from Python (`for shape in shapes: shape.box()`) next to the same loop
// in C++ through the module, in one run, on the same document; and a
// width read, the overhead alone.
//
// Both loops work on the same file, each side loading it its own way: the
// C++ side with the tool's loader, Python with pelmorph.open. Per shape,
// both ask the feature for its shape access and its box access by name,
// take its placement (GetMatrix) and its box under it (GetBoundingBox)
// and keep the box around the four corners; Python also checks that the
// document is open and holds the shape, takes the document's read lock,
// collects the module's reports and makes the pelmorph.Box. The
// repetitions of all rows are interleaved in random order (5 unless
// --benchmark_repetitions says otherwise); the summary gives the ratios
// on their medians. PELMORPH_BENCH_SHAPES changes the number of shapes.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DocumentLoader.h"
#include "FeatureKinds.h"
#include "ModuleCalls.h"
#include "PeerSummaryReporter.h"
#include "PelmorphModule.h"

namespace py = pybind11;

namespace {

std::size_t g_shapes = 100000;
std::string g_document;
std::unique_ptr<SymbolDocument> g_loaded;
std::vector<VORISpecObject*> g_features;  // held by g_loaded
py::object g_python;                      // the Python side's namespace

// One representation of `count` shapes with boxes, of five kinds in turn.
void WriteDocument(const std::string& path, std::size_t count) {
  static const char* const kinds[] = {"DifRectangle", "DifPolyline", "DifLine", "DifArcCircle",
                                      "DifArcEllipse"};
  std::ofstream out(path, std::ios::binary);
  out << "{\"format\": \"pelmorph-document\", \"version\": 1, \"symbols\": [{\"name\": \"calls\", "
         "\"features\": [{\"id\": \"set\", \"type\": \"DifCompBaseRepresentation\", "
         "\"attributes\": {\"compRepresentation\": {\"ref\": \"main\"}}}, {\"id\": \"main\", "
         "\"type\": \"DifRepresentation\", \"attributes\": {\"geometries\": [";
  for (std::size_t i = 0; i < count; ++i) out << (i ? ", " : "") << "{\"ref\": \"s" << i << "\"}";
  out << "]}}";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string kind = kinds[i % 5];
    out << ",\n{\"id\": \"s" << i << "\", \"type\": \"" << kind << "\", \"attributes\": "
        << "{\"position\": [" << i % 1000 << ", " << i / 1000 << "], \"width\": " << 4 + i % 7
        << ", \"height\": " << 3 + i % 5 << ", \"angle\": " << i % 90;
    if (kind == "DifArcCircle" || kind == "DifArcEllipse")
      out << ", \"startAngle\": 0.25, \"endAngle\": 2.5";
    out << "}";
    if (kind == "DifPolyline") out << ", \"vertices\": [[-1.5, -1], [0, 1], [1.5, -1]]";
    if (kind == "DifLine") out << ", \"vertices\": [[-1, 0], [1, 0]]";
    out << "}";
  }
  out << "]}]}\n";
}

void BM_BoxCpp(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (VORISpecObject* feature : g_features) {
      auto access = ModuleCalls::ShapeAccess(feature);
      auto box = ModuleCalls::BoundingBox(feature);
      VORMathTransformation2D matrix;
      if (!access || !box || access->GetMatrix(matrix) < 0) state.SkipWithError("no box");
      VORMathPoint2D c[4];
      box->GetBoundingBox(matrix, c[0], c[1], c[2], c[3]);
      double xmin = c[0].x, xmax = c[0].x, ymin = c[0].y, ymax = c[0].y;
      for (const VORMathPoint2D& p : c) {
        xmin = std::fmin(xmin, p.x);
        xmax = std::fmax(xmax, p.x);
        ymin = std::fmin(ymin, p.y);
        ymax = std::fmax(ymax, p.y);
      }
      sum += xmin + ymin + xmax + ymax;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g_features.size()));
}

void BM_WidthCpp(benchmark::State& state) {
  for (auto _ : state) {
    double sum = 0;
    for (VORISpecObject* feature : g_features) {
      auto access = ModuleCalls::ShapeAccess(feature);
      double width = 0;
      if (!access || access->GetWidth(width) < 0) state.SkipWithError("no width");
      sum += width;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g_features.size()));
}

void RunPython(benchmark::State& state, const char* loop) {
  py::object run = g_python[loop];
  for (auto _ : state) benchmark::DoNotOptimize(run().ptr());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(g_shapes));
}

void BM_BoxPython(benchmark::State& state) { RunPython(state, "boxes"); }
void BM_WidthPython(benchmark::State& state) { RunPython(state, "widths"); }

void PrintSummary(const PeerSummaryReporter& reporter) {
  std::printf(
      "\nSummary (medians of the interleaved repetitions), %zu shapes, Python %s, on %s;\n"
      "load average at the end: %s\n",
      g_shapes, py::str(py::module_::import("sys").attr("version")).cast<std::string>().c_str(),
      LineOf("/proc/cpuinfo", "model name").c_str(), LineOf("/proc/loadavg").c_str());
  std::printf("  %-10s %12s %12s %9s  %s\n", "read", "C++ ns", "Python ns", "ratio", "target");
  const struct {
    const char* name;
    const char* cpp;
    const char* python;
    double target;
  } rows[] = {{"box", "BM_BoxCpp", "BM_BoxPython", 3.0},
              {"width", "BM_WidthCpp", "BM_WidthPython", 0}};
  for (const auto& row : rows) {
    const double cpp = reporter.NanosecondsPerIteration(row.cpp) / g_shapes;
    const double python = reporter.NanosecondsPerIteration(row.python) / g_shapes;
    const double ratio = python / cpp;
    std::string target = "(the overhead alone)";
    if (row.target > 0)
      target = "<= " + std::to_string(row.target).substr(0, 3) +
               "x: " + (ratio <= row.target ? "met" : "NOT MET");
    std::printf("  %-10s %12.1f %12.1f %9.2f  %s\n", row.name, cpp, python, ratio, target.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  InitializeInterleaved(argc, argv);
  if (const char* shapes = std::getenv("PELMORPH_BENCH_SHAPES"); shapes && *shapes)
    g_shapes = std::strtoull(shapes, nullptr, 10);

  char pattern[] = "/tmp/pelmorph-python-benchmark-XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  g_document = std::string(pattern) + "/calls.json";
  WriteDocument(g_document, g_shapes);

  std::string why;
  if (!PelmorphModule::Load(PELMORPH_MODULE_PATH, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 2;
  }
  g_loaded = DocumentLoader::LoadFile(g_document);
  for (const VORISpecObject_var& feature : g_loaded->Symbols().front().features)
    if (FeatureKinds::IsShape(FeatureKinds::TypeOf(feature)))
      g_features.push_back(static_cast<VORISpecObject*>(feature));

  int code = 0;
  {
    py::scoped_interpreter interpreter;
    py::module_::import("sys").attr("path").attr("insert")(0, PELMORPH_PYTHON_DIR);
    g_python = py::dict();
    g_python["path"] = g_document;
    py::exec(R"(
import pelmorph
document = pelmorph.open(path)
shapes = [f for f in document.features() if isinstance(f, pelmorph.Shape)]
def boxes():
    for shape in shapes:
        shape.box()
def widths():
    for shape in shapes:
        shape.width
)",
             g_python);
    if (py::len(g_python["shapes"]) != g_features.size()) {
      std::fprintf(stderr, "the two sides read different documents\n");
      code = 2;
    } else {
      benchmark::RegisterBenchmark("BM_BoxCpp", BM_BoxCpp)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_BoxPython", BM_BoxPython)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_WidthCpp", BM_WidthCpp)->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark("BM_WidthPython", BM_WidthPython)->Unit(benchmark::kMillisecond);
      PeerSummaryReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      PrintSummary(reporter);
    }
    g_python.attr("clear")();
    g_python = py::object();
  }
  benchmark::Shutdown();
  g_features.clear();
  g_loaded.reset();
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  return code;
}
