// Where each operation stands in the vtables other modules call through.
// A moved slot breaks every client silently, so the places are checked
// from the compiled member pointers (Itanium C++ ABI: a virtual member
// pointer holds 1 + the byte offset of its slot).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "PelmorphInterfaceList.h"
#include "VORDif2DShapeAccessAdapter.h"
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

namespace {

// The slot of every own operation of interface I, by name, from the
// compiled member pointers of the operations it declares.
#define PELMORPH_SLOT(Result, Name, Params, Args) slots[#Name] = SlotOf(&Interface::Name);
#define PELMORPH_DECLARED_SLOTS(I)     \
  [] {                                 \
    typedef I Interface;               \
    std::map<std::string, long> slots; \
    I##_Operations(PELMORPH_SLOT);     \
    return slots;                      \
  }()

std::vector<std::string> Names(std::initializer_list<const char*> names) {
  return std::vector<std::string>(names.begin(), names.end());
}

// "ReservedNN" for NN from `first` to `last`: operations that other
// modules name and this one only declares.
std::vector<std::string> Reserved(int first, int last) {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n)
    names.push_back(std::string("Reserved") + (n < 10 ? "0" : "") + std::to_string(n));
  return names;
}

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct OwnSlots {
  const char* label;
  std::map<std::string, long> actual;  // name -> compiled slot
  std::vector<std::string> expected;   // names in slot order from kFirstOwnSlot
};

void ExpectSlots(const OwnSlots& row) {
  SCOPED_TRACE(row.label);
  EXPECT_EQ(row.actual.size(), row.expected.size()) << "number of own operations";
  for (std::size_t k = 0; k < row.expected.size(); ++k) {
    SCOPED_TRACE(row.expected[k]);
    auto found = row.actual.find(row.expected[k]);
    ASSERT_NE(found, row.actual.end()) << "not declared";
    EXPECT_EQ(found->second, kFirstOwnSlot + static_cast<long>(k));
  }
}

}  // namespace

// Each interface's own operations, by name, in the slots other modules
// call: the table below is the contract, written out, not read from the
// declarations it checks.
TEST(VtableSlots, OwnOperationsFollowTheBaseInDeclaredOrder) {
  const std::vector<std::string> arcAngles =
      Names({"SetStartAngle", "GetStartAngle", "SetEndAngle", "GetEndAngle"});
  const OwnSlots rows[] = {
      {"VORIDif2DShapeAccess", PELMORPH_DECLARED_SLOTS(VORIDif2DShapeAccess),
       Names({"GetPosition", "SetPosition", "GetWidth", "SetWidth", "GetHeight", "SetHeight",
              "GetAngle", "SetAngle", "GetMatrix", "GetMatrixInView", "Fill", "Unfill", "IsFilled",
              "GetOwner"})},
      {"VORIDifArcCircleAccess", PELMORPH_DECLARED_SLOTS(VORIDifArcCircleAccess),
       Join(arcAngles, Names({"SetRadius", "GetRadius"}))},
      {"VORIDifArcEllipseAccess", PELMORPH_DECLARED_SLOTS(VORIDifArcEllipseAccess),
       Join(arcAngles, Names({"SetXRadius", "GetXRadius", "SetYRadius", "GetYRadius"}))},
      {"VORIDifBoundingBoxAccess", PELMORPH_DECLARED_SLOTS(VORIDifBoundingBoxAccess),
       Names({"GetBoundingBox"})},
      {"VORIDifCompute2DShapeData", PELMORPH_DECLARED_SLOTS(VORIDifCompute2DShapeData),
       Names({"Compute2DShapeData"})},
      {"VORIDifConnectionPointManagerAccess",
       PELMORPH_DECLARED_SLOTS(VORIDifConnectionPointManagerAccess), Reserved(1, 10)},
      {"VORIDifPolylineAccess", PELMORPH_DECLARED_SLOTS(VORIDifPolylineAccess), Reserved(1, 10)},
      {"VORIDifPortAccess", PELMORPH_DECLARED_SLOTS(VORIDifPortAccess),
       Join(Join(Reserved(1, 31), Names({"GetPortLocation"})), Reserved(33, 36))},
      {"VORIDifRepresentation", PELMORPH_DECLARED_SLOTS(VORIDifRepresentation), Reserved(1, 2)},
      {"VORIDifRepresentationAccess", PELMORPH_DECLARED_SLOTS(VORIDifRepresentationAccess),
       Names({"GetGeometries", "AddGeometry", "GetTexts", "AddText", "GetPictures", "AddPicture",
              "GetBoundingBoxCorners", "GetBoundingBoxLimits"})},
      {"VORIDifRepresentationFactory", PELMORPH_DECLARED_SLOTS(VORIDifRepresentationFactory),
       Reserved(1, 3)},
      {"VORIDifRepresentationSetAccess", PELMORPH_DECLARED_SLOTS(VORIDifRepresentationSetAccess),
       Names({"SetRepresentation", "AddComplementaryRepresentation", "GetRepresentation",
              "GetComplementaryRepresentations", "GetCurrentRepresentation",
              "SetCurrentRepresentation"})},
      {"VORIDifSymbolChildLightVisu", PELMORPH_DECLARED_SLOTS(VORIDifSymbolChildLightVisu),
       Reserved(1, 1)},
      {"VORIDifSymbolReferenceAccess", PELMORPH_DECLARED_SLOTS(VORIDifSymbolReferenceAccess),
       Join(Reserved(1, 10), Names({"NotifyComponentModified"}))},
      // The symbol interfaces the module implements.
      {"VORIDifArcCircle", PELMORPH_DECLARED_SLOTS(VORIDifArcCircle),
       Join(arcAngles, Names({"SetRadius", "GetRadius"}))},
      {"VORIDifArcEllipse", PELMORPH_DECLARED_SLOTS(VORIDifArcEllipse),
       Join(arcAngles, Names({"SetXRadius", "GetXRadius", "SetYRadius", "GetYRadius"}))},
      {"VORIDifRectangle", PELMORPH_DECLARED_SLOTS(VORIDifRectangle),
       Names({"SetCornerRadius", "GetCornerRadius"})},
  };
  for (const OwnSlots& row : rows) ExpectSlots(row);
}

// The shape access adapter has an order of its own: its position setter
// stands before the getter (ties forward by name, so the interface keeps
// its order).
TEST(VtableSlots, TheShapeAccessAdapterHasItsOwnOrder) {
  typedef VORDif2DShapeAccessAdapter A;
  const OwnSlots adapter = {"VORDif2DShapeAccessAdapter",
                            {{"GetPosition", SlotOf(&A::GetPosition)},
                             {"SetPosition", SlotOf(&A::SetPosition)},
                             {"GetWidth", SlotOf(&A::GetWidth)},
                             {"SetWidth", SlotOf(&A::SetWidth)},
                             {"GetHeight", SlotOf(&A::GetHeight)},
                             {"SetHeight", SlotOf(&A::SetHeight)},
                             {"GetAngle", SlotOf(&A::GetAngle)},
                             {"SetAngle", SlotOf(&A::SetAngle)},
                             {"GetMatrix", SlotOf(&A::GetMatrix)},
                             {"GetMatrixInView", SlotOf(&A::GetMatrixInView)},
                             {"Fill", SlotOf(&A::Fill)},
                             {"Unfill", SlotOf(&A::Unfill)},
                             {"IsFilled", SlotOf(&A::IsFilled)},
                             {"GetOwner", SlotOf(&A::GetOwner)}},
                            Names({"SetPosition", "GetPosition", "GetWidth", "SetWidth",
                                   "GetHeight", "SetHeight", "GetAngle", "SetAngle", "GetMatrix",
                                   "GetMatrixInView", "Fill", "Unfill", "IsFilled", "GetOwner"})};
  ExpectSlots(adapter);
}

TEST(VtableSlots, TheTwoNamedOperationsOfForeignInterfaces) {
  // GetPortLocation is the 32nd own operation of the port interface,
  // NotifyComponentModified the 11th and last of the symbol reference.
  EXPECT_EQ(SlotOf(&VORIDifPortAccess::GetPortLocation), kFirstOwnSlot + 31);
  EXPECT_EQ(SlotOf(&VORIDifSymbolReferenceAccess::NotifyComponentModified), kFirstOwnSlot + 10);
  EXPECT_EQ(SlotOf(&VORIDif2DShapeAccess::GetPosition), kFirstOwnSlot);
  EXPECT_EQ(SlotOf(&VORIDif2DShapeAccess::GetOwner), kFirstOwnSlot + 13);
}
