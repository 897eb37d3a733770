// The operations the peer benchmarks time and the instruction-count driver
// counts, one out-of-line function each, so that a profiler can isolate
// exactly one operation. Each host operation has its peer beside it doing
// the same work through GObject.
#pragma once

#include <glib-object.h>

#include "VORBaseUnknown.h"
#include "VORMath.h"

class VORIDif2DShapeAccess;
class VORISpecAttrAccess;

// --- Interface queries ------------------------------------------------------

/// Queries `iid` on `feature` and releases what it got.
void OpQueryAndRelease(VORBaseUnknown* feature, const IID& iid);
/// g_type_interface_peek of `iface` on `object`'s class, then a reference
/// taken and dropped: what a caller that keeps the interface pays.
void OpGObjectPeekRefUnref(GObject* object, GType iface);
/// g_type_interface_peek alone (NULL for an interface the type lacks).
gpointer OpGObjectPeek(GObject* object, GType iface);

// --- References -------------------------------------------------------------

void OpAddRefRelease(VORBaseUnknown* feature);
void OpGObjectRefUnref(GObject* object);

// --- A real attribute by name -----------------------------------------------

/// Looks up "width", writes `value` there, reads it back, lets the key go.
double OpRealAttributeByName(VORISpecAttrAccess* access, double value);
/// The same through g_object_set_property and g_object_get_property of
/// "width", with a GValue of type double that the caller reuses.
double OpGObjectPropertyByName(GObject* object, GValue* value, double width);

// --- The box of an arc ------------------------------------------------------

/// Queries the box access of an arc feature, asks for its box under
/// `placement`, releases the access.
void OpArcBoxFromFeature(VORBaseUnknown* arc, const VORMathTransformation2D& placement,
                         VORMathPoint2D (&corners)[4]);
/// The same through GObject: peeks PeerArcAccess on a PeerArc, takes a
/// reference, reads the arc through the interface's virtual call, runs
/// the module's closed-form box routine, maps the corners by `placement`
/// and drops the reference.
void OpGObjectArcBox(GObject* arc, const VORMathTransformation2D& placement,
                     VORMathPoint2D (&corners)[4]);
/// The same on a PeerNamedArc through PeerArcBox, whose box takes the
/// module's steps by name (GObjectPeer.h).
void OpGObjectNamedArcBox(GObject* arc, const VORMathTransformation2D& placement,
                          VORMathPoint2D (&corners)[4]);

// --- Moving a shape, with its change announced ------------------------------

HRESULT OpSetPosition(VORIDif2DShapeAccess* tie, double x);
HRESULT OpSetWidth(VORIDif2DShapeAccess* tie, double width);
/// g_object_set_property of "width" on a PeerShape (whose "notify" the
/// caller connected), with a GValue the caller reuses.
void OpGObjectSetWidth(GObject* object, GValue* value, double width);
/// PeerShape's typed setters (a "notify" handler connected by the caller).
void OpGObjectTypedSetPosition(GObject* object, double x);
void OpGObjectTypedSetWidth(GObject* object, double width);
