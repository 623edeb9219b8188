#include "sysutils/tick_count.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

constexpr uint64_t kMax32 = 0xFFFFFFFFu;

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
  EXPECT_GE((after - before) & kMax32, 30u);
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

void IgnoreSignal(int) {}

// A signal in the middle of a sleep must not cut it short.
TEST(SleepTest, SleepsTheWholeTimeDespiteSignals) {
  struct sigaction action = {};
  action.sa_handler = &IgnoreSignal;  // no SA_RESTART: nanosleep sees EINTR
  struct sigaction saved;
  ASSERT_EQ(0, sigaction(SIGUSR1, &action, &saved));
  std::atomic<bool> done(false);
  std::chrono::steady_clock::duration slept{};
  std::thread sleeper([&] {
    const auto start = std::chrono::steady_clock::now();
    SleepMs(200);
    slept = std::chrono::steady_clock::now() - start;
    done.store(true);
  });
  for (int i = 0; i < 5 && !done.load(); ++i) {
    SleepMs(20);
    pthread_kill(sleeper.native_handle(), SIGUSR1);
  }
  sleeper.join();
  sigaction(SIGUSR1, &saved, nullptr);
  EXPECT_GE(slept, std::chrono::milliseconds(200));
}

}  // namespace
}  // namespace SysUtils
