// Memory the runtime freed serves again, whichever thread freed it: many
// short-lived threads, and a thread that only releases what another one
// made, do not make the process grow; threads whose components outlive
// them leave next to nothing behind; and what a released document held
// goes back to the system.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PelmorphTestSupport.h"
#include "RuntimeTestSupport.h"
#include "VORIDif2DShapeAccess.h"

using runtimetest::ResidentBytes;
using runtimetest::RunInChild;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // freed memory is held back on purpose
#else
constexpr bool kSanitized = false;
#endif

// A document of `count` placed rectangles (each keeps its shape access tie).
VORIContainer_var Rectangles(int count) {
  VORIContainer_var container = VORFeatureContainer::New();
  for (int i = 0; i < count; ++i) {
    VORIDif2DShapeAccess_var shape =
        VORTakeHandedOut<VORBaseUnknown_var>(container->CreateFeature("DifRectangle", nullptr));
    if (shape) shape->SetPosition(VORMathPoint2D(i, i));
  }
  return container;
}

long ResidentAfter(const std::function<void()>& work) {
  const runtimetest::ChildResult child = RunInChild([&] {
    work();
    std::printf("%ld", ResidentBytes());
  });
  return child.status == 0 ? std::atol(child.out.c_str()) : -1;
}

// `threads` threads, four at a time, each making and releasing a document
// of `rectangles` rectangles.
void ShortThreads(int threads, int rectangles) {
  for (int t = 0; t < threads; t += 4) {
    std::vector<std::thread> wave;
    for (int k = 0; k < 4; ++k) wave.emplace_back([rectangles] { Rectangles(rectangles); });
    for (std::thread& thread : wave) thread.join();
  }
}

// `threads` threads, eight at a time, each making `rectangles` rectangles
// into `document` and ending while they live on.
void ThreadsThatLeaveRectangles(VORIContainer* document, int threads, int rectangles) {
  for (int t = 0; t < threads; t += 8) {
    std::vector<std::thread> wave;
    for (int k = 0; k < 8; ++k)
      wave.emplace_back([document, rectangles] {
        for (int i = 0; i < rectangles; ++i) {
          VORIDif2DShapeAccess_var shape = VORTakeHandedOut<VORBaseUnknown_var>(
              document->CreateFeature("DifRectangle", nullptr));
          if (shape) shape->SetPosition(VORMathPoint2D(i, i));
        }
      });
    for (std::thread& thread : wave) thread.join();
  }
}

// A producer making `rounds` documents of 1,000 rectangles and a consumer
// releasing each; `warm`, when given, gets the resident size after 50.
void HandOverDocuments(int rounds, long* warm) {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<VORIContainer_var> queue;
  std::thread consumer([&] {
    for (int r = 0; r < rounds; ++r) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return !queue.empty(); });
      VORIContainer_var document = std::move(queue.front());
      queue.pop_front();
      changed.notify_all();
      lock.unlock();
      document = VORIContainer_var();  // every feature released here
    }
  });
  for (int r = 0; r < rounds; ++r) {
    VORIContainer_var document = Rectangles(1000);
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return queue.size() < 2; });
    queue.push_back(std::move(document));
    changed.notify_all();
    if (warm && r == 50) *warm = ResidentBytes();
  }
  consumer.join();
}

}  // namespace

// The sanitizers' allocators hold freed memory back on purpose, so there
// the tests cannot measure what comes back; they run a tenth of the work
// and check what they can: nothing stays alive, and nothing is freed twice
// or used after it was freed, whichever thread frees it.

TEST(MemoryReturn, TwoThousandShortThreadsCostNoMoreThanTwiceOneThread) {
  constexpr int kThreads = 2000;
  constexpr int kRectangles = 200;
  if (kSanitized) {
    LiveComponentsScope live;
    ShortThreads(kThreads / 10, kRectangles);
    return;
  }
  const long oneThread = ResidentAfter([] {
    for (int t = 0; t < kThreads; ++t) Rectangles(kRectangles);
  });
  const long manyThreads = ResidentAfter([] { ShortThreads(kThreads, kRectangles); });
  ASSERT_GT(oneThread, 0);
  ASSERT_GT(manyThreads, 0);
  std::printf("resident: one thread %ld KiB, %d threads %ld KiB\n", oneThread / 1024, kThreads,
              manyThreads / 1024);
  EXPECT_LE(manyThreads, 2 * oneThread);
}

TEST(MemoryReturn, AThreadThatReleasesWhatAnotherMadeDoesNotHoardIt) {
  constexpr int kRounds = 400;
  if (kSanitized) {
    LiveComponentsScope live;
    HandOverDocuments(kRounds / 10, nullptr);
    return;
  }
  long warm = 0, end = 0;
  const runtimetest::ChildResult child = RunInChild([] {
    long warm = 0;
    HandOverDocuments(kRounds, &warm);
    std::printf("%ld %ld", warm, ResidentBytes());
  });
  ASSERT_EQ(child.status, 0) << child.err;
  ASSERT_EQ(std::sscanf(child.out.c_str(), "%ld %ld", &warm, &end), 2) << child.out;
  std::printf("resident after 50 documents %ld KiB, after 400 %ld KiB\n", warm / 1024, end / 1024);
  // Each document is about 0.5 MB; 350 more of them hoarded would be 175 MB.
  EXPECT_LE(end - warm, 16L * 1024 * 1024);
}

// Each thread that ends while what it made lives on hands the rest of its
// block of new memory to the next one: 2,000 such threads cost what one
// thread making the same rectangles costs.
TEST(MemoryReturn, ThreadsWhoseRectanglesOutliveThemLeaveNoMemoryBehind) {
  constexpr int kThreads = 2000;
  constexpr int kRectangles = 5;
  if (kSanitized) {
    LiveComponentsScope live;
    VORIContainer_var document = VORFeatureContainer::New();
    ThreadsThatLeaveRectangles(document, kThreads / 10, kRectangles);
    return;
  }
  // Measured while the document lives.
  auto residentWith = [](const std::function<VORIContainer_var()>& make) {
    const runtimetest::ChildResult child = RunInChild([&] {
      VORIContainer_var document = make();
      std::printf("%ld", ResidentBytes());
    });
    return child.status == 0 ? std::atol(child.out.c_str()) : -1;
  };
  const long oneThread = residentWith([] { return Rectangles(kThreads * kRectangles); });
  const long manyThreads = residentWith([] {
    VORIContainer_var document = VORFeatureContainer::New();
    ThreadsThatLeaveRectangles(document, kThreads, kRectangles);
    return document;
  });
  ASSERT_GT(oneThread, 0);
  ASSERT_GT(manyThreads, 0);
  std::printf("resident with the document: one thread %ld KiB, %d threads %ld KiB\n",
              oneThread / 1024, kThreads, manyThreads / 1024);
  // Before each thread's rest was handed on, 2,000 threads held 64 KiB
  // apiece, a page or more of it resident: 8 MB more.
  EXPECT_LE(manyThreads, oneThread + 2L * 1024 * 1024);
}

// A document of 200,000 rectangles (about 70 MB) released: most of the
// memory it took goes back to the system (what stays is the few megabytes
// the runtime keeps to serve again).
TEST(MemoryReturn, AReleasedDocumentGivesMostOfItsMemoryBack) {
  constexpr int kRectangles = 200000;
  if (kSanitized) {
    LiveComponentsScope live;
    Rectangles(kRectangles / 10);
    return;
  }
  const runtimetest::ChildResult child = RunInChild([] {
    const long start = ResidentBytes();
    VORIContainer_var document = Rectangles(kRectangles);
    const long made = ResidentBytes();
    document = VORIContainer_var();
    std::printf("%ld %ld %ld", start, made, ResidentBytes());
  });
  ASSERT_EQ(child.status, 0) << child.err;
  long start = 0, made = 0, released = 0;
  ASSERT_EQ(std::sscanf(child.out.c_str(), "%ld %ld %ld", &start, &made, &released), 3)
      << child.out;
  std::printf("resident: %ld KiB more with the document, %ld KiB more once it went\n",
              (made - start) / 1024, (released - start) / 1024);
  ASSERT_GT(made - start, 40L * 1024 * 1024);
  EXPECT_LE(released - start, (made - start) / 4);
}
