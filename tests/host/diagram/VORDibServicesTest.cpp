// Diagram modeler services: modification events, placement toolbox and
// tolerances.
#include <gtest/gtest.h>

#include <cmath>

#include "DiagramTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORDibServices.h"
#include "VORIPLMNavInstance.h"

namespace {
// Allows for rounding in sine and cosine: the cosine of a quarter turn comes out near 6e-17, not
// 0. Values that are only copied or left alone are compared exactly instead.
constexpr double kEps = 1e-12;
}  // namespace

// Asks for the identity of each interface in three ways, through its static members, its meta
// object and the lookup by identifier, and requires the answers to agree.
TEST(VORDibInterfaces, IdentifiersNamesAndMetaClasses) {
  struct Row {
    const char* label;  // the interface's name
    const IID& iid;
    const IID& classId;
    const char* name;
    VORMetaClass* meta;
    const char* framework;
  } rows[] = {
      {"VORIDibModificationRecorder", IID_VORIDibModificationRecorder,
       VORIDibModificationRecorder::ClassId(), VORIDibModificationRecorder::ClassName(),
       VORIDibModificationRecorder::MetaObject(), "DiagramModeler"},
      {"VORIDibBuildPathFromView", IID_VORIDibBuildPathFromView,
       VORIDibBuildPathFromView::ClassId(), VORIDibBuildPathFromView::ClassName(),
       VORIDibBuildPathFromView::MetaObject(), "DiagramModeler"},
      {"VORIDibPosition2D", IID_VORIDibPosition2D, VORIDibPosition2D::ClassId(),
       VORIDibPosition2D::ClassName(), VORIDibPosition2D::MetaObject(), "DiagramModeler"},
      {"VORIDibComponentActivation", IID_VORIDibComponentActivation,
       VORIDibComponentActivation::ClassId(), VORIDibComponentActivation::ClassName(),
       VORIDibComponentActivation::MetaObject(), "DiagramModeler"},
      {"VORIRedrawEvent", IID_VORIRedrawEvent, VORIRedrawEvent::ClassId(),
       VORIRedrawEvent::ClassName(), VORIRedrawEvent::MetaObject(), "DiagramModeler"},
      {"VORIPLMNavInstance", IID_VORIPLMNavInstance, VORIPLMNavInstance::ClassId(),
       VORIPLMNavInstance::ClassName(), VORIPLMNavInstance::MetaObject(), "PLMNavigation"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(row.classId == row.iid);
    EXPECT_STREQ(row.name, row.label);
    EXPECT_STREQ(row.name, kvr::internal::LookupInterface(row.iid)->GetClassName());
    EXPECT_EQ(row.meta->GetTypeOfClass(), VORTypeInterface);
    EXPECT_STREQ(row.meta->GetFWname(), row.framework);
    // Compares pointers: the lookup has to give the same meta object as MetaObject(), not one with
    // equal contents.
    EXPECT_EQ(kvr::internal::LookupInterface(row.iid), row.meta);
    // Compares each row with the five others, so an identifier used by two interfaces is reported
    // from both sides. The address test skips only the row itself, which would otherwise match.
    for (const Row& other : rows)
      if (&other != &row) {
        EXPECT_FALSE(other.iid == row.iid) << "shared with " << other.label;
      }
  }
}

TEST(VORDibModelerUndoRedoServices, RecordsThroughTheFeaturesRecorder) {
  // Declared first so that it is destroyed last, after the handles below have let go of their
  // components.
  LiveComponentsScope scope;
  // The plain pointer is kept because lastRecorded is a field of the test class and cannot be read
  // through the base handle. The handle on the next line keeps the feature alive.
  auto* feature = new TestRecordingFeature();
  VORBaseUnknown_var held = Adopt(static_cast<VORIDibModificationRecorder*>(feature));
  VORBaseUnknown_var extension = Adopt(new TestExtension(held));

  // Nothing has been dispatched yet, so the 2 expected at the end comes from one event sent
  // through the feature and one sent through its extension.
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(held), 0);
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(held), S_OK);
  // An extension of the feature reaches the same recorder, which is given
  // the feature itself.
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(extension), S_OK);
  // The last dispatch went through the extension, so finding the feature here shows that the
  // extension was resolved to it before the recorder was called.
  EXPECT_EQ(feature->lastRecorded, held.GetPointer());
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(held), 2);
  // Both handles read one counter. Counts kept per handle would give 1 and 1.
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(extension), 2);
}

// Both features share a container, and only the rectangle gets events. A count kept per container
// would show 2 for the point as well.
TEST(VORDibModelerUndoRedoServices, CountsPerFeatureOfTheModeler) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var rectangle = MakeFeature(container, "DifRectangle");
  VORBaseUnknown_var point = MakeFeature(container, "DifPoint");
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(rectangle), S_OK);
  EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(rectangle), S_OK);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(rectangle), 2);
  EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(point), 0);
}

// Each way of failing has its own result: a null feature is a bad argument, a feature without a
// recorder is a general failure, and a recorder's own error is passed on unchanged.
TEST(VORDibModelerUndoRedoServices, Failures) {
  LiveComponentsScope scope;
  VORBaseUnknown_var refusing =
      Adopt(static_cast<VORIDibModificationRecorder*>(new TestRecordingFeature(E_ACCESSDENIED)));
  VORBaseUnknown_var silent = Adopt(new TestFeature("no recorder"));
  struct Row {
    const char* label;
    VORBaseUnknown* feature;
    HRESULT expected;
  } rows[] = {
      {"null", nullptr, E_INVALIDARG},
      {"no recorder", silent, E_FAIL},
      {"recorder refuses", refusing, E_ACCESSDENIED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(VORDibModelerUndoRedoServices::DispatchDibModificationEvent(row.feature),
              row.expected);
    // The count is 0 in all three rows: a refused event is not counted, and asking about null or
    // about a feature without a recorder gives 0 rather than an error.
    EXPECT_EQ(VORDibModelerUndoRedoServices::CountModificationEvents(row.feature), 0);
  }
}

TEST(VORDibPositioningToolbox, TranslationKeepsTheLinearPart) {
  // The first four coefficients are the linear part and the last two the translation. The linear
  // values are not those of an identity, so a call that reset them would show.
  double c[6] = {0.5, -2.0, 3.0, 4.0, 7.0, 8.0};
  EXPECT_EQ(VORDibPositioningToolbox::SetTranslation(c, -1.25, 9.5), S_OK);
  const double expected[6] = {0.5, -2.0, 3.0, 4.0, -1.25, 9.5};
  // Exact comparison is right here, since the values are either stored as given or not touched.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], expected[i]) << "coefficient " << i;
  EXPECT_EQ(VORDibPositioningToolbox::SetTranslation(nullptr, 1.0, 1.0), E_INVALIDARG);
}

TEST(VORDibPositioningToolbox, RotationWritesTheLinearPartAndKeepsTheTranslation) {
  struct Row {
    const char* label;
    double radians;
    // Expected c[0] to c[3] in order: cosine, minus sine, sine, cosine. A quarter turn has cosine
    // 0 and sine 1, which gives 0, -1, 1, 0.
    double a, b, c, d;
  } rows[] = {
      {"zero", 0.0, 1, 0, 0, 1},
      {"quarter turn", VORPIBY2, 0, -1, 1, 0},
      {"half turn", VORPI, -1, 0, 0, -1},
      {"minus eighth turn", -VORPI / 4, std::sqrt(0.5), std::sqrt(0.5), -std::sqrt(0.5),
       std::sqrt(0.5)},
      {"full turn", VOR2PI, 1, 0, 0, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // No rotation contains a 9, so a linear coefficient that SetRotation failed to write would be
    // noticed. The translation 3, -4 has to survive.
    double c[6] = {9, 9, 9, 9, 3.0, -4.0};
    EXPECT_EQ(VORDibPositioningToolbox::SetRotation(c, row.radians), S_OK);
    EXPECT_NEAR(c[0], row.a, kEps);
    EXPECT_NEAR(c[1], row.b, kEps);
    EXPECT_NEAR(c[2], row.c, kEps);
    EXPECT_NEAR(c[3], row.d, kEps);
    EXPECT_EQ(c[4], 3.0);
    EXPECT_EQ(c[5], -4.0);
    // The coefficients rotate points the way the transformation type does.
    VORMathPoint2D p = VORMathTransformation2D(c) * VORMathPoint2D(1.0, 0.0);
    // For the quarter turn the point (1, 0) goes to (0, 1), and the translation then moves it to
    // (3, -3). With the signs of the two sine coefficients swapped, y would be -5.
    EXPECT_NEAR(p.x, std::cos(row.radians) + 3.0, kEps);
    EXPECT_NEAR(p.y, std::sin(row.radians) - 4.0, kEps);
  }
  EXPECT_EQ(VORDibPositioningToolbox::SetRotation(nullptr, 1.0), E_INVALIDARG);
}

TEST(VORDibTolerances, ScaleWithTheFactor) {
  // The tolerance is the factor times 1e-9, and leaving the factor out gives the same value as a
  // factor of 1.
  EXPECT_EQ(VORDibTolerances().GetTolerance(DibToleranceAngle), 1e-9);
  EXPECT_EQ(VORDibTolerances(1.0).GetTolerance(DibToleranceLength), 1e-9);
  // 1000 times 1e-9 may differ from the literal 1e-6 in the last bits, so this comparison allows a
  // few units of rounding.
  EXPECT_DOUBLE_EQ(VORDibTolerances(1000.0).GetTolerance(DibToleranceAngle), 1e-6);
  EXPECT_GT(VORDibTolerances(1.0).GetTolerance(DibToleranceAngle), 0.0);
}

TEST(VORDibFeatPropertiesServices, KeysAndFeatureListsByName) {
  LiveComponentsScope scope;
  auto* owner = new TestListFeature();
  VORBaseUnknown_var held = Adopt(static_cast<VORISpecAttrAccess*>(owner));
  VORBaseUnknown_var a = Adopt(new TestFeature("a"));
  VORBaseUnknown_var b = Adopt(new TestFeature("b"));

  VORISpecAttrKey_var key = VORDibFeatPropertiesServices::GetKey(held, "items");
  ASSERT_TRUE(key);
  EXPECT_STREQ(key->GetAttributeName(), "items");
  // An unknown name gives an empty key and no error code, so callers have to test the key before
  // they use it.
  EXPECT_FALSE(VORDibFeatPropertiesServices::GetKey(held, "missing"));

  EXPECT_EQ(VORDibFeatPropertiesServices::AddFeature(held, "items", a), S_OK);
  // The attribute now holds a, then a hole, and after the next append b. Reading has to pass over
  // the hole without stopping at it.
  owner->AppendHole();
  // An extension of a feature is the feature.
  VORBaseUnknown_var extensionOfB = Adopt(new TestExtension(b));
  EXPECT_EQ(VORDibFeatPropertiesServices::AddFeature(held, "items", extensionOfB), S_OK);

  // Appended after what the list already holds; the hole is skipped.
  VORListValVORBaseUnknown_var list;
  // Puts an entry in the list beforehand, to show that GetFeatureList does not clear it. The
  // result is held, a, b: size 3, with the new entries at positions 2 and 3, as lists count from
  // 1.
  list.Append(VORBaseUnknown_var(held));
  ASSERT_EQ(VORDibFeatPropertiesServices::GetFeatureList(held, "items", list), S_OK);
  ASSERT_EQ(list.Size(), 3);
  // Compares identities because an entry may be another interface pointer of the same component.
  // It also shows that the extension of b counts as b.
  EXPECT_EQ(VORBaseUnknown::Identity(list[2]), a.GetPointer());
  EXPECT_EQ(VORBaseUnknown::Identity(list[3]), b.GetPointer());
}

TEST(VORDibFeatPropertiesServices, FeatureListsOfTheModeler) {
  LiveComponentsScope scope;
  VORIContainer_var container = VORFeatureContainer::New();
  VORBaseUnknown_var representation = MakeFeature(container, "DifRepresentation");
  VORBaseUnknown_var line = MakeFeature(container, "DifLine");
  VORBaseUnknown_var arc = MakeFeature(container, "DifArcCircle");
  EXPECT_TRUE(VORDibFeatPropertiesServices::GetKey(representation, "geometries"));
  // The line further down does have a width. The key depends on the attributes of the feature
  // asked, not on whether some other type knows the name.
  EXPECT_FALSE(VORDibFeatPropertiesServices::GetKey(representation, "width"));
  EXPECT_EQ(VORDibFeatPropertiesServices::AddFeature(representation, "geometries", line), S_OK);
  EXPECT_EQ(VORDibFeatPropertiesServices::AddFeature(representation, "geometries", arc), S_OK);
  // The modeler refuses a feature in a real attribute.
  EXPECT_EQ(VORDibFeatPropertiesServices::AddFeature(line, "width", arc), E_INVALIDARG);
  VORListValVORBaseUnknown_var list;
  ASSERT_EQ(VORDibFeatPropertiesServices::GetFeatureList(representation, "geometries", list), S_OK);
  ASSERT_EQ(list.Size(), 2);
  EXPECT_EQ(VORBaseUnknown::Identity(list[1]), VORBaseUnknown::Identity(line));
  EXPECT_EQ(VORBaseUnknown::Identity(list[2]), VORBaseUnknown::Identity(arc));
  // An attribute with nothing in it is read successfully and adds no entries, unlike a missing
  // attribute, which is an error.
  VORListValVORBaseUnknown_var texts;
  EXPECT_EQ(VORDibFeatPropertiesServices::GetFeatureList(representation, "text", texts), S_OK);
  EXPECT_EQ(texts.Size(), 0);
}

TEST(VORDibFeatPropertiesServices, Failures) {
  LiveComponentsScope scope;
  VORBaseUnknown_var owner = Adopt(static_cast<VORISpecAttrAccess*>(new TestListFeature()));
  VORBaseUnknown_var refusing =
      Adopt(static_cast<VORISpecAttrAccess*>(new TestListFeature(E_ACCESSDENIED)));
  VORBaseUnknown_var noAccess = Adopt(new TestFeature("no attribute access"));
  VORBaseUnknown_var feature = Adopt(new TestFeature("value"));
  // An extension of nothing has no feature behind it, so it cannot be resolved to one the way
  // extensionOfB is in the test above.
  VORBaseUnknown_var notAFeature = Adopt(new TestExtension(nullptr));
  // Reading does not involve the value, so a row whose only trouble is the value, or a refused
  // write, still expects S_OK for the list. Bad arguments give E_INVALIDARG, and an attribute that
  // cannot be reached gives E_UNEXPECTED.
  struct Row {
    const char* label;
    VORBaseUnknown* owner;
    const char* name;
    VORBaseUnknown* value;
    HRESULT add;   // AddFeature
    HRESULT list;  // GetFeatureList, with the same owner and name
  } rows[] = {
      {"null owner", nullptr, "items", feature, E_INVALIDARG, E_INVALIDARG},
      {"null name", owner, nullptr, feature, E_INVALIDARG, E_INVALIDARG},
      {"null value", owner, "items", nullptr, E_INVALIDARG, S_OK},
      {"value is no feature", owner, "items", notAFeature, E_INVALIDARG, S_OK},
      {"owner without attribute access", noAccess, "items", feature, E_UNEXPECTED, E_UNEXPECTED},
      {"no such attribute", owner, "missing", feature, E_UNEXPECTED, E_UNEXPECTED},
      {"the write is refused", refusing, "items", feature, E_ACCESSDENIED, S_OK},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(VORDibFeatPropertiesServices::AddFeature(row.owner, row.name, row.value), row.add);
    // A new list for each row. It stays empty even where reading succeeds, because no row manages
    // to add anything. The owner is shared, so a value wrongly added by one row would also appear
    // in later ones.
    VORListValVORBaseUnknown_var list;
    EXPECT_EQ(VORDibFeatPropertiesServices::GetFeatureList(row.owner, row.name, list), row.list);
    EXPECT_EQ(list.Size(), 0);
  }
  // GetKey has no result code, so a missing interface, a null owner and a null name all come back
  // as the same empty key.
  EXPECT_FALSE(VORDibFeatPropertiesServices::GetKey(noAccess, "items"));
  EXPECT_FALSE(VORDibFeatPropertiesServices::GetKey(nullptr, "items"));
  EXPECT_FALSE(VORDibFeatPropertiesServices::GetKey(owner, nullptr));
}
