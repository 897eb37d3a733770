// Cost of the box of a list of shapes: time per shape over lists of 1,000,
// 10,000 and 100,000 mixed shapes (rectangles, polylines, lines, arcs of
// circles), and the host memory each shape feature takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "VORDifShapeServices.h"
#include "VORFeatureContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORISpecObject.h"
#include "VOROMModule.h"

namespace {

/// A list of `count` shapes placed around the plane, in a container of
/// their own, and the heap bytes the container and its features took.
struct ShapeList {
  VORIContainer_var container;
  VORListValVORBaseUnknown_var shapes;
  double bytesPerFeature = 0.0;
};

std::size_t HeapInUse() {
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::unique_ptr<ShapeList> MakeShapes(int count) {
  static const char* const kTypes[] = {"DifRectangle", "DifPolyline", "DifLine", "DifArcCircle"};
  auto list = std::make_unique<ShapeList>();
  list->shapes = VORListValVORBaseUnknown_var(count);
  const std::size_t before = HeapInUse();
  list->container = VORFeatureContainer::New();
  for (int i = 0; i < count; ++i) {
    VORISpecObject* created = list->container->CreateFeature(kTypes[i % 4], nullptr);
    VORBaseUnknown_var shape(created);
    if (created) created->Release();
    VORIDif2DShapeAccess_var access(shape);
    if (!access) {
      std::fprintf(stderr, "no shape access on %s\n", kTypes[i % 4]);
      std::abort();
    }
    access->SetPosition(VORMathPoint2D((i % 317) * 3.0 - 400.0, (i % 211) * 2.0 - 200.0));
    if (i % 4 == 3) {
      VORIDifArcCircleAccess_var(shape)->SetRadius(1.0 + i % 7);
    } else {
      access->SetWidth(1.0 + i % 13);
      access->SetHeight(1.0 + i % 5);
    }
    access->SetAngle((i % 8) * 45.0);
    list->shapes.Append(shape);
  }
  list->bytesPerFeature = static_cast<double>(HeapInUse() - before) / count;
  return list;
}

const ShapeList& Shapes(int count) {
  static std::map<int, std::unique_ptr<ShapeList>> cache;
  std::unique_ptr<ShapeList>& entry = cache[count];
  if (!entry) entry = MakeShapes(count);
  return *entry;
}

void BM_ListOfShapeBoundingBox(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ShapeList& list = Shapes(count);
  double c1[2], c2[2], c3[2], c4[2];
  for (auto _ : state) {
    VORDifShapeServices::GetListOfShapeBoundingBox(list.shapes, c1, c2, c3, c4, 1);
    benchmark::DoNotOptimize(c4[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count);
  // Seconds per shape (shown with an SI prefix: "850n" is 850 ns).
  state.counters["time_per_shape"] = benchmark::Counter(
      count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["bytes_per_feature"] = list.bytesPerFeature;
}
BENCHMARK(BM_ListOfShapeBoundingBox)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
