// Loads the plug-in and binds its two factory functions: LoadLibrary on
// Windows, dlopen elsewhere; a failure keeps the loader's reason. Unload only
// after every model is released.
#ifndef EXAMPLES_PLUGIN_LIBRARY_H_
#define EXAMPLES_PLUGIN_LIBRARY_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <string>

#include "mds/plugin_model.h"

class PluginLibrary {
 public:
#ifdef _WIN32
  // Found in the program's own folder first.
  static constexpr const char* kDefaultPath = "vedurimds.dll";
#else
  // Found through the program's run path (../lib in the package).
  static constexpr const char* kDefaultPath = "libvedurimds.so";
#endif

  PluginLibrary() = default;
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;
  ~PluginLibrary() {
#ifdef _WIN32
    if (handle_ != nullptr) FreeLibrary(handle_);
#else
    if (handle_ != nullptr) dlclose(handle_);
#endif
  }

  bool Load(const char* path) {
#ifdef _WIN32
    handle_ = LoadLibraryA(path);
    if (handle_ == nullptr) return Failed(SystemMessage(GetLastError(), path));
    create = reinterpret_cast<CreatePluginModelFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(handle_, "CreatePluginModel")));
    release =
        reinterpret_cast<ReleasePluginModelFn>(reinterpret_cast<void (*)()>(
            GetProcAddress(handle_, "ReleasePluginModel")));
#else
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return Failed(dlerror());
    create = reinterpret_cast<CreatePluginModelFn>(
        dlsym(handle_, "CreatePluginModel"));
    release = reinterpret_cast<ReleasePluginModelFn>(
        dlsym(handle_, "ReleasePluginModel"));
#endif
    if (create == nullptr || release == nullptr) {
      return Failed(
          "the library lacks CreatePluginModel or ReleasePluginModel");
    }
    return true;
  }

  // Why the last Load failed.
  const std::string& error() const { return error_; }

  CreatePluginModelFn create = nullptr;
  ReleasePluginModelFn release = nullptr;

 private:
  bool Failed(const std::string& reason) {
    error_ = reason;
    return false;
  }

#ifdef _WIN32
  // The system's text for the code, then the code, which a search needs;
  // a text such as "%1 is not a valid Win32 application." names the file
  // through its insert, which is filled here.
  static std::string SystemMessage(DWORD code, const std::string& path) {
    char text[512] = {0};
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, text, sizeof(text), nullptr);
    while (length > 0 &&
           (text[length - 1] == '\r' || text[length - 1] == '\n' ||
            text[length - 1] == ' ')) {
      --length;
    }
    std::string message(text, length);
    for (size_t at = message.find("%1"); at != std::string::npos;
         at = message.find("%1", at + path.size())) {
      message.replace(at, 2, path);
    }
    return message + " (Windows error " + std::to_string(code) + ")";
  }
#endif

  std::string error_;
#ifdef _WIN32
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

#endif  // EXAMPLES_PLUGIN_LIBRARY_H_
