// Contents of representations and the box of their geometries and pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PelmorphTestSupport.h"
#include "RepresentationTestFeatures.h"

namespace {

// Handed to ExpectReports and IsReport as the source file that the expected reports have to name.
const char kSource[] = "VOREDifRepresentationAccess.cpp";

// The same name declares the type, finds its meta object and creates the feature in the last test,
// so all three have to use this constant.
const char kWithoutLists[] = "TestRepresentationWithoutLists";

class RepresentationAccessTest : public ::testing::Test {
 protected:
  // A representation access bound to a type without the three lists. The
  // type's attribute keys live as long as the process.
  static void SetUpTestSuite() {
    // The type has to be declared before its name is looked up below. GoogleTest runs this once,
    // ahead of the first test of the suite, so the binding is already in place for every test.
    DeclareTestType(kWithoutLists, nullptr);
    VORMetaClass* meta = kvr::internal::LookupMetaObject("VOREDifRepresentationAccess");
    ASSERT_NE(meta, nullptr);
    meta->SetExtensionOf(kvr::internal::fct_FindMetaObject(kWithoutLists));
  }
  // Declared ahead of the container because members are destroyed in reverse order: the scope
  // begins before the container exists and ends after it has been released.
  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
};

using Adder = HRESULT (VORIDifRepresentationAccess::*)(VORBaseUnknown*);
using Getter = HRESULT (VORIDifRepresentationAccess::*)(VORListValVORBaseUnknown_var&);

// Pairs the operation that extends a list with the one that reads the same list, so that one test
// body can serve all three. A mismatched pair would make the reader return nothing that was added.
struct ListOperations {
  const char* label;
  Adder add;
  Getter get;
};
const ListOperations kLists[] = {
    {"geometries", &VORIDifRepresentationAccess::AddGeometry,
     &VORIDifRepresentationAccess::GetGeometries},
    {"texts", &VORIDifRepresentationAccess::AddText, &VORIDifRepresentationAccess::GetTexts},
    {"pictures", &VORIDifRepresentationAccess::AddPicture,
     &VORIDifRepresentationAccess::GetPictures},
};

// Each list reads back in the order it was extended, behind whatever the
// caller's list already held; an empty one leaves the caller's list alone.
TEST_F(RepresentationAccessTest, ReadersAppendBehindTheCallersList) {
  // Two types times three lists gives six passes. Each makes its own representation, so the list
  // under test starts out empty.
  for (const char* type : {"DifRepresentation", "DifComplementaryRepresentation"}) {
    for (const ListOperations& list : kLists) {
      SCOPED_TRACE(std::string(type) + ", " + list.label);
      VORIDifRepresentationAccess_var handle(MakeFeature(container, type));
      ASSERT_TRUE(!!handle);
      // The calls through member pointers below use this raw pointer, while the handle stays in
      // scope for the whole pass.
      VORIDifRepresentationAccess* representation = handle;
      VORListValVORBaseUnknown_var held;
      held.Append(NewRectangle(container, 0, 0, 1, 1));
      held.Append(NewRectangle(container, 0, 0, 2, 2));

      // Starts with the two held rectangles; held itself is kept to compare entries 1 and 2
      // against at the end.
      VORListValVORBaseUnknown_var read = held;
      EXPECT_EQ((representation->*list.get)(read), S_OK);
      ASSERT_EQ(read.Size(), 2);

      VORISpecObject_var first = NewRectangle(container, 0, 0, 3, 3);
      VORISpecObject_var second = NewRectangle(container, 0, 0, 4, 4);
      EXPECT_EQ((representation->*list.add)(first), S_OK);
      EXPECT_EQ((representation->*list.add)(second), S_OK);
      // Reads into the same list again. The first read added nothing, so two caller's entries plus
      // two added shapes make 4, with the new ones at 3 and 4; indexes start at 1.
      EXPECT_EQ((representation->*list.get)(read), S_OK);
      ASSERT_EQ(read.Size(), 4);
      EXPECT_EQ(read[1], held[1]);
      EXPECT_EQ(read[2], held[2]);
      EXPECT_TRUE(Same(read[3], first));
      EXPECT_TRUE(Same(read[4], second));
    }
  }
}

// Only 2D shapes go into the geometries; texts and pictures take any
// feature.
TEST_F(RepresentationAccessTest, AddGeometryRefusesWhatIsNoShape) {
  VORIDifRepresentationAccess_var representation(MakeFeature(container, "DifRepresentation"));
  ASSERT_TRUE(!!representation);
  VORISpecObject_var text = MakeFeature(container, TextType());
  ASSERT_TRUE(!!text);
  {
    // The block confines this capture to the two refused calls, one report each. The text feature
    // and the null pointer end in the same result and the same kind of report.
    VORLogCapture capture;
    EXPECT_EQ(representation->AddGeometry(text), E_UNEXPECTED);
    EXPECT_EQ(representation->AddGeometry(nullptr), E_UNEXPECTED);
    ExpectReports(capture, 2, "ON POINTER ", "NULL handler", kSource);
  }
  EXPECT_EQ(GeometriesOf(representation).Size(), 0);

  VORISpecObject_var rectangle = NewRectangle(container, 0, 0, 1, 1);
  VORISpecObject_var picture = MakeFeature(container, "DifPicture");
  EXPECT_EQ(representation->AddText(text), S_OK);
  // A shape is accepted as a text, although a text was refused as a geometry above: the check
  // applies to one direction only.
  EXPECT_EQ(representation->AddText(rectangle), S_OK);
  EXPECT_EQ(representation->AddPicture(picture), S_OK);
  VORListValVORBaseUnknown_var texts, pictures;
  EXPECT_EQ(representation->GetTexts(texts), S_OK);
  EXPECT_EQ(representation->GetPictures(pictures), S_OK);
  ASSERT_EQ(texts.Size(), 2);
  EXPECT_TRUE(Same(texts[1], text));
  EXPECT_TRUE(Same(texts[2], rectangle));
  ASSERT_EQ(pictures.Size(), 1);
  EXPECT_TRUE(Same(pictures[1], picture));
}

// Adding appends: the same shape twice is listed twice, adding it to
// another list of the same representation leaves it in the first, and
// another representation cannot take it away (a feature has one parent):
// that add fails with a report and changes nothing.
TEST_F(RepresentationAccessTest, AddingAppendsAndNeverMovesAFeature) {
  VORIDifRepresentationAccess_var first(MakeFeature(container, "DifRepresentation"));
  VORIDifRepresentationAccess_var second(MakeFeature(container, "DifRepresentation"));
  VORISpecObject_var shape = NewRectangle(container, 0, 0, 1, 1);
  // The rows build on each other: the counts are the totals expected after this row and all those
  // before it, so the order of the rows matters.
  struct Row {
    const char* label;
    VORIDifRepresentationAccess* into;
    Adder add;
    HRESULT result;
    int firstGeometries, firstTexts, secondGeometries;
  };
  const Row rows[] = {
      {"a geometry", first, &VORIDifRepresentationAccess::AddGeometry, S_OK, 1, 0, 0},
      {"the same geometry again", first, &VORIDifRepresentationAccess::AddGeometry, S_OK, 2, 0, 0},
      {"as a text too", first, &VORIDifRepresentationAccess::AddText, S_OK, 2, 1, 0},
      {"into another representation", second, &VORIDifRepresentationAccess::AddGeometry,
       E_UNEXPECTED, 2, 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORLogCapture capture;
    EXPECT_EQ((row.into->*row.add)(shape), row.result);
    // Reports are checked only for the row that is expected to fail; the count checks below run
    // for every row.
    if (FAILED(row.result)) {
      ExpectReports(capture, 1, "BOOL IS FALSE", "", kSource);
    }
    VORListValVORBaseUnknown_var texts;
    EXPECT_EQ(first->GetTexts(texts), S_OK);
    EXPECT_EQ(GeometriesOf(first).Size(), row.firstGeometries);
    EXPECT_EQ(texts.Size(), row.firstTexts);
    EXPECT_EQ(GeometriesOf(second).Size(), row.secondGeometries);
  }
  VORListValVORBaseUnknown_var geometries = GeometriesOf(first);
  // Both entries are the one shape, so the list keeps duplicates instead of merging them.
  EXPECT_TRUE(Same(geometries[1], shape));
  EXPECT_TRUE(Same(geometries[2], shape));
}

// The box holds the geometries and pictures; texts, wherever they lie,
// take no part.
TEST_F(RepresentationAccessTest, BoxOfGeometriesAndPictures) {
  using Fill = std::function<void(const VORIContainer_var&, VORIDifRepresentationAccess*)>;
  struct Row {
    const char* label;
    Fill fill;
    int withOrigin;
    double limits[4];  // xMin, xMax, yMin, yMax
  };
  const Fill rectangleAndFarText = [](const VORIContainer_var& c, VORIDifRepresentationAccess* r) {
    // The arguments are centre x, centre y, width and height: 10 ± 2 gives 8 to 12, and 5 ± 1
    // gives 4 to 6.
    r->AddGeometry(NewRectangle(c, 10, 5, 4, 2));
    // If texts counted, this one would stretch the box to xMax 102 and yMin -101, so a mistake
    // would show clearly in the limits.
    r->AddText(NewRectangle(c, 100, -100, 4, 2));
    r->AddText(MakeFeature(c, TextType()));
  };
  // With the origin included, the box 8 to 12 by 4 to 6 grows to 0 to 12 by 0 to 6: only the
  // minima move, as the maxima already lie beyond zero.
  const Row rows[] = {
      {"one rectangle, texts far away", rectangleAndFarText, 0, {8, 12, 4, 6}},
      {"one rectangle, with the origin", rectangleAndFarText, 1, {0, 12, 0, 6}},
      {"a picture beside the rectangle",
       [](const VORIContainer_var& c, VORIDifRepresentationAccess* r) {
         r->AddGeometry(NewRectangle(c, 10, 5, 4, 2));
         // A rectangle stands in as the picture, which gives it a known box of -5 to -1 by -1 to
         // 1. Joined with 8 to 12 by 4 to 6, that makes -5 to 12 by -1 to 6.
         r->AddPicture(NewRectangle(c, -3, 0, 4, 2));
       },
       0,
       {-5, 12, -1, 6}},
      {"a picture alone",
       [](const VORIContainer_var& c, VORIDifRepresentationAccess* r) {
         r->AddPicture(NewRectangle(c, -3, 0, 4, 2));
       },
       0,
       {-5, -1, -1, 1}},
      {"empty", [](const VORIContainer_var&, VORIDifRepresentationAccess*) {}, 1, {0, 0, 0, 0}},
      {"texts only",
       [](const VORIContainer_var& c, VORIDifRepresentationAccess* r) {
         r->AddText(NewRectangle(c, 10, 5, 4, 2));
       },
       0,
       {0, 0, 0, 0}},
  };
  for (const char* type : {"DifRepresentation", "DifComplementaryRepresentation"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(type) + ", " + row.label);
      VORIDifRepresentationAccess_var representation(MakeFeature(container, type));
      ASSERT_TRUE(!!representation);
      row.fill(container, representation);
      // No row expects -7, so a limit the call failed to write would be noticed, also in the rows
      // that expect zeros.
      double limits[4] = {-7, -7, -7, -7};
      // Capturing starts after the fill, so only measuring has to be silent, and that includes the
      // rows with nothing to measure.
      VORLogCapture capture;
      representation->GetBoundingBoxLimits(limits[0], limits[1], limits[2], limits[3],
                                           row.withOrigin);
      EXPECT_TRUE(Reports(capture).empty()) << Joined(Reports(capture));
      for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(limits[i], row.limits[i]) << "limit " << i;
    }
  }
}

// The corners come in corner order; with nothing to measure they stay as
// the caller gave them.
TEST_F(RepresentationAccessTest, CornersInCornerOrderOrUntouched) {
  VORIDifRepresentationAccess_var representation(MakeFeature(container, "DifRepresentation"));
  ASSERT_TRUE(!!representation);
  // 9 is not a coordinate of any corner expected later, so untouched and written values cannot be
  // confused.
  double c1[2] = {9, 9}, c2[2] = {9, 9}, c3[2] = {9, 9}, c4[2] = {9, 9};
  representation->GetBoundingBoxCorners(c1, c2, c3, c4, 0);
  for (const double* c : {c1, c2, c3, c4}) {
    EXPECT_EQ(c[0], 9);
    EXPECT_EQ(c[1], 9);
  }
  representation->AddGeometry(NewRectangle(container, 10, 5, 4, 2));
  representation->GetBoundingBoxCorners(c1, c2, c3, c4, 0);
  // The order is (xMin, yMin), (xMax, yMin), (xMin, yMax), (xMax, yMax): row by row, not around
  // the outline. Here that is (8, 4), (12, 4), (8, 6), (12, 6).
  EXPECT_EQ(std::vector<double>({c1[0], c1[1], c2[0], c2[1], c3[0], c3[1], c4[0], c4[1]}),
            std::vector<double>({8, 4, 12, 4, 8, 6, 12, 6}));
}

// Bound to a feature type without the three lists, every operation fails
// with a report, and the box limits come out as zeros.
TEST_F(RepresentationAccessTest, FeatureWithoutTheListsFailsWithReports) {
  // The handle is valid even though the type has no lists, because SetUpTestSuite bound the access
  // to it; the failures therefore come from the operations themselves.
  VORIDifRepresentationAccess_var representation(MakeFeature(container, kWithoutLists));
  ASSERT_TRUE(!!representation);
  VORListValVORBaseUnknown_var list;
  {
    VORLogCapture capture;
    EXPECT_EQ(representation->GetTexts(list), E_UNEXPECTED);
    EXPECT_EQ(representation->AddText(MakeFeature(container, TextType())), E_UNEXPECTED);
    ExpectReports(capture, 2, "ON POINTER ", "NULL handler", kSource);
  }
  EXPECT_EQ(list.Size(), 0);
  VORLogCapture capture;
  // Starting from -7 shows that the zeros are written by the call even when it fails, unlike the
  // corners, which stay untouched when there is nothing to measure.
  double limits[4] = {-7, -7, -7, -7};
  representation->GetBoundingBoxLimits(limits[0], limits[1], limits[2], limits[3], 1);
  for (double limit : limits) EXPECT_EQ(limit, 0.0);
  const std::vector<std::string> reports = Reports(capture);
  // Must stop the test on a mismatch, since both entries are indexed below. The order counts too:
  // the null pointer is reported first, then the failed condition.
  ASSERT_EQ(reports.size(), 2u) << Joined(reports);
  EXPECT_TRUE(IsReport(reports[0], "ON POINTER ", "NULL handler", kSource));
  EXPECT_TRUE(IsReport(reports[1], "BOOL IS FALSE", "", kSource));
}

}  // namespace
