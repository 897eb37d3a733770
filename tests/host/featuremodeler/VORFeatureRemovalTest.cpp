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
    VORUndoTransaction transaction(history);
    Append(set, "compRepresentation", main);
    Append(main, "geometries", body);
    WriteReal(body, "width", 4.0);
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

TEST(VORFeatureRemovalTest, TheFeaturesBehindDiscardedOnesAreFoundByTheirIds) {
  LiveComponentsScope scope;
  Document d;
  VORUndoTransaction transaction(d.history);
  // Four discarded in the middle of what the step made, the others kept:
  // each taking out moves the features behind it.
  std::vector<VORISpecObject_var> kept, discarded;
  kept.push_back(MakeFeature(d.container, "DifRectangle", "kept-0"));
  for (int i = 0; i < 4; ++i)
    discarded.push_back(
        MakeFeature(d.container, "DifRectangle", ("gone-" + std::to_string(i)).c_str()));
  for (int i = 1; i < 12; ++i)
    kept.push_back(MakeFeature(d.container, "DifRectangle", ("kept-" + std::to_string(i)).c_str()));
  // And four made last, which nothing stands behind once they are gone.
  for (int i = 4; i < 8; ++i)
    discarded.push_back(
        MakeFeature(d.container, "DifRectangle", ("gone-" + std::to_string(i)).c_str()));
  const int count = d.container->CountFeatures();
  ASSERT_EQ(d.Discard({discarded[0], discarded[1], discarded[2], discarded[3]}), S_OK);
  ASSERT_EQ(d.Discard({discarded[4], discarded[5], discarded[6], discarded[7]}), S_OK);
  EXPECT_EQ(d.container->CountFeatures(), count - 8);
  // The test's handles are the last ones: the features end here, and no
  // entry of the index may still lead to them.
  std::vector<std::string> ids;
  for (const VORISpecObject_var& feature : discarded) ids.push_back(feature->GetFeatureId());
  discarded.clear();
  for (const VORISpecObject_var& feature : kept) {
    SCOPED_TRACE(feature->GetFeatureId());
    EXPECT_EQ(d.container->FindFeature(feature->GetFeatureId()), feature.GetPointer());
  }
  for (const std::string& id : ids) EXPECT_EQ(d.container->FindFeature(id.c_str()), nullptr) << id;
  for (int i = 1; i <= d.container->CountFeatures(); ++i) {
    VORISpecObject* feature = d.container->GetFeature(i);
    EXPECT_EQ(d.container->FindFeature(feature->GetFeatureId()), feature)
        << feature->GetFeatureId();
  }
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

// Outside a transaction a journaled making is a step of its own, closed
// at once: there is nothing open to give up, and the feature stays, with
// its step.
TEST(VORFeatureRemovalTest, OutsideATransactionAJournaledMakingIsNotDiscarded) {
  LiveComponentsScope scope;
  Document d;
  VORISpecObject_var shape = MakeFeature(d.container, "DifRectangle", "shape");
  const std::string before = d.State();
  EXPECT_EQ(d.Discard({shape}), E_INVALIDARG);
  EXPECT_EQ(d.State(), before);
  ASSERT_EQ(d.history->Undo(), S_OK);
  EXPECT_EQ(d.container->FindFeature("shape"), nullptr);
  ASSERT_EQ(d.history->Redo(), S_OK);
  EXPECT_EQ(d.container->FindFeature("shape"), static_cast<VORISpecObject*>(shape));
}

// Features behind a discarded one move up in the list and are still found
// by their ids.
TEST(VORFeatureRemovalTest, FeaturesBehindADiscardedOneAreStillFound) {
  LiveComponentsScope scope;
  Document d;
  VORUndoTransaction transaction(d.history);
  std::vector<VORISpecObject_var> made;
  for (const char* id : {"p1", "p2", "p3", "p4", "p5"})
    made.push_back(MakeFeature(d.container, "DifPoint", id));
  ASSERT_EQ(d.Discard({made[3], made[0]}), S_OK);
  for (const char* id : {"p2", "p3", "p5", "set", "main", "body"}) {
    VORISpecObject* found = d.container->FindFeature(id);
    ASSERT_NE(found, nullptr) << id;
    EXPECT_STREQ(found->GetFeatureId(), id);
  }
  EXPECT_EQ(d.container->FindFeature("p1"), nullptr);
  EXPECT_EQ(d.container->FindFeature("p4"), nullptr);
  std::vector<std::string> order;
  for (int i = 1; i <= d.container->CountFeatures(); ++i)
    order.push_back(d.container->GetFeature(i)->GetFeatureId());
  EXPECT_EQ(order, (std::vector<std::string>{"set", "main", "body", "p2", "p3", "p5"}));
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

/// A representation set with a main and a complementary representation
/// (the current one); the main lists a twice and b, the complementary one
/// c; a last feature after them all.
struct Drawing {
  Drawing() {
    container = VORFeatureContainer::New();
    history = container;
    removal = container;
    set = MakeFeature(container, "DifCompBaseRepresentation", "set");
    main = MakeFeature(container, "DifRepresentation", "main");
    alt = MakeFeature(container, "DifComplementaryRepresentation", "alt");
    a = MakeFeature(container, "DifRectangle", "a");
    b = MakeFeature(container, "DifLine", "b");
    c = MakeFeature(container, "DifPoint", "c");
    last = MakeFeature(container, "DifText", "last");
    Append(set, "compRepresentation", main);
    Append(set, "compComplementaryRepresentation", alt);
    AccessOf(set)->WriteComponentAttribute(KeyOf(set, "currentRepresentation"), alt, 0, false);
    for (const VORISpecObject_var& shape : {a, b, a}) Append(main, "geometries", shape);
    Append(alt, "geometries", c);
    WriteReal(a, "width", 3.0);
    history->EnableUndo(true);
  }
  HRESULT Remove(std::vector<VORISpecObject*> features) {
    return removal->RemoveFeatures(features.data(), static_cast<int>(features.size()));
  }
  std::string Dump() { return DumpDocument(container); }

  VORIContainer_var container;
  VORIDibUndoHistory_var history;
  VORIContainerRemoval_var removal;
  VORISpecObject_var set, main, alt, a, b, c, last;
};

TEST(VORFeatureRemovalTest, RemovedFeaturesLeaveEveryListAndComeBackAtTheirPlaces) {
  LiveComponentsScope scope;
  Drawing d;
  const std::string before = d.Dump();
  struct Case {
    const char* label;
    std::vector<VORISpecObject*> removed;
    std::vector<const char*> gone;  // the features no longer in the container
  } cases[] = {
      {"a shape listed twice", {d.a}, {"a"}},
      {"a representation: what it aggregates goes with it, what refers to it forgets it",
       {d.alt},
       {"alt", "c"}},
      {"the first and the last, and one between",
       {d.set, d.b, d.last},
       {"set", "main", "alt", "a", "b", "c", "last"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const int steps = d.history->CountUndoSteps();
    ASSERT_EQ(d.Remove(c.removed), S_OK);
    EXPECT_EQ(d.history->CountUndoSteps(), steps + 1) << "one step of its own";
    EXPECT_EQ(d.container->CountFeatures(), 7 - static_cast<int>(c.gone.size()));
    for (const char* id : c.gone) EXPECT_EQ(d.container->FindFeature(id), nullptr) << id;
    const std::string removed = d.Dump();
    ASSERT_EQ(d.history->Undo(), S_OK);
    EXPECT_EQ(d.Dump(), before) << "ids, order, places in every list";
    ASSERT_EQ(d.history->Redo(), S_OK);
    EXPECT_EQ(d.Dump(), removed);
    ASSERT_EQ(d.history->Undo(), S_OK);
  }
  // What the first case left, read through the features.
  ASSERT_EQ(d.Remove({d.a}), S_OK);
  EXPECT_EQ(AccessOf(d.main)->CountListAttribute(KeyOf(d.main, "geometries")), 1);
  EXPECT_EQ(ReadComponent(d.main, "geometries", 1).GetPointer(), d.b.GetPointer());
  EXPECT_EQ(ParentOf(d.a), nullptr);
  EXPECT_EQ(ReadReal(d.a, "width"), 3.0) << "its own values stay";
  // Its id is free again; undoing both puts the first back under it.
  VORISpecObject_var other = MakeFeature(d.container, "DifPoint", "a");
  ASSERT_TRUE(!!other);
  d.history->CloseStep();
  ASSERT_EQ(d.history->Undo(), S_OK);
  ASSERT_EQ(d.history->Undo(), S_OK);
  EXPECT_EQ(d.container->FindFeature("a"), static_cast<VORISpecObject*>(d.a));
  EXPECT_EQ(d.Dump(), before);
  // A removal of the alternative: the set forgets it as current too.
  ASSERT_EQ(d.Remove({d.alt}), S_OK);
  EXPECT_FALSE(AccessOf(d.set)->HasAttributeValue(KeyOf(d.set, "currentRepresentation")));
  EXPECT_EQ(AccessOf(d.set)->CountListAttribute(KeyOf(d.set, "compComplementaryRepresentation")),
            0);
  EXPECT_EQ(ParentOf(d.c).GetPointer(), d.alt.GetPointer()) << "what it aggregates stays its";
}

TEST(VORFeatureRemovalTest, InATransactionRemovalsAndChangesAreOneStep) {
  LiveComponentsScope scope;
  Drawing d;
  const std::string before = d.Dump();
  {
    VORUndoTransaction transaction(d.history);
    ASSERT_EQ(d.Remove({d.b}), S_OK);
    WriteReal(d.a, "height", 2.0);
    ASSERT_EQ(d.Remove({d.c, d.a}), S_OK);
  }
  EXPECT_EQ(d.history->CountUndoSteps(), 1);
  EXPECT_EQ(d.container->CountFeatures(), 4);
  ASSERT_EQ(d.history->Undo(), S_OK);
  EXPECT_EQ(d.Dump(), before);
}

// Outside a transaction each removal is a step of its own: it joins
// neither the write of the same list before it nor the one after it, and
// the history goes back and forth through every state.
TEST(VORFeatureRemovalTest, OutsideATransactionEachRemovalIsAStepOfItsOwn) {
  LiveComponentsScope scope;
  Drawing d;
  VORISpecAttrKey_var geometries = KeyOf(d.main, "geometries");
  std::vector<std::string> states{d.Dump()};
  auto changed = [&] { states.push_back(d.Dump()); };
  ASSERT_EQ(Append(d.main, "geometries", d.b), S_OK);  // a b a b
  changed();
  ASSERT_EQ(d.removal->RemoveFromAttribute(d.main, geometries, d.b), S_OK);  // a a
  changed();
  ASSERT_EQ(Append(d.main, "geometries", d.b), S_OK);  // a a b
  changed();
  ASSERT_EQ(d.Remove({d.a}), S_OK);  // b
  changed();
  ASSERT_EQ(d.Remove({d.c}), S_OK);
  changed();
  ASSERT_EQ(WriteReal(d.b, "width", 2.0), S_OK);
  changed();
  EXPECT_EQ(d.history->CountUndoSteps(), static_cast<int>(states.size()) - 1);
  ExpectHistoryGoesThrough(d.container, states);
}

TEST(VORFeatureRemovalTest, AShapeTakenOutOfItsRepresentationMayJoinAnother) {
  LiveComponentsScope scope;
  Drawing d;
  const std::string before = d.Dump();
  VORISpecAttrKey_var geometries = KeyOf(d.main, "geometries");
  // The one-parent rule refuses it while the main representation holds it.
  EXPECT_EQ(Append(d.alt, "geometries", d.a), E_INVALIDARG);
  {
    VORUndoTransaction transaction(d.history);
    ASSERT_EQ(d.removal->RemoveFromAttribute(d.main, geometries, d.a), S_OK);
    EXPECT_EQ(ParentOf(d.a), nullptr) << "both places let it go";
    ASSERT_EQ(Append(d.alt, "geometries", d.a), S_OK);
  }
  EXPECT_EQ(ParentOf(d.a).GetPointer(), d.alt.GetPointer());
  EXPECT_EQ(AccessOf(d.main)->CountListAttribute(geometries), 1);
  ASSERT_EQ(d.history->Undo(), S_OK);
  EXPECT_EQ(d.Dump(), before);
  EXPECT_EQ(ParentOf(d.a).GetPointer(), d.main.GetPointer());
  ASSERT_EQ(d.history->Redo(), S_OK);
  EXPECT_EQ(ParentOf(d.a).GetPointer(), d.alt.GetPointer());

  // Outside a transaction each is a step; a single value is emptied.
  VORISpecAttrKey_var current = KeyOf(d.set, "currentRepresentation");
  const int steps = d.history->CountUndoSteps();
  ASSERT_EQ(d.removal->RemoveFromAttribute(d.set, current, d.alt), S_OK);
  EXPECT_FALSE(AccessOf(d.set)->HasAttributeValue(current));
  EXPECT_EQ(d.history->CountUndoSteps(), steps + 1);
  EXPECT_EQ(d.removal->RemoveFromAttribute(d.set, current, d.alt), S_FALSE);

  VORIContainer_var other = VORFeatureContainer::New();
  VORISpecObject_var foreign = MakeFeature(other, "DifRepresentation", "main");
  EXPECT_EQ(d.removal->RemoveFromAttribute(foreign, KeyOf(foreign, "geometries"), d.b),
            E_INVALIDARG);
  EXPECT_EQ(d.removal->RemoveFromAttribute(d.a, KeyOf(d.a, "width"), d.b), E_INVALIDARG);
  EXPECT_EQ(d.removal->RemoveFromAttribute(d.main, KeyOf(d.a, "width"), d.b), E_INVALIDARG)
      << "another type's key";
  EXPECT_EQ(d.removal->RemoveFromAttribute(d.main, geometries, nullptr), E_INVALIDARG);
}

TEST(VORFeatureRemovalTest, RemovingWhatItMayNotChangesNothing) {
  LiveComponentsScope scope;
  Drawing d;
  ASSERT_EQ(d.Remove({d.c}), S_OK);
  const std::string before = d.Dump();
  const int steps = d.history->CountUndoSteps();
  VORIContainer_var other = VORFeatureContainer::New();
  VORISpecObject_var foreign = MakeFeature(other, "DifPoint", "a");
  struct Case {
    const char* label;
    std::vector<VORISpecObject*> features;
  } cases[] = {
      {"removed already", {d.c}},
      {"another container's", {foreign}},
      {"given twice", {d.b, d.b}},
      {"null", {d.b, nullptr}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(d.Remove(c.features), E_INVALIDARG);
    EXPECT_EQ(d.Dump(), before);
    EXPECT_EQ(d.history->CountUndoSteps(), steps);
  }
}

TEST(VORFeatureRemovalTest, WithoutAHistoryRemovedFeaturesEndWithTheirLastHandle) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIContainerRemoval_var removal(container);
  VORISpecObject_var keep = MakeFeature(container, "DifRepresentation", "keep");
  const long live = VORLiveComponentCount();
  {
    VORISpecObject_var rep = MakeFeature(container, "DifRepresentation", "rep");
    VORISpecObject_var shape = MakeFeature(container, "DifRectangle", "shape");
    ASSERT_EQ(Append(rep, "geometries", shape), S_OK);
    VORISpecObject* both[] = {rep};
    ASSERT_EQ(removal->RemoveFeatures(both, 1), S_OK);
    EXPECT_EQ(container->CountFeatures(), 1);
    EXPECT_EQ(container->GetFeature(1), static_cast<VORISpecObject*>(keep));
  }
  EXPECT_EQ(VORLiveComponentCount(), live);
}

// Removed features that reference each other (a symbol, and the style it
// aggregates, which lists it back) are held by the history alone: undoing
// and redoing the removal makes and loses no component, and once the
// history drops the removal, or the container goes, they go too, the
// feature that stayed with them.
TEST(VORFeatureRemovalTest, RemovedFeaturesThatHoldEachOtherGoWithTheHistory) {
  struct Case {
    const char* label;
    bool containerGoes;  // else the history is dropped first
  } cases[] = {{"the history dropped", false}, {"the container gone", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const long start = VORLiveComponentCount();
    {
      VORIContainer_var container = VORFeatureContainer::New();
      VORIDibUndoHistory_var history(container);
      VORIContainerRemoval_var removal(container);
      VORISpecObject_var kept = MakeFeature(container, "DifRectangle", "kept");
      history->EnableUndo(true);
      const long withKept = VORLiveComponentCount();
      {
        VORISpecObject_var symbol = MakeFeature(container, "DifSymbolContainer", "symbol");
        VORISpecObject_var style = MakeFeature(container, "DifGraphicStyle", "style");
        ASSERT_EQ(Append(symbol, "styles", style), S_OK);
        ASSERT_EQ(Append(style, "shapes", symbol), S_OK);
        ASSERT_EQ(Append(style, "shapes", kept), S_OK);
        history->EnableUndo(false);  // their making is no step
        history->EnableUndo(true);
        VORISpecObject* removed[] = {symbol};
        ASSERT_EQ(removal->RemoveFeatures(removed, 1), S_OK);
      }
      ASSERT_EQ(container->CountFeatures(), 1);
      const long removedLive = VORLiveComponentCount();
      for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(history->Undo(), S_OK);
        ASSERT_EQ(container->CountFeatures(), 3);
        VORISpecObject* style = container->FindFeature("style");
        EXPECT_EQ(ReadComponent(style, "shapes", 1).GetPointer(), container->FindFeature("symbol"));
        ASSERT_EQ(history->Redo(), S_OK);
        EXPECT_EQ(container->CountFeatures(), 1);
        EXPECT_EQ(VORLiveComponentCount(), removedLive);
      }
      if (!c.containerGoes) {
        history->EnableUndo(false);
        EXPECT_EQ(VORLiveComponentCount(), withKept) << "the removed features went";
      }
    }
    EXPECT_EQ(VORLiveComponentCount(), start);
  }
}

}  // namespace
