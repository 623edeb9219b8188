#include "host/plugin_library.h"

#include <windows.h>

#include "tools/system_message.h"

namespace {

// The system's own words for the last error, about the file PATH, then its
// number, which is what a search for the problem needs.
std::string LastErrorText(const std::string& path) {
  const DWORD code = GetLastError();
  const std::string text = SystemMessage(code, path);
  const std::string number = "Windows error " + std::to_string(code);
  if (text.empty()) return number;
  return text + " (" + number + ")";
}

std::string ModulePath(HMODULE module, const std::string& fallback) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, sizeof(path));
  return length > 0 && length < sizeof(path) ? std::string(path, length)
                                             : fallback;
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
    *error =
        "cannot load the plug-in library " + path + ": " + LastErrorText(path);
    return false;
  }
  FARPROC create_fn = GetProcAddress(handle, "CreatePluginModel");
  if (create_fn == nullptr) {
    *error = path + " has no CreatePluginModel: " + LastErrorText(path);
    FreeLibrary(handle);
    return false;
  }
  FARPROC release_fn = GetProcAddress(handle, "ReleasePluginModel");
  if (release_fn == nullptr) {
    *error = path + " has no ReleasePluginModel: " + LastErrorText(path);
    FreeLibrary(handle);
    return false;
  }
  handle_ = handle;
  loaded_path_ = ModulePath(handle, path);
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
