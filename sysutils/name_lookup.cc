#include "sysutils/name_lookup.h"

namespace SysUtils {

size_t LingeringLookups::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lookups_.size();
}

}  // namespace SysUtils
