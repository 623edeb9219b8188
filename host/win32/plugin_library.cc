#include "host/plugin_library.h"

#include <windows.h>

namespace {

std::string LastErrorText() {
  return "Windows error " + std::to_string(GetLastError());
}

}  // namespace

PluginLibrary::~PluginLibrary() {
  if (handle_ != nullptr) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool PluginLibrary::Load(const std::string& path, std::string* error) {
  if (handle_ != nullptr) {
    *error = "a plug-in library is already loaded";
    return false;
  }
  HMODULE handle = LoadLibraryA(path.c_str());
  if (handle == nullptr) {
    *error = "cannot load the plug-in library " + path + ": " + LastErrorText();
    return false;
  }
  FARPROC create_fn = GetProcAddress(handle, "CreatePluginModel");
  if (create_fn == nullptr) {
    *error = path + " has no CreatePluginModel: " + LastErrorText();
    FreeLibrary(handle);
    return false;
  }
  FARPROC release_fn = GetProcAddress(handle, "ReleasePluginModel");
  if (release_fn == nullptr) {
    *error = path + " has no ReleasePluginModel: " + LastErrorText();
    FreeLibrary(handle);
    return false;
  }
  handle_ = handle;
  // GetProcAddress hands out a generic function pointer for any export.
  create_ = reinterpret_cast<CreatePluginModelFn>(
      reinterpret_cast<void (*)()>(create_fn));
  release_ = reinterpret_cast<ReleasePluginModelFn>(
      reinterpret_cast<void (*)()>(release_fn));
  return true;
}

// LoadLibrary looks in the program's own folder first, where the package
// keeps the DLL.
std::string DefaultPluginPath(const std::string& built_in) { return built_in; }
