// Loading the VORPelmorph module and finding its services.
#include "PelmorphModule.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "VOROMModule.h"

namespace {

struct LoadedModule {
  std::string path;
  void* image = nullptr;  // a reference of our own, for the service look-ups
};

LoadedModule& Loaded() {
  static LoadedModule loaded;
  return loaded;
}

// The exported names of the module's static services (the linker's names
// of the declarations in Pelmorph/interfaces/).
constexpr const char* kListBoxName =
    "_ZN19VORDifShapeServices25GetListOfShapeBoundingBoxERK28VORListValVORBaseUnknown_"
    "varPdS3_S3_S3_i";
constexpr const char* kMatrixInViewName =
    "_ZN29VORDifViewPositioningServices26RetrieveObjectMatrixInViewERK18VORBaseUnknown_"
    "varR23VORMathTransformation2D";
constexpr const char* kViewScaleName =
    "_ZN29VORDifViewPositioningServices17RetrieveViewScaleERK18VORBaseUnknown_varRd";
constexpr const char* kCloneRepresentationsName =
    "_ZN19DibShapeRepServices20CloneRepresentationsEP14VORBaseUnknownS1_";
constexpr const char* kCloneFeatureName =
    "_ZN19DibShapeRepServices12CloneFeatureEP14VORBaseUnknownS1_";

template <class F>
F Find(const char* name) {
  void* image = Loaded().image;
  if (!image) return nullptr;
  return reinterpret_cast<F>(dlsym(image, name));
}

}  // namespace

std::string PelmorphModule::InstalledPath() {
  // The module is installed beside the host library, wherever that was
  // installed (or built): ask the dynamic linker where it found the host.
  std::string folder = ".";
  if (void* host = dlopen(PELMORPH_HOST_FILE, RTLD_LAZY | RTLD_NOLOAD)) {
    char origin[PATH_MAX];
    if (dlinfo(host, RTLD_DI_ORIGIN, origin) == 0) folder = origin;
    dlclose(host);
  }
  return folder + "/" + PELMORPH_MODULE_FROM_HOST;
}

std::string PelmorphModule::DefaultPath() {
  const char* fromEnvironment = std::getenv("PELMORPH_MODULE");
  if (fromEnvironment && *fromEnvironment) return fromEnvironment;
  return InstalledPath();
}

bool PelmorphModule::Load(const std::string& explicitPath, std::string* error) {
  LoadedModule& loaded = Loaded();
  if (!loaded.path.empty()) return true;
  std::string path = explicitPath.empty() ? DefaultPath() : explicitPath;
  // A bare file name means the file in the current folder, not one the
  // dynamic linker would search for.
  if (path.find('/') == std::string::npos) path = "./" + path;

  std::string why;
  if (!VORModuleLoader::Load(path, &why)) {
    if (error) *error = "cannot load the module " + why;
    return false;
  }
  loaded.path = path;
  // The loader keeps the module open; this only takes a handle on it.
  loaded.image = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  return true;
}

const std::string& PelmorphModule::Path() { return Loaded().path; }

PelmorphModule::ListBoxService PelmorphModule::ListBox() {
  return Find<ListBoxService>(kListBoxName);
}

PelmorphModule::MatrixInViewService PelmorphModule::MatrixInView() {
  return Find<MatrixInViewService>(kMatrixInViewName);
}

PelmorphModule::ViewScaleService PelmorphModule::ViewScale() {
  return Find<ViewScaleService>(kViewScaleName);
}

PelmorphModule::CloneRepresentationsService PelmorphModule::CloneRepresentations() {
  return Find<CloneRepresentationsService>(kCloneRepresentationsName);
}

PelmorphModule::CloneFeatureService PelmorphModule::CloneFeature() {
  return Find<CloneFeatureService>(kCloneFeatureName);
}
