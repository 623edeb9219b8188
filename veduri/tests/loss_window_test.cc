#include "veduri/loss_window.h"

#include <cstdint>

#include "gtest/gtest.h"

namespace {

// A machine's two clocks: the wall clock may step, the monotonic one only
// runs on.
struct FakeClocks {
  uint64_t monotonic_ms = 10 * 24 * 3600 * 1000ull;  // ten days up
  int64_t wall_step_ms = 0;
  uint64_t Monotonic() const { return monotonic_ms; }
  uint64_t Wall() const { return monotonic_ms + wall_step_ms; }
};

constexpr uint64_t kWindowMs = (LossWindow::kLossSeconds + 1) * 1000;

// True when, on a line that was good, the read that began span_ms after the
// first failing read returned ends the window.
bool FailsAfter(uint64_t span_ms) {
  FakeClocks clocks;
  LossWindow window([&clocks] { return clocks.Monotonic(); });
  window.Good();
  // The first failing read starts the window as it returns.
  EXPECT_FALSE(window.Failed(clocks.monotonic_ms));
  const uint64_t started = clocks.monotonic_ms;
  clocks.monotonic_ms = started + span_ms;
  return window.Failed(clocks.monotonic_ms);
}

TEST(LossWindowTest, LostOnlyAfterMoreThanTenWholeSeconds) {
  const struct {
    uint64_t span_ms;
    bool lost;
  } kCases[] = {
      {0, false},          {1000, false},     {10000, false},
      {10999, false},      {kWindowMs, true}, {kWindowMs + 1, true},
      {3600 * 1000, true},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.lost, FailsAfter(c.span_ms)) << c.span_ms << " ms";
  }
}

TEST(LossWindowTest, GoodReadRestartsAndLossStartsTheNextWindow) {
  FakeClocks clocks;
  LossWindow window([&clocks] { return clocks.Monotonic(); });
  EXPECT_FALSE(window.Failed(clocks.monotonic_ms));
  clocks.monotonic_ms += kWindowMs - 1;
  // A data or quiet read just before the end: a whole new window.
  window.Good();
  EXPECT_FALSE(window.Failed(clocks.monotonic_ms));
  const uint64_t restarted = clocks.monotonic_ms;
  clocks.monotonic_ms = restarted + kWindowMs - 1;
  EXPECT_FALSE(window.Failed(clocks.monotonic_ms));
  // A read that began before the end and failed after it does not count.
  clocks.monotonic_ms = restarted + kWindowMs + 2000;
  EXPECT_FALSE(window.Failed(restarted + kWindowMs - 1));
  const uint64_t lost_at = restarted + kWindowMs;
  EXPECT_TRUE(window.Failed(lost_at));
  // A failed attempt after the loss: the next window runs from that read.
  clocks.monotonic_ms = lost_at + kWindowMs - 1;
  EXPECT_FALSE(window.Failed(clocks.monotonic_ms));
  clocks.monotonic_ms = lost_at + kWindowMs;
  EXPECT_TRUE(window.Failed(clocks.monotonic_ms));
}

// Reads that fail every 500 ms, each timed as the receiver times it, while
// the wall clock is set back an hour or forward two: the loss still comes
// when the window is over, and only then.
TEST(LossWindowTest, WallClockStepChangesNothing) {
  for (const int64_t step_ms : {-3600 * 1000, 7200 * 1000}) {
    SCOPED_TRACE(step_ms);
    FakeClocks clocks;
    LossWindow window([&clocks] { return clocks.Monotonic(); });
    window.Good();
    const uint64_t started = clocks.monotonic_ms;
    uint64_t lost_after_ms = 0;
    for (uint64_t t = 0; t <= 2 * kWindowMs && lost_after_ms == 0; t += 500) {
      clocks.monotonic_ms = started + t;
      if (t == 3000) clocks.wall_step_ms = step_ms;
      if (window.Failed(window.Now())) lost_after_ms = t;
    }
    EXPECT_EQ(kWindowMs, lost_after_ms);
  }
}

}  // namespace
