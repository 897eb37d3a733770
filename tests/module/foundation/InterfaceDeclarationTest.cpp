// The module's interfaces as other modules see them: names, identifiers,
// meta classes entered once, and typed handles that are null for a
// component lacking the interface.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "PelmorphInterfaceList.h"
#include "PelmorphTestSupport.h"
#include "VORDictionary.h"

namespace {

// Holds addresses of the static functions and of the exported identifier, so one loop can check
// every interface without knowing its type.
struct InterfaceFacts {
  const char* name;
  const IID* exportedId;
  const IID& (*classId)();
  const char* (*className)();
  VORMetaClass* (*metaObject)();
};

std::vector<InterfaceFacts> AllInterfaces() {
  std::vector<InterfaceFacts> all;
// Builds the name, the identifier and the three static functions from one token. An interface
// added to the list is therefore checked automatically, but the expected count of 14 below must
// then be raised.
#define FACTS(I) all.push_back({#I, &IID_##I, &I::ClassId, &I::ClassName, &I::MetaObject});
  PELMORPH_INTERFACES(FACTS)
#undef FACTS
  return all;
}

}  // namespace

TEST(InterfaceDeclaration, NamesIdentifiersAndMetaClasses) {
  std::set<std::string> distinct;
  for (const InterfaceFacts& i : AllInterfaces()) {
    SCOPED_TRACE(i.name);
    EXPECT_STREQ(i.className(), i.name);
    EXPECT_EQ(&i.classId(), i.exportedId) << "ClassId must be the exported identifier itself";
    VORMetaClass* meta = i.metaObject();
    ASSERT_NE(meta, nullptr);
    // A second call must return the same object, and the dictionary check after it shows that
    // repeated calls do not enter the interface again.
    EXPECT_EQ(i.metaObject(), meta);
    EXPECT_EQ(kvr::internal::CountDictionaryEntries(*i.exportedId), 1);
    EXPECT_EQ(kvr::internal::LookupInterface(*i.exportedId), meta);
    EXPECT_EQ(meta->GetTypeOfClass(), VORTypeInterface);
    EXPECT_STREQ(meta->GetFWname(), "Pelmorph");
    EXPECT_EQ(meta->GetBaseMetaObject(), VORBaseUnknown::MetaObject());
    EXPECT_EQ(meta->GetSecondMetaObject(), nullptr);
    // The identifiers are stored as raw bytes so that the set can order them. The explicit length
    // keeps zero bytes from ending the string early.
    distinct.insert(std::string(reinterpret_cast<const char*>(i.exportedId), sizeof(IID)));
  }
  EXPECT_EQ(distinct.size(), 14u) << "identifiers must be distinct";
}

namespace {
// A component of the test's own that answers no interface of the module.
class PlainComponent : public VORBaseUnknown {};
}  // namespace

TEST(InterfaceDeclaration, CastOfAComponentLackingTheInterfaceIsNull) {
  LiveComponentsScope live;
  PlainComponent* plain = new PlainComponent;
  {
    // The inner block destroys the handles before the component's own reference is released below.
    VORIDif2DShapeAccess_var shape(static_cast<VORBaseUnknown*>(plain));
    EXPECT_TRUE(!shape);
    // Braces are needed here: with parentheses the line would declare a function instead of a
    // handle.
    VORIDifRepresentationSetAccess_var set{VORBaseUnknown_var(plain)};
    EXPECT_TRUE(!set);
    VORIDifPortAccess_var none(static_cast<VORBaseUnknown*>(nullptr));
    EXPECT_TRUE(!none);
    // Using a null handle throws instead of dereferencing a null pointer.
    EXPECT_THROW(none->GetPortLocation(nullptr), VORNullHandleError);
  }
  // Gives up the reference that the component has held since `new`.
  plain->Release();
}
