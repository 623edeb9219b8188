#include "sysutils/tick_count.h"

#include <ctime>

namespace SysUtils {
namespace {

// Boot time counts suspended periods too, like a tick count since start.
uint64_t BootMs() {
  timespec now;
  if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 &&
      clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
    return 0;
  }
  return static_cast<uint64_t>(now.tv_sec) * 1000u +
         static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

uint64_t TickCountMs() { return BootMs() & 0xFFFFFFFFu; }

uint64_t MonotonicMs() { return BootMs(); }

}  // namespace SysUtils
