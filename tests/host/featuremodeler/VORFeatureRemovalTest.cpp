// Taking features out of a container: discarding what a maker began, as if
// it had never been made, with the history and the live components as
// they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDocumentDump.h"

namespace {

/// A container with undo on and one closed step: a representation set
/// whose main representation holds a rectangle.
struct Document {
  Document() {
    container = VORFeatureContainer::New();
    history = container;
    removal = container;
    set = MakeFeature(container, "DifCompBaseRepresentation", "set");
    main = MakeFeature(container, "DifRepresentation", "main");
    body = MakeFeature(container, "DifRectangle", "body");
    history->EnableUndo(true);
    Append(set, "compRepresentation", main);
    Append(main, "geometries", body);
    WriteReal(body, "width", 4.0);
    history->CloseStep();
  }

  HRESULT Discard(std::vector<VORISpecObject*> features) {
    return removal->DiscardFeatures(features.data(), static_cast<int>(features.size()));
  }
  std::string State() {
    return DumpDocument(container) + "undo " + std::to_string(history->CountUndoSteps()) +
           ", redo " + std::to_string(history->CountRedoSteps());
  }

  VORIContainer_var container;
  VORIDibUndoHistory_var history;
  VORIContainerRemoval_var removal;
  VORISpecObject_var set, main, body;
};

TEST(VORFeatureRemovalTest, DiscardedFeaturesLeaveNoTraceInTheContainerOrTheHistory) {
  LiveComponentsScope scope;
  Document d;
  ASSERT_TRUE(!!d.removal);
  const std::string before = d.State();
  const int count = d.container->CountFeatures();
  {
    VORUndoTransaction transaction(d.history);
    // A change of a feature kept, then a symbol begun and given up: a
    // container aggregating a set aggregating a representation.
    WriteReal(d.body, "height", 2.0);
    VORISpecObject_var symbol = MakeFeature(d.container, "DifSymbolContainer", "symbol");
    VORISpecObject_var set = MakeFeature(d.container, "DifCompBaseRepresentation", "symbol.set");
    VORISpecObject_var rep = MakeFeature(d.container, "DifRepresentation", "symbol.main");
    ASSERT_EQ(Append(symbol, "representations", set), S_OK);
    ASSERT_EQ(Append(set, "compRepresentation", rep), S_OK);
    ASSERT_EQ(d.Discard({rep, set, symbol}), S_OK);
    EXPECT_EQ(d.container->CountFeatures(), count);
    for (const char* id : {"symbol", "symbol.set", "symbol.main"})
      EXPECT_EQ(d.container->FindFeature(id), nullptr) << id;
    // The handles stay valid; the features hold nothing any more.
    EXPECT_STREQ(set->GetFeatureId(), "symbol.set");
    EXPECT_EQ(ReadComponent(set, "compRepresentation", 0), nullptr);
    EXPECT_EQ(ParentOf(rep), nullptr);
    VORIContainer* holder = rep->GetContainer();
    EXPECT_EQ(holder, nullptr);
    if (holder) holder->Release();
  }
  // The step holds the kept change alone: undo takes back the height only.
  EXPECT_EQ(d.history->CountUndoSteps(), 2);
  ASSERT_EQ(d.history->Undo(), S_OK);
  EXPECT_EQ(d.State(), before.substr(0, before.rfind("undo")) + "undo 1, redo 1");
  ASSERT_EQ(d.history->Redo(), S_OK);
  EXPECT_EQ(ReadReal(d.body, "height"), 2.0);
  EXPECT_EQ(d.container->FindFeature("symbol"), nullptr);
  // The ids are free again.
  EXPECT_TRUE(!!MakeFeature(d.container, "DifSymbolContainer", "symbol"));
}

TEST(VORFeatureRemovalTest, AGivenUpMakingIsNoStep) {
  LiveComponentsScope scope;
  Document d;
  const std::string before = d.State();
  {
    VORUndoTransaction transaction(d.history);
    VORISpecObject_var shape = MakeFeature(d.container, "DifPolyline", "zigzag");
    WriteReal(shape, "width", 3.0);
    WriteReal(shape, "vertices", 1.0, 1);
    ASSERT_EQ(d.Discard({shape}), S_OK);
  }
  EXPECT_EQ(d.State(), before);
  EXPECT_EQ(d.history->Undo(), S_OK) << "the step made before, taken back";
  EXPECT_EQ(d.history->CountUndoSteps(), 0);
}

TEST(VORFeatureRemovalTest, DiscardingWhatItMayNotChangesNothing) {
  LiveComponentsScope scope;
  Document d;
  VORUndoTransaction transaction(d.history);
  VORISpecObject_var fresh = MakeFeature(d.container, "DifRepresentation", "fresh");
  VORISpecObject_var shape = MakeFeature(d.container, "DifRectangle", "shape");
  ASSERT_EQ(Append(fresh, "geometries", shape), S_OK);
  VORIContainer_var other = VORFeatureContainer::New();
  VORISpecObject_var foreign = MakeFeature(other, "DifPoint", "foreign");
  const std::string before = DumpDocument(d.container);
  struct Case {
    const char* label;
    std::vector<VORISpecObject*> features;
  } cases[] = {
      {"made before the open step", {d.set}},
      {"aggregated by a feature outside the list", {shape}},
      {"another container's", {foreign}},
      {"given twice", {fresh, shape, fresh}},
      {"null", {nullptr}},
      {"two good, one made before", {fresh, shape, d.set}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(d.Discard(c.features), E_INVALIDARG);
    EXPECT_EQ(DumpDocument(d.container), before);
  }
  EXPECT_EQ(d.removal->DiscardFeatures(nullptr, 1), E_INVALIDARG);
  EXPECT_EQ(d.removal->DiscardFeatures(nullptr, 0), S_OK);
  EXPECT_EQ(d.Discard({shape, fresh}), S_OK);
}

TEST(VORFeatureRemovalTest, WithoutAHistoryDiscardedFeaturesEndWithTheirLastHandle) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIContainerRemoval_var removal(container);
  const long live = VORLiveComponentCount();
  {
    VORISpecObject_var rep = MakeFeature(container, "DifRepresentation", "rep");
    VORISpecObject_var shape = MakeFeature(container, "DifRectangle", "shape");
    ASSERT_EQ(Append(rep, "geometries", shape), S_OK);
    // Made before the history's last step, but nothing is journaled.
    VORISpecObject* both[] = {shape, rep};
    ASSERT_EQ(removal->DiscardFeatures(both, 2), S_OK);
    EXPECT_EQ(container->CountFeatures(), 0);
    EXPECT_GT(VORLiveComponentCount(), live);
  }
  EXPECT_EQ(VORLiveComponentCount(), live);
}

}  // namespace
