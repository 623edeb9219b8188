// When the worker queues an automatic restart. Pure; any thread.
#ifndef PLUGIN_RESTART_DUE_H_
#define PLUGIN_RESTART_DUE_H_

#include <cstdint>

constexpr uint64_t kRestartDelayMs = 10000;

// True when more than kRestartDelayMs passed from the stamp to now, the two
// tick values taken as an unsigned 64-bit difference.
constexpr bool RestartDue(uint64_t now_ms, uint64_t stamp_ms) {
  return now_ms - stamp_ms > kRestartDelayMs;
}

#endif  // PLUGIN_RESTART_DUE_H_
