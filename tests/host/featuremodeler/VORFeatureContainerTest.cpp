// Containers: identifiers, lifetime of what they hold, undo and redo.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FeatureTestSupport.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORDocumentDump.h"
#include "VORFeatureCatalog.h"
#include "VORKnowledge.h"
#include "VOROsmCloningService.h"

namespace {

// Refused creations and renames leave the container as it was, and a successful rename frees the
// old identifier.
TEST(VORFeatureContainerTest, IdentifiersAreUnique) {
  // Declared first, so it is destroyed last, after every handle of the test has let go. Only then
  // can it tell whether a component is still alive, so handles must be declared after it.
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var named = MakeFeature(container, "DifRectangle", "frame");
  ASSERT_TRUE(!!named);
  EXPECT_STREQ(named->GetFeatureId(), "frame");
  // The taken identifier belongs to a rectangle and is refused to a line: identifiers are unique
  // across the container, not per type.
  EXPECT_FALSE(MakeFeature(container, "DifLine", "frame")) << "a taken identifier";
  EXPECT_FALSE(MakeFeature(container, "DifRectangle", "")) << "an empty identifier";
  EXPECT_FALSE(MakeFeature(container, "NoSuchType"));
  // The three refused creations left nothing behind.
  EXPECT_EQ(container->CountFeatures(), 1);

  // Seeded with the given identifier, so the loop also proves that no generated one repeats it. It
  // shifts the indexes by one: ids[3] belongs to the feature made at i = 2.
  std::vector<std::string> ids{"frame"};
  for (int i = 0; i < 20; ++i) {
    VORISpecObject_var f = MakeFeature(container, i % 2 ? "DifLine" : "DifPoint");
    ASSERT_TRUE(!!f);
    for (const std::string& id : ids) ASSERT_NE(id, f->GetFeatureId());
    ids.push_back(f->GetFeatureId());
  }
  // A given identifier that looks like a generated one is skipped over.
  VORISpecObject_var squatter = MakeFeature(container, "DifPoint", "DifPoint.100");
  ASSERT_TRUE(!!squatter);
  // One named rectangle, twenty from the loop and the squatter make 22. The loop's handles are
  // gone by now, so it is the container that keeps those features alive.
  EXPECT_EQ(container->CountFeatures(), 22);
  // Positions count from 1 in order of creation. With 22 features, both 0 and 23 lie outside and
  // answer null.
  EXPECT_EQ(container->GetFeature(1), named.GetPointer());
  EXPECT_EQ(container->GetFeature(23), nullptr);
  EXPECT_EQ(container->GetFeature(0), nullptr);
  EXPECT_EQ(container->FindFeature("frame"), named.GetPointer());

  // Renaming to another feature's identifier fails and must leave "frame" in place; the next
  // rename starts from there.
  EXPECT_EQ(named->SetFeatureId(ids[3].c_str()), E_INVALIDARG);
  EXPECT_EQ(named->SetFeatureId("border"), S_OK);
  EXPECT_EQ(container->FindFeature("frame"), nullptr);
  EXPECT_EQ(container->FindFeature("border"), named.GetPointer());
  // GetContainer hands out a reference that the caller has to release, unlike the pointers from
  // GetFeature and FindFeature, which are only compared above.
  VORIContainer* owner = named->GetContainer();
  EXPECT_EQ(owner, container.GetPointer());
  owner->Release();
}

// A generated identifier is the type's name, a dot and the next number no
// feature has taken, whatever the length of the type's name.
TEST(VORFeatureContainerTest, GeneratedIdentifiersAreTheTypeAndTheNextFreeNumber) {
  // 24 characters and 80 more make a type name of 104, far longer than the ordinary ones, so a
  // generated identifier has to cope with a long prefix.
  const std::string longType = "TestGeneratedIdentifiers" + std::string(80, 'x');
  // The static makes the declaration happen once per process, and it comes before the scope starts
  // counting, since what a declaration creates outlives the test.
  static const bool declared =
      VORFeatureCatalog::Declare(longType.c_str(), nullptr, 0, {}, {}) != nullptr;
  ASSERT_TRUE(declared);
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  // Splits an identifier such as "DifPoint.12" into its type and number and answers 12, or -1 when
  // it does not have exactly that form.
  auto numberOf = [](const VORISpecObject_var& f, const std::string& type) -> long {
    const std::string id = f->GetFeatureId();
    if (id.compare(0, type.size() + 1, type + ".") != 0) return -1;
    const std::string digits = id.substr(type.size() + 1);
    // std::stol throws on an empty string and accepts signs, leading blanks and trailing text, so
    // anything but plain digits is turned away first.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stol(digits);
  };
  for (const std::string& type : {std::string("DifPoint"), longType}) {
    SCOPED_TRACE(type.size());
    VORISpecObject_var first = MakeFeature(container, type.c_str());
    ASSERT_TRUE(!!first);
    // The number is read back rather than assumed to be 1, so the test does not depend on where
    // the numbering starts.
    const long n = numberOf(first, type);
    ASSERT_GT(n, 0) << first->GetFeatureId();
    // The next two numbers taken by hand are skipped over.
    ASSERT_TRUE(!!MakeFeature(container, "DifLine", (type + "." + std::to_string(n + 1)).c_str()));
    // The blocking features are lines bearing another type's name: what counts is whether the text
    // is taken, not which type holds it.
    ASSERT_TRUE(!!MakeFeature(container, "DifLine", (type + "." + std::to_string(n + 2)).c_str()));
    VORISpecObject_var next = MakeFeature(container, type.c_str());
    ASSERT_TRUE(!!next);
    // With n = 1, the numbers 2 and 3 are taken by hand, so the next generated one must be 4.
    EXPECT_EQ(numberOf(next, type), n + 3) << next->GetFeatureId();
    EXPECT_EQ(container->FindFeature(next->GetFeatureId()), next.GetPointer());
  }
}

// An identifier lives in the feature's own block when it fits there and in
// a block of its own when not; renames move it between the two.
TEST(VORFeatureContainerTest, IdentifiersOfAnyLengthSurviveRenames) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  // Every length around the room a generated identifier leaves in a
  // rectangle's block, and around the longest identifier a feature is made
  // with in place.
  std::vector<std::size_t> lengths{1};
  for (std::size_t n = 14; n <= 40; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {64, 239, 240, 241, 1000});
  std::vector<VORISpecObject_var> features;
  std::vector<std::string> ids;
  for (std::size_t k = 0; k < lengths.size(); ++k) {
    // The letter repeats after 26 features, so the index at the end keeps the identifiers
    // distinct. It also adds to the length: k = 1 gives fourteen letters and "1", 15 characters in
    // all.
    ids.push_back(std::string(lengths[k], static_cast<char>('a' + k % 26)) + std::to_string(k));
    features.push_back(MakeFeature(container, "DifRectangle", ids.back().c_str()));
    ASSERT_TRUE(!!features.back());
  }
  // One feature starts from a generated identifier, so the renames below also begin from that
  // case.
  features.push_back(MakeFeature(container, "DifRectangle"));
  ids.push_back(features.back()->GetFeatureId());
  for (std::size_t k = 0; k < features.size(); ++k) {
    SCOPED_TRACE("feature " + std::to_string(k));
    VORISpecObject_var& f = features[k];
    EXPECT_STREQ(f->GetFeatureId(), ids[k].c_str());
    // Longer and longer, then shorter and shorter.
    std::vector<std::size_t> walk = lengths;
    // The way back starts at rbegin() + 1 so that 1000 is not walked twice in a row. A second
    // rename to the same length would give the same identifier, and the lookup of the old one
    // below would find it instead of missing. The walk is 33 lengths up and 32 down, 65 renames
    // per feature.
    walk.insert(walk.end(), lengths.rbegin() + 1, lengths.rend());
    for (std::size_t length : walk) {
      SCOPED_TRACE("renamed to length " + std::to_string(length));
      // Capitals and the dot keep these apart from the identifiers given at creation. Features 0
      // and 26 both use 'A', so only ".0" and ".26" tell them apart.
      const std::string id =
          std::string(length, static_cast<char>('A' + k % 26)) + "." + std::to_string(k);
      ASSERT_EQ(f->SetFeatureId(id.c_str()), S_OK);
      EXPECT_STREQ(f->GetFeatureId(), id.c_str());
      EXPECT_EQ(container->FindFeature(id.c_str()), f.GetPointer());
      EXPECT_EQ(container->FindFeature(ids[k].c_str()), nullptr);
      // Remembered so that the next rename can check that this identifier is no longer found.
      ids[k] = id;
    }
  }
  // A last pass over all features shows that renaming the later ones did not disturb the entries
  // of the earlier ones.
  for (std::size_t k = 0; k < features.size(); ++k)
    EXPECT_EQ(container->FindFeature(ids[k].c_str()), features[k].GetPointer());
}

// The index by identifier through its growth and thousands of renames,
// each taking an entry out of a probe chain that others may lie behind.
TEST(VORFeatureContainerTest, FindFeatureFollowsEveryCreateAndRename) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  std::vector<VORISpecObject*> features;  // the container keeps them
  // The test's own model of the index: `current` maps each identifier in use to its place in
  // `features`, and `retired` holds those once used and now free, which must not be found. An
  // identifier is never in both.
  std::unordered_map<std::string, std::size_t> current;
  std::unordered_set<std::string> retired;
  // A fixed seed gives the same sequence of renames on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int i = 0; i < 1500; ++i) {
      const std::string given = "given." + std::to_string(round) + "." + std::to_string(i);
      // Every third feature gets a given identifier and the others a generated one, so both kinds
      // share the index.
      VORISpecObject* f = container->CreateFeature("DifPoint", i % 3 ? nullptr : given.c_str());
      ASSERT_NE(f, nullptr);
      // The container holds its own reference, so `f` stays valid after this release.
      f->Release();
      // The emplace fails if the new identifier is already in use by a feature, generated ones
      // included.
      ASSERT_TRUE(current.emplace(f->GetFeatureId(), features.size()).second);
      // A new feature may take an identifier that a rename had freed, so it must no longer be
      // expected to miss.
      retired.erase(f->GetFeatureId());
      features.push_back(f);
    }
    for (int n = 0; n < 3000; ++n) {
      const std::size_t k = random() % features.size();
      // Only 4000 names for up to 6000 features, so names that are taken, and names that were
      // freed earlier, both come up.
      const std::string id = "renamed." + std::to_string(random() % 4000);
      // Copied before the rename, after which the feature answers with its new identifier.
      const std::string old = features[k]->GetFeatureId();
      auto taken = current.find(id);
      // Only another feature's identifier is refused. Renaming a feature to the identifier it
      // already has succeeds and changes nothing in the model.
      if (taken != current.end() && taken->second != k) {
        ASSERT_EQ(features[k]->SetFeatureId(id.c_str()), E_INVALIDARG) << id << " is taken";
        continue;
      }
      ASSERT_EQ(features[k]->SetFeatureId(id.c_str()), S_OK);
      if (old == id) continue;
      current.erase(old);
      retired.insert(old);
      // The new identifier may have been retired by an earlier rename; left there, it would be
      // expected to miss while a feature bears it.
      retired.erase(id);
      current.emplace(id, k);
    }
    // The whole model is compared after each round, so the index is checked at 1500, 3000, 4500
    // and 6000 features.
    ASSERT_EQ(container->CountFeatures(), static_cast<int>(features.size()));
    for (const auto& [id, k] : current) {
      ASSERT_EQ(container->FindFeature(id.c_str()), features[k]) << id;
      ASSERT_STREQ(features[k]->GetFeatureId(), id.c_str());
    }
    for (const std::string& id : retired)
      ASSERT_EQ(container->FindFeature(id.c_str()), nullptr) << id;
  }
}

// Handles go in reverse order of declaration, so the container's is the last to let go. Whatever
// then keeps the features alive can only be their references to each other or the journal, and the
// container has to break both.
TEST(VORFeatureContainerTest, ReleasingTheContainerFreesFeaturesThatReferenceEachOther) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORISpecObject_var set = MakeFeature(container, "DifCompBaseRepresentation");
  VORISpecObject_var main = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  ASSERT_EQ(Append(main, "geometries", shape), S_OK);
  ASSERT_EQ(
      AccessOf(set)->WriteComponentAttribute(KeyOf(set, "compRepresentation"), main, 0, false),
      S_OK);
  // A reference cycle: the symbol aggregates the set, whose current
  // representation (not aggregating) points back up to the symbol.
  VORISpecObject_var symbol = MakeFeature(container, "DifSymbolContainer");
  ASSERT_EQ(
      AccessOf(symbol)->WriteComponentAttribute(KeyOf(symbol, "representations"), set, 0, false),
      S_OK);
  ASSERT_EQ(
      AccessOf(set)->WriteComponentAttribute(KeyOf(set, "currentRepresentation"), symbol, 0, false),
      S_OK);
  // No handle is kept for the text, so it lives on only through the container and its parent.
  ASSERT_EQ(Append(main, "text", MakeFeature(container, "DifText")), S_OK);
  // Turned on only for the last write, so that the container is released while its journal still
  // holds a change in a step nobody closed.
  VORIDibUndoHistory_var(container)->EnableUndo(true);
  ASSERT_EQ(WriteReal(shape, "width", 1.0), S_OK);
  // LiveComponentsScope checks that all of it went.
}

TEST(VORFeatureContainerTest, UndoAndRedoRestoreEveryStepExactly) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history(container);
  ASSERT_TRUE(!!history);
  VORISpecObject_var rep = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var other = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  ASSERT_EQ(WriteReal(shape, "width", 1.0), S_OK);  // before journaling: not undoable
  history->EnableUndo(true);
  EXPECT_TRUE(history->IsUndoEnabled());

  auto step = [&] { return VORDibModelerUndoRedoServices::DispatchDibModificationEvent(shape); };
  auto position = [&] {
    return std::vector<double>{
        ReadReal(shape, "position", 1), ReadReal(shape, "position", 2),
        double(AccessOf(shape)->CountListAttribute(KeyOf(shape, "position")))};
  };
  VORISpecAttrAccess_var a = AccessOf(shape);
  // Step 1: a position written as the module does (reset, then two writes).
  a->ResetListAttribute(KeyOf(shape, "position"));
  a->WriteRealAttribute(KeyOf(shape, "position"), 10.0, 1);
  a->WriteRealAttribute(KeyOf(shape, "position"), 5.0, 2);
  ASSERT_EQ(step(), S_OK);
  // Step 2, a transaction: width, fill, a parameter, and the width again
  // (two changes of one value, apart, which only a replay in reverse
  // undoes).
  ASSERT_EQ(history->BeginTransaction(), S_OK);
  WriteReal(shape, "width", 4.0);
  a->WriteBooleanAttribute(KeyOf(shape, "fill"), 1, 0);
  VORZul_GetParm(a, "cornerRadius", 1)->SetRealValue(0.75);
  WriteReal(shape, "width", 4.5);
  ASSERT_EQ(step(), S_OK);
  ASSERT_EQ(history->EndTransaction(), S_OK);
  // Step 3: aggregation, twice in one list (writes of one value in a row:
  // one change; another parent refuses it).
  Append(rep, "geometries", shape);
  Append(rep, "geometries", shape);
  ASSERT_EQ(Append(other, "geometries", shape), E_INVALIDARG);
  ASSERT_EQ(step(), S_OK);
  ASSERT_EQ(step(), S_OK) << "an empty step";
  EXPECT_EQ(history->CountUndoSteps(), 3) << "the empty step is not kept";

  auto corner = [&] { return VORZul_GetParm(a, "cornerRadius", 1)->GetCurrentValue(); };
  auto cornerValue = [&] {
    VORIZulValue* v = corner();
    double d = v->GetReal();
    v->Release();
    return d;
  };

  EXPECT_EQ(history->Undo(), S_OK);  // step 3
  EXPECT_FALSE(ParentOf(shape));
  EXPECT_EQ(AccessOf(rep)->CountListAttribute(KeyOf(rep, "geometries")), 0);
  EXPECT_EQ(AccessOf(other)->CountListAttribute(KeyOf(other, "geometries")), 0);
  EXPECT_EQ(history->Undo(), S_OK);  // step 2
  EXPECT_EQ(ReadReal(shape, "width"), 1.0);
  EXPECT_EQ(a->ReadBooleanAttribute(KeyOf(shape, "fill"), 0), 0);
  EXPECT_FALSE(a->HasAttributeValue(KeyOf(shape, "fill")));
  EXPECT_EQ(cornerValue(), 0.0);
  EXPECT_EQ(history->Undo(), S_OK);  // step 1
  EXPECT_EQ(position(), (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(history->Undo(), S_FALSE);
  EXPECT_EQ(history->CountRedoSteps(), 3);

  EXPECT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(position(), (std::vector<double>{10.0, 5.0, 2.0}));
  EXPECT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(ReadReal(shape, "width"), 4.5);
  EXPECT_EQ(cornerValue(), 0.75);
  EXPECT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(ParentOf(shape), rep);
  EXPECT_EQ(AccessOf(rep)->CountListAttribute(KeyOf(rep, "geometries")), 2);
  EXPECT_EQ(ReadComponent(rep, "geometries", 2), shape);
  EXPECT_EQ(AccessOf(other)->CountListAttribute(KeyOf(other, "geometries")), 0);
  EXPECT_EQ(history->Redo(), S_FALSE);

  // A new change after an undo drops what could be redone.
  EXPECT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(history->CountRedoSteps(), 1);
  WriteReal(shape, "height", 2.0);
  EXPECT_EQ(history->CountRedoSteps(), 0);
  EXPECT_EQ(history->Redo(), S_FALSE);
  // Undo closes the open step first.
  EXPECT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(ReadReal(shape, "height"), 0.0);
  EXPECT_EQ(ParentOf(shape), VORISpecObject_var()) << "step 3 stays undone";
}

// Undoing a step that made features takes them out of the container (no
// orphans are left behind); redoing brings the very same features back,
// with their identifiers, values and parents.
TEST(VORFeatureContainerTest, MakingFeaturesIsUndoneAndRedone) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history(container);
  VORISpecObject_var rep = MakeFeature(container, "DifRepresentation", "rep");
  history->EnableUndo(true);
  const std::string before = DumpDocument(container);

  ASSERT_EQ(history->BeginTransaction(), S_OK);
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle", "shape");
  VORISpecObject_var text = MakeFeature(container, "DifText");
  ASSERT_EQ(WriteReal(shape, "width", 4.0), S_OK);
  ASSERT_EQ(Append(rep, "geometries", shape), S_OK);
  ASSERT_EQ(Append(rep, "text", text), S_OK);
  ASSERT_EQ(shape->SetFeatureId("frame"), S_OK);
  ASSERT_EQ(history->EndTransaction(), S_OK);
  const std::string after = DumpDocument(container);
  ASSERT_EQ(container->CountFeatures(), 3);

  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(DumpDocument(container), before);
  EXPECT_EQ(container->FindFeature("frame"), nullptr);
  EXPECT_EQ(container->FindFeature("shape"), nullptr);
  EXPECT_EQ(shape->GetContainer(), nullptr) << "taken out of its container";
  EXPECT_FALSE(ParentOf(shape));
  EXPECT_EQ(shape->SetFeatureId("other"), E_INVALIDARG) << "no longer one of the container's";

  ASSERT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(DumpDocument(container), after);
  EXPECT_EQ(container->FindFeature("frame"), shape.GetPointer()) << "the same feature";
  EXPECT_EQ(container->GetFeature(3), text.GetPointer());
  EXPECT_EQ(ParentOf(shape), rep);
  VORIContainer_var home = VORTakeHandedOut<VORIContainer_var>(shape->GetContainer());
  EXPECT_EQ(home, container);

  // Undone again and then dropped by a new change: the features go for good.
  ASSERT_EQ(history->Undo(), S_OK);
  VORISpecObject_var next = MakeFeature(container, "DifRectangle", "frame");
  ASSERT_TRUE(!!next) << "the identifier is free again";
  EXPECT_EQ(history->CountRedoSteps(), 0);
  EXPECT_EQ(history->Redo(), S_FALSE);
}

// A transaction makes one step of everything inside it, modification
// events included (which are still recorded on their features).
TEST(VORFeatureContainerTest, ATransactionIsOneStep) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history(container);
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  history->EnableUndo(true);
  auto event = [&] { return VORDibModelerUndoRedoServices::DispatchDibModificationEvent(shape); };

  EXPECT_EQ(history->EndTransaction(), E_UNEXPECTED) << "none open";
  ASSERT_EQ(history->BeginTransaction(), S_OK);
  WriteReal(shape, "width", 1.0);
  ASSERT_EQ(event(), S_OK);
  ASSERT_EQ(history->BeginTransaction(), S_OK);  // nested
  WriteReal(shape, "height", 2.0);
  ASSERT_EQ(event(), S_OK);
  // Inside a transaction neither this nor the events split the step, as the count of 1 at the end
  // shows.
  history->CloseStep();
  EXPECT_EQ(history->EndTransaction(), S_OK);
  // Transactions nest by count: the inner end only brings two open ones down to one.
  EXPECT_EQ(history->CountUndoSteps(), 0) << "the outer transaction is still open";
  EXPECT_EQ(history->Undo(), E_UNEXPECTED);
  EXPECT_EQ(history->Redo(), E_UNEXPECTED);
  // Made after the inner transaction ended, the line still belongs to the outer one and is undone
  // along with the width and height.
  VORISpecObject_var made = MakeFeature(container, "DifLine");
  EXPECT_EQ(history->CountOpenTransactions(), 1);
  EXPECT_EQ(history->EndTransaction(), S_OK);
  EXPECT_EQ(history->CountUndoSteps(), 1);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(shape), 2);

  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(ReadReal(shape, "width"), 0.0);
  EXPECT_EQ(ReadReal(shape, "height"), 0.0);
  EXPECT_EQ(container->CountFeatures(), 1);
  ASSERT_EQ(history->Redo(), S_OK);
  EXPECT_EQ(ReadReal(shape, "height"), 2.0);
  EXPECT_EQ(container->CountFeatures(), 2);

  // An empty transaction makes no step; the scoped form ends its own.
  {
    // Ends its transaction when the block is left. Nothing changed inside, so the count of undo
    // steps stays at 1.
    VORUndoTransaction transaction(history);
    EXPECT_EQ(history->CountOpenTransactions(), 1);
  }
  EXPECT_EQ(history->CountOpenTransactions(), 0);
  EXPECT_EQ(history->CountUndoSteps(), 1);
}

// Outside a transaction every change is a step of its own, whether an
// event follows it or not: a parameter, a feature listed, a clone. Only
// writes of one value in a row (a position reset and written coordinate by
// coordinate) make one change; an event ends it.
TEST(VORFeatureContainerTest, OutsideATransactionEveryChangeIsAStepOfItsOwn) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history(container);
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  VORISpecObject_var rep = MakeFeature(container, "DifRepresentation");
  history->EnableUndo(true);
  VORISpecAttrAccess_var a = AccessOf(shape);
  VORISpecAttrKey_var position = KeyOf(shape, "position");
  auto event = [&] { return VORDibModelerUndoRedoServices::DispatchDibModificationEvent(shape); };
  std::vector<std::string> states{DumpDocument(container)};
  auto changed = [&] { states.push_back(DumpDocument(container)); };

  VORZul_GetParm(a, "cornerRadius", 1)->SetRealValue(0.5);  // no event
  changed();
  ASSERT_EQ(Append(rep, "geometries", shape), S_OK);  // no event
  changed();
  {
    VOROsmCloningService cloning;
    ASSERT_EQ(cloning.OpenTransaction(rep, container), S_OK);
    ASSERT_EQ(cloning.AddFeatureToClone(rep, nullptr), S_OK);
    ASSERT_EQ(cloning.Clone(), S_OK);  // two features made: one change
  }
  changed();
  a->ResetListAttribute(position);
  a->WriteRealAttribute(position, 3.0, 1);
  a->WriteRealAttribute(position, 4.0, 2);
  ASSERT_EQ(event(), S_OK);
  changed();
  a->WriteRealAttribute(position, 5.0, 1);  // after the event: a change of its own
  changed();
  ASSERT_EQ(WriteReal(shape, "width", 6.0), S_OK);
  ASSERT_EQ(event(), S_OK);
  changed();
  ASSERT_EQ(history->CountUndoSteps(), 6);
  ExpectHistoryGoesThrough(container, states);
}

// Switching journaling on or off affects only the history; the values already written stay as they
// are.
TEST(VORFeatureContainerTest, NothingIsJournaledWhileUndoIsOff) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDibUndoHistory_var history(container);
  VORISpecObject_var shape = MakeFeature(container, "DifRectangle");
  WriteReal(shape, "width", 4.0);
  // The write above was not recorded, so there is no step to close and the count stays at 0.
  history->CloseStep();
  EXPECT_EQ(history->CountUndoSteps(), 0);
  history->EnableUndo(true);
  WriteReal(shape, "width", 5.0);
  history->CloseStep();
  EXPECT_EQ(history->CountUndoSteps(), 1);
  history->EnableUndo(false);
  EXPECT_EQ(history->CountUndoSteps(), 0) << "turning journaling off drops the history";
  EXPECT_EQ(history->Undo(), S_FALSE);
  // Dropping the history does not roll back what it recorded.
  EXPECT_EQ(ReadReal(shape, "width"), 5.0);
}

// The memory a rectangle with all its values takes, container bookkeeping
// included, measured on the general allocator.
TEST(VORFeatureContainerTest, ARectangleWithItsValuesStaysWithin512Bytes) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator is not the one measured";
#endif
  LiveComponentsScope scope;
  // Many features spread the cost of growing the container's own tables, so the average is close
  // to the cost of one more.
  constexpr int kCount = 4000;
  VORIContainer_var container = VORFeatureContainer::New();
  std::vector<VORISpecObject*> kept;
  // Reserved before the first reading, so the test's own array of 4000 pointers is not charged to
  // the features.
  kept.reserve(kCount);
  // uordblks counts the bytes in use on the heap. The empty container already exists here, so only
  // what the features add is measured.
  struct mallinfo2 before = mallinfo2();
  for (int i = 0; i < kCount; ++i) {
    VORISpecObject* f = container->CreateFeature("DifRectangle", nullptr);
    VORISpecAttrAccess_var a(static_cast<VORBaseUnknown*>(f));
    VORISpecAttrKey* position = a->LookupAttributeKey("position");
    a->WriteRealAttribute(position, 1.0, 1);
    a->WriteRealAttribute(position, 2.0, 2);
    a->WriteRealAttribute(a->LookupAttributeKey("width"), 3.0, 1);
    a->WriteRealAttribute(a->LookupAttributeKey("height"), 4.0, 1);
    a->WriteRealAttribute(a->LookupAttributeKey("angle"), 5.0, 1);
    a->WriteBooleanAttribute(a->LookupAttributeKey("fill"), 1, 0);
    VORZul_GetParm(a, "cornerRadius", 1)->SetRealValue(0.5);
    kept.push_back(f);
  }
  // Read before the references are released, while every feature and its values are still alive.
  struct mallinfo2 after = mallinfo2();
  // The growth divided over 4000 features: the limit of 512 bytes allows 2,048,000 bytes in total.
  double perFeature = double(after.uordblks - before.uordblks) / kCount;
  RecordProperty("bytes_per_rectangle", std::to_string(perFeature));
  std::printf("memory of one DifRectangle with its values: %.1f bytes\n", perFeature);
  EXPECT_LE(perFeature, 512.0);
  // Raw pointers hold the references from CreateFeature, so they are released by hand; the
  // container's own references go with it.
  for (VORISpecObject* f : kept) f->Release();
}

}  // namespace
