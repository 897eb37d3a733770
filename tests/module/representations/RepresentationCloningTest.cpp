// Cloning the representations of one representation set onto another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DibShapeRepServices.h"
#include "PelmorphTestSupport.h"
#include "RepresentationTestFeatures.h"
#include "VORAllocationFailure.h"
#include "VORDibServices.h"
#include "VORDocumentDump.h"

namespace {

const char kSource[] = "DibShapeRepServices.cpp";

/// An activation that always fails: a shape of this kind cannot be made
/// usable after cloning, so whatever holds it cannot be cloned.
class RefusedActivation : public TestAdapter<RefusedActivation, VORIDibComponentActivation> {
 public:
  static constexpr const char* kName = "TestRefusedActivation";
  HRESULT Activate() override { return E_FAIL; }
  int CountActivations() override { return 0; }
};

/// An activation that records, for each call, how often the feature's
/// parent had been activated by then.
class ParentWatchingActivation
    : public TestAdapter<ParentWatchingActivation, VORIDibComponentActivation> {
 public:
  static constexpr const char* kName = "TestParentWatchingActivation";
  struct Call {
    VORBaseUnknown_var parent;
    int parentActivations;
  };
  static std::vector<Call>& Calls() {
    static std::vector<Call> calls;
    return calls;
  }
  HRESULT Activate() override {
    VORISpecObject_var feature(this->GetImpl(0));
    VORBaseUnknown_var parent = VORTakeHandedOut<VORBaseUnknown_var>(feature->GetParentFeature());
    VORIDibComponentActivation_var parentActivation(parent);
    Calls().push_back({parent, !!parentActivation ? parentActivation->CountActivations() : -1});
    return S_OK;
  }
  int CountActivations() override { return 0; }
};

const char* WatchingShapeType() {
  static bool declared = false;
  if (!declared) {
    declared = true;
    DeclareTestType("TestParentWatchingShape", nullptr, VORTraitShape2D);
    ParentWatchingActivation::BindTo("TestParentWatchingShape");
  }
  return "TestParentWatchingShape";
}

const char* UnactivatableShapeType() {
  static bool declared = false;
  if (!declared) {
    declared = true;
    DeclareTestType("TestUnactivatableShape", nullptr, VORTraitShape2D);
    RefusedActivation::BindTo("TestUnactivatableShape");
  }
  return "TestUnactivatableShape";
}

int Activations(const VORBaseUnknown_var& feature) {
  VORIDibComponentActivation_var activation(feature);
  return !!activation ? activation->CountActivations() : -1;
}

/// A representation of `type` holding one rectangle of width `width`.
VORISpecObject_var NewRepresentation(const VORIContainer_var& container, const char* type,
                                     double width) {
  VORISpecObject_var representation = MakeFeature(container, type);
  VORIDifRepresentationAccess_var access(representation);
  EXPECT_TRUE(!!access);
  if (!!access) {
    EXPECT_EQ(access->AddGeometry(NewRectangle(container, 1, 2, width, 1)), S_OK);
  }
  return representation;
}

/// Widths of the single rectangles of `representations`, in order.
std::vector<double> Widths(const VORListValVORBaseUnknown_var& representations) {
  std::vector<double> widths;
  for (int i = 1; i <= representations.Size(); ++i) {
    VORListValVORBaseUnknown_var geometries = GeometriesOf(representations[i]);
    widths.push_back(geometries.Size() == 1 ? WidthOf(geometries[1]) : -1.0);
  }
  return widths;
}

class RepresentationCloningTest : public ::testing::Test {
 protected:
  // A declared type's attribute keys live as long as the process.
  static void SetUpTestSuite() {
    UnactivatableShapeType();
    WatchingShapeType();
  }
  void SetUp() override {
    sourceSet = MakeFeature(sourceContainer, "DifCompBaseRepresentation");
    targetSet = MakeFeature(targetContainer, "DifCompBaseRepresentation");
    main = NewRepresentation(sourceContainer, "DifRepresentation", 4);
    first = NewRepresentation(sourceContainer, "DifComplementaryRepresentation", 5);
    second = NewRepresentation(sourceContainer, "DifComplementaryRepresentation", 6);
  }

  /// The source set: the main representation and two complementary ones.
  void FillSource() {
    VORIDifRepresentationSetAccess_var set(sourceSet);
    ASSERT_EQ(set->SetRepresentation(main), S_OK);
    ASSERT_EQ(set->SetCurrentRepresentation(main), S_OK);
    ASSERT_EQ(set->AddComplementaryRepresentation(first), S_OK);
    ASSERT_EQ(set->AddComplementaryRepresentation(second), S_OK);
  }

  /// The source as it stands must be as FillSource left it.
  void ExpectSourceUnchanged() {
    VORIDifRepresentationSetAccess_var set(sourceSet);
    EXPECT_TRUE(Same(set->GetRepresentation(), main));
    EXPECT_TRUE(Same(set->GetCurrentRepresentation(), main));
    VORListValVORBaseUnknown_var complementary = set->GetComplementaryRepresentations();
    ASSERT_EQ(complementary.Size(), 2);
    EXPECT_TRUE(Same(complementary[1], first));
    EXPECT_TRUE(Same(complementary[2], second));
    VORListValVORBaseUnknown_var mainOnly;
    mainOnly.Append(main);
    EXPECT_EQ(Widths(mainOnly), std::vector<double>{4});
    EXPECT_EQ(Widths(complementary), (std::vector<double>{5, 6}));
  }

  LiveComponentsScope live;
  VORIContainer_var sourceContainer = VORFeatureContainer::New();
  VORIContainer_var targetContainer = VORFeatureContainer::New();
  VORISpecObject_var sourceSet, targetSet, main, first, second;
};

// Into an empty target and into one that has complementary representations
// already: the main clone replaces, the complementary clones go behind, the
// current representation stays, and nothing of the source changes.
TEST_F(RepresentationCloningTest, ClonesMainAndComplementaryRepresentations) {
  struct Row {
    const char* label;
    std::vector<double> present;  // widths of the target's own complementary ones
  };
  const Row rows[] = {{"empty target", {}}, {"target with two complementary", {7, 8}}};
  FillSource();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    targetSet = MakeFeature(targetContainer, "DifCompBaseRepresentation");
    VORIDifRepresentationSetAccess_var target(targetSet);
    VORISpecObject_var current = NewRepresentation(targetContainer, "DifRepresentation", 9);
    ASSERT_EQ(target->SetCurrentRepresentation(current), S_OK);
    for (double width : row.present)
      ASSERT_EQ(target->AddComplementaryRepresentation(
                    NewRepresentation(targetContainer, "DifComplementaryRepresentation", width)),
                S_OK);

    VORLogCapture capture;
    ASSERT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, targetSet), S_OK);
    EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));

    VORBaseUnknown_var mainClone = target->GetRepresentation();
    ASSERT_TRUE(!!mainClone);
    EXPECT_FALSE(Same(mainClone, main));
    VORListValVORBaseUnknown_var complementary = target->GetComplementaryRepresentations();
    std::vector<double> widths = row.present;
    widths.push_back(5);
    widths.push_back(6);
    EXPECT_EQ(Widths(complementary), widths);
    EXPECT_TRUE(Same(target->GetCurrentRepresentation(), current));
    VORListValVORBaseUnknown_var mainOnly;
    mainOnly.Append(mainClone);
    EXPECT_EQ(Widths(mainOnly), std::vector<double>{4});

    // Every clone lives in the target's container, was activated once, and
    // so was the rectangle it holds.
    VORListValVORBaseUnknown_var clones = mainOnly;
    for (int i = static_cast<int>(row.present.size()) + 1; i <= complementary.Size(); ++i)
      clones.Append(complementary[i]);
    for (int i = 1; i <= clones.Size(); ++i) {
      SCOPED_TRACE("clone " + std::to_string(i));
      EXPECT_FALSE(Same(clones[i], first));
      EXPECT_FALSE(Same(clones[i], second));
      VORIContainer_var home =
          VORTakeHandedOut<VORIContainer_var>(VORISpecObject_var(clones[i])->GetContainer());
      EXPECT_TRUE(Same(home, targetContainer));
      EXPECT_EQ(Activations(clones[i]), 1);
      EXPECT_EQ(Activations(GeometriesOf(clones[i])[1]), 1);
    }

    // The clones are copies: changing one leaves the source as it was.
    VORIDif2DShapeAccess_var cloneRectangle(GeometriesOf(mainClone)[1]);
    ASSERT_EQ(cloneRectangle->SetWidth(40), S_OK);
    EXPECT_EQ(Widths(mainOnly), std::vector<double>{40});
    ExpectSourceUnchanged();
    EXPECT_EQ(Activations(main), 0);
  }
}

// Cloning as one command (a transaction) is one undo step: undone, the
// document is exactly as before, with no clone left in it; redone, the
// same clones come back with the same identifiers. Into the source's own
// document, and into another one.
TEST_F(RepresentationCloningTest, CloningIsUndoneAndRedoneWhole) {
  FillSource();
  for (bool sameDocument : {true, false}) {
    SCOPED_TRACE(sameDocument ? "same document" : "another document");
    VORIContainer_var home = sameDocument ? sourceContainer : targetContainer;
    VORISpecObject_var target = MakeFeature(home, "DifCompBaseRepresentation");
    VORIDibUndoHistory_var history(home);
    history->EnableUndo(true);
    const std::string before = DumpDocument(home);
    const int features = home->CountFeatures();
    {
      VORUndoTransaction command(history);
      ASSERT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, target), S_OK);
    }
    const std::string after = DumpDocument(home);
    ASSERT_EQ(home->CountFeatures(), features + 6) << "three representations, three rectangles";
    EXPECT_EQ(history->CountUndoSteps(), 1);

    ASSERT_EQ(history->Undo(), S_OK);
    EXPECT_EQ(DumpDocument(home), before);
    EXPECT_EQ(home->CountFeatures(), features);
    EXPECT_FALSE(!!VORIDifRepresentationSetAccess_var(target)->GetRepresentation());
    ASSERT_EQ(history->Redo(), S_OK);
    EXPECT_EQ(DumpDocument(home), after);
    ExpectSourceUnchanged();
    history->EnableUndo(false);
  }
}

// Without a transaction, cloning sends no modification event; it is not
// undone with the next change that does.
TEST_F(RepresentationCloningTest, OutsideATransactionCloningIsNotUndoneWithTheNextEvent) {
  FillSource();
  VORISpecObject_var target = MakeFeature(sourceContainer, "DifCompBaseRepresentation");
  VORISpecObject_var shape = MakeFeature(sourceContainer, "DifRectangle");
  VORIDibUndoHistory_var history(sourceContainer);
  history->EnableUndo(true);
  const int features = sourceContainer->CountFeatures();
  ASSERT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, target), S_OK);
  const std::string cloned = DumpDocument(sourceContainer);
  ASSERT_EQ(VORIDif2DShapeAccess_var(shape)->SetWidth(3), S_OK);
  ASSERT_EQ(history->Undo(), S_OK);
  EXPECT_EQ(DumpDocument(sourceContainer), cloned);
  EXPECT_EQ(sourceContainer->CountFeatures(), features + 6);
  history->EnableUndo(false);
}

// Memory running out at any point of a cloning command: the command fails
// with the module's failure result (or succeeds), no exception reaches the
// caller, undoing the command leaves the document as before, and nothing
// leaks.
TEST_F(RepresentationCloningTest, AllocationFailuresLeaveTheDocumentUndoable) {
  FillSource();
  VORISpecObject_var target = MakeFeature(sourceContainer, "DifCompBaseRepresentation");
  VORIDibUndoHistory_var history(sourceContainer);
  history->EnableUndo(true);
  const std::string before = DumpDocument(sourceContainer);
  // Once, so that the features involved keep their extensions already.
  ASSERT_EQ(history->BeginTransaction(), S_OK);
  ASSERT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, target), S_OK);
  ASSERT_EQ(history->EndTransaction(), S_OK);
  ASSERT_EQ(history->Undo(), S_OK);
  history->EnableUndo(false);
  history->EnableUndo(true);
  ASSERT_EQ(DumpDocument(sourceContainer), before);
  const long live = VORLiveComponentCount();
  long failed = 0;
  long run = 0;
  const long runs = vortest::ForEachAllocationFailure(
      [&] {
        ++run;
        HRESULT hr = E_FAIL;
        try {
          VORUndoTransaction command(history);
          hr = DibShapeRepServices::CloneRepresentations(sourceSet, target);
        } catch (const std::exception& error) {
          vortest::AllocationFailureSuspended own;
          ADD_FAILURE() << "run " << run << ": an exception reached the caller: " << error.what();
        }
        vortest::AllocationFailureSuspended own;
        if (hr != S_OK) {
          ++failed;
          EXPECT_EQ(hr, E_UNEXPECTED);
        }
        const HRESULT undone = history->Undo();
        EXPECT_TRUE(undone == S_OK || undone == S_FALSE);
        EXPECT_EQ(DumpDocument(sourceContainer), before);
      },
      [&](long n, bool) {
        history->EnableUndo(false);  // lets the undone clones go
        history->EnableUndo(true);
        EXPECT_EQ(VORLiveComponentCount(), live) << "run " << n;
      });
  EXPECT_GT(runs, 20);
  EXPECT_GT(failed, 10);
}

// A complementary representation whose content cannot be activated is not
// cloned; the others are, and the whole succeeds.
TEST_F(RepresentationCloningTest, ComplementaryThatCannotBeClonedIsSkipped) {
  VORIDifRepresentationAccess_var(first)->AddGeometry(
      MakeFeature(sourceContainer, UnactivatableShapeType()));
  FillSource();
  VORLogCapture capture;
  EXPECT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, targetSet), S_OK);
  const std::vector<std::string> reports = Reports(capture);
  ASSERT_EQ(reports.size(), 3u) << Joined(reports);
  EXPECT_TRUE(IsReport(reports[0], "BOOL IS FALSE", "", kSource));  // the refused activation
  EXPECT_TRUE(IsReport(reports[1], "BOOL IS FALSE", "", kSource));  // the visit it stopped
  EXPECT_TRUE(IsReport(reports[2], "ON POINTER ", "NULL handler", kSource));  // no clone
  VORIDifRepresentationSetAccess_var target(targetSet);
  EXPECT_EQ(Widths(target->GetComplementaryRepresentations()), std::vector<double>{6});
  EXPECT_TRUE(!!target->GetRepresentation());
}

// The content of a representation is activated while it is cloned, before
// the representation's own clone is attached and activated.
TEST_F(RepresentationCloningTest, ContentIsActivatedBeforeItsRepresentation) {
  VORIDifRepresentationAccess_var(main)->AddGeometry(
      MakeFeature(sourceContainer, WatchingShapeType()));
  FillSource();
  ParentWatchingActivation::Calls().clear();
  ASSERT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, targetSet), S_OK);
  VORBaseUnknown_var mainClone = VORIDifRepresentationSetAccess_var(targetSet)->GetRepresentation();
  ASSERT_EQ(ParentWatchingActivation::Calls().size(), 1u);
  const ParentWatchingActivation::Call call = ParentWatchingActivation::Calls()[0];
  ParentWatchingActivation::Calls().clear();
  EXPECT_TRUE(Same(call.parent, mainClone));
  EXPECT_EQ(call.parentActivations, 0);
  EXPECT_EQ(Activations(mainClone), 1);
}

TEST_F(RepresentationCloningTest, WithoutMainRepresentationNothingIsCloned) {
  VORIDifRepresentationSetAccess_var set(sourceSet);
  ASSERT_EQ(set->AddComplementaryRepresentation(first), S_OK);
  const int featuresBefore = targetContainer->CountFeatures();
  VORLogCapture capture;
  EXPECT_EQ(DibShapeRepServices::CloneRepresentations(sourceSet, targetSet), E_UNEXPECTED);
  ExpectReports(capture, 1, "ON POINTER ", "NULL handler", kSource);
  EXPECT_EQ(targetContainer->CountFeatures(), featuresBefore);
  EXPECT_EQ(VORIDifRepresentationSetAccess_var(targetSet)->GetComplementaryRepresentations().Size(),
            0);
}

TEST_F(RepresentationCloningTest, NullSourceOrTarget) {
  FillSource();
  struct Row {
    const char* label;
    VORBaseUnknown* source;
    VORBaseUnknown* target;
  };
  const Row rows[] = {{"no source", nullptr, targetSet},
                      {"no target", sourceSet, nullptr},
                      {"neither", nullptr, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORLogCapture capture;
    EXPECT_EQ(DibShapeRepServices::CloneRepresentations(row.source, row.target), E_UNEXPECTED);
    ExpectReports(capture, 1, "ON POINTER ", "", kSource);
  }
  EXPECT_FALSE(!!VORIDifRepresentationSetAccess_var(targetSet)->GetRepresentation());
}

// A feature is cloned into a container given as target, or into the
// container of a feature given as target.
TEST_F(RepresentationCloningTest, CloneFeatureIntoAContainerOrBesideAFeature) {
  struct Row {
    const char* label;
    VORBaseUnknown* target;
  };
  const Row rows[] = {{"container", targetContainer}, {"feature", targetSet}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORISpecObject_var clone = DibShapeRepServices::CloneFeature(main, row.target);
    ASSERT_TRUE(!!clone);
    EXPECT_FALSE(Same(clone, main));
    EXPECT_TRUE(Same(VORTakeHandedOut<VORIContainer_var>(clone->GetContainer()), targetContainer));
    EXPECT_STREQ(clone->GetFeatureTypeName(), "DifRepresentation");
    // The accompanying rectangle was activated, the clone itself not yet.
    EXPECT_EQ(Activations(clone), 0);
    EXPECT_EQ(Activations(GeometriesOf(clone)[1]), 1);
  }
  VORLogCapture capture;
  EXPECT_FALSE(!!DibShapeRepServices::CloneFeature(nullptr, targetContainer));
  ExpectReports(capture, 1, "ON POINTER ", "NULL handler", kSource);
}

}  // namespace
