// The receiver's loss rule: reads that go on failing for more than
// kLossSeconds whole seconds since the line was last known good mean that
// the connection is lost. Every time comes from the clock it is given, a
// monotonic millisecond clock, so a step of the wall clock moves nothing.
// Owned by the receiver; receiver thread only.
#ifndef VEDURI_LOSS_WINDOW_H_
#define VEDURI_LOSS_WINDOW_H_

#include <cstdint>
#include <functional>

#include "tunables/tunables.h"

class LossWindow {
 public:
  using Clock = std::function<uint64_t()>;
  static constexpr int64_t kLossSeconds = Tunables::kLossSeconds;

  explicit LossWindow(Clock clock);
  LossWindow(const LossWindow&) = delete;
  LossWindow& operator=(const LossWindow&) = delete;

  uint64_t Now() const { return clock_(); }

  // The line is good as of now: the thread started, a read brought data or
  // was quiet, or a connection attempt succeeded.
  void Good();
  // A read that began at began_ms has failed. True when the window is over:
  // the caller reports the loss and makes one connection attempt, and the
  // next window runs from began_ms unless the line turns good meanwhile.
  bool Failed(uint64_t began_ms);

 private:
  enum class LineState {
    kConnected,  // the last read brought data or was quiet
    kFailing,    // reads fail; the window runs from last_good_ms_
  };

  const Clock clock_;
  LineState line_;
  uint64_t last_good_ms_;
};

#endif  // VEDURI_LOSS_WINDOW_H_
