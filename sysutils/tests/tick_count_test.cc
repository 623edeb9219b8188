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
#if defined(_WIN32)
constexpr uint64_t kTickStepMs = 16;
#else
constexpr uint64_t kTickStepMs = 0;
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

TEST(TickCountTest, AdvancesAtLeastBySleptTime) {
  const uint64_t before = TickCountMs();
  SleepMs(30);
  const uint64_t after = TickCountMs();
  EXPECT_GE(((after - before) & kMax32) + kTickStepMs, 30u);
}

TEST(TickCountTest, MonotonicClockNeverGoesBackAndCarriesTheTick) {
  uint64_t previous = MonotonicMs();
  for (int i = 0; i < 200000; ++i) {
    const uint64_t now = MonotonicMs();
    ASSERT_GE(now, previous);
    previous = now;
  }
  const uint64_t before = MonotonicMs();
  SleepMs(30);
  EXPECT_GE(MonotonicMs() - before + kTickStepMs, 30u);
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
