// Conditions on the monotonic clock, for the kit's unix/ waits: a step of
// the wall clock neither shortens nor lengthens them.
#ifndef SYSUTILS_UNIX_MONOTONIC_COND_H_
#define SYSUTILS_UNIX_MONOTONIC_COND_H_

#include <pthread.h>
#include <time.h>

#include <cstdint>

namespace SysUtils {

// Makes *cond wait for deadlines on CLOCK_MONOTONIC; false if it could not.
inline bool InitMonotonicCond(pthread_cond_t* cond) {
  pthread_condattr_t attributes;
  if (pthread_condattr_init(&attributes) != 0) return false;
  const bool made =
      pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
      pthread_cond_init(cond, &attributes) == 0;
  pthread_condattr_destroy(&attributes);
  return made;
}

// The deadline timeout_ms from now, on such a condition's clock.
inline timespec MonotonicDeadline(int64_t timeout_ms) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(timeout_ms / 1000);
  deadline.tv_nsec += static_cast<long>(timeout_ms % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  return deadline;
}

}  // namespace SysUtils

#endif  // SYSUTILS_UNIX_MONOTONIC_COND_H_
