#include "host/plugin_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

std::string LastDlError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown dlerror";
}

}  // namespace

PluginLibrary::~PluginLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

bool PluginLibrary::Load(const std::string& path, std::string* error) {
  if (handle_ != nullptr) {
    *error = "a plug-in library is already loaded";
    return false;
  }
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = "cannot load the plug-in library " + path + ": " + LastDlError();
    return false;
  }
  void* create = dlsym(handle, "CreatePluginModel");
  if (create == nullptr) {
    *error = path + " has no CreatePluginModel: " + LastDlError();
    dlclose(handle);
    return false;
  }
  void* release = dlsym(handle, "ReleasePluginModel");
  if (release == nullptr) {
    *error = path + " has no ReleasePluginModel: " + LastDlError();
    dlclose(handle);
    return false;
  }
  handle_ = handle;
  // dlsym hands out object pointers; POSIX guarantees they convert.
  create_ = reinterpret_cast<CreatePluginModelFn>(create);
  release_ = reinterpret_cast<ReleasePluginModelFn>(release);
  return true;
}

std::string DefaultPluginPath(const std::string& built_in) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return built_in;
  std::string installed(self, static_cast<size_t>(length));
  const size_t slash = installed.rfind('/');
  if (slash == std::string::npos) return built_in;
  installed.resize(slash);
  installed += "/../lib/libvedurimds.so";
  return access(installed.c_str(), R_OK) == 0 ? installed : built_in;
}
