// VORPathElement: building, finding, removing and reading elements.
#include <gtest/gtest.h>

#include "DiagramTestComponents.h"
#include "PelmorphTestSupport.h"
#include "VORPathElement.h"

TEST(VORPathElement, ElementsAndPlacementsInOrder) {
  LiveComponentsScope scope;
  VORBaseUnknown_var top = Adopt(new TestFeature("top"));
  VORBaseUnknown_var a = Adopt(new TestFeature("a"));
  {
    VORPathElement empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty[0], nullptr);

    VORPathElement path(top);
    path.AddChildElement(a, VORMathTransformation2D::Translation(1.0, 2.0));
    path.AddChildElement(nullptr);  // nothing to add
    ASSERT_EQ(path.GetSize(), 2);
    EXPECT_EQ(path[0], top.GetPointer());
    EXPECT_EQ(path[1], a.GetPointer());
    // Positions count from 0 here, so 2 is just past the end. An index outside the path, on either
    // side, gives null.
    EXPECT_EQ(path[2], nullptr);
    EXPECT_EQ(path[-1], nullptr);
    EXPECT_TRUE(path.GetPlacement(1) == VORMathTransformation2D::Translation(1.0, 2.0));
    // The top was given no placement and reads as the identity. A position past the end reads the
    // same, so a placement does not tell whether the position exists.
    EXPECT_TRUE(path.GetPlacement(0) == VORMathTransformation2D());
    EXPECT_TRUE(path.GetPlacement(7) == VORMathTransformation2D());

    // A copy is independent of the original.
    VORPathElement copy = path;
    copy.RemoveElement(a);
    EXPECT_EQ(copy.GetSize(), 1);
    EXPECT_EQ(path.GetSize(), 2);
  }
}

// The plain component does not answer for the recorder and both others do, so the search has to
// pass over one element and then stop before the last.
TEST(VORPathElement, FindElementGivesTheFirstAnswerWithAReference) {
  LiveComponentsScope scope;
  VORBaseUnknown_var plain = Adopt(new TestExtension(nullptr));
  VORBaseUnknown_var first =
      Adopt(static_cast<VORIDibModificationRecorder*>(new TestRecordingFeature()));
  VORBaseUnknown_var second =
      Adopt(static_cast<VORIDibModificationRecorder*>(new TestRecordingFeature()));
  VORPathElement path(plain);
  path.AddChildElement(first);
  path.AddChildElement(second);

  VORBaseUnknown* found = path.FindElement(IID_VORIDibModificationRecorder);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(VORBaseUnknown::Identity(found), first.GetPointer());
  // The found pointer carries a reference that the caller has to give back. Without this call the
  // component would outlive its handle.
  found->Release();
  EXPECT_EQ(path.FindElement(IID_VORIDibPosition2D), nullptr);
}

TEST(VORPathElement, RemoveElementComparesIdentity) {
  LiveComponentsScope scope;
  VORBaseUnknown_var top = Adopt(new TestFeature("top"));
  VORBaseUnknown_var a = Adopt(new TestFeature("a"));
  VORBaseUnknown_var b = Adopt(new TestFeature("b"));
  VORBaseUnknown_var extensionOfA = Adopt(new TestExtension(a));
  VORBaseUnknown_var other = Adopt(new TestFeature("other"));
  struct Row {
    const char* label;
    VORBaseUnknown* removed;
    int sizeAfter;
    // The path is top, a, b, b before each removal. Removing b takes out both places, leaving size
    // 2 with a at the end. Removing a leaves top, b, b.
    VORBaseUnknown* last;
  } rows[] = {
      {"the component", a, 3, b},
      {"an extension of it", extensionOfA, 3, b},
      {"a component twice on the path", b, 2, a},
      {"a component not on the path", other, 4, b},
      {"null", nullptr, 4, b},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    VORPathElement path(top);
    path.AddChildElement(a);
    path.AddChildElement(b);
    path.AddChildElement(b);
    // A component that is not on the path, or null, leaves the path as it was, so callers need not
    // check first.
    path.RemoveElement(row.removed);
    EXPECT_EQ(path.GetSize(), row.sizeAfter);
    EXPECT_EQ(path[path.GetSize() - 1], row.last);
    EXPECT_EQ(path[0], top.GetPointer());
  }
}
