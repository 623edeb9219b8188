// Loads the plug-in and binds its two factory functions: LoadLibrary on
// Windows, dlopen elsewhere. Unload only after every model is released.
#ifndef EXAMPLES_PLUGIN_LIBRARY_H_
#define EXAMPLES_PLUGIN_LIBRARY_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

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
    if (handle_ == nullptr) return false;
    create = reinterpret_cast<CreatePluginModelFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(handle_, "CreatePluginModel")));
    release =
        reinterpret_cast<ReleasePluginModelFn>(reinterpret_cast<void (*)()>(
            GetProcAddress(handle_, "ReleasePluginModel")));
#else
    handle_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) return false;
    create = reinterpret_cast<CreatePluginModelFn>(
        dlsym(handle_, "CreatePluginModel"));
    release = reinterpret_cast<ReleasePluginModelFn>(
        dlsym(handle_, "ReleasePluginModel"));
#endif
    return create != nullptr && release != nullptr;
  }

  CreatePluginModelFn create = nullptr;
  ReleasePluginModelFn release = nullptr;

 private:
#ifdef _WIN32
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

#endif  // EXAMPLES_PLUGIN_LIBRARY_H_
