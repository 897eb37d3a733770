// The module object, its registration table, and the one mechanism every
// implementation class of the module is declared, registered and bound
// with (basic object adapter or tie).
#pragma once

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <new>

#include "VORBaseUnknown.h"
#include "VORDictionary.h"
#include "VOROMModule.h"
#include "VORPelmorphAssertion.h"
#include "VORPelmorphExport.h"
#include "VORPelmorphTable.h"
#include "VORTie.h"

/// The module object, built over the registration table when the module
/// is loaded.
extern VOROMModule g_VORPelmorphModule;

/// The registration functions of the table's entries
/// (VORPelmorphTable.h): VORRegister<Class> for each class, defined by
/// its row (VORImplementTableRow), and VORRegisterInterface<I> for each
/// interface (VORRegisterPelmorphInterface). The table itself is one
/// array, in VORPelmorphModule.cpp.
#define VORDeclareClassRegistration(C, ...) VOROMModule* VORRegister##C();
#define VORDeclareInterfaceRegistration(I) VOROMModule* VORRegisterInterface##I();
VORPelmorphClassTable(VORDeclareClassRegistration);
VORPelmorphInterfaceTable(VORDeclareInterfaceRegistration);
#undef VORDeclareClassRegistration
#undef VORDeclareInterfaceRegistration

/// Meta class of an implementation class, created once under om_guard:
/// fct_RetrieveMetaObject with the first late type, then SetExtensionOf
/// for each further one.
VORMetaClass* VORCreateImplementationMeta(std::atomic<VORMetaClass*>& slot, const char* name,
                                          int typeOfClass, VORMetaClass* (*baseMeta)(),
                                          std::initializer_list<const char*> lateTypes,
                                          std::size_t instanceSize);

/// The base meta class of an implementation class of interface `I` with
/// type code `TypeOfClass`: VORBaseUnknown's for a class reached through a
/// tie that is not an interface object itself, the interface's otherwise.
template <int TypeOfClass, class I>
VORMetaClass* VORBaseMetaOf() {
  return TypeOfClass == VORTypeTieImplementation ? VORBaseUnknown::MetaObject() : I::MetaObject();
}

/// Allocates and constructs a `C` with VORBaseUnknown's allocation
/// operator, freeing the memory again if construction throws.
template <class C>
VORBaseUnknown* VORCreateInstance() {
  void* memory = VORBaseUnknown::operator new(sizeof(C));
  try {
    return new (memory) C();
  } catch (...) {
    VORBaseUnknown::operator delete(memory, sizeof(C));
    throw;
  }
}

/// Members of a registered implementation class.
#define VORDeclareExtensionClass(C)               \
 public:                                          \
  C();                                            \
  ~C() override;                                  \
  VORMetaClass* GetMetaObject() const override;   \
  const char* IsA() const override;               \
  int IsAKindOf(const char* name) const override; \
  static VORMetaClass* MetaObject();              \
  static VORBaseUnknown* Creator();               \
                                                  \
 private:                                         \
  C(const C&) = delete;                           \
  C& operator=(const C&) = delete

/// Defines them for class `C` of interface `I` with type code
/// `TypeOfClass`; the late types follow, the first one first.
#define VORImplementExtensionClass(C, I, TypeOfClass, ...)                                    \
  C::C() {}                                                                                   \
  C::~C() {}                                                                                  \
  VORMetaClass* C::MetaObject() {                                                             \
    static std::atomic<VORMetaClass*> slot{nullptr};                                          \
    VORMetaClass* meta = slot.load(std::memory_order_acquire);                                \
    if (meta) return meta;                                                                    \
    return VORCreateImplementationMeta(slot, #C, TypeOfClass, &VORBaseMetaOf<TypeOfClass, I>, \
                                       {__VA_ARGS__}, sizeof(C));                             \
  }                                                                                           \
  VORMetaClass* C::GetMetaObject() const { return MetaObject(); }                             \
  const char* C::IsA() const { return MetaObject()->GetClassName(); }                         \
  int C::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name); }          \
  VORBaseUnknown* C::Creator() { return VORCreateInstance<C>(); }

/// Binds class C to interface I as a basic object adapter: the exported
/// creation function CreateBOA<I><C> and its registration VORRegister<C>.
/// Written at namespace scope and followed by a semicolon, which ends the
/// registration's closing redeclaration (as with the two macros below).
#define VORImplementBOA(I, C)                                                                \
  extern "C" ExportedByVORPelmorph VORBaseUnknown* CreateBOA##I##C(VORBaseUnknown* object,   \
                                                                   VORBaseUnknown* second) { \
    return ToCreateBOA(object, second, C::MetaObject(), IID_##I, &C::Creator);               \
  }                                                                                          \
  VOROMModule* VORRegister##C() {                                                            \
    VORMetaClass* interfaceMeta = I::MetaObject();                                           \
    VORMetaClass* classMeta = C::MetaObject();                                               \
    VORFillDictionary entry(classMeta, interfaceMeta, &CreateBOA##I##C, nullptr, 1);         \
    return &g_VORPelmorphModule;                                                             \
  }                                                                                          \
  VOROMModule* VORRegister##C()

/// Binds class C to interface I through the tie TIE<I><C> (declared with
/// VORDeclareTie): its meta class, the exported creation function
/// CreateTIE<I><C> and its registration VORRegister<C>.
#define VORImplementTIE(I, C)                                                                    \
  void* TIE##I##C::s_tieClassSlot = nullptr;                                                     \
  VORMetaClass* TIE##I##C::MetaObject() {                                                        \
    static std::atomic<VORMetaClass*> slot{nullptr};                                             \
    VORMetaClass* meta = slot.load(std::memory_order_acquire);                                   \
    if (meta) return meta;                                                                       \
    std::lock_guard<VORGuard> lock(om_guard);                                                    \
    meta = slot.load(std::memory_order_relaxed);                                                 \
    if (meta) return meta;                                                                       \
    VORMetaClass* interfaceMeta = I::MetaObject();                                               \
    VORMetaClass* implementationMeta = C::MetaObject();                                          \
    meta = Tie_InitMetaObject(IID_##I, #I, interfaceMeta, implementationMeta, VORTypeTie);       \
    slot.store(meta, std::memory_order_release);                                                 \
    return meta;                                                                                 \
  }                                                                                              \
  extern "C" ExportedByVORPelmorph VORBaseUnknown* CreateTIE##I##C(VORBaseUnknown* object,       \
                                                                   VORBaseUnknown* second) {     \
    if (VORBaseUnknown* linked = Tie_Link(object, second, IID_##I)) return linked;               \
    /* The meta classes first: their creation may fail, the tie's must not */                    \
    VORMetaClass* tieMeta = TIE##I##C::MetaObject();                                             \
    VORMetaClass* implementationMeta = C::MetaObject();                                          \
    void* memory = VORBaseUnknown::operator new(sizeof(TIE##I##C));                              \
    TIE##I##C* tie;                                                                              \
    try {                                                                                        \
      tie = new (memory) TIE##I##C();                                                            \
    } catch (...) {                                                                              \
      VORBaseUnknown::operator delete(memory, sizeof(TIE##I##C));                                \
      throw;                                                                                     \
    }                                                                                            \
    Tie_Construct(tie, tieMeta, &tie->_tieImpl, 1, object, implementationMeta->GetClassId(),     \
                  implementationMeta->GetTypeOfClass(), &TIE##I##C::s_tieClassSlot, &C::Creator, \
                  second, &tie->_tieLast);                                                       \
    return tie;                                                                                  \
  }                                                                                              \
  VOROMModule* VORRegister##C() {                                                                \
    VORMetaClass* interfaceMeta = I::MetaObject();                                               \
    VORMetaClass* classMeta = C::MetaObject();                                                   \
    VORFillDictionary entry(classMeta, interfaceMeta, &CreateTIE##I##C, nullptr, 1);             \
    return &g_VORPelmorphModule;                                                                 \
  }                                                                                              \
  VOROMModule* VORRegister##C()

/// Everything one class row of the table (VORPelmorphTable.h) makes: the
/// class's members, and by its binding (BOA or TIE) its exported creation
/// function and registration function. Expanded once for the whole table,
/// in VORPelmorphModule.cpp.
#define VORImplementTableRow(C, I, Binding, TypeOfClass, ...) \
  VORImplementExtensionClass(C, I, TypeOfClass, __VA_ARGS__) VORImplement##Binding(I, C);

/// Meta class of interface `name` with identifier `iid`, created once
/// under om_guard through the runtime's contract alone: the VORMetaClass
/// constructor (base VORBaseUnknown, type code 8), AddDictionary, and the
/// framework name "Pelmorph".
VORMetaClass* VORCreateInterfaceMeta(std::atomic<VORMetaClass*>& slot, const IID* iid,
                                     const char* name);

/// An interface of the module: identifier, statics and special members,
/// its meta class under the framework name "Pelmorph", and its handle.
#define VORImplementPelmorphInterface(I)                                  \
  static std::atomic<VORMetaClass*> vorMetaSlot_##I{nullptr};             \
  I::I() {}                                                               \
  I::I(const I& other) : VORBaseUnknown(other) {}                         \
  I& I::operator=(const I& other) {                                       \
    VORBaseUnknown::operator=(other);                                     \
    return *this;                                                         \
  }                                                                       \
  I::~I() {}                                                              \
  VORMetaClass* I::MetaObject() {                                         \
    VORMetaClass* meta = vorMetaSlot_##I.load(std::memory_order_acquire); \
    if (meta) return meta;                                                \
    return VORCreateInterfaceMeta(vorMetaSlot_##I, &IID_##I, #I);         \
  }                                                                       \
  const IID& I::ClassId() { return MetaObject()->GetClassId(); }          \
  const char* I::ClassName() { return MetaObject()->GetClassName(); }     \
  VORImplementHandle(I)

/// The registration function VORRegisterInterface<I> of an interface of
/// the module.
#define VORRegisterPelmorphInterface(I)                                               \
  VOROMModule* VORRegisterInterface##I() {                                            \
    VORFillDictionary entry(&IID_##I, &CLSID_VORMetaClass, I::MetaObject(), nullptr); \
    return &g_VORPelmorphModule;                                                      \
  }                                                                                   \
  VOROMModule* VORRegisterInterface##I()
