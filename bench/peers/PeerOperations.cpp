// The measured operations, kept out of line (see PeerOperations.h).
#include "PeerOperations.h"

#include "GObjectPeer.h"
#include "VORDifArcBoundingBox.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifBoundingBoxAccess.h"
#include "VORISpecAttrAccess.h"

// Whether there is something to release is decided by the pointer, which starts null, and not by
// the returned HRESULT. A miss therefore costs the query alone.
__attribute__((noinline)) void OpQueryAndRelease(VORBaseUnknown* feature, const IID& iid) {
  void* out = nullptr;
  feature->QueryInterface(iid, &out);
  if (out) static_cast<VORBaseUnknown*>(out)->Release();
}

// An interface structure in GObject has no reference count, so the reference is taken on the
// object itself. A miss skips it, which lets the benchmark of misses use this function too.
__attribute__((noinline)) void OpGObjectPeekRefUnref(GObject* object, GType iface) {
  gpointer found = g_type_interface_peek(G_OBJECT_GET_CLASS(object), iface);
  if (found) g_object_unref(g_object_ref(object));
}

__attribute__((noinline)) gpointer OpGObjectPeek(GObject* object, GType iface) {
  return g_type_interface_peek(G_OBJECT_GET_CLASS(object), iface);
}

// The reference is added first, so the count cannot reach zero here while the caller holds one of
// its own.
__attribute__((noinline)) void OpAddRefRelease(VORBaseUnknown* feature) {
  feature->AddRef();
  feature->Release();
}

// g_object_ref returns its argument, which allows the nested call.
__attribute__((noinline)) void OpGObjectRefUnref(GObject* object) {
  g_object_unref(g_object_ref(object));
}

// The lookup of the key is part of every measured call. The value read back is returned so that
// the caller can use it.
__attribute__((noinline)) double OpRealAttributeByName(VORISpecAttrAccess* access, double value) {
  VORISpecAttrKey* key = access->LookupAttributeKey("width");
  access->WriteRealAttribute(key, value, 1);
  double read = access->ReadRealAttribute(key, 1);
  if (key) key->Release();
  return read;
}

// `value` must already be initialised to G_TYPE_DOUBLE. The get overwrites it, so the result is
// what the property holds and not the argument handed back.
__attribute__((noinline)) double OpGObjectPropertyByName(GObject* object, GValue* value,
                                                         double width) {
  g_value_set_double(value, width);
  g_object_set_property(object, "width", value);
  g_object_get_property(object, "width", value);
  return g_value_get_double(value);
}

__attribute__((noinline)) void OpArcBoxFromFeature(VORBaseUnknown* arc,
                                                   const VORMathTransformation2D& placement,
                                                   VORMathPoint2D (&corners)[4]) {
  void* out = nullptr;
  arc->QueryInterface(IID_VORIDifBoundingBoxAccess, &out);
  VORIDifBoundingBoxAccess* box = static_cast<VORIDifBoundingBoxAccess*>(out);
  // Without a box access the corners stay as the caller left them; MeasureArcDeviations fills them
  // with NaN beforehand to notice this.
  if (!box) return;
  box->GetBoundingBox(placement, corners[0], corners[1], corners[2], corners[3]);
  box->Release();
}

__attribute__((noinline)) void OpGObjectArcBox(GObject* arc,
                                               const VORMathTransformation2D& placement,
                                               VORMathPoint2D (&corners)[4]) {
  auto* access = static_cast<PeerArcAccessInterface*>(
      g_type_interface_peek(G_OBJECT_GET_CLASS(arc), PeerArcAccessGetType()));
  if (!access) return;
  // Taken after the null check, so the early return has nothing to drop.
  g_object_ref(arc);
  double start = 0.0, end = 0.0, radius = 0.0;
  access->get_arc(arc, &start, &end, &radius);
  VORMathPoint2D local1, local2, local3, local4;
  ComputeArcBoundingBox(start, end, radius, radius, local1, local2, local3, local4);
  corners[0] = placement * local1;
  corners[1] = placement * local2;
  corners[2] = placement * local3;
  corners[3] = placement * local4;
  g_object_unref(arc);
}

// The corners go row by row, not around the edge: a box from (0, 0) to (2, 1) gives (0, 0), (2,
// 0), (0, 1), (2, 1) before `placement`. The deviation check reads corners 0 and 3 as the opposite
// ones.
__attribute__((noinline)) void OpGObjectNamedArcBox(GObject* arc,
                                                    const VORMathTransformation2D& placement,
                                                    VORMathPoint2D (&corners)[4]) {
  auto* access = static_cast<PeerArcBoxInterface*>(
      g_type_interface_peek(G_OBJECT_GET_CLASS(arc), PeerArcBoxGetType()));
  if (!access) return;
  g_object_ref(arc);
  double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
  access->get_box(arc, &xmin, &ymin, &xmax, &ymax);
  corners[0] = placement * VORMathPoint2D(xmin, ymin);
  corners[1] = placement * VORMathPoint2D(xmax, ymin);
  corners[2] = placement * VORMathPoint2D(xmin, ymax);
  corners[3] = placement * VORMathPoint2D(xmax, ymax);
  g_object_unref(arc);
}

// Both coordinates follow `x`, so a new `x` moves the shape on both axes: 3 gives (3, -3).
// OpGObjectTypedSetPosition passes the same pair.
__attribute__((noinline)) HRESULT OpSetPosition(VORIDif2DShapeAccess* tie, double x) {
  return tie->SetPosition(VORMathPoint2D(x, -x));
}

__attribute__((noinline)) HRESULT OpSetWidth(VORIDif2DShapeAccess* tie, double width) {
  return tie->SetWidth(width);
}

// `value` must already hold the double type. Finding the property by its name is part of the cost,
// unlike in the typed setters below.
__attribute__((noinline)) void OpGObjectSetWidth(GObject* object, GValue* value, double width) {
  g_value_set_double(value, width);
  g_object_set_property(object, "width", value);
}

__attribute__((noinline)) void OpGObjectTypedSetPosition(GObject* object, double x) {
  PeerShapeSetPosition(object, x, -x);
}

__attribute__((noinline)) void OpGObjectTypedSetWidth(GObject* object, double width) {
  PeerShapeSetWidth(object, width);
}
