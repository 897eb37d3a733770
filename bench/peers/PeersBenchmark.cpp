// The host and the module against the libraries a user would otherwise
// pick: interface queries, references and attributes by name against
// GObject, the box of an arc against cairo, and the module's own paths
// (rectangle moves, boxes of shape lists, cloning of representations).
// After the run a summary prints each ratio next to its target.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ArcBoxReference.h"
#include "DibShapeRepServices.h"
#include "GObjectPeer.h"
#include "PeerOperations.h"
#include "PeerSummaryReporter.h"
#include "ShapeFixtures.h"
#include "VORDifArcBoundingBox.h"
#include "VORDifShapeServices.h"
#include "VORFeatureContainer.h"
#include "VORIContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORIDifRepresentationAccess.h"
#include "VORIDifRepresentationSetAccess.h"
#include "VORISpecAttrAccess.h"
#include "VOROMModule.h"
#include "VORSymbolInterfaces.h"

namespace {

constexpr std::size_t kArcCount = 1024;  // a power of two: the loops mask the index
constexpr unsigned kArcSeed = 20261222;
const long kListSizes[] = {1000, 10000, 100000, 1000000};
constexpr int kCloneSizeCount = 4;
const long kCloneSizes[kCloneSizeCount] = {100, 1000, 10000, 100000};

const std::vector<ArcSample>& Arcs() {
  static const std::vector<ArcSample> arcs = MakeRandomArcs(kArcCount, kArcSeed);
  return arcs;
}

// Fixtures are built on first use (the large ones before the first
// benchmark runs, see BuildLargeFixturesFirst) and kept to the end of the
// run: the library calls a benchmark function several times while it
// settles the iteration count, and none of them may pay for, or recycle,
// another's set-up. main() lets them go after the run.
struct RectangleFixture {
  ShapeDocument document;
  VORBaseUnknown_var rectangle;
  VORIDif2DShapeAccess_var linkedTie;  // keeps the tie linked on the feature
  VORISpecAttrAccess_var attributes;
  std::string error;
};

// The same rectangle in a document whose undo history is on, as the
// editor and imports into open documents run.
struct UndoFixture {
  ShapeDocument document;
  VORBaseUnknown_var rectangle;
  VORIDif2DShapeAccess_var linkedTie;
  VORIDibUndoHistory_var history;
  std::string error;
};

struct ArcFixture {
  ShapeDocument document;
  std::vector<VORBaseUnknown_var> arcs;
  std::string error;
};

struct ListFixture {
  ShapeDocument document;
  VORListValVORBaseUnknown_var shapes;
  VORListValVORBaseUnknown_var shuffled;  // the same shapes in a fixed random order
  double bytesPerShape = 0.0;
  std::string error;
};

std::unique_ptr<RectangleFixture> g_rectangle;
std::unique_ptr<UndoFixture> g_undo;
std::unique_ptr<ArcFixture> g_arcs;
std::unique_ptr<ListFixture> g_lists[4];
std::unique_ptr<ListFixture> g_recycledLists[2];
const long kRecycledSizes[2] = {1000, 1000000};
double g_bytesPerRectangle = std::nan("");
double g_bytesPerDrawnRectangle = std::nan("");

// Changes both sides journal before their journals are emptied: a history
// that grows without bound would measure the memory it takes instead.
constexpr int kJournalRun = 1024;

RectangleFixture& Rectangle() {
  if (g_rectangle) return *g_rectangle;
  g_rectangle = std::make_unique<RectangleFixture>();
  RectangleFixture& f = *g_rectangle;
  f.rectangle = f.document.Rectangle(10.0, 5.0, 4.0, 2.0, 0.0);
  if (!f.rectangle) {
    f.error = f.document.LastError();
    return f;
  }
  f.linkedTie = f.rectangle;
  f.attributes = f.rectangle;
  if (!f.linkedTie || !f.attributes) f.error = "the rectangle lacks its shape or attribute access";
  return f;
}

UndoFixture& RectangleWithUndo() {
  if (g_undo) return *g_undo;
  g_undo = std::make_unique<UndoFixture>();
  UndoFixture& f = *g_undo;
  f.rectangle = f.document.Rectangle(10.0, 5.0, 4.0, 2.0, 0.0);
  f.linkedTie = f.rectangle;
  f.history = VORBaseUnknown_var(f.document.Container());
  if (!f.rectangle || !f.linkedTie || !f.history) {
    f.error =
        f.rectangle ? "the rectangle or its document lacks an interface" : f.document.LastError();
    return f;
  }
  f.history->EnableUndo(true);
  return f;
}

ArcFixture& ArcFeatures() {
  if (g_arcs) return *g_arcs;
  g_arcs = std::make_unique<ArcFixture>();
  ArcFixture& f = *g_arcs;
  for (const ArcSample& arc : Arcs()) {
    VORBaseUnknown_var shape = f.document.ArcCircle(arc);
    if (!shape) {
      f.error = f.document.LastError();
      f.arcs.clear();
      return f;
    }
    f.arcs.push_back(shape);
  }
  return f;
}

// Makes `n` mixed shapes into `list`, and the same shapes in a fixed random
// order into `shuffled`; the host bytes they took per shape into
// `bytesPerShape`. False, with `error`, when a shape cannot be made.
bool MakeLists(ShapeDocument& document, long n, ListFixture& f) {
  const std::size_t before = HeapBytesInUse();
  for (long i = 0; i < n; ++i) {
    VORBaseUnknown_var shape = document.MixedShape(static_cast<std::size_t>(i));
    if (!shape) {
      f.error = document.LastError();
      return false;
    }
    f.shapes.Append(shape);
  }
  f.bytesPerShape = static_cast<double>(HeapBytesInUse() - before) / static_cast<double>(n);
  std::vector<long> order(static_cast<std::size_t>(n));
  for (long i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(kArcSeed));
  for (long position : order) f.shuffled.Append(f.shapes[static_cast<int>(position)]);
  return true;
}

void DrawOnce(const VORListValVORBaseUnknown_var& shapes) {
  double c1[2], c2[2], c3[2], c4[2];
  VORDifShapeServices::GetListOfShapeBoundingBox(shapes, c1, c2, c3, c4, 0);
}

ListFixture& ShapeList(int sizeIndex) {
  std::unique_ptr<ListFixture>& slot = g_lists[sizeIndex];
  if (slot) return *slot;
  slot = std::make_unique<ListFixture>();
  if (!MakeLists(slot->document, kListSizes[sizeIndex], *slot)) return *slot;
  // A shape makes the adapters its box needs the first time it is asked,
  // and they are cut from memory in the order the shapes are first asked.
  // One box in creation order, as a program draws a document it has just
  // built, makes them so before either benchmark walks the list, so that
  // the layout does not depend on which of the two runs first.
  DrawOnce(slot->shapes);
  return *slot;
}

// A list built in memory that held other features (as long as a session
// runs, documents come and go) and drawn first in a random order (a
// drawing of shapes made in another order): its shapes, and the adapters
// their boxes make, lie where the pool hands out blocks again.
ListFixture& RecycledList(int sizeIndex) {
  std::unique_ptr<ListFixture>& slot = g_recycledLists[sizeIndex];
  if (slot) return *slot;
  const long n = kRecycledSizes[sizeIndex];
  {
    ShapeDocument other;
    ListFixture drawn;
    if (MakeLists(other, n, drawn)) DrawOnce(drawn.shapes);
  }
  slot = std::make_unique<ListFixture>();
  if (MakeLists(slot->document, n, *slot)) DrawOnce(slot->shuffled);
  return *slot;
}

// Host memory of rectangles as a document holds them: created and placed
// through their tie and, with `drawn`, each asked for its box once, as a
// drawing does. Counted in a child process, whose heap and pools are the
// parent's at the fork and which runs nothing else, so that no block
// recycled from another benchmark hides a new one and no profile of the
// parent sees the census. NaN when the child could not count.
double CountRectangleBytes(bool drawn) {
  constexpr int kCount = 100000;
  int fds[2];
  if (pipe(fds) != 0) return std::nan("");
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    double bytes = std::nan("");
    const std::size_t before = HeapBytesInUse();
    {
      ShapeDocument document;
      int made = 0;
      const VORMathTransformation2D identity;
      for (; made < kCount; ++made) {
        VORBaseUnknown_var rectangle = document.Rectangle(made, -made, 4.0, 2.0, 0.0);
        if (!rectangle) break;
        if (!drawn) continue;
        VORMathPoint2D corners[4];
        OpArcBoxFromFeature(rectangle, identity, corners);  // the box of any shape
      }
      if (made == kCount) bytes = static_cast<double>(HeapBytesInUse() - before) / kCount;
    }
    ssize_t written = write(fds[1], &bytes, sizeof bytes);
    _exit(written == sizeof bytes ? 0 : 1);
  }
  close(fds[1]);
  double bytes = std::nan("");
  if (child < 0 || read(fds[0], &bytes, sizeof bytes) != sizeof bytes) bytes = std::nan("");
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return bytes;
}

bool SkipUnless(benchmark::State& state, const std::string& error) {
  if (error.empty()) return false;
  state.SkipWithError(error.c_str());
  return true;
}

// --- 1. Interface query, then release ---------------------------------------

void QueryAndRelease(benchmark::State& state, const IID& iid, bool expectHit) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORBaseUnknown* feature = f.rectangle;
  void* probe = nullptr;
  if (SUCCEEDED(feature->QueryInterface(iid, &probe)) != expectHit) {
    state.SkipWithError(expectHit ? "the rectangle lacks the interface" : "the query did not miss");
    return;
  }
  if (probe) static_cast<VORBaseUnknown*>(probe)->Release();
  for (auto _ : state) OpQueryAndRelease(feature, iid);
}

void QueryTieLinked(benchmark::State& state) {
  QueryAndRelease(state, IID_VORIDif2DShapeAccess, true);
}
void QueryAdapterKept(benchmark::State& state) {
  QueryAndRelease(state, IID_VORIDifBoundingBoxAccess, true);
}
void QueryMiss(benchmark::State& state) {
  QueryAndRelease(state, IID_VORIDifArcCircleAccess, false);
}

void GObjectQuery(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  const GType box = PeerBoxGetType();
  for (auto _ : state) OpGObjectPeekRefUnref(object, box);
  g_object_unref(object);
}

void GObjectPeekHit(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  const GType iface = PeerBoxGetType();
  if (!OpGObjectPeek(object, iface))
    state.SkipWithError("PeerShape lacks PeerBox");
  else
    for (auto _ : state) benchmark::DoNotOptimize(OpGObjectPeek(object, iface));
  g_object_unref(object);
}

// Called as the host's miss is: the query and, had it found something,
// its release, one out-of-line call per iteration.
void GObjectPeekMiss(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  const GType iface = PeerOtherGetType();
  if (OpGObjectPeek(object, iface))
    state.SkipWithError("the peek did not miss");
  else
    for (auto _ : state) OpGObjectPeekRefUnref(object, iface);
  g_object_unref(object);
}

// --- 2. References ----------------------------------------------------------

void RefCount(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORBaseUnknown* feature = f.rectangle;
  for (auto _ : state) OpAddRefRelease(feature);
}

void GObjectRefCount(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  for (auto _ : state) OpGObjectRefUnref(object);
  g_object_unref(object);
}

// --- 3. A real attribute by name --------------------------------------------

void RealAttribute(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORISpecAttrAccess* access = f.attributes;
  double value = 1.0;
  for (auto _ : state) {
    double read = OpRealAttributeByName(access, value);
    benchmark::DoNotOptimize(read);
    value += 1.0;
  }
  if (access->ReadRealAttribute(f.attributes->LookupAttributeKey("width"), 1) != value - 1.0)
    state.SkipWithError("the width read back is not the width written");
}

// The form a GLib caller that reuses its GValue writes.
void GObjectPropertyValue(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_DOUBLE);
  double width = 1.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OpGObjectPropertyByName(object, &value, width));
    width += 1.0;
  }
  if (OpGObjectPropertyByName(object, &value, 7.0) != 7.0)
    state.SkipWithError("the width read back is not the width written");
  g_value_unset(&value);
  g_object_unref(object);
}

// The varargs form, which collects a GValue on every call.
void GObjectPropertyVarargs(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  double value = 1.0;
  for (auto _ : state) {
    double read = 0.0;
    g_object_set(object, "width", value, nullptr);
    g_object_get(object, "width", &read, nullptr);
    benchmark::DoNotOptimize(read);
    value += 1.0;
  }
  g_object_unref(object);
}

// --- 4. The box of an arc ---------------------------------------------------

void ArcBoxRoutine(benchmark::State& state) {
  const std::vector<ArcSample>& arcs = Arcs();
  std::size_t i = 0;
  for (auto _ : state) {
    const ArcSample& arc = arcs[i++ & (kArcCount - 1)];
    VORMathPoint2D c1, c2, c3, c4;
    ComputeArcBoundingBox(arc.start, arc.end, arc.radius, arc.radius, c1, c2, c3, c4);
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(c4);
  }
}

// The box of each of `arcs` in turn, by `Box` (one of the measured
// operations of PeerOperations.h).
template <auto Box, class Arcs>
void BoxEachArc(benchmark::State& state, const Arcs& arcs) {
  const VORMathTransformation2D identity;
  std::size_t i = 0;
  for (auto _ : state) {
    VORMathPoint2D corners[4];
    Box(arcs[i++ & (kArcCount - 1)], identity, corners);
    benchmark::DoNotOptimize(corners);
  }
}

void ArcBoxFeature(benchmark::State& state) {
  ArcFixture& f = ArcFeatures();
  if (SkipUnless(state, f.error)) return;
  BoxEachArc<OpArcBoxFromFeature>(state, f.arcs);
}

// The same arcs as GObject arcs made by `make`, each with its own instance.
template <class Make>
std::vector<GObject*> GObjectArcsMadeBy(Make make) {
  std::vector<GObject*> made;
  for (const ArcSample& arc : Arcs()) made.push_back(make(arc));
  return made;
}

// The same arcs as PeerArcs.
const std::vector<GObject*>& GObjectArcs() {
  static const std::vector<GObject*> arcs = GObjectArcsMadeBy(
      [](const ArcSample& arc) { return PeerArcNew(arc.start, arc.end, arc.radius); });
  return arcs;
}

void ArcBoxGObject(benchmark::State& state) { BoxEachArc<OpGObjectArcBox>(state, GObjectArcs()); }

// The same arcs as PeerNamedArcs, whose box takes the module's steps by
// name: the height 2r and the radius parameter 0.5, as the module keeps a
// circle.
const std::vector<GObject*>& GObjectNamedArcs() {
  static const std::vector<GObject*> arcs = GObjectArcsMadeBy([](const ArcSample& arc) {
    return PeerNamedArcNew(arc.start, arc.end, 2 * arc.radius, 0.5);
  });
  return arcs;
}

void ArcBoxGObjectNamed(benchmark::State& state) {
  BoxEachArc<OpGObjectNamedArcBox>(state, GObjectNamedArcs());
}

void ArcBoxCairo(benchmark::State& state) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  const std::vector<ArcSample>& arcs = Arcs();
  std::size_t i = 0;
  for (auto _ : state) {
    ArcBox box = CairoArcBox(cr, arcs[i++ & (kArcCount - 1)]);
    benchmark::DoNotOptimize(box);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

struct ArcDeviations {
  double routine = std::nan(""), feature = std::nan(""), gobject = std::nan(""),
         named = std::nan(""), cairo = std::nan("");
};

// Largest deviation of each side from the exact box over all the arcs.
ArcDeviations MeasureArcDeviations() {
  ArcDeviations d;
  const std::vector<ArcSample>& arcs = Arcs();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(surface);
  d.cairo = 0.0;
  for (const ArcSample& arc : arcs)
    d.cairo = std::fmax(d.cairo, BoxDeviation(CairoArcBox(cr, arc), ExactArcBox(arc)));
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  d.routine = 0.0;
  for (const ArcSample& arc : arcs) {
    VORMathPoint2D c1, c2, c3, c4;
    ComputeArcBoundingBox(arc.start, arc.end, arc.radius, arc.radius, c1, c2, c3, c4);
    d.routine = std::fmax(d.routine, BoxDeviation({c1.x, c1.y, c4.x, c4.y}, ExactArcBox(arc)));
  }
  const VORMathTransformation2D identity;
  d.gobject = 0.0;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    VORMathPoint2D c[4];
    OpGObjectArcBox(GObjectArcs()[i], identity, c);
    d.gobject =
        std::fmax(d.gobject, BoxDeviation({c[0].x, c[0].y, c[3].x, c[3].y}, ExactArcBox(arcs[i])));
  }
  d.named = 0.0;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    VORMathPoint2D c[4];
    OpGObjectNamedArcBox(GObjectNamedArcs()[i], identity, c);
    d.named =
        std::fmax(d.named, BoxDeviation({c[0].x, c[0].y, c[3].x, c[3].y}, ExactArcBox(arcs[i])));
  }
  ArcFixture& f = ArcFeatures();
  if (f.error.empty()) {
    d.feature = 0.0;
    for (std::size_t i = 0; i < arcs.size(); ++i) {
      VORMathPoint2D c[4] = {VORMathPoint2D(NAN, NAN), VORMathPoint2D(NAN, NAN),
                             VORMathPoint2D(NAN, NAN), VORMathPoint2D(NAN, NAN)};
      OpArcBoxFromFeature(f.arcs[i], identity, c);
      d.feature = std::fmax(d.feature,
                            BoxDeviation({c[0].x, c[0].y, c[3].x, c[3].y}, ExactArcBox(arcs[i])));
      if (std::isnan(c[0].x)) {
        d.feature = std::nan("");
        break;
      }
    }
  }
  return d;
}

// --- 5. Moving a rectangle through its tie, with the change announced -------

void RectangleSetPosition(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORIDif2DShapeAccess* tie = f.linkedTie;
  double x = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OpSetPosition(tie, x));
    x += 1.0;
  }
}

void RectangleSetWidth(benchmark::State& state) {
  RectangleFixture& f = Rectangle();
  if (SkipUnless(state, f.error)) return;
  VORIDif2DShapeAccess* tie = f.linkedTie;
  double width = 4.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OpSetWidth(tie, width));
    width = width < 1000.0 ? width + 1.0 : 4.0;
  }
}

// With the undo history on: each move journals its change, and every
// kJournalRun moves the history is dropped (turned off and on again), as
// its peer empties its journal.
void RectangleUndoMove(benchmark::State& state, HRESULT (*move)(VORIDif2DShapeAccess*, double)) {
  UndoFixture& f = RectangleWithUndo();
  if (SkipUnless(state, f.error)) return;
  VORIDif2DShapeAccess* tie = f.linkedTie;
  VORIDibUndoHistory* history = f.history;
  history->EnableUndo(false);  // what an earlier run of this benchmark journaled
  history->EnableUndo(true);
  double value = 4.0;
  int run = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(move(tie, value));
    value = value < 1000.0 ? value + 1.0 : 4.0;
    if (++run == kJournalRun) {
      run = 0;
      history->EnableUndo(false);
      history->EnableUndo(true);
    }
  }
  if (history->CountUndoSteps() != static_cast<int>(state.iterations() % kJournalRun))
    state.SkipWithError("the history did not journal every move");
}
void RectangleSetPositionUndo(benchmark::State& state) { RectangleUndoMove(state, OpSetPosition); }
void RectangleSetWidthUndo(benchmark::State& state) { RectangleUndoMove(state, OpSetWidth); }

// The GObject application's way: a typed setter that announces its change
// with g_object_notify_by_pspec, one "notify" handler that journals it.
void GObjectTypedMove(benchmark::State& state, void (*move)(GObject*, double)) {
  GObject* object = PeerShapeNew(1.0);
  PeerUndoJournal journal = PeerUndoJournalNew();
  PeerUndoJournalWatch(&journal, object);
  double value = 4.0;
  int run = 0;
  for (auto _ : state) {
    move(object, value);
    value = value < 1000.0 ? value + 1.0 : 4.0;
    if (++run == kJournalRun) {
      run = 0;
      PeerUndoJournalClear(&journal);
    }
  }
  if (PeerUndoJournalLength(&journal) != state.iterations() % kJournalRun)
    state.SkipWithError("the handler did not journal every move");
  PeerUndoJournalFree(&journal);
  g_object_unref(object);
}
void GObjectTypedSetPosition(benchmark::State& state) {
  GObjectTypedMove(state, OpGObjectTypedSetPosition);
}
void GObjectTypedSetWidth(benchmark::State& state) {
  GObjectTypedMove(state, OpGObjectTypedSetWidth);
}

void CountNotification(GObject*, GParamSpec*, gpointer counter) { ++*static_cast<long*>(counter); }

// A GObject property write that announces itself to one connected handler,
// as the tie's setters announce theirs to the undo history.
void GObjectSetWidthNotified(benchmark::State& state) {
  GObject* object = PeerShapeNew(1.0);
  long notified = 0;
  g_signal_connect(object, "notify::width", G_CALLBACK(CountNotification), &notified);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_DOUBLE);
  double width = 4.0;
  for (auto _ : state) {
    OpGObjectSetWidth(object, &value, width);
    width = width < 1000.0 ? width + 1.0 : 4.0;
  }
  if (notified != static_cast<long>(state.iterations()))
    state.SkipWithError("the handler did not see every write");
  g_value_unset(&value);
  g_object_unref(object);
}

// --- 6. The box of a list of shapes -----------------------------------------

// The box of the list of `f`, over and over. In creation order the list
// walks the features in the order they lie in memory; shuffled, it visits
// the same features in a fixed random order.
void BoxOfList(benchmark::State& state, const ListFixture& f, bool shuffled) {
  const VORListValVORBaseUnknown_var& shapes = shuffled ? f.shuffled : f.shapes;
  double c1[2], c2[2], c3[2], c4[2];
  for (auto _ : state) {
    VORDifShapeServices::GetListOfShapeBoundingBox(shapes, c1, c2, c3, c4, 0);
    benchmark::DoNotOptimize(c1);
    benchmark::DoNotOptimize(c4);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void ListOfShapeBoundingBox(benchmark::State& state, bool shuffled) {
  ListFixture& f = ShapeList(static_cast<int>(state.range(1)));
  if (SkipUnless(state, f.error)) return;
  BoxOfList(state, f, shuffled);
  state.counters["host_bytes_per_shape"] = f.bytesPerShape;
}
void ListBoxInOrder(benchmark::State& state) { ListOfShapeBoundingBox(state, false); }
void ListBoxShuffled(benchmark::State& state) { ListOfShapeBoundingBox(state, true); }

void RecycledListBox(benchmark::State& state, bool shuffled) {
  ListFixture& f = RecycledList(static_cast<int>(state.range(1)));
  if (SkipUnless(state, f.error)) return;
  BoxOfList(state, f, shuffled);
}
void RecycledListBoxInOrder(benchmark::State& state) { RecycledListBox(state, false); }
void RecycledListBoxShuffled(benchmark::State& state) { RecycledListBox(state, true); }

// --- 7. Cloning of representations ------------------------------------------

struct RepresentationSet {
  ShapeDocument document;
  VORBaseUnknown_var set;
  std::string error;
};

std::unique_ptr<RepresentationSet> MakeRepresentationSet(long shapes) {
  auto r = std::make_unique<RepresentationSet>();
  r->set = r->document.RepresentationSet(shapes);
  if (!r->set) r->error = r->document.LastError();
  return r;
}

std::unique_ptr<RepresentationSet> g_cloneSources[kCloneSizeCount];

void CloneRepresentations(benchmark::State& state) {
  const int sizeIndex = static_cast<int>(state.range(1));
  std::unique_ptr<RepresentationSet>& source = g_cloneSources[sizeIndex];
  if (!source) source = MakeRepresentationSet(state.range(0));
  if (SkipUnless(state, source->error)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<ShapeDocument>();
    VORBaseUnknown_var targetSet = target->Create("DifCompBaseRepresentation");
    state.ResumeTiming();
    HRESULT r = DibShapeRepServices::CloneRepresentations(source->set, targetSet);
    state.PauseTiming();
    if (FAILED(r)) {
      state.SkipWithError("CloneRepresentations failed");
      break;
    }
    targetSet = VORBaseUnknown_var();
    target.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// --- Summary ----------------------------------------------------------------

struct LoadAverage {
  double one = std::nan(""), five = std::nan(""), fifteen = std::nan("");
};

LoadAverage ReadLoadAverage() {
  LoadAverage load;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf %lf %lf", &load.one, &load.five, &load.fifteen) != 3) load = {};
    std::fclose(f);
  }
  return load;
}

const char* Verdict(double value, double target) {
  return std::isnan(value) ? "not run" : value <= target ? "met" : "MISSED";
}

// One row: host and peer time per operation and their ratio, against a
// target (or, when `target` is infinite, marked informative: the two sides
// do not do the same work). The line begins with `label`, so that the row
// can be read back by its words.
void PrintRatio(const PeerSummaryReporter& report, const char* label, const std::string& host,
                const std::string& peer, double target) {
  const double h = report.NanosecondsPerIteration(host);
  const double p = report.NanosecondsPerIteration(peer);
  const double ratio = h / p;
  if (std::isinf(target))
    std::printf("%-58s %9.2f ns %9.2f ns %8.3fx  (informative)\n", label, h, p, ratio);
  else
    std::printf("%-58s %9.2f ns %9.2f ns %8.3fx  <= %.2fx  %s\n", label, h, p, ratio, target,
                Verdict(ratio, target));
}

// Per-shape times of a family over its sizes; the spread is slowest over
// fastest, less one.
double PrintPerShape(const PeerSummaryReporter& report, const char* family, const long* sizes,
                     int count, std::vector<double>* perShapeOut = nullptr) {
  double fastest = INFINITY, slowest = 0.0;
  for (int i = 0; i < count; ++i) {
    const long n = sizes[i];
    const double perShape =
        report.NanosecondsPerIteration(std::string(family) + "/" + std::to_string(n) + "/" +
                                       std::to_string(i)) /
        static_cast<double>(n);
    std::printf(" %ld: %.1f ns%s", n, perShape, i + 1 < count ? "," : "\n");
    fastest = std::isnan(perShape) ? std::nan("") : std::min(fastest, perShape);
    slowest = std::isnan(perShape) ? std::nan("") : std::max(slowest, perShape);
    if (perShapeOut) perShapeOut->push_back(perShape);
  }
  return slowest / fastest - 1.0;
}

void PrintSummary(const PeerSummaryReporter& report, const ArcDeviations& deviations,
                  const LoadAverage& before, const LoadAverage& after) {
  std::printf("\nPeers summary (host / peer, time per operation, medians)\n");
  std::printf("cpu: %s, family %s, model %s\n", LineOf("/proc/cpuinfo", "model name").c_str(),
              LineOf("/proc/cpuinfo", "cpu family").c_str(),
              LineOf("/proc/cpuinfo", "model\t").c_str());
  std::printf("load average (1, 5, 15 min): %.2f %.2f %.2f before the run, %.2f %.2f %.2f after\n",
              before.one, before.five, before.fifteen, after.one, after.five, after.fifteen);
  std::printf("%-58s %12s %12s %9s  %s\n", "row", "host", "peer", "ratio", "target");
  PrintRatio(report, "query tie-bound, linked vs peek+ref+unref", "Query/TieLinked/Pelmorph",
             "Query/PeekRefUnref/GObject", 0.8);
  PrintRatio(report, "query miss vs peek returning NULL", "Query/Miss/Pelmorph",
             "Query/PeekMiss/GObject", 1.0);
  PrintRatio(report, "query adapter, kept and reused vs peek+ref+unref",
             "Query/AdapterKept/Pelmorph", "Query/PeekRefUnref/GObject", 2.5);
  PrintRatio(report, "query tie-bound vs peek alone, no reference", "Query/TieLinked/Pelmorph",
             "Query/Peek/GObject", INFINITY);
  PrintRatio(report, "AddRef+Release vs ref+unref", "RefCount/Pelmorph", "RefCount/GObject", 1.0);
  PrintRatio(report, "attribute by name with a key looked up on each access",
             "RealAttribute/Pelmorph", "RealAttribute/GObjectValue", 0.5);
  PrintRatio(report, "attribute by name vs g_object_set/get, varargs", "RealAttribute/Pelmorph",
             "RealAttribute/GObjectVarargs", INFINITY);
  PrintRatio(report, "SetPosition, undo on, vs typed set+notify", "RectangleTie/SetPositionUndo",
             "RectangleTie/GObjectTypedSetPosition", 1.0);
  PrintRatio(report, "SetWidth, undo on, vs typed set+notify", "RectangleTie/SetWidthUndo",
             "RectangleTie/GObjectTypedSetWidth", 1.0);
  PrintRatio(report, "SetPosition, undo off, vs set_property by name", "RectangleTie/SetPosition",
             "RectangleTie/GObjectNotified", INFINITY);
  PrintRatio(report, "SetWidth, undo off, vs set_property by name", "RectangleTie/SetWidth",
             "RectangleTie/GObjectNotified", INFINITY);
  PrintRatio(report, "arc box from the feature vs GObject nested steps", "ArcBox/Feature/Pelmorph",
             "ArcBox/GObjectNamed", 0.6);
  PrintRatio(report, "arc box from the feature vs GObject arc", "ArcBox/Feature/Pelmorph",
             "ArcBox/GObject", 3.0);
  PrintRatio(report, "arc box from the feature vs cairo", "ArcBox/Feature/Pelmorph", "ArcBox/Cairo",
             INFINITY);
  PrintRatio(report, "arc box, bare routine vs cairo", "ArcBox/Routine/Pelmorph", "ArcBox/Cairo",
             INFINITY);
  std::printf(
      "arc box, largest deviation from the exact box over %zu arcs: routine %.3g "
      "(target <= 1e-12: %s), feature %.3g, GObject arc %.3g, GObject nested steps %.3g, "
      "cairo %.3g\n",
      kArcCount, deviations.routine, Verdict(deviations.routine, 1e-12), deviations.feature,
      deviations.gobject, deviations.named, deviations.cairo);
  std::printf("list box in order, time per shape:");
  std::vector<double> inOrder, shuffled, recycledInOrder, recycledShuffled;
  const double spread = PrintPerShape(report, "ListBox/InOrder", kListSizes, 4, &inOrder);
  std::printf("list box in order, spread %.1f%% (target <= 25%%: %s)\n", spread * 100.0,
              Verdict(spread, 0.25));
  std::printf("list box shuffled, time per shape:");
  PrintPerShape(report, "ListBox/Shuffled", kListSizes, 4, &shuffled);
  const double shuffledRatio = shuffled[3] / inOrder[0];
  std::printf("list box fresh, shuffled at %ld / in order at %ld: %.2fx (target <= 2.0x: %s)\n",
              kListSizes[3], kListSizes[0], shuffledRatio, Verdict(shuffledRatio, 2.0));
  std::printf("list box recycled, in order, time per shape:");
  PrintPerShape(report, "ListBox/RecycledInOrder", kRecycledSizes, 2, &recycledInOrder);
  std::printf("list box recycled, shuffled, time per shape:");
  PrintPerShape(report, "ListBox/RecycledShuffled", kRecycledSizes, 2, &recycledShuffled);
  const double recycledRatio = recycledShuffled[1] / recycledInOrder[0];
  std::printf("list box recycled, shuffled at %ld / in order at %ld: %.2fx (target <= 2.5x: %s)\n",
              kRecycledSizes[1], kRecycledSizes[0], recycledRatio, Verdict(recycledRatio, 2.5));
  std::printf("host bytes per shape of the mixed lists:");
  for (int i = 0; i < 4; ++i)
    std::printf(" %.0f", g_lists[i] ? g_lists[i]->bytesPerShape : std::nan(""));
  std::printf("\nhost bytes per drawn rectangle %.0f (target <= 260: %s)\n",
              g_bytesPerDrawnRectangle, Verdict(g_bytesPerDrawnRectangle, 260.0));
  std::printf("host bytes per placed rectangle %.0f (its box never asked; informative)\n",
              g_bytesPerRectangle);
  std::printf("CloneRepresentations, time per shape:");
  const double cloneSpread =
      PrintPerShape(report, "CloneRepresentations", kCloneSizes, kCloneSizeCount);
  std::printf("CloneRepresentations, spread %.1f%% (target <= 25%%: %s)\n", cloneSpread * 100.0,
              Verdict(cloneSpread, 0.25));
}

// Whether the run's filter selects the benchmark `name` (as the library
// reads it: a regular expression searched for, "-" in front negating it).
bool Selected(const std::string& name) {
  std::string filter = benchmark::GetBenchmarkFilter();
  bool negated = !filter.empty() && filter[0] == '-';
  if (negated) filter.erase(0, 1);
  if (filter.empty() || filter == "all") filter = ".";
  try {
    return std::regex_search(name, std::regex(filter)) != negated;
  } catch (const std::regex_error&) {
    return true;  // the library reports the filter; build what may run
  }
}

// The lists and the sets to clone are built before any benchmark runs,
// each in fresh memory. Built on first use, a list made after the cloning
// rows would be cut from the blocks those freed, in the order they were
// freed, and the in-order walk would measure that order instead of the
// one the list was made in.
void BuildLargeFixturesFirst() {
  for (int i = 0; i < 4; ++i) {
    const std::string size = "/" + std::to_string(kListSizes[i]) + "/" + std::to_string(i);
    if (Selected("ListBox/InOrder" + size) || Selected("ListBox/Shuffled" + size)) ShapeList(i);
  }
  for (int i = 0; i < kCloneSizeCount; ++i) {
    const std::string name =
        "CloneRepresentations/" + std::to_string(kCloneSizes[i]) + "/" + std::to_string(i);
    if (Selected(name) && !g_cloneSources[i])
      g_cloneSources[i] = MakeRepresentationSet(kCloneSizes[i]);
  }
  // Last: these are to be made in memory other features held.
  for (int i = 0; i < 2; ++i) {
    const std::string size = "/" + std::to_string(kRecycledSizes[i]) + "/" + std::to_string(i);
    if (Selected("ListBox/RecycledInOrder" + size) || Selected("ListBox/RecycledShuffled" + size))
      RecycledList(i);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  std::string error;
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  const LoadAverage loadBefore = ReadLoadAverage();
  g_bytesPerRectangle = CountRectangleBytes(false);
  g_bytesPerDrawnRectangle = CountRectangleBytes(true);

  benchmark::RegisterBenchmark("Query/TieLinked/Pelmorph", QueryTieLinked);
  benchmark::RegisterBenchmark("Query/AdapterKept/Pelmorph", QueryAdapterKept);
  benchmark::RegisterBenchmark("Query/Miss/Pelmorph", QueryMiss);
  benchmark::RegisterBenchmark("Query/PeekRefUnref/GObject", GObjectQuery);
  benchmark::RegisterBenchmark("Query/Peek/GObject", GObjectPeekHit);
  benchmark::RegisterBenchmark("Query/PeekMiss/GObject", GObjectPeekMiss);
  benchmark::RegisterBenchmark("RefCount/Pelmorph", RefCount);
  benchmark::RegisterBenchmark("RefCount/GObject", GObjectRefCount);
  benchmark::RegisterBenchmark("RealAttribute/Pelmorph", RealAttribute);
  benchmark::RegisterBenchmark("RealAttribute/GObjectValue", GObjectPropertyValue);
  benchmark::RegisterBenchmark("RealAttribute/GObjectVarargs", GObjectPropertyVarargs);
  benchmark::RegisterBenchmark("ArcBox/Routine/Pelmorph", ArcBoxRoutine);
  benchmark::RegisterBenchmark("ArcBox/Feature/Pelmorph", ArcBoxFeature);
  benchmark::RegisterBenchmark("ArcBox/GObject", ArcBoxGObject);
  benchmark::RegisterBenchmark("ArcBox/GObjectNamed", ArcBoxGObjectNamed);
  benchmark::RegisterBenchmark("ArcBox/Cairo", ArcBoxCairo);
  benchmark::RegisterBenchmark("RectangleTie/SetPosition", RectangleSetPosition);
  benchmark::RegisterBenchmark("RectangleTie/SetWidth", RectangleSetWidth);
  benchmark::RegisterBenchmark("RectangleTie/GObjectNotified", GObjectSetWidthNotified);
  benchmark::RegisterBenchmark("RectangleTie/SetPositionUndo", RectangleSetPositionUndo);
  benchmark::RegisterBenchmark("RectangleTie/SetWidthUndo", RectangleSetWidthUndo);
  benchmark::RegisterBenchmark("RectangleTie/GObjectTypedSetPosition", GObjectTypedSetPosition);
  benchmark::RegisterBenchmark("RectangleTie/GObjectTypedSetWidth", GObjectTypedSetWidth);
  for (int i = 0; i < 4; ++i) {
    benchmark::RegisterBenchmark("ListBox/InOrder", ListBoxInOrder)
        ->Args({kListSizes[i], i})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ListBox/Shuffled", ListBoxShuffled)
        ->Args({kListSizes[i], i})
        ->Unit(benchmark::kMicrosecond);
  }
  for (int i = 0; i < 2; ++i) {
    benchmark::RegisterBenchmark("ListBox/RecycledInOrder", RecycledListBoxInOrder)
        ->Args({kRecycledSizes[i], i})
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ListBox/RecycledShuffled", RecycledListBoxShuffled)
        ->Args({kRecycledSizes[i], i})
        ->Unit(benchmark::kMicrosecond);
  }
  for (int i = 0; i < kCloneSizeCount; ++i)
    benchmark::RegisterBenchmark("CloneRepresentations", CloneRepresentations)
        ->Args({kCloneSizes[i], i})
        ->Unit(benchmark::kMicrosecond);

  BuildLargeFixturesFirst();
  PeerSummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const ArcDeviations deviations = MeasureArcDeviations();
  PrintSummary(reporter, deviations, loadBefore, ReadLoadAverage());
  std::fflush(stdout);

  g_rectangle.reset();
  g_undo.reset();
  g_arcs.reset();
  for (auto& list : g_lists) list.reset();
  for (auto& list : g_recycledLists) list.reset();
  for (auto& source : g_cloneSources) source.reset();
  benchmark::Shutdown();
  return 0;
}
