// The module object, its registration table, and the one mechanism every
// implementation class of the module is declared, registered and bound
// with (basic object adapter or tie).
#pragma once

#include <atomic>
#include <initializer_list>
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

/// The base meta class of an implementation class of interface `I` with
/// type code `TypeOfClass`: VORBaseUnknown's for a class reached through a
/// tie that is not an interface object itself, the interface's otherwise.
template <int TypeOfClass, class I>
VORMetaClass* VORBaseMetaOf() {
  return TypeOfClass == VORTypeTieImplementation ? VORBaseUnknown::MetaObject() : I::MetaObject();
}

/// The meta class of implementation class `C` of interface `I`, named
/// `name`, with type code `TypeOfClass`, made once under om_guard:
/// fct_RetrieveMetaObject with the first of `lateTypes`, then
/// SetExtensionOf for each further one, in their order.
template <class C, class I, int TypeOfClass>
VORMetaClass* VORImplementationMetaObject(const char* name,
                                          std::initializer_list<const char*> lateTypes) {
  static std::atomic<VORMetaClass*> slot{nullptr};
  return VORMetaObjectOnce(slot, [&] {
    const char* const* lateType = lateTypes.begin();
    VORMetaClass* meta = kvr::internal::fct_RetrieveMetaObject(
        name, TypeOfClass, VORBaseMetaOf<TypeOfClass, I>(), *lateType, "Pelmorph", sizeof(C));
    for (++lateType; lateType != lateTypes.end(); ++lateType)
      meta->SetExtensionOf(kvr::internal::fct_FindMetaObject(*lateType));
    return meta;
  });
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

/// The registration of class `C` of interface `I` with creation function
/// `create`: one VORFillDictionary entry, the interface's meta class made
/// first, then the class's. Returns the module object.
template <class I, class C>
VOROMModule* VORRegisterClass(VORExtensionCreator create) {
  VORMetaClass* interfaceMeta = I::MetaObject();
  VORMetaClass* classMeta = C::MetaObject();
  VORFillDictionary entry(classMeta, interfaceMeta, create, nullptr, 1);
  return &g_VORPelmorphModule;
}

/// The registration of interface `I`. Returns the module object.
template <class I>
VOROMModule* VORRegisterInterface(const IID* iid) {
  VORFillDictionary entry(iid, &CLSID_VORMetaClass, I::MetaObject(), nullptr);
  return &g_VORPelmorphModule;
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

// The macros below only make the names the module's contract fixes (the
// classes' members, the exported creation functions, the registration
// functions); what each does is one of the templates above. Each is
// written at namespace scope and followed by a semicolon.

/// Defines them for class `C` of interface `I` with type code
/// `TypeOfClass`; the late types follow, the first one first.
#define VORImplementExtensionClass(C, I, TypeOfClass, ...)                           \
  C::C() {}                                                                          \
  C::~C() {}                                                                         \
  VORMetaClass* C::MetaObject() {                                                    \
    return VORImplementationMetaObject<C, I, TypeOfClass>(#C, {__VA_ARGS__});        \
  }                                                                                  \
  VORMetaClass* C::GetMetaObject() const { return MetaObject(); }                    \
  const char* C::IsA() const { return MetaObject()->GetClassName(); }                \
  int C::IsAKindOf(const char* name) const { return MetaObject()->IsAKindOf(name); } \
  VORBaseUnknown* C::Creator() { return VORCreateInstance<C>(); }                    \
  static_assert(sizeof(C) == sizeof(VORBaseUnknown), #C " has no data of its own")

/// Binds class C to interface I as a basic object adapter: the exported
/// creation function CreateBOA<I><C> and its registration VORRegister<C>.
#define VORImplementBOA(I, C)                                                                \
  extern "C" ExportedByVORPelmorph VORBaseUnknown* CreateBOA##I##C(VORBaseUnknown* object,   \
                                                                   VORBaseUnknown* second) { \
    return ToCreateBOA(object, second, C::MetaObject(), IID_##I, &C::Creator);               \
  }                                                                                          \
  VOROMModule* VORRegister##C() { return VORRegisterClass<I, C>(&CreateBOA##I##C); }         \
  VOROMModule* VORRegister##C()

/// Binds class C to interface I through the tie TIE<I><C> (declared with
/// VORDeclareTie): its meta class, its class slot, the exported creation
/// function CreateTIE<I><C> and its registration VORRegister<C>.
#define VORImplementTIE(I, C)                                                                \
  void* TIE##I##C::s_tieClassSlot = nullptr;                                                 \
  VORMetaClass* TIE##I##C::MetaObject() { return VORTieMetaObject<TIE##I##C, I, C>(#I); }    \
  extern "C" ExportedByVORPelmorph VORBaseUnknown* CreateTIE##I##C(VORBaseUnknown* object,   \
                                                                   VORBaseUnknown* second) { \
    return VORCreateTie<TIE##I##C, C>(object, second, IID_##I);                              \
  }                                                                                          \
  VOROMModule* VORRegister##C() { return VORRegisterClass<I, C>(&CreateTIE##I##C); }         \
  VOROMModule* VORRegister##C()

/// Everything one class row of the table (VORPelmorphTable.h) makes: the
/// class's members, and by its binding (BOA or TIE) its exported creation
/// function and registration function. Expanded once for the whole table,
/// in VORPelmorphModule.cpp.
#define VORImplementTableRow(C, I, Binding, TypeOfClass, ...) \
  VORImplementExtensionClass(C, I, TypeOfClass, __VA_ARGS__); \
  VORImplement##Binding(I, C);

/// The registration function VORRegisterInterface<I> of an interface of
/// the module; followed by a semicolon.
#define VORRegisterPelmorphInterface(I)                                                \
  VOROMModule* VORRegisterInterface##I() { return VORRegisterInterface<I>(&IID_##I); } \
  VOROMModule* VORRegisterInterface##I()
