// Queries when memory runs out: every allocation of a scenario fails once
// in turn. The caller gets a null handle (or E_OUTOFMEMORY), never an
// exception; nothing is left half made, and once everything is released
// the live-component count is back where it started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PelmorphTestSupport.h"
#include "VORAllocationFailure.h"
#include "VORDictionary.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORSymbolInterfaces.h"

namespace {

enum class Asked { kById, kThroughAHandle, kByName };

struct QueryCase {
  const char* label;
  const char* type;
  const IID* iid;
  Asked asked;
};

}  // namespace

TEST(QueryAllocationFailure, EachAllocationOfAFirstQueryFailsInTurn) {
  const QueryCase cases[] = {
      {"a tie made", "DifRectangle", &IID_VORIDif2DShapeAccess, Asked::kById},
      {"a second tie on one feature", "DifArcCircle", &IID_VORIDifArcCircleAccess, Asked::kById},
      {"an adapter made", "DifArcCircle", &IID_VORIDifBoundingBoxAccess, Asked::kById},
      {"an adapter through a handle", "DifArcCircle", &IID_VORIDifBoundingBoxAccess,
       Asked::kThroughAHandle},
      {"a tie by name", "DifRectangle", &IID_VORIDif2DShapeAccess, Asked::kByName},
      {"a tear-off", "DifRectangle", &IID_VORIDif2DShape, Asked::kById},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.label);
    const long start = VORLiveComponentCount();
    VORIContainer_var container;
    VORBaseUnknown_var feature;
    std::vector<std::string> problems;
    const long runs = vortest::ForEachAllocationFailure(
        [&] {
          {
            vortest::AllocationFailureSuspended own;
            container = VORFeatureContainer::New();
            feature =
                VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature(c.type, nullptr));
            // An arc has its shape access tie already, so that the second
            // case makes a second tie on the feature.
            if (std::string(c.type) == "DifArcCircle") VORIDif2DShapeAccess_var shape(feature);
          }
          void* out = reinterpret_cast<void*>(1);
          HRESULT hr = S_OK;
          try {
            if (c.asked == Asked::kThroughAHandle) {
              VORBaseUnknown_var handle;
              handle.CastTo(feature, *c.iid);
              out = handle.GetPointer();
              hr = handle ? S_OK : E_OUTOFMEMORY;
              if (out) static_cast<VORBaseUnknown*>(out)->AddRef();
            } else if (c.asked == Asked::kByName) {
              hr = feature->QueryInterface(kvr::internal::LookupInterface(*c.iid)->GetClassName(),
                                           &out);
            } else {
              hr = feature->QueryInterface(*c.iid, &out);
            }
          } catch (...) {
            vortest::AllocationFailureSuspended own;
            problems.push_back("an exception passed out of the query");
            return;
          }
          vortest::AllocationFailureSuspended own;
          if (SUCCEEDED(hr) != (out != nullptr)) problems.push_back("result and handle disagree");
          if (FAILED(hr) && hr != E_OUTOFMEMORY)
            problems.push_back("failed with " + std::to_string(hr));
          if (out) static_cast<VORBaseUnknown*>(out)->Release();
          // Whatever failed, the feature answers the next query whole.
          void* again = nullptr;
          if (FAILED(feature->QueryInterface(*c.iid, &again)) || !again)
            problems.push_back("the query after a failure fails");
          else
            static_cast<VORBaseUnknown*>(again)->Release();
        },
        [&](long n, bool) {
          feature = VORBaseUnknown_var();
          container = VORIContainer_var();
          EXPECT_EQ(VORLiveComponentCount(), start) << "after the failure of allocation " << n;
          for (const std::string& p : problems) ADD_FAILURE() << "allocation " << n << ": " << p;
          problems.clear();
        });
#if defined(__SANITIZE_ADDRESS__)
    // Without the small-object pool every block is an allocation of its
    // own; with it, most come from blocks cached before the test.
    EXPECT_GT(runs, 1) << "no allocation failed";
#else
    (void)runs;
#endif
  }
}

namespace {

// A component whose meta class is made on its first query (a class known
// only at run time): a query when that cannot be made is out of memory.
class MadeOnFirstQuery : public VORBaseUnknown {
 public:
  ~MadeOnFirstQuery() override { delete _meta; }
  VORMetaClass* GetMetaObject() const override {
    if (!_meta)
      _meta = new VORMetaClass(nullptr, "TestMadeOnFirstQueryClass", VORBaseUnknown::MetaObject(),
                               nullptr, VORTypeComponent);
    return _meta;
  }

 private:
  mutable VORMetaClass* _meta = nullptr;
};

}  // namespace

TEST(QueryAllocationFailure, AMetaClassThatCannotBeMadeIsOutOfMemoryNotAMissingInterface) {
  const long start = VORLiveComponentCount();
  HRESULT last = E_FAIL;
  vortest::ForEachAllocationFailure(
      [&] {
        MadeOnFirstQuery* component;
        {
          vortest::AllocationFailureSuspended own;
          component = new MadeOnFirstQuery;
        }
        void* out = reinterpret_cast<void*>(1);
        last = component->QueryInterface(IID_VORBaseUnknown, &out);
        vortest::AllocationFailureSuspended own;
        EXPECT_TRUE(last == S_OK || last == E_OUTOFMEMORY) << std::hex << last;
        EXPECT_EQ(out != nullptr, last == S_OK);
        if (out) static_cast<VORBaseUnknown*>(out)->Release();
        component->Release();
      },
      [&](long n, bool) { EXPECT_EQ(VORLiveComponentCount(), start) << "allocation " << n; });
  EXPECT_EQ(last, S_OK) << "the query without a failure";
}
