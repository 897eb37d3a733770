// The module's registration table as a whole: each class row's interface,
// binding, late types and type code as the runtime holds them, the exported
// creation functions, and the order in which the runtime ran the table.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "PelmorphTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORBaseUnknown.h"
#include "VORDictionary.h"
#include "VORMetaClass.h"
#include "VORPelmorphTable.h"

namespace {

constexpr int kTie = 7;  // the type code of a tie class

// A class row of the module's table (VORPelmorphTable.h).
struct ClassRow {
  const char* className;
  const char* interfaceName;
  bool tie;
  int typeCode;  // the base is VORBaseUnknown's meta class for code 3, else the interface's
  std::vector<const char*> lateTypes;
};

// The rows in table order, from the module's own table.
#define PELMORPH_CLASS_ROW(C, I, Binding, TypeOfClass, ...) \
  {#C, #I, std::string(#Binding) == "TIE", TypeOfClass, {__VA_ARGS__}},
const std::vector<ClassRow> kTableRows = {VORPelmorphClassTable(PELMORPH_CLASS_ROW)};
#undef PELMORPH_CLASS_ROW
#define PELMORPH_NAME(name) #name,
const char* const kInterfaces[] = {VORPelmorphInterfaceTable(PELMORPH_NAME)};
#undef PELMORPH_NAME

// The classes in the order the module's contract fixes: the table's
// order is part of it, so a class missing, added or moved fails here.
const char* const kContractOrder[] = {
    "VOR2DShapeExtIDifBoundingBoxAccess",
    "VORDifArcCircleExtICompute2DShapeData",
    "VORDifArcCircleExtIDifBoundingBoxAccess",
    "VORDifArcEllipseExtICompute2DShapeData",
    "VORDifArcEllipseExtIDifBoundingBoxAccess",
    "VORDifPointExtI2DShapeAccess",
    "VORDifPolylineExtICompute2DShapeData",
    "VORDifPolylineExtIDif2DShapeAccess",
    "VORDifRectangleExtIDif2DShapeAccess",
    "VOREDif2DShapeAccess",
    "VOREDifArcCircle",
    "VOREDifArcCircleAccess",
    "VOREDifArcEllipse",
    "VOREDifArcEllipseAccess",
    "VOREDifRectangle",
    "VOREDifRepresentationAccess",
    "VOREDifRepresentationSetAccess",
};

TEST(RegistrationTableTest, TheTableKeepsTheContractsOrderOfClasses) {
  std::vector<std::string> listed, expected(std::begin(kContractOrder), std::end(kContractOrder));
  for (const ClassRow& row : kTableRows) listed.push_back(row.className);
  EXPECT_EQ(listed, expected) << "the module's table differs from the contract's order";
}

TEST(RegistrationTableTest, EveryClassAsTheTableStatesIt) {
  LiveComponentsScope live;
  void* module = dlopen(PELMORPH_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(module, nullptr) << dlerror();
  for (const ClassRow& row : kTableRows) {
    SCOPED_TRACE(row.className);
    VORMetaClass* meta = kvr::internal::LookupMetaObject(row.className);
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetClassName(), row.className);
    EXPECT_STREQ(meta->GetFWname(), "Pelmorph");
    // No class holds data beyond what every component has.
    EXPECT_EQ(meta->GetInstanceSize(), sizeof(VORBaseUnknown));
    VORMetaClass* interfaceMeta = kvr::internal::LookupMetaObject(row.interfaceName);
    ASSERT_NE(interfaceMeta, nullptr);
    EXPECT_EQ(meta->GetTypeOfClass(), row.typeCode);
    EXPECT_EQ(meta->GetBaseMetaObject(), row.typeCode == VORTypeTieImplementation
                                             ? VORBaseUnknown::MetaObject()
                                             : interfaceMeta);
    // The tests bind some classes to feature types of their own as well.
    std::vector<std::string> lateTypes;
    for (int i = 0; i < meta->CountExtendedTypes(); ++i) {
      const std::string name = meta->GetExtendedType(i)->GetClassName();
      if (name.compare(0, 4, "Test") != 0) lateTypes.push_back(name);
    }
    EXPECT_EQ(lateTypes, std::vector<std::string>(row.lateTypes.begin(), row.lateTypes.end()));

    const std::string creator =
        std::string(row.tie ? "CreateTIE" : "CreateBOA") + row.interfaceName + row.className;
    EXPECT_NE(dlsym(module, creator.c_str()), nullptr) << creator;
  }
  EXPECT_NE(dlsym(module, "NORVALE_RKT2_INTERNAL_VORPelmorph"), nullptr);
  dlclose(module);
}

// A query of a feature of each late type for the row's interface reaches
// the row's class, as its own interface object or through its tie.
TEST(RegistrationTableTest, QueriesReachTheRegisteredClass) {
  LiveComponentsScope live;
  VORIContainer_var container = VORFeatureContainer::New();
  for (const ClassRow& row : kTableRows) {
    for (const char* lateType : row.lateTypes) {
      SCOPED_TRACE(std::string(row.className) + " on " + lateType);
      VORISpecObject_var feature = MakeFeature(container, lateType);
      ASSERT_TRUE(!!feature);
      void* raw = nullptr;
      ASSERT_EQ(feature->QueryInterface(row.interfaceName, &raw), S_OK);
      VORBaseUnknown_var answer =
          VORTakeHandedOut<VORBaseUnknown_var>(static_cast<VORBaseUnknown*>(raw));
      if (row.tie) {
        const std::string tieName = std::string("TIE") + row.interfaceName + row.className;
        EXPECT_STREQ(answer->GetMetaObject()->GetClassName(), tieName.c_str());
        EXPECT_EQ(answer->GetMetaObject()->GetTypeOfClass(), kTie);
        EXPECT_EQ(answer->GetMetaObject()->GetSecondMetaObject(),
                  kvr::internal::LookupMetaObject(row.className));
        // The row's creation function, asked again (as a query that does
        // not find the kept tie first asks it), finds the linked tie
        // before it makes one.
        const VORExtensionRow* entry = feature->GetMetaObject()->FindExtension(
            kvr::internal::LookupMetaObject(row.interfaceName)->GetClassId());
        ASSERT_NE(entry, nullptr);
        const long live = VORLiveComponentCount();
        VORBaseUnknown* again = entry->create(VORBaseUnknown::Identity(feature), nullptr);
        EXPECT_EQ(again, answer.GetPointer());
        EXPECT_EQ(VORLiveComponentCount(), live) << "a second tie was made";
        if (again) again->Release();
      } else {
        EXPECT_STREQ(answer->IsA(), row.className);
      }
    }
  }
}

// The runtime ran the class registrations in table order, then the
// interface registrations.
TEST(RegistrationTableTest, RuntimeRanTheTableInOrder) {
  LiveComponentsScope live;
  std::vector<std::string> ran, expected;
  for (const kvr::internal::RegistrationRecord& record : kvr::internal::GetRegistrationLog()) {
    // Only the module's own registrations: the tests register classes too.
    VORMetaClass* meta = kvr::internal::LookupMetaObject(record.className.c_str());
    if (!meta || std::string(meta->GetFWname()) != "Pelmorph") continue;
    ran.push_back(
        (record.kind == kvr::internal::RegistrationRecord::Class ? "class " : "interface ") +
        record.className + " " + record.interfaceName);
  }
  for (const ClassRow& row : kTableRows)
    expected.push_back(std::string("class ") + row.className + " " + row.interfaceName);
  for (const char* name : kInterfaces)
    expected.push_back(std::string("interface ") + name + " " + name);
  EXPECT_EQ(ran, expected);
}

}  // namespace
