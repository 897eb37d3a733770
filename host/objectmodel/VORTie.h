// Ties and basic object adapters: the two ways an implementation class is
// bound to the interface it implements on a feature.
//
// A basic object adapter is its own interface object: ToCreateBOA creates
// it, binds it to the feature and hands it out. A tie is a small object
// that derives from the interface and forwards every operation by name to
// an implementation object; the runtime links it to the feature so that a
// second query finds the same tie (Tie_Link). A tie keeps three slots for
// the runtime: its implementation, its reference count and a last slot
// (its link on the feature).
//
// A tie is linked on a component that keeps its extensions
// (VORKeepingComponent, as a feature is) for the component's whole life,
// and its references are the component's: taking or releasing one counts
// on the component, and the component's end destroys its ties. Queries of
// a tie-bound interface thus make each tie and its implementation object
// once per component. Basic object adapters are kept the same way, but one
// serves one holder at a time. What a component keeps is read without a
// lock and may be asked for, used and released from any number of threads
// at once (VORKeptExtensions.h). On a component that keeps nothing, a tie
// holds its component and counts its own references, and adapters are not
// kept.
#pragma once

#include <atomic>
#include <new>

#include "VORBaseUnknown.h"
#include "VORDictionary.h"
#include "VORKeptExtensions.h"
#include "VORMetaClass.h"

/// Creator of an implementation object: allocates and constructs it.
typedef VORBaseUnknown* (*VORImplementationCreator)();

/// Reference-count slot of a tie.
typedef std::atomic<ULONG> VORTieRefCount;

/// Creates `creator()`, binds it to `object` and returns it as the
/// interface `iid` with one reference, or null when it cannot. With a class
/// meta class, `object` keeps the adapter (one reference) and hands it out
/// again, in place of a new one, when no one else holds it: each holder
/// has an adapter of its own, and adapters are made once per object and
/// per holder at a time. Such an adapter counts its references in the base.
ExportedByVORHost VORBaseUnknown* ToCreateBOA(VORBaseUnknown* object, VORBaseUnknown* second,
                                              VORMetaClass* classMeta, const IID& iid,
                                              VORImplementationCreator creator);

/// Meta class of a tie class.
ExportedByVORHost VORMetaClass* Tie_InitMetaObject(const IID& iid, const char* interfaceName,
                                                   VORMetaClass* interfaceMeta,
                                                   VORMetaClass* implementationMeta,
                                                   int typeOfClass);

/// The tie of interface `iid` already bound to `object`, with one more
/// reference, or null.
ExportedByVORHost VORBaseUnknown* Tie_Link(VORBaseUnknown* object, VORBaseUnknown* second,
                                           const IID& iid);

/// Sets up a newly constructed tie: creates its implementation with
/// `creator`, binds tie and implementation to `object` (an unlinked tie
/// holds the object; the implementation lives as long as its tie), and, when `link`
/// is non-zero, links the tie to `object` for Tie_Link; the tie's
/// references are then `object`'s (the new tie's first one included), and
/// it is destroyed with `object`.
ExportedByVORHost void Tie_Construct(VORBaseUnknown* tie, VORMetaClass* tieMeta,
                                     VORBaseUnknown** implementationSlot, int link,
                                     VORBaseUnknown* object, const IID& implementationId,
                                     int implementationType, void** classSlot,
                                     VORImplementationCreator creator, VORBaseUnknown* second,
                                     void** lastSlot);

ExportedByVORHost HRESULT Tie_Query(VORBaseUnknown* tie, VORMetaClass* tieMeta, const IID& iid,
                                    void** out);
ExportedByVORHost ULONG Tie_AddRef(VORBaseUnknown* tie, VORTieRefCount* refSlot);
/// Returns the references left; 0 means the tie is no longer used and has
/// been unlinked: its owner deletes it. A linked tie reports its object's
/// references, and 1 when that was the object's last: the tie went with its
/// object and is gone when this returns.
ExportedByVORHost ULONG Tie_Release(VORBaseUnknown* tie, VORTieRefCount* refSlot, void** lastSlot);
/// Releases what Tie_Construct set up (the implementation object).
ExportedByVORHost void Tie_Destruct(VORBaseUnknown* tie, VORMetaClass* tieMeta,
                                    VORBaseUnknown** implementationSlot, void** lastSlot);

namespace kvr {
namespace internal {
/// The tie of `iid` linked on `object`, or an idle adapter of `iid` that
/// `object` keeps, with one more reference; null when there is none.
ExportedByVORHost VORBaseUnknown* FindKeptExtension(VORBaseUnknown* object, const IID& iid);

/// How the last Tie_Construct on the calling thread ended (or, with a null
/// tie and kFailed, that an adapter could not be made for want of memory).
struct TieConstruction {
  enum class Outcome {
    kNone,      ///< no tie constructed since the last look
    kLinked,    ///< linked on its object
    kUnlinked,  ///< complete, holding its object (nothing to link it on)
    kLostLink,  ///< complete and unlinked: another tie of its interface was linked first
    kFailed     ///< without its implementation (no memory): only to be released
  };
  VORBaseUnknown* tie = nullptr;
  Outcome outcome = Outcome::kNone;
};
/// Takes (and clears) the calling thread's last outcome.
TieConstruction TakeLastTieConstruction();
}  // namespace internal
}  // namespace kvr

/// Context of one forwarded call.
class ExportedByVORHost Tie_StackCtx {
 public:
  Tie_StackCtx() noexcept {}
  ~Tie_StackCtx() {}
  Tie_StackCtx(const Tie_StackCtx&) = delete;
  Tie_StackCtx& operator=(const Tie_StackCtx&) = delete;

  /// The implementation object of a tie, given its class slot and its
  /// implementation slot.
  VORBaseUnknown* Run(void** classSlot, VORBaseUnknown** implementationSlot) {
    (void)classSlot;
    VORBaseUnknown* impl = *implementationSlot;
    if (!impl) RaiseUnbound();
    return impl;
  }

 private:
  [[noreturn]] static void RaiseUnbound();
};

/// What every tie class `Tie` of interface `I` forwarding to `Impl` has:
/// the three runtime slots and the base operations, which delegate to the
/// runtime's tie functions with the tie's meta class (`Tie::MetaObject()`)
/// and slots. A tie class derives from it and adds only its forwarders
/// (VORDeclareTie).
template <class Tie, class I, class Impl>
class VORTieOf : public I {
 public:
  typedef Impl TieImplementation;

  VORTieOf() : _tieImpl(nullptr), _tieRefCount(1), _tieLast(nullptr) {}
  ~VORTieOf() override { Tie_Destruct(this, Tie::MetaObject(), &_tieImpl, &_tieLast); }
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return Tie_Query(this, Tie::MetaObject(), iid, out);
  }
  using VORBaseUnknown::QueryInterface;
  ULONG AddRef() override { return Tie_AddRef(this, &_tieRefCount); }
  /// When the runtime says the tie is no longer used, it deletes itself.
  ULONG Release() override {
    const ULONG left = Tie_Release(this, &_tieRefCount, &_tieLast);
    if (left == 0) delete this;
    return left;
  }
  VORMetaClass* GetMetaObject() const override { return Tie::MetaObject(); }

  VORBaseUnknown* _tieImpl;
  VORTieRefCount _tieRefCount;
  void* _tieLast;

 protected:
  /// The implementation object, for a forwarder that opened `ctx`.
  Impl* Implementation(Tie_StackCtx& ctx) {
    return static_cast<Impl*>(ctx.Run(&Tie::s_tieClassSlot, &_tieImpl));
  }
};

/// The creation function of tie class `Tie` of interface `iid` over
/// implementation class `Impl`: the tie already bound to `object`
/// (Tie_Link), or a new tie set up by Tie_Construct and linked on
/// `object`. The meta classes are made first: their creation may fail, the
/// tie's construction must not.
template <class Tie, class Impl>
VORBaseUnknown* VORCreateTie(VORBaseUnknown* object, VORBaseUnknown* second, const IID& iid) {
  if (VORBaseUnknown* linked = Tie_Link(object, second, iid)) return linked;
  VORMetaClass* tieMeta = Tie::MetaObject();
  VORMetaClass* implementationMeta = Impl::MetaObject();
  void* memory = VORBaseUnknown::operator new(sizeof(Tie));
  Tie* tie;
  try {
    tie = new (memory) Tie();
  } catch (...) {
    VORBaseUnknown::operator delete(memory, sizeof(Tie));
    throw;
  }
  Tie_Construct(tie, tieMeta, &tie->_tieImpl, 1, object, implementationMeta->GetClassId(),
                implementationMeta->GetTypeOfClass(), &Tie::s_tieClassSlot, &Impl::Creator, second,
                &tie->_tieLast);
  return tie;
}

/// The meta class of tie class `Tie` of interface `I` (named `interfaceName`)
/// over implementation class `Impl`, made once by Tie_InitMetaObject.
template <class Tie, class I, class Impl>
VORMetaClass* VORTieMetaObject(const char* interfaceName) {
  static std::atomic<VORMetaClass*> slot{nullptr};
  return VORMetaObjectOnce(slot, [&] {
    VORMetaClass* interfaceMeta = I::MetaObject();
    VORMetaClass* implementationMeta = Impl::MetaObject();
    return Tie_InitMetaObject(interfaceMeta->GetClassId(), interfaceName, interfaceMeta,
                              implementationMeta, VORTypeTie);
  });
}

/// Declares one operation pure virtual, for an interface's operation list.
#define VORDeclarePureOperation(Result, Name, Params, Args) virtual Result Name Params = 0;

/// Forwards one operation by name to the tie's implementation object.
#define VORTieForwardOperation(Result, Name, Params, Args) \
  Result Name Params override {                            \
    Tie_StackCtx ctx;                                      \
    return Implementation(ctx)->Name Args;                 \
  }

/// Declares tie class TIE<I><Impl>, which forwards every operation of
/// interface I (its list I##_Operations) to an Impl object. Its static
/// MetaObject and s_tieClassSlot are defined with the class's binding.
#define VORDeclareTie(ExportMacro, I, Impl)                                 \
  class ExportMacro TIE##I##Impl : public VORTieOf<TIE##I##Impl, I, Impl> { \
   public:                                                                  \
    static VORMetaClass* MetaObject();                                      \
    /* per-tie-class slot the runtime fills */                              \
    static void* s_tieClassSlot;                                            \
    I##_Operations(VORTieForwardOperation)                                  \
  }
