// The kit's clocks: the 32-bit tick, the 64-bit monotonic clock for every
// interval, and the wall clock for printing. Any thread.
#ifndef SYSUTILS_TICK_COUNT_H_
#define SYSUTILS_TICK_COUNT_H_

#include <cstdint>

namespace SysUtils {

// Milliseconds since the system started, kept to 32 bits: the value never
// exceeds 2^32 - 1 and wraps to 0 after about 49.7 days. Monotonic.
uint64_t TickCountMs();

// Milliseconds on a 64-bit monotonic clock that never wraps in any host's
// life and never moves with the wall clock: the clock for every interval.
uint64_t MonotonicMs();

// APR's clock (apr_time_now), in microseconds: the wall clock, for printing.
int64_t NowMicros();

}  // namespace SysUtils

#endif  // SYSUTILS_TICK_COUNT_H_
