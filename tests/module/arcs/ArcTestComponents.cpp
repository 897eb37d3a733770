// The scripted components of the arc tests and their registrations.
#include "ArcTestComponents.h"

#include <gtest/gtest.h>

#include <mutex>
#include <sstream>

#include "VORDictionary.h"
#include "VORFeatureCatalog.h"
#include "VORIDif2DShapeAccess.h"
#include "VORIDifArcCircleAccess.h"
#include "VORIDifArcEllipseAccess.h"
#include "VORTie.h"

// Answers arc and shape access calls with results a test chooses, and records how those calls were
// made. The scripted access classes hold no state of their own: they work on two process-wide
// scripts, which keep their content from one test to the next until Reset. RegisterTestTypes links
// late types to their arc bases, enters a creation function for each scripted class and declares
// the feature types. It runs once, through RegisterArcTestTypes, before a component made by
// NewTestComponent looks up its late type.
void ArcAccessScript::Reset() {
  for (int i = 0; i < kArcOperationCount; ++i) {
    result[i] = S_OK;
    value[i] = 0.0;
    calls[i] = 0;
  }
  lastSetValue = 0.0;
}

// Shared by the circle's and the ellipse's access. Static storage starts zeroed and S_OK is 0, so
// even before a Reset each operation succeeds with value 0.
ArcAccessScript& TheArcAccessScript() {
  static ArcAccessScript script;
  return script;
}

// The call list has to be emptied as well, or calls from an earlier test would stand before those
// a later test compares.
void ShapeAccessScript::Reset() {
  widthResult = S_OK;
  heightResult = S_OK;
  calls.clear();
}

ShapeAccessScript& TheShapeAccessScript() {
  static ShapeAccessScript script;
  return script;
}

namespace {

// Counts the call and keeps the value even when the scripted result is a failure, so a test can
// see what a refused setter was given. The setters share lastSetValue: after SetStartAngle(1) and
// SetEndAngle(2) it is 2, while each operation has its own count.
HRESULT Set(ArcOperation op, double value) {
  ArcAccessScript& script = TheArcAccessScript();
  ++script.calls[op];
  script.lastSetValue = value;
  return script.result[op];
}

HRESULT Get(ArcOperation op, double& value) {
  ArcAccessScript& script = TheArcAccessScript();
  ++script.calls[op];
  // A failing result leaves the caller's variable untouched, so whatever it held before the call
  // remains. S_FALSE passes SUCCEEDED, so the value is written with it too.
  if (SUCCEEDED(script.result[op])) value = script.value[op];
  return script.result[op];
}

// Meta class of a scripted class implementing `I` on `lateType`.
template <class I>
VORMetaClass* ScriptedMeta(const char* name, const char* lateType, std::size_t size) {
  return kvr::internal::fct_RetrieveMetaObject(name, VORTypeDataExtension, I::MetaObject(),
                                               lateType, "PelmorphTests", size);
}

class ScriptedArcCircleAccess : public VORIDifArcCircleAccess {
 public:
  HRESULT SetStartAngle(double angle) override { return Set(kSetStartAngle, angle); }
  HRESULT GetStartAngle(double& angle) override { return Get(kGetStartAngle, angle); }
  HRESULT SetEndAngle(double angle) override { return Set(kSetEndAngle, angle); }
  HRESULT GetEndAngle(double& angle) override { return Get(kGetEndAngle, angle); }
  // The circle's one radius uses the first-radius slots, which the ellipse's x radius uses as
  // well.
  HRESULT SetRadius(double radius) override { return Set(kSetFirstRadius, radius); }
  HRESULT GetRadius(double& radius) override { return Get(kGetFirstRadius, radius); }

  VORMetaClass* GetMetaObject() const override { return Meta(); }
  static VORMetaClass* Meta() {
    // The static local makes the retrieval happen once, on first use; later calls hand back the
    // same pointer.
    static VORMetaClass* meta = ScriptedMeta<VORIDifArcCircleAccess>(
        "TestScriptedArcCircleAccess", kScriptedAccessArcCircle, sizeof(ScriptedArcCircleAccess));
    return meta;
  }
  static VORBaseUnknown* Creator() { return new ScriptedArcCircleAccess; }
  // RegisterTestTypes puts this function's address into the dictionary. It constructs nothing
  // itself but hands Creator to ToCreateBOA, so the meta object, the interface identifier and
  // Creator must all belong to this class.
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), IID_VORIDifArcCircleAccess, &Creator);
  }
};

class ScriptedArcEllipseAccess : public VORIDifArcEllipseAccess {
 public:
  HRESULT SetStartAngle(double angle) override { return Set(kSetStartAngle, angle); }
  HRESULT GetStartAngle(double& angle) override { return Get(kGetStartAngle, angle); }
  HRESULT SetEndAngle(double angle) override { return Set(kSetEndAngle, angle); }
  HRESULT GetEndAngle(double& angle) override { return Get(kGetEndAngle, angle); }
  HRESULT SetXRadius(double radius) override { return Set(kSetFirstRadius, radius); }
  HRESULT GetXRadius(double& radius) override { return Get(kGetFirstRadius, radius); }
  // The y radius has slots of its own, so it can fail alone: after a Reset, with
  // result[kSetSecondRadius] at E_FAIL, SetXRadius still returns S_OK.
  HRESULT SetYRadius(double radius) override { return Set(kSetSecondRadius, radius); }
  HRESULT GetYRadius(double& radius) override { return Get(kGetSecondRadius, radius); }

  VORMetaClass* GetMetaObject() const override { return Meta(); }
  static VORMetaClass* Meta() {
    static VORMetaClass* meta = ScriptedMeta<VORIDifArcEllipseAccess>(
        "TestScriptedArcEllipseAccess", kScriptedAccessArcEllipse,
        sizeof(ScriptedArcEllipseAccess));
    return meta;
  }
  static VORBaseUnknown* Creator() { return new ScriptedArcEllipseAccess; }
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), IID_VORIDifArcEllipseAccess, &Creator);
  }
};

// Scripted shape access; `Tag` tells the circle's class from the
// ellipse's (one meta class per late type).
template <int Tag>
class ScriptedShapeAccess : public VORIDif2DShapeAccess {
 public:
  HRESULT SetWidth(double width) override {
    return Record("SetWidth", width, TheShapeAccessScript().widthResult);
  }
  HRESULT SetHeight(double height) override {
    return Record("SetHeight", height, TheShapeAccessScript().heightResult);
  }
  HRESULT GetPosition(VORMathPoint2D&) override { return E_NOTIMPL; }
  HRESULT SetPosition(const VORMathPoint2D&) override { return E_NOTIMPL; }
  HRESULT GetWidth(double&) override { return E_NOTIMPL; }
  HRESULT GetHeight(double&) override { return E_NOTIMPL; }
  HRESULT GetAngle(double&) override { return E_NOTIMPL; }
  HRESULT SetAngle(double) override { return E_NOTIMPL; }
  HRESULT GetMatrix(VORMathTransformation2D&) override { return E_NOTIMPL; }
  HRESULT GetMatrixInView(VORMathTransformation2D&) override { return E_NOTIMPL; }
  HRESULT Fill() override { return E_NOTIMPL; }
  HRESULT Unfill() override { return E_NOTIMPL; }
  HRESULT IsFilled() override { return E_NOTIMPL; }
  VORBaseUnknown_var GetOwner() override { return VORBaseUnknown_var(); }

  VORMetaClass* GetMetaObject() const override { return Meta(); }
  static VORMetaClass* Meta() {
    // Each instantiation has its own static, which keeps the two meta objects apart. Tag 0 picks
    // the circle's names, another value the ellipse's.
    static VORMetaClass* meta = ScriptedMeta<VORIDif2DShapeAccess>(
        Tag == 0 ? "TestScriptedShapeAccessOfCircle" : "TestScriptedShapeAccessOfEllipse",
        Tag == 0 ? kScriptedShapeArcCircle : kScriptedShapeArcEllipse, sizeof(ScriptedShapeAccess));
    return meta;
  }
  static VORBaseUnknown* Creator() { return new ScriptedShapeAccess; }
  static VORBaseUnknown* Create(VORBaseUnknown* object, VORBaseUnknown* second) {
    return ToCreateBOA(object, second, Meta(), IID_VORIDif2DShapeAccess, &Creator);
  }

 private:
  static HRESULT Record(const char* operation, double value, HRESULT result) {
    std::ostringstream call;
    // Default stream formatting keeps six significant digits and no trailing zeros: 6.0 becomes
    // "SetWidth 6" and 12.3456789 becomes "SetWidth 12.3457". Expected texts must be written in
    // that form.
    call << operation << ' ' << value;
    // Failing calls are recorded too, and widths and heights share one list, so it shows their
    // order.
    TheShapeAccessScript().calls.push_back(call.str());
    return result;
  }
};

// One class can stand for different late types: its run-time type is the meta object looked up by
// name at construction, not one made for the class.
class TestComponent : public VORKeepingComponent {
 public:
  explicit TestComponent(const char* lateType)
      : _type(kvr::internal::fct_FindMetaObject(lateType)) {}
  VORMetaClass* GetMetaObject() const override { return _type; }

 private:
  VORMetaClass* _type;
};

void DeriveLateType(const char* type, const char* base) {
  kvr::internal::fct_FindMetaObject(type)->SetBaseMetaObject(
      kvr::internal::fct_FindMetaObject(base));
}

void RegisterTestTypes() {
  DeriveLateType(kScriptedAccessArcCircle, "DifArcCircle");
  DeriveLateType(kScriptedAccessArcEllipse, "DifArcEllipse");
  DeriveLateType(kScriptedShapeArcCircle, "DifArcCircle");
  DeriveLateType(kScriptedShapeArcEllipse, "DifArcEllipse");
  // The result is dropped: this type gets no base, dictionary entry or feature declaration here.
  kvr::internal::fct_FindMetaObject(kBareComponent);
  // Each scripted class is entered for a single interface, so a late type has either its arc
  // access or its shape access scripted, not both.
  VORFillDictionary circle(ScriptedArcCircleAccess::Meta(), VORIDifArcCircleAccess::MetaObject(),
                           &ScriptedArcCircleAccess::Create, nullptr, 1);
  VORFillDictionary ellipse(ScriptedArcEllipseAccess::Meta(), VORIDifArcEllipseAccess::MetaObject(),
                            &ScriptedArcEllipseAccess::Create, nullptr, 1);
  VORFillDictionary circleShape(ScriptedShapeAccess<0>::Meta(), VORIDif2DShapeAccess::MetaObject(),
                                &ScriptedShapeAccess<0>::Create, nullptr, 1);
  VORFillDictionary ellipseShape(ScriptedShapeAccess<1>::Meta(), VORIDif2DShapeAccess::MetaObject(),
                                 &ScriptedShapeAccess<1>::Create, nullptr, 1);

  // The empty lists add nothing to what the named arc type provides; the two declarations further
  // down name no such type and so list what they have.
  VORFeatureCatalog::Declare(kScriptedShapeArcCircle, "DifArcCircle", 0, {}, {});
  VORFeatureCatalog::Declare(kScriptedShapeArcEllipse, "DifArcEllipse", 0, {}, {});
  // All three radius names are present, so this one type can be used as a circle or as an ellipse.
  VORFeatureCatalog::Declare(
      kArcWithoutPlacement, nullptr, 0,
      {{"startAngle", VORAttrKind::Real, 1, false}, {"endAngle", VORAttrKind::Real, 1, false}},
      {{"radius", 0.5}, {"xRadius", 0.5}, {"yRadius", 0.5}});
  VORFeatureCatalog::Declare(
      kArcOfTextAngles, nullptr, 0,
      {{"startAngle", VORAttrKind::String, 1, false}, {"endAngle", VORAttrKind::String, 1, false}},
      {});
}

}  // namespace

void RegisterArcTestTypes() {
  static std::once_flag registered;
  // The environment, NewTestComponent and ArcFeature all come through here; the flag keeps the
  // registrations from being made twice.
  std::call_once(registered, RegisterTestTypes);
}

namespace {

// Registers the test types before the first test, once the module is
// loaded: the keys of the declared feature types live as long as the
// process, outside any test's count of live components.
class ArcTestTypes : public ::testing::Environment {
 public:
  void SetUp() override { RegisterArcTestTypes(); }
};
::testing::Environment* const kArcTestTypes = ::testing::AddGlobalTestEnvironment(new ArcTestTypes);

}  // namespace

VORBaseUnknown_var NewTestComponent(const char* lateType) {
  RegisterArcTestTypes();
  TestComponent* component = new TestComponent(lateType);
  VORBaseUnknown_var handle(component);
  // Gives up the creator's reference and leaves the handle as owner. It must follow the handle's
  // construction, or the component would lose its last reference first.
  component->Release();
  return handle;
}
