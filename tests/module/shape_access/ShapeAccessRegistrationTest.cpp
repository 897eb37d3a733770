// Which class answers VORIDif2DShapeAccess (and VORIDifRectangle) on each
// shape type, how it is bound, and that a tie is found again on the same
// feature.
#include "ShapeFeatures.h"
#include "VORDictionary.h"
#include "VORPelmorphClasses.h"

namespace {

using ShapeAccessRegistration = ShapeFeatures;

// The implementation object behind a tie of VORIDif2DShapeAccess (the
// caller has checked which tie class it is).
template <class Tie>
VORBaseUnknown* ImplementationOf(VORIDif2DShapeAccess* shape) {
  return static_cast<Tie*>(shape)->_tieImpl;
}

}  // namespace

TEST_F(ShapeAccessRegistration, EachShapeTypeReachesItsClass) {
  struct Row {
    const char* type;
    const char* implementation;   // class name registered
    const char* interfaceObject;  // IsA of what the query hands out
    VORBaseUnknown* (*implementationOf)(VORIDif2DShapeAccess*);
    int typeCode;
  } rows[] = {
      {"DifRectangle", "VORDifRectangleExtIDif2DShapeAccess",
       "TIEVORIDif2DShapeAccessVORDifRectangleExtIDif2DShapeAccess",
       &ImplementationOf<TIEVORIDif2DShapeAccessVORDifRectangleExtIDif2DShapeAccess>, 3},
      {"DifPolyline", "VORDifPolylineExtIDif2DShapeAccess",
       "TIEVORIDif2DShapeAccessVORDifPolylineExtIDif2DShapeAccess",
       &ImplementationOf<TIEVORIDif2DShapeAccessVORDifPolylineExtIDif2DShapeAccess>, 3},
      {"DifLine", "VOREDif2DShapeAccess", "TIEVORIDif2DShapeAccessVOREDif2DShapeAccess",
       &ImplementationOf<TIEVORIDif2DShapeAccessVOREDif2DShapeAccess>, 3},
      {"DifArcCircle", "VOREDif2DShapeAccess", "TIEVORIDif2DShapeAccessVOREDif2DShapeAccess",
       &ImplementationOf<TIEVORIDif2DShapeAccessVOREDif2DShapeAccess>, 3},
      {"DifArcEllipse", "VOREDif2DShapeAccess", "TIEVORIDif2DShapeAccessVOREDif2DShapeAccess",
       &ImplementationOf<TIEVORIDif2DShapeAccessVOREDif2DShapeAccess>, 3},
      {"DifPoint", "VORDifPointExtI2DShapeAccess", "VORDifPointExtI2DShapeAccess",
       // A basic object adapter is its own interface object.
       [](VORIDif2DShapeAccess* shape) -> VORBaseUnknown* { return shape; }, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    VORBaseUnknown_var feature = NewFeature(row.type);
    VORIDif2DShapeAccess_var shape(feature);
    ASSERT_TRUE(!!shape);
    ASSERT_STREQ(shape->IsA(), row.interfaceObject);
    VORBaseUnknown* implementation = row.implementationOf(shape);
    ASSERT_NE(implementation, nullptr);
    EXPECT_STREQ(implementation->IsA(), row.implementation);
    EXPECT_TRUE(implementation->IsAKindOf(row.type));
    EXPECT_EQ(implementation->GetMetaObject()->GetTypeOfClass(), row.typeCode);
    EXPECT_EQ(implementation->GetImpl(0), VORBaseUnknown::Identity(feature));
    EXPECT_STREQ(implementation->GetMetaObject()->GetFWname(), "Pelmorph");
  }
}

TEST_F(ShapeAccessRegistration, MetaClassesNameTheirBaseAndLateTypes) {
  // Ties: the implementation class has VORBaseUnknown as its base; the tie
  // class is built over the interface and the implementation.
  VORMetaClass* generic = kvr::internal::LookupMetaObject("VOREDif2DShapeAccess");
  ASSERT_NE(generic, nullptr);
  EXPECT_EQ(generic->GetBaseMetaObject(), VORBaseUnknown::MetaObject());
  EXPECT_TRUE(generic->IsAKindOf("DifArcEllipse"));
  EXPECT_TRUE(generic->IsAKindOf("DifLine"));
  EXPECT_FALSE(generic->IsAKindOf("DifPolyline"));
  VORMetaClass* tie = TIEVORIDif2DShapeAccessVOREDif2DShapeAccess::MetaObject();
  EXPECT_EQ(tie->GetTypeOfClass(), 7);
  EXPECT_EQ(tie->GetBaseMetaObject(), VORIDif2DShapeAccess::MetaObject());
  EXPECT_EQ(tie->GetSecondMetaObject(), generic);
  // Basic object adapters: the interface's meta class is the base.
  VORMetaClass* point = kvr::internal::LookupMetaObject("VORDifPointExtI2DShapeAccess");
  VORMetaClass* rectangle = kvr::internal::LookupMetaObject("VOREDifRectangle");
  ASSERT_NE(point, nullptr);
  ASSERT_NE(rectangle, nullptr);
  EXPECT_EQ(point->GetBaseMetaObject(), VORIDif2DShapeAccess::MetaObject());
  EXPECT_EQ(rectangle->GetBaseMetaObject(), VORIDifRectangle::MetaObject());
  EXPECT_EQ(rectangle->GetTypeOfClass(), 4);
  EXPECT_TRUE(rectangle->IsAKindOf("DifRectangle"));
}

TEST_F(ShapeAccessRegistration, RectangleAnswersItsSymbolInterface) {
  VORBaseUnknown_var rectangle = NewFeature("DifRectangle");
  VORIDifRectangle_var symbol(rectangle);
  ASSERT_TRUE(!!symbol);
  EXPECT_STREQ(symbol->IsA(), "VOREDifRectangle");
  EXPECT_EQ(symbol->GetImpl(0), VORBaseUnknown::Identity(rectangle));
  // Other shapes do not.
  EXPECT_FALSE(!!VORIDifRectangle_var(NewFeature("DifPolyline")));
  EXPECT_FALSE(!!VORIDifRectangle_var(NewFeature("DifPoint")));
}

TEST_F(ShapeAccessRegistration, SecondQueryFindsTheSameTie) {
  for (const char* type : {"DifRectangle", "DifPolyline", "DifLine"}) {
    SCOPED_TRACE(type);
    VORBaseUnknown_var feature = NewFeature(type);
    VORIDif2DShapeAccess_var first(feature);
    VORIDif2DShapeAccess_var second(feature);
    ASSERT_TRUE(!!first);
    EXPECT_EQ(first.GetPointer(), second.GetPointer());
    // Asked from the tie itself, the same.
    VORIDif2DShapeAccess_var third(static_cast<VORBaseUnknown*>(first));
    EXPECT_EQ(third.GetPointer(), first.GetPointer());
  }
}

TEST_F(ShapeAccessRegistration, PositionReachesItsOperationDespiteTheAdapterOrder) {
  // The adapter declares SetPosition before GetPosition; through the
  // interface, each reaches the operation of its own name.
  for (const char* type : {"DifRectangle", "DifPolyline", "DifLine", "DifArcCircle"}) {
    SCOPED_TRACE(type);
    VORBaseUnknown_var feature = NewFeature(type);
    VORIDif2DShapeAccess_var shape(feature);
    ASSERT_EQ(shape->SetPosition(VORMathPoint2D(3.5, -7)), S_OK);
    EXPECT_EQ(Real(feature, "position", 1), 3.5);
    EXPECT_EQ(Real(feature, "position", 2), -7);
    VORMathPoint2D read(0, 0);
    ASSERT_EQ(shape->GetPosition(read), S_OK);
    EXPECT_TRUE(read == VORMathPoint2D(3.5, -7));
    EXPECT_EQ(Real(feature, "position", 1), 3.5);
  }
  EXPECT_TRUE(logs.Errors().empty());
}
