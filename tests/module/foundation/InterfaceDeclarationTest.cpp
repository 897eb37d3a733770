// The module's interfaces as other modules see them: names, identifiers,
// meta classes entered once, and typed handles that are null for a
// component lacking the interface.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "PelmorphInterfaceList.h"
#include "PelmorphTestSupport.h"
#include "VORDictionary.h"

namespace {

// One interface's static members held as plain pointers, so that the tests can loop over
// interfaces that are unrelated types.
struct InterfaceFacts {
  const char* name;
  const IID* exportedId;
  // Returns a reference, which lets a test compare the address of the identifier and not just its
  // bytes.
  const IID& (*classId)();
  const char* (*className)();
  VORMetaClass* (*metaObject)();
};

std::vector<InterfaceFacts> AllInterfaces() {
  std::vector<InterfaceFacts> all;
// For VORIDifPortAccess this appends the text "VORIDifPortAccess", the address of
// IID_VORIDifPortAccess and the three static functions of that class. Entries keep the order of
// the list macro, which the fixed-order test relies on.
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
    // A second call must hand back the same object, not build another.
    EXPECT_EQ(i.metaObject(), meta);
    EXPECT_EQ(kvr::internal::CountDictionaryEntries(*i.exportedId), 1);
    EXPECT_EQ(kvr::internal::LookupInterface(*i.exportedId), meta);
    EXPECT_EQ(meta->GetTypeOfClass(), VORTypeInterface);
    EXPECT_STREQ(meta->GetFWname(), "Pelmorph");
    EXPECT_EQ(meta->GetBaseMetaObject(), VORBaseUnknown::MetaObject());
    EXPECT_EQ(meta->GetSecondMetaObject(), nullptr);
    // The length is passed because an identifier contains zero bytes, at which a plain C string
    // would end. The set drops duplicates, so two equal identifiers would make its size one too
    // small.
    distinct.insert(std::string(reinterpret_cast<const char*>(i.exportedId), sizeof(IID)));
  }
  // This count is written out and has to change together with the interface list.
  EXPECT_EQ(distinct.size(), 14u) << "identifiers must be distinct";
}

// The identifiers are fixed for good: every module built against this one
// holds them. They are listed here in the order they lie in the module's
// data and register in, which is part of the contract as well.
TEST(InterfaceDeclaration, IdentifiersAreTheFixedValuesInTheFixedOrder) {
  const struct {
    const char* name;
    IID id;
  } fixed[] = {
      {"VORIDif2DShapeAccess",
       {0x5e1a0001, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x01}}},
      {"VORIDifArcCircleAccess",
       {0x5e1a0002, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x02}}},
      {"VORIDifArcEllipseAccess",
       {0x5e1a0003, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x03}}},
      {"VORIDifBoundingBoxAccess",
       {0x5e1a0004, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x04}}},
      {"VORIDifCompute2DShapeData",
       {0x5e1a0005, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x05}}},
      {"VORIDifConnectionPointManagerAccess",
       {0x5e1a0006, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x06}}},
      {"VORIDifPolylineAccess",
       {0x5e1a0007, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x07}}},
      {"VORIDifPortAccess",
       {0x5e1a0008, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x08}}},
      {"VORIDifRepresentation",
       {0x5e1a0009, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x09}}},
      {"VORIDifRepresentationAccess",
       {0x5e1a000a, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0a}}},
      {"VORIDifRepresentationFactory",
       {0x5e1a000b, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0b}}},
      {"VORIDifRepresentationSetAccess",
       {0x5e1a000c, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0c}}},
      {"VORIDifSymbolChildLightVisu",
       {0x5e1a000d, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0d}}},
      {"VORIDifSymbolReferenceAccess",
       {0x5e1a000e, 0x7c3d, 0x4f61, {0xa2, 0x0e, 0x50, 0x45, 0x4c, 0x4d, 0x00, 0x0e}}},
  };
  const std::vector<InterfaceFacts> all = AllInterfaces();
  // Has to stop the test, since the loop below indexes both lists with the same k and would run
  // past the shorter one.
  ASSERT_EQ(all.size(), std::size(fixed)) << "an interface was added to or taken from the module";
  // Writes the bytes in memory order, so a mismatch shows as readable text. On a little-endian
  // machine 0x5e1a0001 begins the text as 01001a5e; both sides are written the same way, so the
  // comparison still holds.
  auto hex = [](const IID& id) {
    std::string text;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&id);
    for (std::size_t i = 0; i < sizeof id; ++i) {
      static const char* kDigits = "0123456789abcdef";
      // The high four bits come first: 0x5e gives 5, then 14, which is the digit e.
      text += kDigits[bytes[i] >> 4];
      text += kDigits[bytes[i] & 15];
    }
    return text;
  };
  for (std::size_t k = 0; k < all.size(); ++k) {
    SCOPED_TRACE(fixed[k].name);
    EXPECT_STREQ(all[k].name, fixed[k].name) << "the interfaces are not in their fixed order";
    EXPECT_EQ(hex(*all[k].exportedId), hex(fixed[k].id));
  }
}

namespace {
// A component of the test's own that answers no interface of the module.
class PlainComponent : public VORBaseUnknown {};
}  // namespace

TEST(InterfaceDeclaration, CastOfAComponentLackingTheInterfaceIsNull) {
  LiveComponentsScope live;
  // The test owns this first reference and gives it back at the end, after the inner block has
  // destroyed the handles.
  PlainComponent* plain = new PlainComponent;
  {
    VORIDif2DShapeAccess_var shape(static_cast<VORBaseUnknown*>(plain));
    EXPECT_TRUE(!shape);
    // The braces matter: with parentheses this line would declare a function taking a parameter
    // named plain. It also covers building the interface handle from another handle, where the
    // line above starts from a raw pointer.
    VORIDifRepresentationSetAccess_var set{VORBaseUnknown_var(plain)};
    EXPECT_TRUE(!set);
    // A null component must give a null handle as well, without an error at construction.
    VORIDifPortAccess_var none(static_cast<VORBaseUnknown*>(nullptr));
    EXPECT_TRUE(!none);
    // The error comes only when the null handle is used, and as an exception the caller can catch.
    EXPECT_THROW(none->GetPortLocation(nullptr), VORNullHandleError);
  }
  plain->Release();
}
