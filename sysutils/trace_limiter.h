// Decides which lines of a repeated kind a trace writes: the first few of
// each kind in every interval, then only how many more there were, so that a
// fast peer cannot flood the trace. Pure; the caller serialises its calls.
#ifndef SYSUTILS_TRACE_LIMITER_H_
#define SYSUTILS_TRACE_LIMITER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tunables/tunables.h"

namespace SysUtils {

class TraceLimiter {
 public:
  static constexpr int64_t kFirstPerInterval = Tunables::kTraceFirstPerInterval;
  static constexpr uint64_t kIntervalMs = Tunables::kTraceIntervalMs;

  // kinds: how many kinds of line, numbered from 0.
  explicit TraceLimiter(size_t kinds);
  TraceLimiter(const TraceLimiter&) = delete;
  TraceLimiter& operator=(const TraceLimiter&) = delete;

  // A line of kind at now_ms (monotonic). *held_back: lines of that kind
  // left out in the interval that now_ms ends, 0 when none or the interval
  // runs on; the caller writes that count first. True when the line itself
  // is written.
  bool Admit(size_t kind, uint64_t now_ms, int64_t* held_back);
  // Ends every interval that is over by now_ms; *held_back[kind] as Admit
  // gives it, so that a count is not held until the next line of its kind.
  void Expire(uint64_t now_ms, std::vector<int64_t>* held_back);

 private:
  struct Window {
    bool open = false;
    uint64_t began_ms = 0;
    int64_t written = 0;
    int64_t held_back = 0;
  };
  // Closes the window when its interval is over; its held-back count.
  static int64_t CloseIfOver(Window* window, uint64_t now_ms);

  std::vector<Window> windows_;
};

}  // namespace SysUtils

#endif  // SYSUTILS_TRACE_LIMITER_H_
