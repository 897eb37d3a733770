// The runtime's hot paths as the module uses them: an interface query of
// a feature (first, when the tie or adapter is made, and repeated), and an
// attribute written and read by name.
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

}  // namespace

BENCHMARK_MAIN();
