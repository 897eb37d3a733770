// The arc classes in the dictionary: their meta classes, exported creation
// functions and tie meta classes, and what a query of an arc answers with.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "ArcTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORDictionary.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORIDifCompute2DShapeData.h"
#include "VORSymbolInterfaces.h"

namespace {

// Ties an extension class to the interface it serves and the late type it extends. The tie flag
// selects both the prefix of the creation function and the kind of object that a query must answer
// with.
struct Row {
  const char* className;
  const char* interfaceName;
  // A function and not its result, so that the meta class is fetched when the test runs and not
  // while the table is initialised.
  VORMetaClass* (*interfaceMeta)();
  bool tie;
  const char* lateType;
};

const Row kRows[] = {
    {"VORDifArcCircleExtICompute2DShapeData", "VORIDifCompute2DShapeData",
     &VORIDifCompute2DShapeData::MetaObject, false, "DifArcCircle"},
    {"VORDifArcCircleExtIDifBoundingBoxAccess", "VORIDifBoundingBoxAccess",
     &VORIDifBoundingBoxAccess::MetaObject, false, "DifArcCircle"},
    {"VORDifArcEllipseExtICompute2DShapeData", "VORIDifCompute2DShapeData",
     &VORIDifCompute2DShapeData::MetaObject, false, "DifArcEllipse"},
    {"VORDifArcEllipseExtIDifBoundingBoxAccess", "VORIDifBoundingBoxAccess",
     &VORIDifBoundingBoxAccess::MetaObject, false, "DifArcEllipse"},
    {"VOREDifArcCircle", "VORIDifArcCircle", &VORIDifArcCircle::MetaObject, false, "DifArcCircle"},
    {"VOREDifArcCircleAccess", "VORIDifArcCircleAccess", &VORIDifArcCircleAccess::MetaObject, true,
     "DifArcCircle"},
    {"VOREDifArcEllipse", "VORIDifArcEllipse", &VORIDifArcEllipse::MetaObject, false,
     "DifArcEllipse"},
    {"VOREDifArcEllipseAccess", "VORIDifArcEllipseAccess", &VORIDifArcEllipseAccess::MetaObject,
     true, "DifArcEllipse"},
};

TEST(ArcRegistration, MetaClassesCreationFunctionsAndWhatAQueryGets) {
  LiveComponentsScope live;
  // RTLD_NOLOAD gives a handle only if the module is already in the process, and null otherwise,
  // so the lookups below can't load a second one. The handle counts as a reference, which dlclose
  // gives back.
  void* module = dlopen(PELMORPH_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.className);
    VORMetaClass* meta = kvr::internal::LookupMetaObject(row.className);
    ASSERT_NE(meta, nullptr);
    VORMetaClass* interfaceMeta = row.interfaceMeta();
    EXPECT_EQ(meta->GetTypeOfClass(), VORTypeDataExtension);
    EXPECT_EQ(meta->GetBaseMetaObject(), interfaceMeta);
    EXPECT_STREQ(meta->GetFWname(), "Pelmorph");
    ASSERT_EQ(meta->CountExtendedTypes(), 1);
    EXPECT_STREQ(meta->GetExtendedType(0)->GetClassName(), row.lateType);

    // For the circle's access this gives CreateTIEVORIDifArcCircleAccessVOREDifArcCircleAccess,
    // the interface name before the class name.
    const std::string suffix = std::string(row.interfaceName) + row.className;
    const std::string creator = (row.tie ? "CreateTIE" : "CreateBOA") + suffix;
    EXPECT_NE(dlsym(module, creator.c_str()), nullptr) << creator;

    VORBaseUnknown_var arc = NewTestComponent(row.lateType);
    void* raw = nullptr;
    ASSERT_EQ(arc->QueryInterface(interfaceMeta->GetClassId(), &raw), S_OK);
    VORBaseUnknown_var served(static_cast<VORBaseUnknown*>(raw));
    // Gives back the reference from the query; served keeps the object alive, so raw can still be
    // compared below.
    static_cast<VORBaseUnknown*>(raw)->Release();
    // Without a tie the extension object itself answers the query and names its own class. With
    // one, the answer is a separate object whose second meta class is that of the extension.
    if (!row.tie) {
      EXPECT_STREQ(served->IsA(), row.className);
      continue;
    }
    const std::string tieName = "TIE" + suffix;
    VORMetaClass* tieMeta = kvr::internal::LookupMetaObject(tieName.c_str());
    ASSERT_NE(tieMeta, nullptr);
    EXPECT_EQ(tieMeta->GetTypeOfClass(), VORTypeTie);
    EXPECT_EQ(tieMeta->GetSecondMetaObject(), meta);
    EXPECT_EQ(served->GetMetaObject(), tieMeta);
    // served still holds the tie, so a second query must return the same pointer; its additional
    // reference is released below.
    void* again = nullptr;
    ASSERT_EQ(arc->QueryInterface(interfaceMeta->GetClassId(), &again), S_OK);
    EXPECT_EQ(again, raw) << "the tie bound to the arc is found again";
    static_cast<VORBaseUnknown*>(again)->Release();
  }
  dlclose(module);
}

}  // namespace
