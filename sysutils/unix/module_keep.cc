#include "sysutils/module_keep.h"

#include <dlfcn.h>

namespace SysUtils {
namespace {

// A load that marks the module never to be unloaded; the handle it gives is
// closed again at once, the mark stays.
bool PinOwnModule() {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&PinOwnModule), &info) == 0 ||
      info.dli_fname == nullptr) {
    return false;
  }
  void* self = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  if (self == nullptr) return false;
  dlclose(self);
  return true;
}

}  // namespace

ModuleKeep::ModuleKeep() : let_go_(nullptr) {
  // Once: the mark holds for the rest of the process.
  static const bool pinned = PinOwnModule();
  (void)pinned;
}

ModuleKeep::~ModuleKeep() = default;

}  // namespace SysUtils
