// The object-model runtime on components of the test's own: queries that
// reach extensions through the dictionary, ties found again by Tie_Link,
// delegation from extensions to the extended component, identity, handles
// and lists.
#include <gtest/gtest.h>

#include "PelmorphTestSupport.h"
#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLists.h"
#include "VORTie.h"

// Two interfaces of the test: one bound by a tie, one by an adapter.
IID IID_ITestCounter = {0x7e570001, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from IID_ITestCounter in its first field only, which is enough to keep the two
// interfaces apart in queries.
IID IID_ITestNamed = {0x7e570002, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

class ITestCounter : public VORBaseUnknown {
  VORDeclareInterface(ITestCounter);

 public:
// Lists each operation once as result, name, parameters and argument names, for Increment: int,
// Increment, (int by), (by). The macro passed as OP decides what becomes of them; here each turns
// into a pure virtual method.
#define ITestCounter_Operations(OP)  \
  OP(int, Increment, (int by), (by)) \
  OP(int, Read, (), ())
  ITestCounter_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(, ITestCounter);
VORImplementInterface(ITestCounter, "Test")

    class ITestNamed : public VORBaseUnknown {
  VORDeclareInterface(ITestNamed);

 public:
  virtual const char* Name() = 0;
};
VORDeclareHandle(, ITestNamed);
VORImplementInterface(ITestNamed, "Test")

    namespace {
  // The tie's implementation: declares Read before Increment, which a tie
  // forwarding by name must not mind.
  class CounterImpl : public VORBaseUnknown {
   public:
    virtual int Read() { return value; }
    virtual int Increment(int by) { return value += by; }
    // The count lives in the implementation object, not in the tie or a handle. A test that adds
    // 2, drops its handles and queries again therefore reads 2 as long as the same implementation
    // is still attached.
    int value = 0;
  };
  VORBaseUnknown* CreateCounterImpl() { return new CounterImpl; }

}  // namespace

VORDeclareTie(, ITestCounter, CounterImpl);
// One slot for the whole tie class, whose address every CreateCounterTie call that builds a tie
// hands to Tie_Construct.
void* TIEITestCounterCounterImpl::s_tieClassSlot = nullptr;

namespace {

// The local static retrieves the class on the first call and keeps the pointer, so later calls
// cost no lookup. Naming "TestThing" here makes the implementation an extension of that late type.
VORMetaClass* CounterImplMeta() {
  static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
      "TestCounterImpl", VORTypeTieImplementation, VORBaseUnknown::MetaObject(), "TestThing",
      "Test", sizeof(CounterImpl));
  return meta;
}

}  // namespace

// The interface's and the implementation's meta classes are arguments, so both exist before the
// tie's own class is set up, whatever order the callers come in.
VORMetaClass* TIEITestCounterCounterImpl::MetaObject() {
  static VORMetaClass* meta = Tie_InitMetaObject(
      IID_ITestCounter, "ITestCounter", ITestCounter::MetaObject(), CounterImplMeta(), VORTypeTie);
  return meta;
}

namespace {

// Counts only ties really built, not those found again. It runs on through the whole process, so
// tests compare it with a value taken at their start.
int g_tiesCreated = 0;

// Asks Tie_Link first and returns a tie already linked for this interface; only when there is none
// does it build and count a new one. Without that first step each query would get a fresh tie with
// its own CounterImpl, and the value would start again at 0.
VORBaseUnknown* CreateCounterTie(VORBaseUnknown* object, VORBaseUnknown* second) {
  if (VORBaseUnknown* linked = Tie_Link(object, second, IID_ITestCounter)) return linked;
  ++g_tiesCreated;
  auto* tie = new TIEITestCounterCounterImpl;
  // The tie's own members go in by address, and CreateCounterImpl goes in as a function, so this
  // code makes no implementation object itself.
  Tie_Construct(tie, TIEITestCounterCounterImpl::MetaObject(), &tie->_tieImpl, 1, object,
                CounterImplMeta()->GetClassId(), CounterImplMeta()->GetTypeOfClass(),
                &TIEITestCounterCounterImpl::s_tieClassSlot, &CreateCounterImpl, second,
                &tie->_tieLast);
  return tie;
}

class NamedAdapter : public ITestNamed {
 public:
  const char* Name() override { return "named"; }
  VORMetaClass* GetMetaObject() const override { return MetaObjectOfClass(); }
  // Static, because CreateNamedBOA and the suite's setup need the class before any adapter exists.
  static VORMetaClass* MetaObjectOfClass() {
    static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
        "TestNamedAdapter", VORTypeDataExtension, ITestNamed::MetaObject(), "TestThing", "Test",
        sizeof(NamedAdapter));
    return meta;
  }
};
VORBaseUnknown* CreateNamedAdapter() { return new NamedAdapter; }
// Leaves the choice between an idle adapter and a new one to ToCreateBOA, which gets
// CreateNamedAdapter for the second case. Unlike the tie, an adapter in use is not shared, so two
// holders get two objects.
VORBaseUnknown* CreateNamedBOA(VORBaseUnknown* object, VORBaseUnknown* second) {
  return ToCreateBOA(object, second, NamedAdapter::MetaObjectOfClass(), IID_ITestNamed,
                     &CreateNamedAdapter);
}

// A root component of late type "TestThing" (or of a type derived from it).
class Thing : public VORKeepingComponent {
 public:
  // The late type is looked up by name, so one C++ class can stand for components of several
  // types. What a query finds then depends on that name alone.
  explicit Thing(const char* lateType = "TestThing")
      : _type(kvr::internal::fct_FindMetaObject(lateType)) {}
  VORMetaClass* GetMetaObject() const override { return _type; }

 private:
  VORMetaClass* _type;
};

class ObjectModel : public ::testing::Test {
 protected:
  // Runs once, before the first test of this fixture. It enters the tie and the adapter in the
  // dictionary with their creating functions, then makes TestThing the base of TestDerivedThing.
  // The derived type gets no entries of its own, so whatever it answers comes through its base.
  static void SetUpTestSuite() {
    VORFillDictionary counter(CounterImplMeta(), ITestCounter::MetaObject(), &CreateCounterTie,
                              nullptr, 1);
    VORFillDictionary named(NamedAdapter::MetaObjectOfClass(), ITestNamed::MetaObject(),
                            &CreateNamedBOA, nullptr, 1);
    VORMetaClass* derived = kvr::internal::fct_FindMetaObject("TestDerivedThing");
    derived->SetBaseMetaObject(kvr::internal::fct_FindMetaObject("TestThing"));
  }
};

}  // namespace

TEST_F(ObjectModel, TieIsFoundAgainAndForwardsByName) {
  LiveComponentsScope live;
  // The creator holds the first reference through this raw pointer and gives it back with the
  // Release at the end; the handles in between count separately.
  Thing* thing = new Thing;
  const int created = g_tiesCreated;
  {
    ITestCounter_var first(thing);
    ASSERT_FALSE(!first);
    EXPECT_EQ(first->Increment(2), 2);
    ITestCounter_var second(thing);
    EXPECT_EQ(second.GetPointer(), first.GetPointer()) << "the linked tie comes back";
    EXPECT_EQ(second->Read(), 2);
    EXPECT_EQ(g_tiesCreated, created + 1);
    EXPECT_STREQ(first->IsA(), "TIEITestCounterTestCounterImpl");  // TIE + interface + class
    EXPECT_EQ(first->GetImpl(0), thing);
  }
  {
    // Once every handle is gone the tie stays linked on its component: a new
    // query finds it again, with the same implementation object.
    ITestCounter_var again(thing);
    EXPECT_EQ(again->Read(), 2);
    EXPECT_EQ(g_tiesCreated, created + 1);
  }
  thing->Release();
}

TEST_F(ObjectModel, ALinkedTieCountsOnItsComponentAndGoesWithIt) {
  LiveComponentsScope live;
  const long before = VORLiveComponentCount();
  Thing* thing = new Thing;
  void* out = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_ITestCounter, &out), S_OK);
  VORBaseUnknown* tie = static_cast<VORBaseUnknown*>(out);
  // Creator 1, tie 1 and this call 1 make 3.
  EXPECT_EQ(thing->AddRef(), 3u) << "the creator's, the tie's and this one";
  thing->Release();
  EXPECT_EQ(tie->AddRef(), 3u) << "a reference on the tie is one on its component";
  // Brings the shared count from 3 to 2; the next release gives back the query's reference and
  // leaves 1.
  tie->Release();
  EXPECT_EQ(tie->Release(), 1u) << "the creator's is left";
  // The tie and its implementation are still alive although nobody holds the tie.
  EXPECT_EQ(VORLiveComponentCount(), before + 3) << "the component, the tie, its implementation";

  // Found again while nobody holds it.
  ASSERT_EQ(thing->QueryInterface(IID_ITestCounter, &out), S_OK);
  EXPECT_EQ(out, tie);
  // Held only through its tie, the component stays.
  EXPECT_EQ(thing->Release(), 1u);
  EXPECT_EQ(VORLiveComponentCount(), before + 3);
  // The last reference, through the tie, takes the component, the tie and
  // its implementation (the scope checks the count; the sanitizers check
  // the memory).
  EXPECT_NE(tie->Release(), 0u) << "a tie that went with its component does not delete itself";
  EXPECT_EQ(VORLiveComponentCount(), before);
}

TEST_F(ObjectModel, AnAdapterServesOneHolderAtATimeAndIsMadeAgainOnlyWhenInUse) {
  LiveComponentsScope live;
  const long before = VORLiveComponentCount();
  Thing* thing = new Thing;
  void* out = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
  VORBaseUnknown* first = static_cast<VORBaseUnknown*>(out);
  ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
  VORBaseUnknown* second = static_cast<VORBaseUnknown*>(out);
  EXPECT_NE(first, second) << "an adapter in use serves nobody else";
  // Creator 1, two adapters 2 and this call 1 make 4.
  EXPECT_EQ(thing->AddRef(), 4u) << "the creator's, one per adapter in use, and this one";
  thing->Release();

  EXPECT_EQ(first->Release(), 1u) << "the component keeps the adapter";
  // Creator 1, the second adapter 1 and this call 1 make 3; the first adapter's share went when it
  // became idle.
  EXPECT_EQ(thing->AddRef(), 3u) << "the idle adapter holds no reference on its component";
  thing->Release();
  ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
  EXPECT_EQ(out, first) << "the idle adapter serves again";
  EXPECT_STREQ(static_cast<ITestNamed*>(out)->Name(), "named");
  EXPECT_EQ(thing->AddRef(), 4u) << "and holds its component again";
  thing->Release();
  first->Release();
  second->Release();
  // Both adapters are idle now and still count as live, so the creator's reference is the only one
  // left on the component.
  EXPECT_EQ(VORLiveComponentCount(), before + 3) << "the component and its two adapters";

  // The component's last release takes its idle adapters with it.
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(VORLiveComponentCount(), before);

  // Held only through an adapter, the component goes with the adapter's
  // last release, taking the adapter with it.
  Thing* other = new Thing;
  ASSERT_EQ(other->QueryInterface(IID_ITestNamed, &out), S_OK);
  // The reference left is the one the adapter in use holds on its component.
  EXPECT_EQ(other->Release(), 1u);
  EXPECT_EQ(static_cast<VORBaseUnknown*>(out)->Release(), 1u)
      << "idle, then gone with its component";
  EXPECT_EQ(VORLiveComponentCount(), before);
}

TEST_F(ObjectModel, ExtensionsReachEveryOtherInterfaceOfTheirComponent) {
  LiveComponentsScope live;
  Thing* thing = new Thing;
  {
    ITestNamed_var named(thing);
    ASSERT_FALSE(!named);
    EXPECT_STREQ(named->Name(), "named");
    ITestNamed_var other(thing);
    EXPECT_NE(other.GetPointer(), named.GetPointer()) << "an adapter per holder";
    // The query starts from an adapter, not from the component, and still has to reach the
    // component's tie. The next one goes the other way, from the tie to an adapter.
    ITestCounter_var fromAdapter(named);
    ASSERT_FALSE(!fromAdapter);
    ITestNamed_var fromTie(fromAdapter);
    ASSERT_FALSE(!fromTie);
    // Two different extension objects compare equal because they belong to the same component.
    EXPECT_TRUE(named->IsEqual(fromAdapter));
    EXPECT_TRUE(thing->IsEqual(fromTie));
    EXPECT_EQ(VORBaseUnknown::Identity(fromTie), thing);
    void* byName = nullptr;
    ASSERT_EQ(thing->QueryInterface("ITestNamed", &byName), S_OK);
    // A successful query hands out a reference that no handle owns here, so it is given back by
    // hand.
    static_cast<VORBaseUnknown*>(byName)->Release();
    EXPECT_EQ(thing->QueryInterface("NoSuchInterface", &byName), E_NOINTERFACE);
    // The failed query clears the pointer; otherwise it would still hold the address from the
    // successful query above.
    EXPECT_EQ(byName, nullptr);
  }
  thing->Release();
}

TEST_F(ObjectModel, DerivedLateTypesTakeTheExtensionsOfTheirBase) {
  LiveComponentsScope live;
  Thing* derived = new Thing("TestDerivedThing");
  // This type has neither a base nor entries, so its query must fail. That shows the derived
  // type's success is due to its base.
  Thing* unrelated = new Thing("TestUnrelatedThing");
  {
    ITestCounter_var counter(derived);
    EXPECT_FALSE(!counter);
    ITestCounter_var none(unrelated);
    EXPECT_TRUE(!none);
  }
  derived->Release();
  unrelated->Release();
}

TEST(Handles, ReferencesBalanceThroughCopiesMovesAndCasts) {
  LiveComponentsScope live;
  Thing* thing = new Thing;
  {
    VORBaseUnknown_var a(thing);
    VORBaseUnknown_var b = a;
    // The move passes b's reference on without adding one: creator, a and c make 3. Clearing c
    // leaves 2, and the end of the block leaves the creator's 1.
    VORBaseUnknown_var c = std::move(b);
    EXPECT_TRUE(!b);
    a = c;
    c = nullptr;
    EXPECT_TRUE(!c);
    EXPECT_EQ(a.GetPointer(), thing);
  }
  EXPECT_EQ(thing->Release(), 0u) << "only the creator's reference was left";
}

TEST(Lists, IndexedFromOneAndCheckedAtBothEnds) {
  // The 2 only reserves room and makes no elements: after two appends the size is 2, not 4.
  VORRawColldouble values(2);
  values.Append(1.5);
  values.Append(2.5);
  EXPECT_EQ(values.Size(), 2);
  EXPECT_EQ(values[1], 1.5);
  EXPECT_EQ(values[2], 2.5);
  EXPECT_THROW(values[0], VORIndexError);
  EXPECT_THROW(values[3], VORIndexError);

  // Declared before the list, so it is destroyed after it and checks once the list has let go of
  // its elements.
  LiveComponentsScope live;
  VORListValVORBaseUnknown_var list;
  EXPECT_THROW(list[1], VORIndexError);
  Thing* thing = new Thing;
  list.Append(VORBaseUnknown_var(thing));
  // Appending a list to itself reads from the list that is growing. It has to take just the one
  // element present at the start, giving 2.
  list.Append(list);
  EXPECT_EQ(list.Size(), 2);
  EXPECT_EQ(list[2].GetPointer(), thing);
  // Drops the list's two references, so the release below is the last one.
  list.RemoveAll();
  thing->Release();
}

TEST(Lists, DoublesKeepTheirValuesAcrossGrowthCopiesAndMoves) {
  VORRawColldouble grown;
  // Multiples of one half are exact in binary, so the values can be compared for equality later.
  for (int i = 1; i <= 20; ++i) grown.Append(i * 0.5);  // past the inline storage
  VORRawColldouble small;
  small.Append(7.0);
  // One copy is past the inline storage and one fits inside it, so the two moves below cover both
  // kinds of storage.
  VORRawColldouble copies[] = {grown, small};
  VORRawColldouble moved(std::move(copies[0]));
  VORRawColldouble target(3);
  target.Append(1.0);
  // The target already holds 1.0, which the moved value has to replace, not follow.
  target = std::move(copies[1]);
  ASSERT_EQ(moved.Size(), 20);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(moved[i], i * 0.5);
  EXPECT_EQ(copies[0].Size(), 0) << "a moved-from list is empty";
  ASSERT_EQ(target.Size(), 1);
  EXPECT_EQ(target[1], 7.0);
  // Goes from 20 elements down to 1. Index 2 must throw afterwards, although the list held a value
  // there before.
  grown = small;
  EXPECT_EQ(grown.Size(), 1);
  EXPECT_EQ(grown[1], 7.0);
  EXPECT_THROW(grown[2], VORIndexError);
}
