// Main, complementary and current representations of a representation set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelmorphTestSupport.h"
#include "RepresentationTestFeatures.h"
#include "VORAllocationFailure.h"
#include "VORDibServices.h"
#include "VORViewNode.h"

namespace {

const char kSource[] = "VOREDifRepresentationSetAccess.cpp";

class RepresentationSetAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set = VORIDifRepresentationSetAccess_var(MakeFeature(container, "DifCompBaseRepresentation"));
    ASSERT_TRUE(!!set);
  }
  int Redraws() { return VORIRedrawEvent_var(set)->CountRedraws(); }

  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
  VORIDifRepresentationSetAccess_var set;
};

// A new set has nothing, and says so without a report; the main
// representation comes back as its representation access.
TEST_F(RepresentationSetAccessTest, MainRepresentation) {
  VORISpecObject_var main = MakeFeature(container, "DifRepresentation");
  {
    VORLogCapture capture;
    EXPECT_FALSE(!!set->GetRepresentation());
    EXPECT_FALSE(!!set->GetCurrentRepresentation());
    EXPECT_EQ(set->GetComplementaryRepresentations().Size(), 0);
    EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
  }
  EXPECT_EQ(set->SetRepresentation(main), S_OK);
  VORBaseUnknown_var got = set->GetRepresentation();
  EXPECT_TRUE(Same(got, main));
  EXPECT_TRUE(!!VORIDifRepresentationAccess_var(got));
  EXPECT_STREQ(got->IsA(), "VOREDifRepresentationAccess");

  {
    VORLogCapture capture;
    EXPECT_EQ(set->SetRepresentation(VORBaseUnknown_var()), E_UNEXPECTED);
    ExpectReports(capture, 1, "ON POINTER ", "NULL handler", kSource);
  }
  EXPECT_TRUE(Same(set->GetRepresentation(), main));

  // Anything is stored; what is no representation does not come back.
  EXPECT_EQ(set->SetRepresentation(NewRectangle(container, 0, 0, 1, 1)), S_OK);
  VORLogCapture capture;
  EXPECT_FALSE(!!set->GetRepresentation());
  ExpectReports(capture, 1, "ON POINTER ", "NULL handler", kSource);
  EXPECT_EQ(Redraws(), 0);
}

// The current representation need not belong to the set; a null handle
// unsets it, silently.
TEST_F(RepresentationSetAccessTest, CurrentRepresentation) {
  VORISpecObject_var main = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var elsewhere = MakeFeature(container, "DifComplementaryRepresentation");
  ASSERT_EQ(set->SetRepresentation(main), S_OK);
  VORLogCapture capture;
  EXPECT_EQ(set->SetCurrentRepresentation(elsewhere), S_OK);
  EXPECT_TRUE(Same(set->GetCurrentRepresentation(), elsewhere));
  EXPECT_EQ(set->SetCurrentRepresentation(VORBaseUnknown_var()), S_OK);
  EXPECT_FALSE(!!set->GetCurrentRepresentation());
  EXPECT_TRUE(Same(set->GetRepresentation(), main));
  EXPECT_EQ(set->GetComplementaryRepresentations().Size(), 0);
  EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
}

// Complementary representations accumulate in order, one redraw each; a
// refused addition asks for none.
// Memory running out in each allocation of a change of the current
// representation in turn (its journal entry): S_OK only when the change
// was made; otherwise E_UNEXPECTED, and the previous one stays.
TEST_F(RepresentationSetAccessTest, ACurrentRepresentationNotWrittenIsNoSuccess) {
  VORISpecObject_var first = MakeFeature(container, "DifRepresentation");
  VORISpecObject_var second = MakeFeature(container, "DifRepresentation");
  VORIDibUndoHistory_var(container)->EnableUndo(true);
  for (bool unset : {false, true}) {
    SCOPED_TRACE(unset ? "unset" : "set");
    VORLogCapture capture;  // a failed change is reported as a failed check
    int succeeded = 0;
    std::vector<std::string> problems;
    vortest::ForEachAllocationFailure(
        [&] {
          {
            vortest::AllocationFailureSuspended own;
            set->SetCurrentRepresentation(first);
          }
          const HRESULT hr = set->SetCurrentRepresentation(unset ? VORBaseUnknown_var() : second);
          vortest::AllocationFailureSuspended own;
          const VORBaseUnknown_var now = set->GetCurrentRepresentation();
          const bool changed = unset ? !now : Same(now, second);
          if (hr == S_OK) {
            ++succeeded;
            if (!changed) problems.push_back("S_OK, but the current representation is the same");
          } else if (hr != E_UNEXPECTED || !Same(now, first)) {
            problems.push_back("failed, but not with E_UNEXPECTED and the previous one kept");
          }
        },
        [&](long n, bool) {
          for (const std::string& p : problems) ADD_FAILURE() << "allocation " << n << ": " << p;
          problems.clear();
        });
    EXPECT_GT(succeeded, 0);
  }
}

TEST_F(RepresentationSetAccessTest, ComplementaryRepresentations) {
  VORISpecObject_var first = MakeFeature(container, "DifComplementaryRepresentation");
  VORISpecObject_var second = MakeFeature(container, "DifComplementaryRepresentation");
  EXPECT_EQ(set->AddComplementaryRepresentation(first), S_OK);
  EXPECT_EQ(Redraws(), 1);
  EXPECT_EQ(set->AddComplementaryRepresentation(second), S_OK);
  EXPECT_EQ(Redraws(), 2);
  VORListValVORBaseUnknown_var list = set->GetComplementaryRepresentations();
  ASSERT_EQ(list.Size(), 2);
  EXPECT_TRUE(Same(list[1], first));
  EXPECT_TRUE(Same(list[2], second));
  EXPECT_FALSE(!!set->GetRepresentation());
  EXPECT_FALSE(!!set->GetCurrentRepresentation());

  VORLogCapture capture;
  EXPECT_EQ(set->AddComplementaryRepresentation(VORBaseUnknown_var()), E_UNEXPECTED);
  ExpectReports(capture, 1, "BOOL IS FALSE", "", kSource);
  EXPECT_EQ(Redraws(), 2);
  EXPECT_EQ(set->GetComplementaryRepresentations().Size(), 2);
}

// The main representation added as a complementary one too stays the
// main one; another set cannot take either away.
TEST_F(RepresentationSetAccessTest, ARepresentationIsNeverMovedOutOfItsSet) {
  VORISpecObject_var main = MakeFeature(container, "DifRepresentation");
  ASSERT_EQ(set->SetRepresentation(main), S_OK);
  EXPECT_EQ(set->AddComplementaryRepresentation(main), S_OK);
  EXPECT_TRUE(Same(set->GetRepresentation(), main));
  VORListValVORBaseUnknown_var list = set->GetComplementaryRepresentations();
  ASSERT_EQ(list.Size(), 1);
  EXPECT_TRUE(Same(list[1], main));

  VORIDifRepresentationSetAccess_var other(MakeFeature(container, "DifCompBaseRepresentation"));
  VORLogCapture capture;
  EXPECT_EQ(other->SetRepresentation(main), E_UNEXPECTED);
  EXPECT_EQ(other->AddComplementaryRepresentation(main), E_UNEXPECTED);
  ExpectReports(capture, 2, "BOOL IS FALSE", "", kSource);
  EXPECT_FALSE(!!other->GetRepresentation());
  EXPECT_EQ(other->GetComplementaryRepresentations().Size(), 0);
  EXPECT_TRUE(Same(set->GetRepresentation(), main));
  // Any set may show it as its current representation: that is no parent.
  EXPECT_EQ(other->SetCurrentRepresentation(main), S_OK);
  EXPECT_TRUE(Same(other->GetCurrentRepresentation(), main));
}

// A shape that lies directly in a representation belongs to the set that
// holds the representation, and is placed in the view where the set is.
TEST_F(RepresentationSetAccessTest, ShapeInARepresentationIsOwnedByTheSet) {
  VORISpecObject_var representation = MakeFeature(container, "DifRepresentation");
  ASSERT_EQ(set->SetRepresentation(representation), S_OK);
  VORISpecObject_var rectangle = NewRectangle(container, 50, 60, 4, 2);
  ASSERT_EQ(VORIDifRepresentationAccess_var(representation)->AddGeometry(rectangle), S_OK);

  const VORMathTransformation2D nodePlacement =
      VORMathTransformation2D::Translation(100, 0) * VORMathTransformation2D::Rotation(VORPIBY2);
  const VORMathTransformation2D shownPlacement = VORMathTransformation2D::Translation(3, 4);
  VORBaseUnknown* top = VORViewNode::CreateTop("view", false, 1.0);
  VORBaseUnknown* node = VORViewNode::CreateChild(top, "node", nodePlacement);
  ASSERT_TRUE(VORViewNode::Show(node, set, shownPlacement));

  VORIDif2DShapeAccess_var shape(rectangle);
  VORLogCapture capture;
  EXPECT_TRUE(Same(shape->GetOwner(), set));
  VORMathTransformation2D matrix;
  EXPECT_EQ(shape->GetMatrixInView(matrix), S_OK);
  const VORMathTransformation2D expected = nodePlacement * shownPlacement;
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(matrix.Coef(i), expected.Coef(i), 1e-12) << i;
  EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
  VORViewNode::Hide(set);
  node->Release();
  top->Release();
}

}  // namespace
