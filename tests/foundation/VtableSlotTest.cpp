// Where each operation stands in the vtables other modules call through.
// A moved slot breaks every client silently, so the places are checked
// from the compiled member pointers (Itanium C++ ABI: a virtual member
// pointer holds 1 + the byte offset of its slot).
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PelmorphInterfaceList.h"
#include "VORSymbolInterfaces.h"

namespace {

template <class MemberPointer>
long SlotOf(MemberPointer member) {
  static_assert(sizeof(member) == 2 * sizeof(std::ptrdiff_t), "Itanium member pointer");
  std::ptrdiff_t raw[2];
  std::memcpy(raw, &member, sizeof raw);
  if ((raw[0] & 1) == 0) return -1;  // not virtual
  return static_cast<long>((raw[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

struct Slot {
  std::string name;
  long slot;
};

// The base operations take slots 0..17: the destructor takes two (the
// complete and the deleting destructor), 8 and 9.
constexpr long kFirstOwnSlot = 18;

}  // namespace

TEST(VtableSlots, BaseOperationsInTheirOrder) {
  typedef HRESULT (VORBaseUnknown::*QueryById)(const IID&, void**);
  typedef HRESULT (VORBaseUnknown::*QueryByName)(const char*, void**);
  const Slot expected[] = {
      {"QueryInterface(iid)", SlotOf(static_cast<QueryById>(&VORBaseUnknown::QueryInterface))},
      {"AddRef", SlotOf(&VORBaseUnknown::AddRef)},
      {"Release", SlotOf(&VORBaseUnknown::Release)},
      {"GetTypeInfoCount", SlotOf(&VORBaseUnknown::GetTypeInfoCount)},
      {"GetTypeInfo", SlotOf(&VORBaseUnknown::GetTypeInfo)},
      {"GetIDsOfNames", SlotOf(&VORBaseUnknown::GetIDsOfNames)},
      {"Invoke", SlotOf(&VORBaseUnknown::Invoke)},
      {"QueryInterface(name)", SlotOf(static_cast<QueryByName>(&VORBaseUnknown::QueryInterface))},
      {"GetMetaObject", SlotOf(&VORBaseUnknown::GetMetaObject)},
      {"IsA", SlotOf(&VORBaseUnknown::IsA)},
      {"IsAKindOf", SlotOf(&VORBaseUnknown::IsAKindOf)},
      {"GetImpl", SlotOf(&VORBaseUnknown::GetImpl)},
      {"SetImpl", SlotOf(&VORBaseUnknown::SetImpl)},
      {"IsNull", SlotOf(&VORBaseUnknown::IsNull)},
      {"IsEqual", SlotOf(&VORBaseUnknown::IsEqual)},
      {"ChangeComponentState", SlotOf(&VORBaseUnknown::ChangeComponentState)},
  };
  const long places[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17};
  for (std::size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(expected[i].slot, places[i]);
  }
}

#define PELMORPH_SLOT(Result, Name, Params, Args) slots.push_back({#Name, SlotOf(&Interface::Name)});

#define PELMORPH_CHECK_OWN_SLOTS(I, count)                                  \
  {                                                                         \
    SCOPED_TRACE(#I);                                                       \
    typedef I Interface;                                                    \
    std::vector<Slot> slots;                                                \
    I##_Operations(PELMORPH_SLOT);                                          \
    ASSERT_EQ(slots.size(), static_cast<std::size_t>(count));               \
    for (std::size_t k = 0; k < slots.size(); ++k) {                        \
      SCOPED_TRACE(slots[k].name);                                          \
      EXPECT_EQ(slots[k].slot, kFirstOwnSlot + static_cast<long>(k));       \
    }                                                                       \
  }

TEST(VtableSlots, OwnOperationsFollowTheBaseInDeclaredOrder) {
  PELMORPH_INTERFACES(PELMORPH_CHECK_OWN_SLOTS)
  PELMORPH_CHECK_OWN_SLOTS(VORIDifArcCircle, 6)
  PELMORPH_CHECK_OWN_SLOTS(VORIDifArcEllipse, 8)
  PELMORPH_CHECK_OWN_SLOTS(VORIDifRectangle, 2)
}

TEST(VtableSlots, TheTwoNamedOperationsOfForeignInterfaces) {
  // GetPortLocation is the 32nd own operation of the port interface,
  // NotifyComponentModified the 11th and last of the symbol reference.
  EXPECT_EQ(SlotOf(&VORIDifPortAccess::GetPortLocation), kFirstOwnSlot + 31);
  EXPECT_EQ(SlotOf(&VORIDifSymbolReferenceAccess::NotifyComponentModified), kFirstOwnSlot + 10);
  EXPECT_EQ(SlotOf(&VORIDif2DShapeAccess::GetPosition), kFirstOwnSlot);
  EXPECT_EQ(SlotOf(&VORIDif2DShapeAccess::GetOwner), kFirstOwnSlot + 13);
}
