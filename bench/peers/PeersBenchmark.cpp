// The host and the module against the libraries a user would otherwise
// pick: interface queries, references and attributes by name against
// GObject, the box of an arc against cairo, and the module's own paths
// (rectangle moves, boxes of shape lists, cloning of representations).
// After the run a summary prints each ratio next to its target.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ArcBoxReference.h"
#include "GObjectPeer.h"
#include "PeerSummaryReporter.h"
#include "ShapeFixtures.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORISpecAttrAccess.h"
#include "VOROMModule.h"
#include "VORSymbolInterfaces.h"
#include "VORDifArcBoundingBox.h"
#include "VORDifShapeServices.h"
#include "DibShapeRepServices.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"

namespace {

constexpr std::size_t kArcCount = 1024;  // a power of two: the loops mask the index
constexpr unsigned kArcSeed = 20261222;
const long kListSizes[] = {1000, 10000, 100000, 1000000};
const long kCloneSizes[] = {100, 10000};

const std::vector<ArcSample>& Arcs() {
  static const std::vector<ArcSample> arcs = MakeRandomArcs(kArcCount, kArcSeed);
  return arcs;
}

// Fixtures are built on first use and kept to the end of the run: the
// library calls a benchmark function several times while it settles the
// iteration count, and none of them may pay for, or recycle, another's
// set-up. main() lets them go after the run.
struct RectangleFixture {
  ShapeDocument document;
  VORBaseUnknown_var rectangle;
  VORIDif2DShapeAccess_var linkedTie;  // keeps the tie linked on the feature
  VORISpecAttrAccess_var attributes;
  std::string error;
};

struct ArcFixture {
  ShapeDocument document;
  std::vector<VORBaseUnknown_var> arcs;
  std::string error;
};

struct ListFixture {
  ShapeDocument document;
  VORListValVORBaseUnknown_var shapes;
  double bytesPerShape = 0.0;
  std::string error;
};

std::unique_ptr<RectangleFixture> g_rectangle;
std::unique_ptr<ArcFixture> g_arcs;
std::unique_ptr<ListFixture> g_lists[4];
double g_bytesPerRectangle = std::nan("");

RectangleFixture& Rectangle() {
  if (g_rectangle) return *g_rectangle;
  g_rectangle = std::make_unique<RectangleFixture>();
  RectangleFixture& f = *g_rectangle;
  f.rectangle = f.document.Rectangle(10.0, 5.0, 4.0, 2.0, 0.0);
  if (!f.rectangle) {
    f.error = f.document.LastError();
    return f;
  }
  f.linkedTie = f.rectangle;
  f.attributes = f.rectangle;
  if (!f.linkedTie || !f.attributes) f.error = "the rectangle lacks its shape or attribute access";
  return f;
}

ArcFixture& ArcFeatures() {
  if (g_arcs) return *g_arcs;
  g_arcs = std::make_unique<ArcFixture>();
  ArcFixture& f = *g_arcs;
  for (const ArcSample& arc : Arcs()) {
    VORBaseUnknown_var shape = f.document.ArcCircle(arc);
    if (!shape) {
      f.error = f.document.LastError();
      f.arcs.clear();
      return f;
    }
    f.arcs.push_back(shape);
  }
  return f;
}

ListFixture& ShapeList(int sizeIndex) {
  std::unique_ptr<ListFixture>& slot = g_lists[sizeIndex];
  if (slot) return *slot;
  const std::size_t before = HeapBytesInUse();
  slot = std::make_unique<ListFixture>();
  const long n = kListSizes[sizeIndex];
  for (long i = 0; i < n; ++i) {
    VORBaseUnknown_var shape = slot->document.MixedShape(static_cast<std::size_t>(i));
    if (!shape) {
      slot->error = slot->document.LastError();
      return *slot;
    }
    slot->shapes.Append(shape);
  }
  slot->bytesPerShape =
      static_cast<double>(HeapBytesInUse() - before) / static_cast<double>(n);
  return *slot;
}

// Host memory of rectangles as a document holds them: created and placed
// through their tie. Counted in a child process, whose heap and pools are
// the parent's at the fork and which runs nothing else, so that no block
// recycled from another benchmark hides a new one and no profile of the
// parent sees the census. NaN when the child could not count.
double CountRectangleBytes() {
  constexpr int kCount = 100000;
  int fds[2];
  if (pipe(fds) != 0) return std::nan("");
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    double bytes = std::nan("");
    const std::size_t before = HeapBytesInUse();
    {
      ShapeDocument document;
      int made = 0;
      for (; made < kCount; ++made)
        if (!document.Rectangle(made, -made, 4.0, 2.0, 0.0)) break;
      if (made == kCount) bytes = static_cast<double>(HeapBytesInUse() - before) / kCount;
    }
    ssize_t written = write(fds[1], &bytes, sizeof bytes);
    _exit(written == sizeof bytes ? 0 : 1);
  }
  close(fds[1]);
  double bytes = std::nan("");
  if (child < 0 || read(fds[0], &bytes, sizeof bytes) != sizeof bytes) bytes = std::nan("");
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return bytes;
}

bool SkipUnless(benchmark::State& state, const std::string& error) {
  if (error.empty()) return false;
  state.SkipWithError(error.c_str());
  return true;
}

// --- 1. Interface query, then release ---------------------------------------

// The operations measured, each kept out of line so that a profiler can
// count the instructions of exactly one operation (callgrind's
// --toggle-collect=Op*).
__attribute__((noinline)) void OpQueryAndRelease(VORBaseUnknown* feature, const IID& iid) {
  void* out = nullptr;
  feature->QueryInterface(iid, &out);
  benchmark::DoNotOptimize(out);
  if (out) static_cast<VORBaseUnknown*>(out)->Release();
}

__attribute__((noinline)) void OpArcBoxFromFeature(VORBaseUnknown* arc,
                                                   const VORMathTransformation2D& placement,
                                                   VORMathPoint2D (&corners)[4]) {
  void* out = nullptr;
  arc->QueryInterface(IID_VORIDifBoundingBoxAccess, &out);
  VORIDifBoundingBoxAccess* box = static_cast<VORIDifBoundingBoxAccess*>(out);
  if (!box) return;
  box->GetBoundingBox(placement, corners[0], corners[1], corners[2], corners[3]);
  box->Release();
}

__attribute__((noinline)) double OpRealAttributeByName(VORISpecAttrAccess* access, double value) {
  VORISpecAttrKey* key = access->LookupAttributeKey("width");
  access->WriteRealAttribute(key, value, 1);
  double read = access->ReadRealAttribute(key, 1);
  if (key) key->Release();
  return read;
}

void QueryAndRelease(benchmark::State& state, const IID& iid, bool expectHit) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORBaseUnknown* feature = f.rectangle;
  void* probe = nullptr;
  if (SUCCEEDED(feature->QueryInterface(iid, &probe)) != expectHit) {
    state.SkipWithError(expectHit ? "the rectangle lacks the interface" : "the query did not miss");
    return;
  }
  if (probe) static_cast<VORBaseUnknown*>(probe)->Release();
  for (auto _ : state) OpQueryAndRelease(feature, iid);
}

void QueryTieLinked(benchmark::State& state) {
  QueryAndRelease(state, IID_VORIDif2DShapeAccess, true);
}
void QueryAdapter(benchmark::State& state) {
  QueryAndRelease(state, IID_VORIDifBoundingBoxAccess, true);
}
void QueryMiss(benchmark::State& state) {
  QueryAndRelease(state, IID_VORIDifArcCircleAccess, false);
}

void GObjectQuery(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  const GType box = PeerBoxGetType();
  for (auto _ : state) {
    gpointer iface = g_type_interface_peek(G_OBJECT_GET_CLASS(object), box);
    benchmark::DoNotOptimize(iface);
    g_object_unref(g_object_ref(object));
  }
  g_object_unref(object);
}

void GObjectQueryMiss(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  const GType other = PeerOtherGetType();
  for (auto _ : state) {
    gpointer iface = g_type_interface_peek(G_OBJECT_GET_CLASS(object), other);
    benchmark::DoNotOptimize(iface);
  }
  g_object_unref(object);
}

// --- 2. References ----------------------------------------------------------

void RefCount(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORBaseUnknown* feature = f.rectangle;
  for (auto _ : state) {
    feature->AddRef();
    feature->Release();
  }
}

void GObjectRefCount(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  for (auto _ : state) g_object_unref(g_object_ref(object));
  g_object_unref(object);
}

// --- 3. A real attribute by name --------------------------------------------

void RealAttribute(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORISpecAttrAccess* access = f.attributes;
  double value = 1.0;
  for (auto _ : state) {
    double read = OpRealAttributeByName(access, value);
    benchmark::DoNotOptimize(read);
    value += 1.0;
  }
  if (access->ReadRealAttribute(f.attributes->LookupAttributeKey("width"), 1) != value - 1.0)
    state.SkipWithError("the width read back is not the width written");
}

void GObjectProperty(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  double value = 1.0;
  for (auto _ : state) {
    double read = 0.0;
    g_object_set(object, "width", value, nullptr);
    g_object_get(object, "width", &read, nullptr);
    benchmark::DoNotOptimize(read);
    value += 1.0;
  }
  g_object_unref(object);
}

// --- 4. The box of an arc ---------------------------------------------------

void ArcBoxRoutine(benchmark::State& state) {
  const std::vector<ArcSample>& arcs = Arcs();
  std::size_t i = 0;
  for (auto _ : state) {
    const ArcSample& arc = arcs[i++ & (kArcCount - 1)];
    VORMathPoint2D c1, c2, c3, c4;
    ComputeArcBoundingBox(arc.start, arc.end, arc.radius, arc.radius, c1, c2, c3, c4);
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(c4);
  }
}

void ArcBoxFeature(benchmark::State& state) {
  ArcFixture& f = ArcFeatures();
  if (SkipUnless(state, f.error)) return;
  const VORMathTransformation2D identity;
  std::size_t i = 0;
  for (auto _ : state) {
    VORMathPoint2D corners[4];
    OpArcBoxFromFeature(f.arcs[i++ & (kArcCount - 1)], identity, corners);
    benchmark::DoNotOptimize(corners);
  }
}

void ArcBoxCairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  const std::vector<ArcSample>& arcs = Arcs();
  std::size_t i = 0;
  for (auto _ : state) {
    ArcBox box = CairoArcBox(cr, arcs[i++ & (kArcCount - 1)]);
    benchmark::DoNotOptimize(box);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

struct ArcDeviations {
  double routine = std::nan(""), feature = std::nan(""), cairo = std::nan("");
};

// Largest deviation of each side from the exact box over all the arcs.
ArcDeviations MeasureArcDeviations() {
  ArcDeviations d;
  const std::vector<ArcSample>& arcs = Arcs();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  d.cairo = 0.0;
  for (const ArcSample& arc : arcs)
    d.cairo = std::fmax(d.cairo, BoxDeviation(CairoArcBox(cr, arc), ExactArcBox(arc)));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  d.routine = 0.0;
  for (const ArcSample& arc : arcs) {
    VORMathPoint2D c1, c2, c3, c4;
    ComputeArcBoundingBox(arc.start, arc.end, arc.radius, arc.radius, c1, c2, c3, c4);
    d.routine = std::fmax(d.routine, BoxDeviation({c1.x, c1.y, c4.x, c4.y}, ExactArcBox(arc)));
  }
  ArcFixture& f = ArcFeatures();
  if (f.error.empty()) {
    d.feature = 0.0;
    const VORMathTransformation2D identity;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      VORIDifBoundingBoxAccess_var box(f.arcs[i]);
      if (!box) {
        d.feature = std::nan("");
        break;
      }
      VORMathPoint2D c1, c2, c3, c4;
      box->GetBoundingBox(identity, c1, c2, c3, c4);
      d.feature = std::fmax(d.feature, BoxDeviation({c1.x, c1.y, c4.x, c4.y}, ExactArcBox(arcs[i])));
    }
  }
  return d;
}

// --- 5. Rectangle moves through its tie -------------------------------------

void RectangleSetPosition(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORIDif2DShapeAccess* tie = f.linkedTie;
  double x = 0.0;
  for (auto _ : state) {
    HRESULT r = tie->SetPosition(VORMathPoint2D(x, -x));
    benchmark::DoNotOptimize(r);
    x += 1.0;
  }
}

void RectangleSetWidth(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORIDif2DShapeAccess* tie = f.linkedTie;
  double width = 4.0;
  for (auto _ : state) {
    HRESULT r = tie->SetWidth(width);
    benchmark::DoNotOptimize(r);
    width = width < 1000.0 ? width + 1.0 : 4.0;
  }
}

// --- 6. The box of a list of shapes -----------------------------------------

void ListOfShapeBoundingBox(benchmark::State& state) {
  const int sizeIndex = static_cast<int>(state.range(1));
  ListFixture& f = ShapeList(sizeIndex);
  if (SkipUnless(state, f.error)) return;
  double c1[2], c2[2], c3[2], c4[2];
  for (auto _ : state) {
    VORDifShapeServices::GetListOfShapeBoundingBox(f.shapes, c1, c2, c3, c4, 0);
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(c4);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["host_bytes_per_shape"] = f.bytesPerShape;
}

// --- 7. Cloning of representations ------------------------------------------

struct RepresentationSet {
  ShapeDocument document;
  VORBaseUnknown_var set;
  std::string error;
};

// A representation set whose main representation holds `shapes` rectangles.
std::unique_ptr<RepresentationSet> MakeRepresentationSet(long shapes) {
  auto r = std::make_unique<RepresentationSet>();
  r->set = r->document.Create("DifCompBaseRepresentation");
  VORBaseUnknown_var representation = r->document.Create("DifRepresentation");
  VORIDifRepresentationSetAccess_var setAccess(r->set);
  VORIDifRepresentationAccess_var representationAccess(representation);
  if (!setAccess || !representationAccess) {
    r->error = "the representation features lack their access interfaces";
    return r;
  }
  if (FAILED(setAccess->SetRepresentation(representation))) {
    r->error = "SetRepresentation failed";
    return r;
  }
  for (long i = 0; i < shapes; ++i) {
    VORBaseUnknown_var shape = r->document.Rectangle(i, i, 4.0, 2.0, 0.0);
    if (!shape || FAILED(representationAccess->AddGeometry(shape))) {
      r->error = "adding a geometry failed";
      return r;
    }
  }
  return r;
}

void CloneRepresentations(benchmark::State& state) {
  static std::unique_ptr<RepresentationSet> sources[2];
  const int sizeIndex = static_cast<int>(state.range(1));
  if (!sources[sizeIndex]) sources[sizeIndex] = MakeRepresentationSet(state.range(0));
  RepresentationSet& source = *sources[sizeIndex];
  if (SkipUnless(state, source.error)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<ShapeDocument>();
    VORBaseUnknown_var targetSet = target->Create("DifCompBaseRepresentation");
    state.ResumeTiming();
    HRESULT r = DibShapeRepServices::CloneRepresentations(source.set, targetSet);
    state.PauseTiming();
    if (FAILED(r)) {
      state.SkipWithError("CloneRepresentations failed");
      break;
    }
    targetSet = VORBaseUnknown_var();
    target.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  if (sizeIndex == 1) {
    sources[0].reset();
    sources[1].reset();
  }
}

// --- Summary ----------------------------------------------------------------

void PrintRatio(const PeerSummaryReporter& report, const char* label, const std::string& host,
                const std::string& peer, double target) {
  const double h = report.NanosecondsPerIteration(host);
  const double p = report.NanosecondsPerIteration(peer);
  const double ratio = h / p;
  const char* verdict = std::isnan(ratio) ? "not run" : ratio <= target ? "met" : "MISSED";
  std::printf("  %-44s %9.2f ns %9.2f ns %7.3fx  <= %.2fx  %s\n", label, h, p, ratio, target,
              verdict);
}

void PrintSummary(const PeerSummaryReporter& report, const ArcDeviations& deviations) {
  std::printf("\nPeers summary (host / peer, time per operation)\n");
  std::printf("  %-44s %12s %12s %8s  %7s\n", "benchmark", "host", "peer", "ratio", "target");
  PrintRatio(report, "1 query tie-bound, linked  vs GObject", "Query/TieLinked/Pelmorph",
             "Query/Hit/GObject", 1.0);
  PrintRatio(report, "1 query adapter (created)   vs GObject", "Query/Adapter/Pelmorph",
             "Query/Hit/GObject", 2.5);
  PrintRatio(report, "1 query miss                vs GObject", "Query/Miss/Pelmorph",
             "Query/Hit/GObject", 1.0);
  PrintRatio(report, "  (miss vs GObject miss, no target)", "Query/Miss/Pelmorph",
             "Query/Miss/GObject", INFINITY);
  PrintRatio(report, "2 AddRef+Release            vs GObject", "RefCount/Pelmorph",
             "RefCount/GObject", 1.0);
  PrintRatio(report, "3 real attribute by name    vs GObject", "RealAttribute/Pelmorph",
             "RealAttribute/GObject", 0.5);
  PrintRatio(report, "4 arc box, bare routine     vs cairo", "ArcBox/Routine/Pelmorph",
             "ArcBox/Cairo", 0.1);
  PrintRatio(report, "4 arc box, from the feature vs cairo", "ArcBox/Feature/Pelmorph",
             "ArcBox/Cairo", 1.0);
  std::printf("  4 largest deviation from the exact box over %zu arcs: routine %.3g "
              "(target <= 1e-12: %s), feature %.3g, cairo %.3g\n",
              kArcCount, deviations.routine,
              std::isnan(deviations.routine) ? "not run"
              : deviations.routine <= 1e-12  ? "met"
                                             : "MISSED",
              deviations.feature, deviations.cairo);
  std::printf("  5 rectangle through its tie, with the event: SetPosition %.2f ns, "
              "SetWidth %.2f ns\n",
              report.NanosecondsPerIteration("RectangleTie/SetPosition"),
              report.NanosecondsPerIteration("RectangleTie/SetWidth"));
  double fastest = INFINITY, slowest = 0.0;
  std::printf("  6 list box, time per shape:");
  for (int i = 0; i < 4; ++i) {
    const long n = kListSizes[i];
    const double perShape =
        report.NanosecondsPerIteration("ListBox/" + std::to_string(n) + "/" + std::to_string(i)) /
        static_cast<double>(n);
    std::printf(" %ld: %.2f ns%s", n, perShape, i < 3 ? "," : "\n");
    fastest = std::isnan(perShape) ? std::nan("") : std::min(fastest, perShape);
    slowest = std::isnan(perShape) ? std::nan("") : std::max(slowest, perShape);
  }
  const double spread = slowest / fastest - 1.0;
  std::printf("    spread %.1f%% (target <= 25%%: %s); host bytes per shape:", spread * 100.0,
              std::isnan(spread) ? "not run" : spread <= 0.25 ? "met" : "MISSED");
  for (int i = 0; i < 4; ++i)
    std::printf(" %.0f", g_lists[i] ? g_lists[i]->bytesPerShape : std::nan(""));
  std::printf("\n    host bytes per rectangle feature %.0f (target <= 512: %s)\n",
              g_bytesPerRectangle,
              std::isnan(g_bytesPerRectangle)   ? "not run"
              : g_bytesPerRectangle <= 512.0 ? "met"
                                             : "MISSED");
  const double small = report.NanosecondsPerIteration("CloneRepresentations/100/0") / 100.0;
  const double large = report.NanosecondsPerIteration("CloneRepresentations/10000/1") / 10000.0;
  std::printf("  7 CloneRepresentations per shape: 100: %.1f ns, 10000: %.1f ns; "
              "ratio %.2f (linear: <= 1.25: %s)\n",
              small, large, large / small,
              std::isnan(large / small) ? "not run" : large / small <= 1.25 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string error;
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  g_bytesPerRectangle = CountRectangleBytes();

  benchmark::RegisterBenchmark("Query/TieLinked/Pelmorph", QueryTieLinked);
  benchmark::RegisterBenchmark("Query/Adapter/Pelmorph", QueryAdapter);
  benchmark::RegisterBenchmark("Query/Miss/Pelmorph", QueryMiss);
  benchmark::RegisterBenchmark("Query/Hit/GObject", GObjectQuery);
  benchmark::RegisterBenchmark("Query/Miss/GObject", GObjectQueryMiss);
  benchmark::RegisterBenchmark("RefCount/Pelmorph", RefCount);
  benchmark::RegisterBenchmark("RefCount/GObject", GObjectRefCount);
  benchmark::RegisterBenchmark("RealAttribute/Pelmorph", RealAttribute);
  benchmark::RegisterBenchmark("RealAttribute/GObject", GObjectProperty);
  benchmark::RegisterBenchmark("ArcBox/Routine/Pelmorph", ArcBoxRoutine);
  benchmark::RegisterBenchmark("ArcBox/Feature/Pelmorph", ArcBoxFeature);
  benchmark::RegisterBenchmark("ArcBox/Cairo", ArcBoxCairo);
  benchmark::RegisterBenchmark("RectangleTie/SetPosition", RectangleSetPosition);
  benchmark::RegisterBenchmark("RectangleTie/SetWidth", RectangleSetWidth);
  for (int i = 0; i < 4; ++i)
    benchmark::RegisterBenchmark("ListBox", ListOfShapeBoundingBox)
        ->Args({kListSizes[i], i})
        ->Unit(benchmark::kMicrosecond);
  for (int i = 0; i < 2; ++i)
    benchmark::RegisterBenchmark("CloneRepresentations", CloneRepresentations)
        ->Args({kCloneSizes[i], i})
        ->Unit(benchmark::kMicrosecond);

  PeerSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const ArcDeviations deviations = MeasureArcDeviations();
  PrintSummary(reporter, deviations);
  std::fflush(stdout);

  g_rectangle.reset();
  g_arcs.reset();
  for (auto& list : g_lists) list.reset();
  benchmark::Shutdown();
  return 0;
}
