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

  // False with the reason in *error (dlerror's text for a library that does
  // not load or lacks a function).
  bool Load(const std::string& path, std::string* error);

  // REQUIRES: Load succeeded.
  CreatePluginModelFn create() const { return create_; }
  ReleasePluginModelFn release() const { return release_; }

 private:
  void* handle_ = nullptr;
  CreatePluginModelFn create_ = nullptr;
  ReleasePluginModelFn release_ = nullptr;
};

// The plug-in mds_host loads when no --library is given: the one an installed
// package keeps beside the program (../lib/ on Linux) when it is there,
// otherwise `built_in`, the plug-in of the build tree it was built in.
std::string DefaultPluginPath(const std::string& built_in);

#endif  // HOST_PLUGIN_LIBRARY_H_
