// Runs one measured operation of the peer benchmarks a given number of
// times, after a warm-up pass, inside one out-of-line loop, so that
// callgrind can count its instructions per call:
//
//   valgrind --tool=callgrind --toggle-collect='*CountedLoop*'
//       build/bench/bin/pelmorph_peers_counts arc-box 10000
//
// and divide the instructions collected by the count. "list-box" and
// "list-box-shuffled" ask for the box of a list of `COUNT` mixed shapes
// (in creation order, or in a fixed random order) twice and count the
// second time; with callgrind's --cache-sim=yes the misses divided by the
// count are the cache lines a shape costs. "clone" clones a representation
// set of `COUNT` rectangles into a new document twice and counts the
// second time (the first one's clones freed before it).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ArcBoxReference.h"
#include "DibShapeRepServices.h"
#include "GObjectPeer.h"
#include "PeerOperations.h"
#include "ShapeFixtures.h"
#include "VORDifShapeServices.h"
#include "VORFeatureContainer.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORISpecAttrAccess.h"
#include "VOROMModule.h"

namespace {

// Kept out of line so that the function has a symbol of its own for the collect pattern to match.
// The call through std::function is counted as part of each operation; the "nothing" operation
// shows how much that is. A count of zero or less runs nothing.
__attribute__((noinline)) void CountedLoop(const std::function<void(long)>& op, long count) {
  for (long i = 0; i < count; ++i) op(i);
}

// The 2 becomes the exit code of main, both for a missing operation and for a name that no branch
// matches.
int Usage() {
  std::fprintf(stderr,
               "usage: pelmorph_peers_counts OPERATION [COUNT]\n"
               "operations: nothing query-tie query-adapter query-miss gobject-query gobject-peek\n"
               "            gobject-miss attribute gobject-attribute arc-box gobject-arc-box\n"
               "            gobject-named-arc-box set-position set-width gobject-set-width\n"
               "            set-position-undo set-width-undo (every 1024 calls the history\n"
               "            dropped) gobject-typed-set-position gobject-typed-set-width\n"
               "            list-box list-box-shuffled (COUNT: shapes in the list)\n"
               "            clone (COUNT: rectangles in the representation)\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string name = argv[1];
  // atol gives 0 for text that is not a number, and the counted loop of the single operations then
  // makes no calls.
  const long count = argc > 2 ? std::atol(argv[2]) : 10000;
  std::string error;
  // Comes before the first ShapeDocument, since the features are made with the module's code.
  if (!VORModuleLoader::Load(PELMORPH_MODULE_PATH, &error)) {
    std::fprintf(stderr, "cannot load the module: %s\n", error.c_str());
    return 2;
  }
  if (name == "clone") {
    ShapeDocument source;
    VORBaseUnknown_var set = source.RepresentationSet(count);
    if (!set) {
      std::fprintf(stderr, "cannot make the representation: %s\n", source.LastError().c_str());
      return 1;
    }
    // Written by the lambda through its reference, because the operation type returns void.
    HRESULT result = S_OK;
    auto target = std::make_unique<ShapeDocument>();
    VORBaseUnknown_var targetSet = target->Create("DifCompBaseRepresentation");
    // Captures targetSet by reference, so the second call clones into whatever set the variable
    // holds by then.
    const std::function<void(long)> clone = [&](long) {
      result = DibShapeRepServices::CloneRepresentations(set, targetSet);
    };
    clone(0);  // the memory of a first clone made, and freed below
    // Drops this reference to the clones before their document goes. The assignment below
    // constructs the new document first and destroys the old one after it; both happen before the
    // counted clone.
    targetSet = VORBaseUnknown_var();
    target = std::make_unique<ShapeDocument>();
    targetSet = target->Create("DifCompBaseRepresentation");
    // One call, whatever COUNT is: COUNT is the number of rectangles inside that call, so dividing
    // by it gives the cost per rectangle. A failed first clone skips the loop and is reported
    // below.
    if (SUCCEEDED(result)) CountedLoop(clone, 1);
    if (FAILED(result)) {
      std::fprintf(stderr, "cloning failed\n");
      return 1;
    }
    std::printf("clone: one clone of %ld rectangles\n", count);
    return 0;
  }
  if (name == "list-box" || name == "list-box-shuffled") {
    ShapeDocument shapes;
    VORListValVORBaseUnknown_var list;
    for (long i = 0; i < count; ++i) {
      VORBaseUnknown_var shape = shapes.MixedShape(static_cast<std::size_t>(i));
      if (!shape) {
        std::fprintf(stderr, "cannot make the shapes: %s\n", shapes.LastError().c_str());
        return 1;
      }
      list.Append(shape);
    }
    if (name == "list-box-shuffled") {
      std::vector<int> order(static_cast<std::size_t>(count));
      // Positions start at 1, as the list's index does: three shapes give 1, 2, 3 before the
      // shuffle.
      for (long i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = static_cast<int>(i + 1);
      // The fixed seed gives the same order on every run with the same standard library, so that
      // counts can be compared.
      std::shuffle(order.begin(), order.end(), std::mt19937_64(20261222));
      VORListValVORBaseUnknown_var shuffled;
      for (int position : order) shuffled.Append(list[position]);
      // Has to happen before the first box: the warm-up and the counted call then both walk the
      // shuffled order.
      list = shuffled;
    }
    double c1[2], c2[2], c3[2], c4[2];
    const std::function<void(long)> box = [&](long) {
      VORDifShapeServices::GetListOfShapeBoundingBox(list, c1, c2, c3, c4, 0);
    };
    box(0);  // every shape's box access made and kept
    // A single call walks the whole list, so the cost per shape is the collected total divided by
    // COUNT.
    CountedLoop(box, 1);
    std::printf("%s: one box of %ld shapes\n", name.c_str(), count);
    return 0;
  }
  // The fixtures below are made whichever operation is asked for. That costs time but no counted
  // instructions, since it happens outside CountedLoop.
  ShapeDocument document;
  VORBaseUnknown_var rectangle = document.Rectangle(10.0, 5.0, 4.0, 2.0, 0.0);
  VORIDif2DShapeAccess_var tie(rectangle);
  VORISpecAttrAccess_var attributes(rectangle);
  // The size goes with the & 1023 masks below; change both together, and keep a power of two. Size
  // and seed are those of kArcCount and kArcSeed in PeersBenchmark.cpp.
  const std::vector<ArcSample> samples = MakeRandomArcs(1024, 20261222);
  std::vector<VORBaseUnknown_var> arcs;
  std::vector<GObject*> gobjectArcs, namedArcs;
  for (const ArcSample& arc : samples) {
    arcs.push_back(document.ArcCircle(arc));
    gobjectArcs.push_back(PeerArcNew(arc.start, arc.end, arc.radius));
    // A circle of radius 3 is passed as the height 6 and the radius parameter 0.5.
    namedArcs.push_back(PeerNamedArcNew(arc.start, arc.end, 2 * arc.radius, 0.5));
  }
  // A document of its own, so that turning its history on leaves the plain set-position and
  // set-width on the other rectangle without undo.
  ShapeDocument undoDocument;
  VORIDif2DShapeAccess_var undoTie(undoDocument.Rectangle(10.0, 5.0, 4.0, 2.0, 0.0));
  VORIDibUndoHistory_var history(VORBaseUnknown_var(undoDocument.Container()));
  if (!undoTie || !history) {
    std::fprintf(stderr, "cannot make the fixtures: %s\n", undoDocument.LastError().c_str());
    return 1;
  }
  history->EnableUndo(true);
  PeerUndoJournal journal = PeerUndoJournalNew();
  if (!tie || !attributes || !arcs.back()) {
    std::fprintf(stderr, "cannot make the fixtures: %s\n", document.LastError().c_str());
    return 1;
  }
  // Two shapes, so that each setter pays for one handler: this one gets the counting handler,
  // typedShape the journal's.
  GObject* shape = PeerShapeNew(1.0);
  GObject* typedShape = PeerShapeNew(1.0);
  PeerUndoJournalWatch(&journal, typedShape);
  long notified = 0;
  // The swapped connection passes the counter as the first argument, which is why the handler
  // takes only a long*. The unary plus turns the lambda into the plain function pointer that
  // G_CALLBACK can cast.
  g_signal_connect_swapped(shape, "notify::width", G_CALLBACK(+[](long* n) { ++*n; }), &notified);
  GValue value = G_VALUE_INIT;
  // The value must hold the double type before g_value_set_double may be used on it; it is then
  // reused by every call.
  g_value_init(&value, G_TYPE_DOUBLE);
  const VORMathTransformation2D identity;
  VORMathPoint2D corners[4];

  // The operations capture the locals above by reference, so those must stay alive until the
  // counted loop has ended.
  std::function<void(long)> op;
  if (name == "nothing")
    op = [](long) {};
  else if (name == "query-tie")
    op = [&](long) { OpQueryAndRelease(rectangle, IID_VORIDif2DShapeAccess); };
  else if (name == "query-adapter")
    op = [&](long) { OpQueryAndRelease(rectangle, IID_VORIDifBoundingBoxAccess); };
  else if (name == "query-miss")
    op = [&](long) { OpQueryAndRelease(rectangle, IID_VORIDifArcCircleAccess); };
  else if (name == "gobject-query")
    op = [&](long) { OpGObjectPeekRefUnref(shape, PeerBoxGetType()); };
  else if (name == "gobject-peek")
    op = [&](long) { OpGObjectPeek(shape, PeerBoxGetType()); };
  else if (name == "gobject-miss")
    op = [&](long) { OpGObjectPeek(shape, PeerOtherGetType()); };
  else if (name == "attribute")
    op = [&](long i) { OpRealAttributeByName(attributes, static_cast<double>(i)); };
  else if (name == "gobject-attribute")
    op = [&](long i) { OpGObjectPropertyByName(shape, &value, static_cast<double>(i)); };
  else if (name == "arc-box")
    op = [&](long i) {
      // The mask wraps the index: call 1025 takes arc 1.
      OpArcBoxFromFeature(arcs[static_cast<std::size_t>(i) & 1023], identity, corners);
    };
  else if (name == "gobject-arc-box")
    op = [&](long i) {
      OpGObjectArcBox(gobjectArcs[static_cast<std::size_t>(i) & 1023], identity, corners);
    };
  else if (name == "gobject-named-arc-box")
    op = [&](long i) {
      OpGObjectNamedArcBox(namedArcs[static_cast<std::size_t>(i) & 1023], identity, corners);
    };
  else if (name == "set-position-undo")
    op = [&](long i) {
      OpSetPosition(undoTie, static_cast<double>(i));
      // True at calls 1023, 2047 and so on. The warm-up ends on such a call, so counting starts
      // with an empty history. With 10000 calls the history is dropped 9 times, and that work is
      // in the count.
      if (i % 1024 == 1023) {
        history->EnableUndo(false);
        history->EnableUndo(true);
      }
    };
  else if (name == "set-width-undo")
    op = [&](long i) {
      // Widths run from 4 to 1003 and start again (call 999 sets 1003, call 1000 sets 4), so
      // consecutive calls never set the same width.
      OpSetWidth(undoTie, 4.0 + static_cast<double>(i % 1000));
      if (i % 1024 == 1023) {
        history->EnableUndo(false);
        history->EnableUndo(true);
      }
    };
  else if (name == "gobject-typed-set-position")
    op = [&](long i) {
      OpGObjectTypedSetPosition(typedShape, static_cast<double>(i));
      // Empties the journal at the same calls as the host's history is dropped, so both sides
      // carry the same load.
      if (i % 1024 == 1023) PeerUndoJournalClear(&journal);
    };
  else if (name == "gobject-typed-set-width")
    op = [&](long i) {
      OpGObjectTypedSetWidth(typedShape, 4.0 + static_cast<double>(i % 1000));
      if (i % 1024 == 1023) PeerUndoJournalClear(&journal);
    };
  else if (name == "set-position")
    op = [&](long i) { OpSetPosition(tie, static_cast<double>(i)); };
  else if (name == "set-width")
    op = [&](long i) { OpSetWidth(tie, 4.0 + static_cast<double>(i % 1000)); };
  else if (name == "gobject-set-width")
    op = [&](long i) { OpGObjectSetWidth(shape, &value, 4.0 + static_cast<double>(i % 1000)); };
  else
    return Usage();

  for (long i = 0; i < 1024; ++i) op(i);  // warm-up: every arc once, kept parts made
  // The index starts again at 0, so the arc operations meet arcs the warm-up has already visited.
  CountedLoop(op, count);
  std::printf("%s: %ld calls\n", name.c_str(), count);
  g_value_unset(&value);
  g_object_unref(shape);
  // The journal goes while typedShape, which it watches, is still alive; keep this order.
  PeerUndoJournalFree(&journal);
  g_object_unref(typedShape);
  for (GObject* arc : gobjectArcs) g_object_unref(arc);
  for (GObject* arc : namedArcs) g_object_unref(arc);
  return 0;
}
