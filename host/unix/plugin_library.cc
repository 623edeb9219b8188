/*
 * Loads a plug-in shared object, binds its two factory functions by name and works out the default
 * path to load from. Load fills the handle, path and function pointers only after both symbols are
 * found, so a failed call leaves the object unloaded and free for another try. The destructor
 * closes the handle, so the bound functions must not be called after it.
 */
#include "host/plugin_library.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

std::string LastDlError() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown dlerror";
}

// The object that holds `symbol`, resolved; `fallback` if the system cannot
// say.
std::string FileHolding(void* symbol, const std::string& fallback) {
  Dl_info info;
  if (dladdr(symbol, &info) == 0 || info.dli_fname == nullptr) return fallback;
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) != nullptr ? resolved
                                                       : info.dli_fname;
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
  // RTLD_NOW makes unresolved functions fail here instead of at a later call; RTLD_LOCAL keeps the
  // plug-in's symbols from resolving references in libraries loaded afterwards.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = "cannot load the plug-in library " + path + ": " + LastDlError();
    return false;
  }
  void* create = dlsym(handle, "CreatePluginModel");
  if (create == nullptr) {
    *error = path + " has no CreatePluginModel: " + LastDlError();
    // Closed only after the message is built, since dlclose can replace the pending dlerror text.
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
  loaded_path_ = FileHolding(create, path);
  // dlsym hands out object pointers; POSIX guarantees they convert.
  create_ = reinterpret_cast<CreatePluginModelFn>(create);
  release_ = reinterpret_cast<ReleasePluginModelFn>(release);
  return true;
}

std::string DefaultPluginPath(const std::string& built_in) {
  char self[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return "";
  std::string folder(self, static_cast<size_t>(length));
  const size_t slash = folder.rfind('/');
  if (slash == std::string::npos) return "";
  folder.resize(slash + 1);
  const std::string installed = folder + "../lib/libvedurimds.so";
  // The installed copy wins if it is readable, then built_in relative to the program's folder.
  // When neither can be read the installed path is still returned, so a later load error names it.
  if (access(installed.c_str(), R_OK) == 0 || built_in.empty()) {
    return installed;
  }
  const std::string in_tree = folder + built_in;
  return access(in_tree.c_str(), R_OK) == 0 ? in_tree : installed;
}
