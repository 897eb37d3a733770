// GObject types of the peer benchmarks, registered the way a GLib
// application registers its own: static types, a property table of named,
// typed specs, and an interface with its vtable.
#include "GObjectPeer.h"

namespace {

// Registers two small object types and three interfaces with GLib, giving the benchmarks a
// counterpart to the module's features. Each GetType function registers its type on the first call
// and returns the stored id afterwards; GLib runs the class and interface initialisers later, when
// the class is first needed. A shape's width goes through the property system or the PeerBox
// vtable, while an arc's values are written straight to its fields and read through the
// PeerArcAccess vtable.
struct PeerShape {
  GObject parent;
  double width;
};

// The parent class must stay the first member, because GObject treats a pointer to this struct as
// a GObjectClass; the instance structs follow the same rule with GObject.
struct PeerShapeClass {
  GObjectClass parent;
};

// Property ids start at 1 because GObject reserves 0.
enum { kPropWidth = 1 };

// Only stores the value: GObject itself emits notify::width after the setter returns, since the
// spec doesn't ask for explicit notification.
void PeerShapeSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  PeerShape* self = reinterpret_cast<PeerShape*>(object);
  if (id == kPropWidth)
    self->width = g_value_get_double(value);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void PeerShapeGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  PeerShape* self = reinterpret_cast<PeerShape*>(object);
  if (id == kPropWidth)
    g_value_set_double(value, self->width);
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void PeerShapeClassInit(gpointer klass, gpointer) {
  GObjectClass* objectClass = G_OBJECT_CLASS(klass);
  // Both accessors must be in place before the property is installed, as GObject refuses a
  // readable or writable property whose class has no matching accessor.
  objectClass->set_property = PeerShapeSetProperty;
  objectClass->get_property = PeerShapeGetProperty;
  g_object_class_install_property(
      objectClass, kPropWidth,
      g_param_spec_double("width", "Width", "Extent along the local x axis", -G_MAXDOUBLE,
                          G_MAXDOUBLE, 0.0,
                          static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

// Matches the default of 0.0 declared in the property spec.
void PeerShapeInstanceInit(GTypeInstance* instance, gpointer) {
  reinterpret_cast<PeerShape*>(instance)->width = 0.0;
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

// GLib calls this to fill the vtable for PeerArc; until then get_arc is not set.
void PeerArcAccessImplementationInit(gpointer iface, gpointer) {
  static_cast<PeerArcAccessInterface*>(iface)->get_arc = PeerArcGetArc;
}

// For an interface, the class size passed to GLib is the size of its vtable struct, and there is
// no instance size.
GType RegisterInterface(const char* name, guint size) {
  GType type = g_type_register_static_simple(G_TYPE_INTERFACE, g_intern_static_string(name), size,
                                             nullptr, 0, nullptr, static_cast<GTypeFlags>(0));
  // Limits implementers to GObject types, which the vtable functions rely on when they take a
  // GObject pointer.
  g_type_interface_add_prerequisite(type, G_TYPE_OBJECT);
  return type;
}

}  // namespace

GType PeerBoxGetType() {
  // Zero means not yet registered. One thread gets past g_once_init_enter while others wait, and
  // g_once_init_leave publishes the id, which must not be zero.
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
    // The interface is added before the id is published, so no other thread can obtain PeerShape
    // from here without its PeerBox implementation.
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
    // No class or instance initialiser is needed: the type has no properties, and GObject hands
    // out zeroed instances whose fields PeerArcNew then sets.
    GType type = g_type_register_static_simple(G_TYPE_OBJECT, g_intern_static_string("PeerArc"),
                                               sizeof(PeerArcClass), nullptr, sizeof(PeerArc),
                                               nullptr, static_cast<GTypeFlags>(0));
    const GInterfaceInfo access = {PeerArcAccessImplementationInit, nullptr, nullptr};
    g_type_add_interface_static(type, PeerArcAccessGetType(), &access);
    g_once_init_leave(&once, type);
  }
  return static_cast<GType>(once);
}

GObject* PeerArcNew(double start, double end, double radius) {
  PeerArc* arc = static_cast<PeerArc*>(g_object_new(PeerArcGetType(), nullptr));
  arc->start = start;
  arc->end = end;
  arc->radius = radius;
  return G_OBJECT(arc);
}

GObject* PeerShapeNew(double width) {
  // The value is read from variable arguments according to the property's type, so it has to be
  // passed as a double, and the null ends the list.
  return G_OBJECT(g_object_new(PeerShapeGetType(), "width", width, nullptr));
}
