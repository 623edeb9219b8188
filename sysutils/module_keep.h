// Keeps the module that carries the kit loaded while an object the host
// holds lives, so that a host which unloads the library too early leaves it
// mapped and that object running. Where the system can give a module back
// safely (Windows) each keep is one reference on the module, and the last
// is let go by a small thread of its own that ends with the unload, never
// by code in the pages the unload takes away; elsewhere the first keep pins
// the module for the rest of the process. Made and destroyed on any thread.
#ifndef SYSUTILS_MODULE_KEEP_H_
#define SYSUTILS_MODULE_KEEP_H_

namespace SysUtils {

class ModuleKeep {
 public:
  ModuleKeep();
  // Lets go of the reference, if one was taken.
  ~ModuleKeep();
  ModuleKeep(const ModuleKeep&) = delete;
  ModuleKeep& operator=(const ModuleKeep&) = delete;

 private:
  [[maybe_unused]] void* module_;  // only where a reference is taken
};

}  // namespace SysUtils

#endif  // SYSUTILS_MODULE_KEEP_H_
