// The object-model runtime on components of the test's own: queries that
// reach extensions through the dictionary, ties found again by Tie_Link,
// delegation from extensions to the extended component, identity, handles
// and lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PelmorphTestSupport.h"
#include "VORBaseUnknown_var.h"
#include "VORDictionary.h"
#include "VORLists.h"
#include "VORTie.h"

// Two interfaces of the test: one bound by a tie, one by an adapter.
IID IID_ITestCounter = {0x7e570001, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};
IID IID_ITestNamed = {0x7e570002, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

class ITestCounter : public VORBaseUnknown {
  VORDeclareInterface(ITestCounter);

 public:
// Each row gives the return type, the name, the typed parameters and the bare argument names, the
// last being the form a forwarding call needs. Expanding the list here turns both rows into pure
// virtuals, so an operation is added in one place.
#define ITestCounter_Operations(OP)  \
  OP(int, Increment, (int by), (by)) \
  OP(int, Read, (), ())
  ITestCounter_Operations(VORDeclarePureOperation)
};
VORDeclareHandle(, ITestCounter);
VORImplementInterface(ITestCounter, "Test");

class ITestNamed : public VORBaseUnknown {
  VORDeclareInterface(ITestNamed);

 public:
  // Declared directly rather than through an operations list, because NamedAdapter derives from
  // the interface and overrides this itself; no tie forwards it.
  virtual const char* Name() = 0;
};
VORDeclareHandle(, ITestNamed);
VORImplementInterface(ITestNamed, "Test");

namespace {
// The tie's implementation: declares Read before Increment, which a tie
// forwarding by name must not mind.
class CounterImpl : public VORBaseUnknown {
 public:
  virtual int Read() { return value; }
  virtual int Increment(int by) { return value += by; }
  // The count lives in the implementation object, not in the tie. A tie found again therefore
  // shows the earlier sum (2 after Increment(2)), while a newly made tie starts from 0; the tests
  // tell the two cases apart by this value.
  int value = 0;
};
VORBaseUnknown* CreateCounterImpl() { return new CounterImpl; }

}  // namespace

VORDeclareTie(, ITestCounter, CounterImpl);
// The tie class declares this static member, and it needs one definition in the program.
// CreateCounterTie hands its address to Tie_Construct.
void* TIEITestCounterCounterImpl::s_tieClassSlot = nullptr;

namespace {

// The static makes the first call register the class and later calls return the same object. The
// base given is VORBaseUnknown, not ITestCounter, since a tie's implementation does not derive
// from the interface; that is why the kind table below expects 0 for ITestCounter. "TestThing" is
// the late type the class extends.
VORMetaClass* CounterImplMeta() {
  static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
      "TestCounterImpl", VORTypeTieImplementation, VORBaseUnknown::MetaObject(), "TestThing",
      "Test", sizeof(CounterImpl));
  return meta;
}

}  // namespace

// Joins the interface's meta class with the implementation's, so asking for the tie's meta object
// also registers the implementation first. The tie's class name comes from the registered name
// "TestCounterImpl", not from the C++ name CounterImpl.
VORMetaClass* TIEITestCounterCounterImpl::MetaObject() {
  static VORMetaClass* meta = Tie_InitMetaObject(
      IID_ITestCounter, "ITestCounter", ITestCounter::MetaObject(), CounterImplMeta(), VORTypeTie);
  return meta;
}

namespace {

// Counts only ties really constructed. It runs on through the whole process, so a test notes its
// value first and compares the difference.
int g_tiesCreated = 0;
int g_counterCreations = 0;  // calls of the creation function, a tie made or not

// The creation function entered in the dictionary for ITestCounter. It counts the call before
// anything else, then looks for a tie already linked to the component, and builds one only when
// there is none. Asking the row for a component with a linked tie thus raises g_counterCreations
// by 1 and g_tiesCreated by 0.
VORBaseUnknown* CreateCounterTie(VORBaseUnknown* object, VORBaseUnknown* second) {
  ++g_counterCreations;
  // Must come before the construction: without it each call would make another tie with a fresh
  // implementation, and the value counted so far would seem lost. The linked tie is returned as it
  // comes, since Tie_Link already took the caller's reference.
  if (VORBaseUnknown* linked = Tie_Link(object, second, IID_ITestCounter)) return linked;
  ++g_tiesCreated;
  auto* tie = new TIEITestCounterCounterImpl;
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
  static VORMetaClass* MetaObjectOfClass() {
    // The base has to be ITestNamed's meta class: an extension whose base chain lacks the
    // interface it is registered for is not served, as NotNamed shows further down.
    static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
        "TestNamedAdapter", VORTypeDataExtension, ITestNamed::MetaObject(), "TestThing", "Test",
        sizeof(NamedAdapter));
    return meta;
  }
};
VORBaseUnknown* CreateNamedAdapter() { return new NamedAdapter; }
// Unlike CreateCounterTie this does no lookup of its own. It passes the component, the adapter's
// meta class, the interface and the bare factory to ToCreateBOA and returns what that gives.
VORBaseUnknown* CreateNamedBOA(VORBaseUnknown* object, VORBaseUnknown* second) {
  return ToCreateBOA(object, second, NamedAdapter::MetaObjectOfClass(), IID_ITestNamed,
                     &CreateNamedAdapter);
}

// A root component of late type "TestThing" (or of a type derived from it).
class Thing : public VORKeepingComponent {
 public:
  // The late type is looked up by name once and kept, and GetMetaObject answers with it. Queries
  // find extensions through that meta object, so the name given here, not the C++ class, decides
  // which interfaces a Thing has.
  explicit Thing(const char* lateType = "TestThing")
      : _type(kvr::internal::fct_FindMetaObject(lateType)) {}
  VORMetaClass* GetMetaObject() const override { return _type; }

 private:
  VORMetaClass* _type;
};

// A root component of late type "TestThing" that keeps nothing: its ties
// hold it and count their own references.
class PlainThing : public VORBaseUnknown {
 public:
  VORMetaClass* GetMetaObject() const override {
    return kvr::internal::fct_FindMetaObject("TestThing");
  }
};

// The references held on `c` now.
ULONG CountOf(VORBaseUnknown* c) {
  // Uses the fact that AddRef returns the count after it: with 2 references held it returns 3,
  // Release brings it back to 2, and 3 - 1 is reported. The caller must hold a reference itself,
  // or the Release here would be the last one. A linked tie counts on its component, so there the
  // component is the one to ask.
  const ULONG count = c->AddRef();
  c->Release();
  return count - 1;
}

class ObjectModel : public ::testing::Test {
 protected:
  // Runs once before the first test of this fixture. Each entry binds a class and its creation
  // function to an interface, for the late type the class was registered with, here TestThing. The
  // entry objects are locals that end with this function; the rows they entered stay for the
  // tests.
  static void SetUpTestSuite() {
    VORFillDictionary counter(CounterImplMeta(), ITestCounter::MetaObject(), &CreateCounterTie,
                              nullptr, 1);
    VORFillDictionary named(NamedAdapter::MetaObjectOfClass(), ITestNamed::MetaObject(),
                            &CreateNamedBOA, nullptr, 1);
    // Gives TestDerivedThing the base TestThing and no rows of its own, so whatever it serves must
    // come from the base. The result is used at once, which relies on the lookup by name giving an
    // object.
    VORMetaClass* derived = kvr::internal::fct_FindMetaObject("TestDerivedThing");
    derived->SetBaseMetaObject(kvr::internal::fct_FindMetaObject("TestThing"));
  }
};

}  // namespace

TEST_F(ObjectModel, TieIsFoundAgainAndForwardsByName) {
  // Declared first so that it is destroyed last, after the handles of the inner blocks and the
  // final Release; what it compares is the count once everything should be gone.
  LiveComponentsScope live;
  Thing* thing = new Thing;
  const int created = g_tiesCreated;
  {
    // Making a handle from a component queries it for the handle's interface, and an empty handle
    // means it has none. The inner block drops the handles before the test goes on to look for the
    // tie again.
    ITestCounter_var first(thing);
    ASSERT_FALSE(!first);
    EXPECT_EQ(first->Increment(2), 2);
    ITestCounter_var second(thing);
    EXPECT_EQ(second.GetPointer(), first.GetPointer()) << "the linked tie comes back";
    EXPECT_EQ(second->Read(), 2);
    EXPECT_EQ(g_tiesCreated, created + 1);
    EXPECT_STREQ(first->IsA(), "TIEITestCounterTestCounterImpl");  // TIE + interface + class
    // GetImpl(0) on the tie gives the component it extends, not the CounterImpl behind it.
    EXPECT_EQ(first->GetImpl(0), thing);
  }
  {
    // Once every handle is gone the tie stays linked on its component: a new
    // query finds it again, with the same implementation object.
    ITestCounter_var again(thing);
    // The 2 was added through a handle of the previous block, so reading it here proves that the
    // implementation object outlived all handles.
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
  EXPECT_EQ(thing->AddRef(), 3u) << "the creator's, the tie's and this one";
  thing->Release();
  // The extra reference above was given back, leaving 2 on the component. Adding one through the
  // tie gives 3 because the tie has no count of its own here; the two releases that follow take it
  // to 2 and then 1.
  EXPECT_EQ(tie->AddRef(), 3u) << "a reference on the tie is one on its component";
  tie->Release();
  EXPECT_EQ(tie->Release(), 1u) << "the creator's is left";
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
  // Each query finds no idle adapter, so two are made, and each holds the component while in use.
  // The count goes from 1 to 2 to 3, and the AddRef below reads 4.
  ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
  VORBaseUnknown* first = static_cast<VORBaseUnknown*>(out);
  ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
  VORBaseUnknown* second = static_cast<VORBaseUnknown*>(out);
  EXPECT_NE(first, second) << "an adapter in use serves nobody else";
  EXPECT_EQ(thing->AddRef(), 4u) << "the creator's, one per adapter in use, and this one";
  thing->Release();

  // The 1 left is the component's own hold on the adapter, not another user's. That is why the
  // pointer may still be compared after this release.
  EXPECT_EQ(first->Release(), 1u) << "the component keeps the adapter";
  EXPECT_EQ(thing->AddRef(), 3u) << "the idle adapter holds no reference on its component";
  thing->Release();
  ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
  EXPECT_EQ(out, first) << "the idle adapter serves again";
  EXPECT_STREQ(static_cast<ITestNamed*>(out)->Name(), "named");
  EXPECT_EQ(thing->AddRef(), 4u) << "and holds its component again";
  thing->Release();
  first->Release();
  second->Release();
  EXPECT_EQ(VORLiveComponentCount(), before + 3) << "the component and its two adapters";

  // The component's last release takes its idle adapters with it.
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(VORLiveComponentCount(), before);

  // Held only through an adapter, the component goes with the adapter's
  // last release, taking the adapter with it.
  Thing* other = new Thing;
  ASSERT_EQ(other->QueryInterface(IID_ITestNamed, &out), S_OK);
  // The creator's reference and the adapter's made 2, so 1 is left. From here `other` lives only
  // as long as the adapter is in use, and neither pointer may be used after the next release.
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
    // The query starts at an adapter that knows nothing of ITestCounter and has to be passed on to
    // the component. The next handle goes the other way, from the tie back to an adapter.
    ITestCounter_var fromAdapter(named);
    ASSERT_FALSE(!fromAdapter);
    // Both earlier adapters are still held, so this is a third one. The equality checks below
    // therefore cannot rest on equal pointers: they hold because each extension leads back to the
    // same component.
    ITestNamed_var fromTie(fromAdapter);
    ASSERT_FALSE(!fromTie);
    EXPECT_TRUE(named->IsEqual(fromAdapter));
    EXPECT_TRUE(thing->IsEqual(fromTie));
    EXPECT_EQ(VORBaseUnknown::Identity(fromTie), thing);
    void* byName = nullptr;
    ASSERT_EQ(thing->QueryInterface("ITestNamed", &byName), S_OK);
    // The query by name also hands over a reference. It is given back at once, as only the lookup
    // matters here.
    static_cast<VORBaseUnknown*>(byName)->Release();
    // byName still holds the pointer of the query before, so finding it null afterwards shows that
    // a failed query clears its output.
    EXPECT_EQ(thing->QueryInterface("NoSuchInterface", &byName), E_NOINTERFACE);
    EXPECT_EQ(byName, nullptr);
  }
  thing->Release();
}

TEST_F(ObjectModel, DerivedLateTypesTakeTheExtensionsOfTheirBase) {
  LiveComponentsScope live;
  Thing* derived = new Thing("TestDerivedThing");
  Thing* unrelated = new Thing("TestUnrelatedThing");
  {
    // TestDerivedThing has no row for ITestCounter; the one found is TestThing's, reached through
    // the base set in SetUpTestSuite. TestUnrelatedThing has no such base, so its handle is simply
    // empty.
    ITestCounter_var counter(derived);
    EXPECT_FALSE(!counter);
    ITestCounter_var none(unrelated);
    EXPECT_TRUE(!none);
  }
  derived->Release();
  unrelated->Release();
}

TEST_F(ObjectModel, AKeptTieComesWithAReferenceWhereverItIsFound) {
  LiveComponentsScope live;
  Thing* thing = new Thing;
  void* out = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_ITestCounter, &out), S_OK);
  VORBaseUnknown* tie = static_cast<VORBaseUnknown*>(out);
  // Adapters kept after the tie stand behind it in what the thing keeps.
  VORBaseUnknown* adapters[2] = {};
  // Both adapters must be in use at the same time. Released inside this loop, the first would be
  // idle by the second query and would serve again, leaving one adapter behind the tie instead of
  // two.
  for (VORBaseUnknown*& adapter : adapters) {
    ASSERT_EQ(thing->QueryInterface(IID_ITestNamed, &out), S_OK);
    adapter = static_cast<VORBaseUnknown*>(out);
  }
  for (VORBaseUnknown* adapter : adapters) adapter->Release();
  const int tiesMade = g_tiesCreated;
  const struct {
    const char* label;
    // True where the way reaches the creation function, so that g_counterCreations must rise by 1;
    // for the others it must not move.
    bool asksTheDictionary;
    // Each way returns the tie with one reference for the caller, whatever path it takes, and the
    // loop gives that reference back.
    std::function<VORBaseUnknown*()> find;
  } ways[] = {
      {"a query", false,
       [&] {
         void* found = nullptr;
         thing->QueryInterface(IID_ITestCounter, &found);
         return static_cast<VORBaseUnknown*>(found);
       }},
      {"what the thing keeps", false,
       [&] { return kvr::internal::FindKeptExtension(thing, IID_ITestCounter); }},
      {"Tie_Link", false, [&] { return Tie_Link(thing, nullptr, IID_ITestCounter); }},
      {"the dictionary's row", true,
       [&] {
         void* found = nullptr;
         // Goes straight to the rows, past what the thing keeps. CreateCounterTie is therefore
         // called, and its Tie_Link finds the kept tie: one more creation call, no more ties.
         kvr::internal::QueryExtensionRows(thing, thing->GetMetaObject(), IID_ITestCounter, &found);
         return static_cast<VORBaseUnknown*>(found);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.label);
    // The count is read from the component because a linked tie's references are held there.
    const ULONG before = CountOf(thing);
    const int creations = g_counterCreations;
    VORBaseUnknown* found = way.find();
    EXPECT_EQ(found, tie);
    EXPECT_EQ(CountOf(thing), before + 1) << "one reference for the caller";
    EXPECT_EQ(g_counterCreations, creations + (way.asksTheDictionary ? 1 : 0))
        << "the kept tie is found before the dictionary is asked";
    // Brings the count back to where it was, so that each way starts from the same state. The
    // check for null lets the remaining ways run when one finds nothing.
    if (found) found->Release();
  }
  EXPECT_EQ(g_tiesCreated, tiesMade) << "no second tie";
  EXPECT_EQ(tie->Release(), 1u);
  EXPECT_EQ(thing->Release(), 0u);
}

TEST_F(ObjectModel, OnAComponentThatKeepsNothingATieCountsItsOwnReferences) {
  LiveComponentsScope live;
  PlainThing* plain = new PlainThing;
  const int tiesMade = g_tiesCreated;
  void* out = nullptr;
  ASSERT_EQ(plain->QueryInterface(IID_ITestCounter, &out), S_OK);
  ITestCounter* tie = static_cast<ITestCounter*>(out);
  EXPECT_EQ(CountOf(plain), 2u) << "the tie holds its component";
  EXPECT_EQ(tie->AddRef(), 2u) << "the count after";
  EXPECT_EQ(tie->Release(), 1u) << "the count left";
  EXPECT_EQ(CountOf(plain), 2u) << "the tie's references are its own";
  EXPECT_EQ(tie->Increment(3), 3);
  ASSERT_EQ(plain->QueryInterface(IID_ITestCounter, &out), S_OK);
  ITestCounter* other = static_cast<ITestCounter*>(out);
  EXPECT_NE(other, tie) << "nothing is kept, so nothing is found again";
  // The 3 was added to the first tie's implementation. This tie has one of its own, still at 0.
  EXPECT_EQ(other->Read(), 0);
  EXPECT_EQ(g_tiesCreated, tiesMade + 2);
  EXPECT_EQ(VORBaseUnknown::Identity(tie), plain);

  // A release of a tie that holds no reference is refused and reported,
  // and the tie stays whole.
  auto* own = static_cast<TIEITestCounterCounterImpl*>(tie);
  // Sets the count by hand to a state that balanced calls do not reach, since releasing the last
  // reference in the normal way would delete the tie and leave nothing to examine.
  own->_tieRefCount.store(0);
  {
    VORLogCapture capture;
    // The answer is 1, not 0, so a caller does not take the tie for gone. The count is checked
    // below to have stayed at 0; an unsigned count taken below that would wrap round to a huge
    // value.
    EXPECT_EQ(tie->Release(), 1u);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("holds no reference"), std::string::npos);
  }
  EXPECT_EQ(own->_tieRefCount.load(), 0u);
  // Gives back the reference the query made. Without it the release below would be refused too,
  // and the tie would stay and keep holding its component.
  own->_tieRefCount.store(1);
  EXPECT_EQ(tie->Read(), 3);

  // The ties go first: each holds a reference on the component, so the component's own release can
  // return 0 only after both are gone.
  EXPECT_EQ(tie->Release(), 0u);
  EXPECT_EQ(other->Release(), 0u);
  EXPECT_EQ(plain->Release(), 0u);
}

TEST_F(ObjectModel, ALinkedTieDestroyedBeforeItsComponentIsReportedAndNotFoundAgain) {
  LiveComponentsScope live;
  Thing* thing = new Thing;
  void* out = nullptr;
  ASSERT_EQ(thing->QueryInterface(IID_ITestCounter, &out), S_OK);
  static_cast<ITestCounter*>(out)->Increment(5);
  {
    VORLogCapture capture;
    // Deletes the concrete class directly, past Release, which is how a linked tie can go before
    // its component. One report is expected, and the component must forget the tie so that the
    // query below does not return a dead pointer.
    delete static_cast<TIEITestCounterCounterImpl*>(out);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("destroyed before its component"), std::string::npos);
  }
  thing->Release();  // the query's reference, which was the thing's
  // The next query makes a tie of its own.
  ASSERT_EQ(thing->QueryInterface(IID_ITestCounter, &out), S_OK);
  ASSERT_NE(out, nullptr);
  // Reads 0 rather than the 5 counted before, which shows a new tie with a new implementation.
  EXPECT_EQ(static_cast<ITestCounter*>(out)->Read(), 0);
  static_cast<VORBaseUnknown*>(out)->Release();
  EXPECT_EQ(thing->Release(), 0u);
}

TEST(Identity, FollowsEveryLevelOfExtension) {
  LiveComponentsScope live;
  // Depth 0 is the plain component, its own identity; the other depths stack that many extensions
  // on it.
  for (int depth = 0; depth <= 4; ++depth) {
    SCOPED_TRACE(depth);
    VORBaseUnknown* root = new VORBaseUnknown;
    VORBaseUnknown* outer = root;
    for (int level = 0; level < depth; ++level) {
      VORBaseUnknown* extension = new VORBaseUnknown;
      extension->SetImpl(outer);  // holds it
      // Drops the creator's reference on the level below, leaving it held by the new extension
      // alone. The root's is kept for the test. At depth 2 the outer level holds the first, which
      // holds the root, so one release of the outer level undoes the whole chain.
      if (outer != root) outer->Release();
      outer = extension;
    }
    EXPECT_EQ(VORBaseUnknown::Identity(outer), root);
    EXPECT_TRUE(outer->IsEqual(root));
    EXPECT_TRUE(root->IsEqual(outer));
    VORBaseUnknown* unrelated = new VORBaseUnknown;
    EXPECT_FALSE(outer->IsEqual(unrelated));
    unrelated->Release();
    if (outer != root) outer->Release();  // and with it every level down to the root's
    EXPECT_EQ(root->Release(), 0u);
  }
}

namespace {

// A class whose own base chain and late types name the kinds it is of.
VORMetaClass* DerivedThingImplMeta() {
  // No C++ class stands behind this meta object, so the size is a plain number instead of a
  // sizeof. It is used only to ask which kinds it is of: its late type is TestDerivedThing, whose
  // base leads on to TestThing.
  static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
      "TestDerivedThingImpl", VORTypeDataExtension, ITestNamed::MetaObject(), "TestDerivedThing",
      "Test", 16);
  return meta;
}

}  // namespace

TEST_F(ObjectModel, AClassIsAKindOfItsBasesAndOfTheLateTypesItExtends) {
  // A kind is found along two paths: the class's own bases, and the late types it extends with
  // their bases. Both lead upward only, so NamedAdapter, which extends TestThing, is not of the
  // kind TestDerivedThing.
  const struct {
    VORMetaClass* meta;
    const char* name;
    int kind;
  } rows[] = {
      {NamedAdapter::MetaObjectOfClass(), "TestNamedAdapter", 1},
      {NamedAdapter::MetaObjectOfClass(), "ITestNamed", 1},
      {NamedAdapter::MetaObjectOfClass(), "VORBaseUnknown", 1},
      {NamedAdapter::MetaObjectOfClass(), "TestThing", 1},
      {NamedAdapter::MetaObjectOfClass(), "ITestCounter", 0},
      {NamedAdapter::MetaObjectOfClass(), "TestDerivedThing", 0},
      {NamedAdapter::MetaObjectOfClass(), "", 0},
      {DerivedThingImplMeta(), "TestDerivedThing", 1},
      {DerivedThingImplMeta(), "TestThing", 1},  // the base of the type it extends
      {DerivedThingImplMeta(), "VORBaseUnknown", 1},
      {DerivedThingImplMeta(), "TestNamedAdapter", 0},
      {CounterImplMeta(), "VORBaseUnknown", 1},
      {CounterImplMeta(), "ITestCounter", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.meta->GetClassName()) + " of kind " + row.name);
    EXPECT_EQ(row.meta->IsAKindOf(row.name), row.kind);
  }
  // Kept out of the table because the loop appends each row's name to a string, which a null
  // pointer does not allow. The answer for null is 0.
  EXPECT_EQ(CounterImplMeta()->IsAKindOf(nullptr), 0);
  LiveComponentsScope live;
  Thing* thing = new Thing;
  {
    ITestNamed_var named(thing);
    ASSERT_FALSE(!named);
    EXPECT_EQ(named->IsAKindOf("ITestNamed"), 1);
    EXPECT_EQ(named->IsAKindOf("TestThing"), 1);
    EXPECT_EQ(named->IsAKindOf("ITestCounter"), 0);
  }
  thing->Release();
}

IID IID_ITestLater = {0x7e570004, 0x0001, 0x0001, {1, 2, 3, 4, 5, 6, 7, 8}};

// Has no operations: it serves only to give a later test an interface that TestThing has no row
// for yet.
class ITestLater : public VORBaseUnknown {
  VORDeclareInterface(ITestLater);
};
VORDeclareHandle(, ITestLater);
VORImplementInterface(ITestLater, "Test");

namespace {
// An adapter that does not derive from the interface it is registered
// for (its base is VORBaseUnknown's meta class, not ITestNamed's).
class NotNamed : public VORBaseUnknown {
 public:
  VORMetaClass* GetMetaObject() const override { return Meta(); }
  static VORMetaClass* Meta() {
    // Extends a late type of its own, so that its row for ITestNamed does not meet the one
    // NamedAdapter already has on TestThing.
    static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
        "TestNotNamed", VORTypeDataExtension, VORBaseUnknown::MetaObject(), "TestMisboundThing",
        "Test", sizeof(NotNamed));
    return meta;
  }
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    // The factory captures nothing, so it can be passed as a plain function pointer; the cast
    // gives it the return type VORBaseUnknown*.
    return ToCreateBOA(object, second, Meta(), IID_ITestNamed,
                       [] { return static_cast<VORBaseUnknown*>(new NotNamed); });
  }
};

// A second adapter class of ITestNamed, and an adapter of a later interface.
template <const char* kName, class I>
struct OtherAdapter : I {
  VORMetaClass* GetMetaObject() const override { return Meta(); }
  static VORMetaClass* Meta() {
    // Each instantiation has its own static, so each pair of name and interface registers a class
    // of its own.
    static VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
        kName, VORTypeDataExtension, I::MetaObject(), "TestThing", "Test", sizeof(OtherAdapter));
    return meta;
  }
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), I::ClassId(),
                       [] { return static_cast<VORBaseUnknown*>(new OtherAdapter); });
  }
  const char* Name() { return kName; }
};
// Named arrays, because a string literal cannot be a template argument while an object with static
// storage can.
constexpr char kOtherNamed[] = "TestOtherNamedAdapter";
constexpr char kLater[] = "TestLaterAdapter";

}  // namespace

TEST_F(ObjectModel, AClassThatDoesNotDeriveFromItsInterfaceIsNotServed) {
  LiveComponentsScope live;
  VORFillDictionary entry(NotNamed::Meta(), ITestNamed::MetaObject(), &NotNamed::Create, nullptr,
                          1);
  Thing* thing = new Thing("TestMisboundThing");
  {
    VORLogCapture capture;
    // Starts as a non-null dummy, so that the null found afterwards must have been written by the
    // failed query.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(thing->QueryInterface(IID_ITestNamed, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("TestNotNamed does not derive from the interface"),
              std::string::npos)
        << capture.Errors()[0];
  }
  thing->Release();
}

TEST_F(ObjectModel, ARowIsEnteredOnceAndAnotherClassesRowForTheSameInterfaceIsRefused) {
  LiveComponentsScope live;
  VORMetaClass* type = kvr::internal::fct_FindMetaObject("TestThing");
  {
    // Its own class again, through the registration and the late type.
    VORLogCapture capture;
    // Repeats the entry made in SetUpTestSuite with the same class. That counts as already done:
    // no error is logged and no second row or extended type appears.
    VORFillDictionary again(NamedAdapter::MetaObjectOfClass(), ITestNamed::MetaObject(),
                            &CreateNamedBOA, nullptr, 1);
    NamedAdapter::MetaObjectOfClass()->SetExtensionOf(type);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors()[0];
  }
  EXPECT_EQ(NamedAdapter::MetaObjectOfClass()->CountExtendedTypes(), 1)
      << "a late type is extended once";
  {
    VORLogCapture capture;
    using Other = OtherAdapter<kOtherNamed, ITestNamed>;
    // A different class for an interface TestThing already serves. The first row wins, and the
    // message names both classes; the row and the adapter's answer "named" are checked below,
    // since this class would answer "TestOtherNamedAdapter".
    VORFillDictionary other(Other::Meta(), ITestNamed::MetaObject(), &Other::Create, nullptr, 1);
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_EQ(capture.Errors()[0],
              "dictionary: TestThing already has an extension for ITestNamed (TestNamedAdapter); "
              "TestOtherNamedAdapter ignored");
  }
  const VORExtensionRow* row = type->FindExtension(IID_ITestNamed);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->classMeta, NamedAdapter::MetaObjectOfClass());
  Thing* thing = new Thing;
  {
    ITestNamed_var named(thing);
    ASSERT_FALSE(!named);
    EXPECT_STREQ(named->Name(), "named");
  }
  thing->Release();
}

TEST_F(ObjectModel, ARowFoundStaysReadableWhileMoreRowsAreRegistered) {
  VORMetaClass* type = kvr::internal::fct_FindMetaObject("TestThing");
  // Taken before the new row is entered and read again after it, so the checks at the end go
  // through the old pointer on purpose.
  const VORExtensionRow* row = type->FindExtension(IID_ITestNamed);
  ASSERT_NE(row, nullptr);
  // A module loaded meanwhile enters a row of its own: the type's table is
  // made anew, and a reader may still be walking the old one.
  using Later = OtherAdapter<kLater, ITestLater>;
  VORFillDictionary later(Later::Meta(), ITestLater::MetaObject(), &Later::Create, nullptr, 1);
  // Makes sure the new row really went in; otherwise the old row staying readable would prove
  // nothing.
  ASSERT_NE(type->FindExtension(IID_ITestLater), nullptr);
  EXPECT_EQ(row->create, &CreateNamedBOA);
  EXPECT_EQ(row->classMeta, NamedAdapter::MetaObjectOfClass());
  EXPECT_EQ(row->iid, IID_ITestNamed);
}

TEST(Handles, ReferencesBalanceThroughCopiesMovesAndCasts) {
  LiveComponentsScope live;
  Thing* thing = new Thing;
  {
    VORBaseUnknown_var a(thing);
    VORBaseUnknown_var b = a;
    VORBaseUnknown_var c = std::move(b);
    EXPECT_TRUE(!b);
    // Both handles already hold the same component. With the creator's reference the count is 3
    // before and after this; clearing c makes it 2, and the end of the block leaves the creator's
    // 1.
    a = c;
    c = nullptr;
    EXPECT_TRUE(!c);
    EXPECT_EQ(a.GetPointer(), thing);
  }
  EXPECT_EQ(thing->Release(), 0u) << "only the creator's reference was left";
}

TEST(Lists, IndexedFromOneAndCheckedAtBothEnds) {
  // The argument makes no elements: the size is 2 below because of the two Append calls.
  VORRawColldouble values(2);
  values.Append(1.5);
  values.Append(2.5);
  EXPECT_EQ(values.Size(), 2);
  EXPECT_EQ(values[1], 1.5);
  EXPECT_EQ(values[2], 2.5);
  // Index 0 is refused, as is 3, one past the size of 2; 1 and 2 are the valid ends.
  EXPECT_THROW(values[0], VORIndexError);
  EXPECT_THROW(values[3], VORIndexError);

  LiveComponentsScope live;
  VORListValVORBaseUnknown_var list;
  EXPECT_THROW(list[1], VORIndexError);
  Thing* thing = new Thing;
  list.Append(VORBaseUnknown_var(thing));
  // Appends the list to itself, which must add the one element it had at the start and stop there:
  // the size becomes 2, with the same component in both places.
  list.Append(list);
  EXPECT_EQ(list.Size(), 2);
  EXPECT_EQ(list[2].GetPointer(), thing);
  list.RemoveAll();
  thing->Release();
}

TEST(Lists, DoublesKeepTheirValuesAcrossGrowthCopiesAndMoves) {
  VORRawColldouble grown;
  for (int i = 1; i <= 20; ++i) grown.Append(i * 0.5);  // past the inline storage
  VORRawColldouble small;
  small.Append(7.0);
  // One list has outgrown the inline storage and the other still fits in it, so the copies, the
  // move construction and the move assignment below meet both kinds.
  VORRawColldouble copies[] = {grown, small};
  VORRawColldouble moved(std::move(copies[0]));
  VORRawColldouble target(3);
  target.Append(1.0);
  target = std::move(copies[1]);
  ASSERT_EQ(moved.Size(), 20);
  // Exact comparison is right here, as multiples of 0.5 this small have exact binary values.
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(moved[i], i * 0.5);
  EXPECT_EQ(copies[0].Size(), 0) << "a moved-from list is empty";
  ASSERT_EQ(target.Size(), 1);
  EXPECT_EQ(target[1], 7.0);
  // A list of 20 takes over a list of 1. Index 2 held 1.0 before and must now be refused, so the
  // size has to shrink along with the contents.
  grown = small;
  EXPECT_EQ(grown.Size(), 1);
  EXPECT_EQ(grown[1], 7.0);
  EXPECT_THROW(grown[2], VORIndexError);
}
