// When the worker queues an automatic restart. Pure; any thread.
#ifndef PLUGIN_RESTART_DUE_H_
#define PLUGIN_RESTART_DUE_H_

#include <cstdint>

#include "tunables/tunables.h"

using Tunables::kRestartDelayMs;

// True when more than kRestartDelayMs passed from the stamp to now, both
// read from the 64-bit monotonic clock and taken as an unsigned difference.
constexpr bool RestartDue(uint64_t now_ms, uint64_t stamp_ms) {
  return now_ms - stamp_ms > kRestartDelayMs;
}

// What is left of the delay, for a stamp no later than now; 0 once due.
constexpr uint64_t RestartDelayLeftMs(uint64_t now_ms, uint64_t stamp_ms) {
  return RestartDue(now_ms, stamp_ms) ? 0
                                      : kRestartDelayMs - (now_ms - stamp_ms);
}

#endif  // PLUGIN_RESTART_DUE_H_
