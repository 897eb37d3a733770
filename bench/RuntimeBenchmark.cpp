// The runtime's hot paths as the module uses them: an interface query of
// a feature (first, when the tie or adapter is made, and repeated), an
// attribute written and read by name; and a large document made and
// released.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "VORFeatureContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORISpecAttrAccess.h"
#include "VOROMModule.h"

namespace {

struct Loaded {
  Loaded() {
    std::string error;
    if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) std::abort();
  }
};
const Loaded g_loaded;

// First query: each query goes to a feature not queried before, so the
// tie is made (and released again when the handle goes).
void BM_QueryTieFirst(benchmark::State& state) {
  VORIContainer_var container;
  constexpr std::size_t kBatch = 1024;
  std::vector<VORISpecObject*> features;
  std::size_t next = kBatch;
  for (auto _ : state) {
    if (next == kBatch) {
      state.PauseTiming();
      for (VORISpecObject* f : features) f->Release();
      features.clear();
      container = VORFeatureContainer::New();  // the last batch's features go with the old one
      for (std::size_t i = 0; i < kBatch; ++i)
        features.push_back(container->CreateFeature("DifRectangle", nullptr));
      next = 0;
      state.ResumeTiming();
    }
    VORIDif2DShapeAccess_var shape(features[next++]);
    benchmark::DoNotOptimize(shape.GetPointer());
  }
  for (VORISpecObject* f : features) f->Release();
}
BENCHMARK(BM_QueryTieFirst);

// Repeated query: a handle is kept, so each query finds the linked tie.
void BM_QueryTieRepeated(benchmark::State& state) {
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject* feature = container->CreateFeature("DifRectangle", nullptr);
  VORIDif2DShapeAccess_var keep(feature);
  for (auto _ : state) {
    VORIDif2DShapeAccess_var shape(feature);
    benchmark::DoNotOptimize(shape.GetPointer());
  }
  feature->Release();
}
BENCHMARK(BM_QueryTieRepeated);

// An adapter is made by every query.
void BM_QueryAdapter(benchmark::State& state) {
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject* feature = container->CreateFeature("DifRectangle", nullptr);
  for (auto _ : state) {
    VORIDifBoundingBoxAccess_var box(feature);
    benchmark::DoNotOptimize(box.GetPointer());
  }
  feature->Release();
}
BENCHMARK(BM_QueryAdapter);

void BM_AttributeWriteReadByName(benchmark::State& state) {
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject* feature = container->CreateFeature("DifRectangle", nullptr);
  VORISpecAttrAccess_var access(feature);
  double value = 0.0;
  for (auto _ : state) {
    VORISpecAttrKey* key = access->LookupAttributeKey("width");
    access->WriteRealAttribute(key, value, 1);
    value = access->ReadRealAttribute(key, 1) + 1.0;
    key->Release();
  }
  benchmark::DoNotOptimize(value);
  feature->Release();
}
BENCHMARK(BM_AttributeWriteReadByName);

// A document of `state.range(0)` placed rectangles made, then released;
// each timed apart (the other is paused). Making one after another was
// released is the common case of a session: it reuses the memory the last
// one gave up, from the pool or, once given back, from the system.
void MakeDocument(VORIContainer_var& document, int rectangles) {
  document = VORFeatureContainer::New();
  for (int i = 0; i < rectangles; ++i) {
    VORIDif2DShapeAccess_var shape =
        VORTakeHandedOut<VORBaseUnknown_var>(document->CreateFeature("DifRectangle", nullptr));
    shape->SetPosition(VORMathPoint2D(i, i));
  }
}

void BM_DocumentMade(benchmark::State& state) {
  for (auto _ : state) {
    VORIContainer_var document;
    MakeDocument(document, static_cast<int>(state.range(0)));
    state.PauseTiming();
    document = VORIContainer_var();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DocumentMade)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DocumentReleased(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    VORIContainer_var document;
    MakeDocument(document, static_cast<int>(state.range(0)));
    state.ResumeTiming();
    document = VORIContainer_var();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DocumentReleased)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
