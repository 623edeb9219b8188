#include "sysutils/tick_count.h"

#include <ctime>

namespace SysUtils {

uint64_t TickCountMs() {
  timespec now;
  // Boot time counts suspended periods too, like a tick count since start.
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 &&
      clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    return 0;
  }
  const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                      static_cast<uint64_t>(now.tv_nsec) / 1000000u;
  return ms & 0xFFFFFFFFu;
}

}  // namespace SysUtils
