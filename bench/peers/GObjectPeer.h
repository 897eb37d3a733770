// The GObject side of the peer benchmarks: an object type "PeerShape" with
// a double property "width" that implements the interface "PeerBox", and
// a second interface "PeerOther" that it lacks.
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

GType PeerShapeGetType();
GType PeerBoxGetType();
GType PeerOtherGetType();

/// A new PeerShape (one reference for the caller) whose width is `width`.
GObject* PeerShapeNew(double width);
