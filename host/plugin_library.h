// The plug-in shared library, loaded with dlopen, with its two factory
// functions bound by name; unloaded when destroyed, so destroy it only after
// every model it made has been released. One thread.
#ifndef HOST_PLUGIN_LIBRARY_H_
#define HOST_PLUGIN_LIBRARY_H_

#include <string>

#include "mds/plugin_model.h"

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();

  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  // False with the reason in *error, in the system's words (dlerror's text,
  // or Windows' message for the error code) for a library that does not load
  // or lacks a function.
  bool Load(const std::string& path, std::string* error);

  // REQUIRES: Load succeeded.
  CreatePluginModelFn create() const { return create_; }
  // The file the system loaded, as a full path without links, which the
  // path given (or searched for) may not be.
  const std::string& loaded_path() const { return loaded_path_; }
  ReleasePluginModelFn release() const { return release_; }

 private:
  void* handle_ = nullptr;
  CreatePluginModelFn create_ = nullptr;
  ReleasePluginModelFn release_ = nullptr;
  std::string loaded_path_;
};

// The plug-in mds_host loads when no --library is given, found from the
// program's own folder, never from where it was built: the one a package
// keeps beside the program (../lib/ on Linux), otherwise `built_in`, the
// plug-in's place relative to the program in a build tree, when it is there.
std::string DefaultPluginPath(const std::string& built_in);

#endif  // HOST_PLUGIN_LIBRARY_H_
