// GObject types of the peer benchmarks, registered the way a GLib
// application registers its own: static types, a property table of named,
// typed specs, and an interface with its vtable.
#include "GObjectPeer.h"

#include "VORDifArcBoundingBox.h"

namespace {

// Registers the GObject types, interfaces and boxed point, and supplies their constructors, typed
// setters and undo journal. Each GetType function registers its type on the first call and returns
// the stored id afterwards; making the first instance then runs the class init that installs any
// properties. Values reach an object through named properties, through direct field writes, or
// through an interface table whose functions read the fields. A shape's typed setter stores first
// and then notifies, and a watching journal reads the stored value back from the shape. The
// journal owns one reference per record until it is cleared.
struct PeerShape {
  GObject parent;
  double width;
  double x;
  double y;
};

struct PeerShapeClass {
  GObjectClass parent;
};

// GObject reserves property id 0, so ids start at 1 and the last enumerator is the table size: ids
// 1 and 2 give a table of 3 with slot 0 left null.
enum { kPropWidth = 1, kPropPosition, kShapePropertyCount };
// Filled by the class init, so the entries are null until the first PeerShape is made. The setters
// notify with these pointers and the journal compares against them.
GParamSpec* g_shapeProperties[kShapePropertyCount];

// The copy must come from GLib's allocator, because PeerPointGetType pairs this function with
// g_free.
gpointer CopyPoint(gpointer point) { return g_memdup2(point, sizeof(PeerPoint)); }

void PeerShapeSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  PeerShape* self = reinterpret_cast<PeerShape*>(object);
  if (id == kPropWidth) {
    self->width = g_value_get_double(value);
  } else if (id == kPropPosition) {
    // The boxed pointer is borrowed from the value and may be null; a null position puts the shape
    // at the origin.
    const PeerPoint* point = static_cast<const PeerPoint*>(g_value_get_boxed(value));
    self->x = point ? point->x : 0.0;
    self->y = point ? point->y : 0.0;
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void PeerShapeGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  PeerShape* self = reinterpret_cast<PeerShape*>(object);
  if (id == kPropWidth) {
    g_value_set_double(value, self->width);
  } else if (id == kPropPosition) {
    // A stack point is enough here, since g_value_set_boxed makes its own copy through CopyPoint.
    const PeerPoint point{self->x, self->y};
    g_value_set_boxed(value, &point);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

void PeerShapeClassInit(gpointer klass, gpointer) {
  GObjectClass* objectClass = G_OBJECT_CLASS(klass);
  objectClass->set_property = PeerShapeSetProperty;
  objectClass->get_property = PeerShapeGetProperty;
  // The static-strings flag lets GLib keep pointers to the names and descriptions without copying
  // them, so they must be literals or live as long as the process.
  const GParamFlags flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_shapeProperties[kPropWidth] = g_param_spec_double(
      "width", "Width", "Extent along the local x axis", -G_MAXDOUBLE, G_MAXDOUBLE, 0.0, flags);
  g_shapeProperties[kPropPosition] = g_param_spec_boxed(
      "position", "Position", "Where the shape stands", PeerPointGetType(), flags);
  g_object_class_install_properties(objectClass, kShapePropertyCount, g_shapeProperties);
}

// Runs inside g_object_new before the properties passed to it are applied, so a width given there
// replaces this zero.
void PeerShapeInstanceInit(GTypeInstance* instance, gpointer) {
  PeerShape* self = reinterpret_cast<PeerShape*>(instance);
  self->width = 0.0;
  self->x = 0.0;
  self->y = 0.0;
}

// The spec tells how to read the two numbers: a width of 5 is kept as 5 and 0, a position of (2,
// 3) as 2 and 3.
struct PeerUndoRecord {
  GObject* object;  // one reference
  GParamSpec* spec;
  double first;
  double second;
};

// Handler of "notify". It reads the fields, not a passed value, so it sees the state after the
// change. The reference taken here keeps the shape alive until the journal is cleared.
void RecordChange(GObject* object, GParamSpec* spec, gpointer data) {
  const PeerShape* self = reinterpret_cast<const PeerShape*>(object);
  PeerUndoRecord record{G_OBJECT(g_object_ref(object)), spec, self->width, 0.0};
  if (spec == g_shapeProperties[kPropPosition]) {
    record.first = self->x;
    record.second = self->y;
  }
  // The macro takes the address of its argument, so the record has to be a named variable. Its
  // bytes are copied, and the reference goes with them to the array.
  g_array_append_val(static_cast<PeerUndoJournal*>(data)->records, record);
}

void PeerShapeGetWidth(GObject* object, double* width) {
  *width = reinterpret_cast<PeerShape*>(object)->width;
}

void PeerBoxImplementationInit(gpointer iface, gpointer) {
  static_cast<PeerBoxInterface*>(iface)->get_width = PeerShapeGetWidth;
}

struct PeerArc {
  GObject parent;
  double start;
  double end;
  double radius;
};

struct PeerArcClass {
  GObjectClass parent;
};

void PeerArcGetArc(GObject* object, double* start, double* end, double* radius) {
  const PeerArc* self = reinterpret_cast<const PeerArc*>(object);
  *start = self->start;
  *end = self->end;
  *radius = self->radius;
}

void PeerArcAccessImplementationInit(gpointer iface, gpointer) {
  static_cast<PeerArcAccessInterface*>(iface)->get_arc = PeerArcGetArc;
}

// A lone double in an object with its own reference count, so that an arc can hold it as named
// data and a reader can keep it alive while using it.
struct PeerParameter {
  GObject parent;
  double value;
};

struct PeerParameterClass {
  GObjectClass parent;
};

GType PeerParameterGetType() {
  static gsize once = 0;
  // Only one thread gets past the enter call and registers; others wait until the leave call
  // publishes the non-zero id. Registering the same name twice would fail, so every GetType
  // function here uses this guard.
  if (g_once_init_enter(&once))
    g_once_init_leave(&once, g_type_register_static_simple(
                                 G_TYPE_OBJECT, g_intern_static_string("PeerParameter"),
                                 sizeof(PeerParameterClass), nullptr, sizeof(PeerParameter),
                                 nullptr, static_cast<GTypeFlags>(0)));
  return static_cast<GType>(once);
}

// The radius has no field: it hangs on the object as data named "radius", put there by
// PeerNamedArcNew.
struct PeerNamedArc {
  GObject parent;
  double start;
  double end;
  double height;
};

struct PeerNamedArcClass {
  GObjectClass parent;
};

enum { kPropStartAngle = 1, kPropEndAngle, kPropHeight, kArcPropertyCount };

void PeerNamedArcSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  PeerNamedArc* self = reinterpret_cast<PeerNamedArc*>(object);
  // Picks the field for the id; an unknown id gives null, which ends in a warning with nothing
  // written.
  double* field = id == kPropStartAngle ? &self->start
                  : id == kPropEndAngle ? &self->end
                  : id == kPropHeight   ? &self->height
                                        : nullptr;
  if (field)
    *field = g_value_get_double(value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void PeerNamedArcGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  const PeerNamedArc* self = reinterpret_cast<const PeerNamedArc*>(object);
  const double* field = id == kPropStartAngle ? &self->start
                        : id == kPropEndAngle ? &self->end
                        : id == kPropHeight   ? &self->height
                                              : nullptr;
  if (field)
    g_value_set_double(value, *field);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void PeerNamedArcClassInit(gpointer klass, gpointer) {
  GObjectClass* objectClass = G_OBJECT_CLASS(klass);
  objectClass->set_property = PeerNamedArcSetProperty;
  objectClass->get_property = PeerNamedArcGetProperty;
  const GParamFlags flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  // A local array suffices because the class keeps the specs once installed, and no code here
  // notifies by them. Slot 0 is null for the reserved id.
  GParamSpec* specs[kArcPropertyCount] = {
      nullptr,
      g_param_spec_double("start-angle", "Start angle", "Radians", -G_MAXDOUBLE, G_MAXDOUBLE, 0.0,
                          flags),
      g_param_spec_double("end-angle", "End angle", "Radians", -G_MAXDOUBLE, G_MAXDOUBLE, 0.0,
                          flags),
      g_param_spec_double("height", "Height", "Extent along the local y axis", -G_MAXDOUBLE,
                          G_MAXDOUBLE, 0.0, flags)};
  g_object_class_install_properties(objectClass, kArcPropertyCount, specs);
}

// The value is initialised as a double before the lookup, so GLib knows which type to deliver, and
// a name the object lacks gives a warning and 0.0.
double ReadByName(GObject* object, const char* name) {
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_DOUBLE);
  g_object_get_property(object, name, &value);
  const double read = g_value_get_double(&value);
  g_value_unset(&value);
  return read;
}

// The box as the module's box of an arc reaches it: the angles and the
// height read by name, the radius from the parameter found by name (held
// while it is read), the shared box routine.
void PeerNamedArcGetBox(GObject* object, double* xmin, double* ymin, double* xmax, double* ymax) {
  const double start = ReadByName(object, "start-angle");
  const double end = ReadByName(object, "end-angle");
  const double height = ReadByName(object, "height");
  PeerParameter* parameter = static_cast<PeerParameter*>(g_object_get_data(object, "radius"));
  // Without a radius parameter the four outputs stay as the caller left them.
  if (!parameter) return;
  g_object_ref(parameter);
  // The parameter is a fraction of the height: height 10 with 0.5 gives a radius of 5.
  const double radius = height * parameter->value;
  g_object_unref(parameter);
  VORMathPoint2D c1, c2, c3, c4;
  // The same radius is passed for both axes, which makes the arc circular. Of the four corners,
  // only the first and last are needed for the limits.
  ComputeArcBoundingBox(start, end, radius, radius, c1, c2, c3, c4);
  *xmin = c1.x;
  *ymin = c1.y;
  *xmax = c4.x;
  *ymax = c4.y;
}

void PeerArcBoxImplementationInit(gpointer iface, gpointer) {
  static_cast<PeerArcBoxInterface*>(iface)->get_box = PeerNamedArcGetBox;
}

// The size is that of the function table; an interface has no instances, hence the zero instance
// size. The prerequisite restricts implementers to GObject types.
GType RegisterInterface(const char* name, guint size) {
  GType type = g_type_register_static_simple(G_TYPE_INTERFACE, g_intern_static_string(name), size,
                                             nullptr, 0, nullptr, static_cast<GTypeFlags>(0));
  g_type_interface_add_prerequisite(type, G_TYPE_OBJECT);
  return type;
}

}  // namespace

GType PeerBoxGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once))
    g_once_init_leave(&once, RegisterInterface("PeerBox", sizeof(PeerBoxInterface)));
  return static_cast<GType>(once);
}

GType PeerOtherGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once))
    g_once_init_leave(&once, RegisterInterface("PeerOther", sizeof(PeerOtherInterface)));
  return static_cast<GType>(once);
}

GType PeerShapeGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once)) {
    GType type = g_type_register_static_simple(
        G_TYPE_OBJECT, g_intern_static_string("PeerShape"), sizeof(PeerShapeClass),
        PeerShapeClassInit, sizeof(PeerShape), PeerShapeInstanceInit, static_cast<GTypeFlags>(0));
    const GInterfaceInfo box = {PeerBoxImplementationInit, nullptr, nullptr};
    // The interface is added before the id is published below, so no other thread can obtain the
    // type without it. GLib copies the info struct, so a local is enough.
    g_type_add_interface_static(type, PeerBoxGetType(), &box);
    PeerOtherGetType();  // registered, but not implemented by PeerShape
    g_once_init_leave(&once, type);
  }
  return static_cast<GType>(once);
}

GType PeerArcAccessGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once))
    g_once_init_leave(&once, RegisterInterface("PeerArcAccess", sizeof(PeerArcAccessInterface)));
  return static_cast<GType>(once);
}

GType PeerArcGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once)) {
    GType type = g_type_register_static_simple(G_TYPE_OBJECT, g_intern_static_string("PeerArc"),
                                               sizeof(PeerArcClass), nullptr, sizeof(PeerArc),
                                               nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo access = {PeerArcAccessImplementationInit, nullptr, nullptr};
    g_type_add_interface_static(type, PeerArcAccessGetType(), &access);
    g_once_init_leave(&once, type);
  }
  return static_cast<GType>(once);
}

// PeerArc has no properties, so the angles and radius are written straight into the fields after
// creation.
GObject* PeerArcNew(double start, double end, double radius) {
  PeerArc* arc = static_cast<PeerArc*>(g_object_new(PeerArcGetType(), nullptr));
  arc->start = start;
  arc->end = end;
  arc->radius = radius;
  return G_OBJECT(arc);
}

GObject* PeerShapeNew(double width) {
  // The arguments are variadic: the width must be passed as a double, and the null pointer ends
  // the list.
  return G_OBJECT(g_object_new(PeerShapeGetType(), "width", width, nullptr));
}

GType PeerPointGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once))
    g_once_init_leave(&once, g_boxed_type_register_static(g_intern_static_string("PeerPoint"),
                                                          CopyPoint, g_free));
  return static_cast<GType>(once);
}

// Bypasses the property setter. Both coordinates are stored before the notification because the
// journal's handler reads them during it. Setting an unchanged position still notifies.
void PeerShapeSetPosition(GObject* shape, double x, double y) {
  PeerShape* self = reinterpret_cast<PeerShape*>(shape);
  self->x = x;
  self->y = y;
  g_object_notify_by_pspec(shape, g_shapeProperties[kPropPosition]);
}

void PeerShapeSetWidth(GObject* shape, double width) {
  reinterpret_cast<PeerShape*>(shape)->width = width;
  g_object_notify_by_pspec(shape, g_shapeProperties[kPropWidth]);
}

// The struct is returned by value but holds only a pointer, so copies share one array and just one
// of them may be freed.
PeerUndoJournal PeerUndoJournalNew() {
  return PeerUndoJournal{g_array_new(FALSE, FALSE, sizeof(PeerUndoRecord))};
}

// The handler keeps the journal's address, so the journal must neither move nor go away while the
// shape can still change. No property is named in the signal, so width and position changes both
// arrive; watching a shape twice records each change twice.
void PeerUndoJournalWatch(PeerUndoJournal* journal, GObject* shape) {
  g_signal_connect(shape, "notify", G_CALLBACK(RecordChange), journal);
}

guint PeerUndoJournalLength(const PeerUndoJournal* journal) { return journal->records->len; }

// Each record has its own reference, so three changes to one shape mean three releases here, and
// the last may destroy the shape. The array has no clear function, so the references must go
// before the size is reset.
void PeerUndoJournalClear(PeerUndoJournal* journal) {
  for (guint i = 0; i < journal->records->len; ++i)
    g_object_unref(g_array_index(journal->records, PeerUndoRecord, i).object);
  g_array_set_size(journal->records, 0);
}

// Handlers stay connected, so watched shapes must not change after this: the array pointer is null
// from here on.
void PeerUndoJournalFree(PeerUndoJournal* journal) {
  PeerUndoJournalClear(journal);
  g_array_free(journal->records, TRUE);
  journal->records = nullptr;
}

GType PeerArcBoxGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once))
    g_once_init_leave(&once, RegisterInterface("PeerArcBox", sizeof(PeerArcBoxInterface)));
  return static_cast<GType>(once);
}

GType PeerNamedArcGetType() {
  static gsize once = 0;
  if (g_once_init_enter(&once)) {
    GType type = g_type_register_static_simple(
        G_TYPE_OBJECT, g_intern_static_string("PeerNamedArc"), sizeof(PeerNamedArcClass),
        PeerNamedArcClassInit, sizeof(PeerNamedArc), nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo box = {PeerArcBoxImplementationInit, nullptr, nullptr};
    g_type_add_interface_static(type, PeerArcBoxGetType(), &box);
    g_once_init_leave(&once, type);
  }
  return static_cast<GType>(once);
}

GObject* PeerNamedArcNew(double start, double end, double height, double radius) {
  GObject* arc = G_OBJECT(g_object_new(PeerNamedArcGetType(), "start-angle", start, "end-angle",
                                       end, "height", height, nullptr));
  PeerParameter* parameter =
      static_cast<PeerParameter*>(g_object_new(PeerParameterGetType(), nullptr));
  parameter->value = radius;
  // The arc takes over the parameter's creation reference and drops it when the arc is destroyed
  // or "radius" is replaced, so there is no unref here.
  g_object_set_data_full(arc, "radius", parameter, g_object_unref);
  return arc;
}
