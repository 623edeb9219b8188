// Conversion of the kit's millisecond intervals to APR's microseconds. Private
// to the kit: it includes APR.
#ifndef SYSUTILS_APR_INTERVAL_H_
#define SYSUTILS_APR_INTERVAL_H_

#include <apr_time.h>

#include <cstdint>
#include <limits>

namespace SysUtils {

// Clamped so that APR's "now + interval" cannot overflow; a negative interval
// keeps its sign (APR reads it as "no time-out").
inline apr_interval_time_t MillisToAprInterval(int64_t ms) {
  constexpr int64_t kMaxMs = std::numeric_limits<int64_t>::max() / 1000 / 4;
  if (ms > kMaxMs) ms = kMaxMs;
  if (ms < -kMaxMs) ms = -kMaxMs;
  return static_cast<apr_interval_time_t>(ms) * 1000;
}

}  // namespace SysUtils

#endif  // SYSUTILS_APR_INTERVAL_H_
