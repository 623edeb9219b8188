// Keeps the module that carries the kit loaded while an object the host
// holds lives, so that a host which unloads the library too early leaves it
// mapped and that object running. Where the system can give a module back
// safely (Windows) each keep is one reference on the module with a small
// thread of its own, started with the keep, that lets the reference go once
// the keep is destroyed and ends with it (FreeLibraryAndExitThread): never
// by code in the pages the unload takes away, and never joined, since the
// unload it may bring is its end. Elsewhere the first keep pins the module
// for the rest of the process. Made and destroyed on any thread, never
// under the system's loader lock.
#ifndef SYSUTILS_MODULE_KEEP_H_
#define SYSUTILS_MODULE_KEEP_H_

namespace SysUtils {

class ModuleKeep {
 public:
  ModuleKeep();
  // Tells the thread to let go of the reference, if one was taken.
  ~ModuleKeep();
  ModuleKeep(const ModuleKeep&) = delete;
  ModuleKeep& operator=(const ModuleKeep&) = delete;

 private:
  [[maybe_unused]] void* let_go_;  // Windows: the thread's order to let go
};

}  // namespace SysUtils

#endif  // SYSUTILS_MODULE_KEEP_H_
