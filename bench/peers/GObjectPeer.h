// The GObject side of the peer benchmarks: an object type "PeerShape" with
// a double property "width" that implements the interface "PeerBox", and
// a second interface "PeerOther" that it lacks; and an object type
// "PeerArc" that keeps an arc's angles and radius in its fields and gives
// them through the interface "PeerArcAccess".
#pragma once

#include <glib-object.h>

/// The interface PeerShape implements: one operation, as a shape's box
/// interface would have.
struct PeerBoxInterface {
  GTypeInterface parent;
  void (*get_width)(GObject* object, double* width);
};

/// An interface no PeerShape implements, for lookups that miss.
struct PeerOtherInterface {
  GTypeInterface parent;
};

/// The interface PeerArc implements: one virtual call that reads the arc.
struct PeerArcAccessInterface {
  GTypeInterface parent;
  void (*get_arc)(GObject* object, double* start, double* end, double* radius);
};

GType PeerShapeGetType();
GType PeerArcGetType();
GType PeerArcAccessGetType();
GType PeerBoxGetType();
GType PeerOtherGetType();

/// A new PeerShape (one reference for the caller) whose width is `width`.
GObject* PeerShapeNew(double width);

/// A new PeerArc (one reference for the caller) from `start` to `end`
/// (radians) with radius `radius`.
GObject* PeerArcNew(double start, double end, double radius);
