// The GObject side of the peer benchmarks: an object type "PeerShape" with
// the properties "width" (a double) and "position" (a boxed PeerPoint),
// typed setters that announce their change with g_object_notify_by_pspec,
// that implements the interface "PeerBox", and a second interface
// "PeerOther" that it lacks; an undo journal a "notify" handler fills; an
// object type "PeerArc" that keeps an arc's angles and radius in its
// fields and gives them through the interface "PeerArcAccess" in one
// call; and an object type "PeerNamedArc" whose box takes the steps the
// module's box of an arc takes, by name: its angles and height as
// properties, its radius in a parameter object found by name.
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

/// A point, as the boxed value of PeerShape's "position".
struct PeerPoint {
  double x;
  double y;
};
GType PeerPointGetType();

/// PeerShape's typed setters: each stores its value and announces it with
/// g_object_notify_by_pspec (given the GParamSpec installed for the
/// property).
void PeerShapeSetPosition(GObject* shape, double x, double y);
void PeerShapeSetWidth(GObject* shape, double width);

/// An undo journal of PeerShape changes, as a GLib application keeps one:
/// a handler of "notify" appends a record of each change (the object with
/// a reference, the property, the value now).
struct PeerUndoJournal {
  GArray* records;
};
/// An empty journal.
PeerUndoJournal PeerUndoJournalNew();
/// Connects the journal's handler to `shape`'s "notify".
void PeerUndoJournalWatch(PeerUndoJournal* journal, GObject* shape);
/// How many records it holds.
guint PeerUndoJournalLength(const PeerUndoJournal* journal);
/// Drops every record and its reference.
void PeerUndoJournalClear(PeerUndoJournal* journal);
void PeerUndoJournalFree(PeerUndoJournal* journal);

/// The interface PeerNamedArc implements: its box, in its local frame.
struct PeerArcBoxInterface {
  GTypeInterface parent;
  void (*get_box)(GObject* object, double* xmin, double* ymin, double* xmax, double* ymax);
};
GType PeerArcBoxGetType();
GType PeerNamedArcGetType();
/// A new PeerNamedArc (one reference for the caller) from `start` to `end`
/// (radians), `height` high, whose parameter "radius" holds `radius` (a
/// fraction of the height, as the module keeps a circle's radius).
GObject* PeerNamedArcNew(double start, double end, double height, double radius);
