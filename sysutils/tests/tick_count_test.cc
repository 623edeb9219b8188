#include "sysutils/tick_count.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFu;
// How far the tick may lag behind real time: Windows' tick moves in steps of
// the system timer (about 16 ms); the Linux clock reads to the millisecond.
// Wine's tick moves only when its server runs, so on a busy machine it may
// lag a sleep for a while: there it is read again for up to 2 s, and a clock
// that stands still still fails.
#if defined(_WIN32)
constexpr uint64_t kTickStepMs = 16;
constexpr int kLagReadsMs = 2000;
#else
constexpr uint64_t kTickStepMs = 0;
constexpr int kLagReadsMs = 0;
#endif

// True when b is not before a on the 32-bit tick circle (a wrap counts as
// moving forward).
bool NotBefore(uint64_t a, uint64_t b) {
  return b >= a || a - b > (kMax32 >> 1);
}

TEST(TickCountTest, StaysWithin32BitsAndNeverGoesBack) {
  uint64_t previous = TickCountMs();
  EXPECT_LE(previous, kMax32);
  for (int i = 0; i < 200000; ++i) {
    const uint64_t now = TickCountMs();
    ASSERT_LE(now, kMax32);
    ASSERT_TRUE(NotBefore(previous, now)) << previous << " then " << now;
    previous = now;
  }
}

// How far clock moves over a 30 ms sleep, plus the step it may lag by.
uint64_t MovedOverASleep(uint64_t (*clock)()) {
  const uint64_t before = clock();
  SleepMs(30);
  uint64_t moved = ((clock() - before) & kMax32) + kTickStepMs;
  for (int waited_ms = 0; moved < 30 && waited_ms < kLagReadsMs;
       waited_ms += 10) {
    SleepMs(10);
    moved = ((clock() - before) & kMax32) + kTickStepMs;
  }
  return moved;
}

TEST(TickCountTest, AdvancesAtLeastBySleptTime) {
  EXPECT_GE(MovedOverASleep(&TickCountMs), 30u);
}

TEST(TickCountTest, MonotonicClockNeverGoesBackAndCarriesTheTick) {
  uint64_t previous = MonotonicMs();
  for (int i = 0; i < 200000; ++i) {
    const uint64_t now = MonotonicMs();
    ASSERT_GE(now, previous);
    previous = now;
  }
  EXPECT_GE(MovedOverASleep(&MonotonicMs), 30u);
  // The 32-bit tick is the same clock cut to its low bits.
  const uint64_t tick = TickCountMs();
  const uint64_t monotonic = MonotonicMs();
  EXPECT_LE((monotonic - tick) & kMax32, kTickStepMs + 1)
      << "tick " << tick << " monotonic " << monotonic;
}

TEST(TickCountTest, NowMicrosIsWallClockInMicroseconds) {
  const int64_t system_us =
      std::chrono::duration_cast<std::chrono::microseconds>(
          std::chrono::system_clock::now().time_since_epoch())
          .count();
  const int64_t apr_us = NowMicros();
  EXPECT_LT(apr_us - system_us < 0 ? system_us - apr_us : apr_us - system_us,
            int64_t{5000000});
}

}  // namespace
}  // namespace SysUtils
