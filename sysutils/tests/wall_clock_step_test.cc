// The event's timed waits follow the monotonic clock alone. This program
// defines the wall-clock reads for every library in it (APR's included), so
// it can set the wall clock an hour off without touching the machine's.
#include <sys/syscall.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "gtest/gtest.h"
#include "sysutils/apr_cond.h"

namespace {

std::atomic<int64_t> wall_offset_s{0};

int RealClock(clockid_t clock, timespec* out) {
  return static_cast<int>(syscall(SYS_clock_gettime, clock, out));
}

}  // namespace

// Visible, against the build's default, so that the libraries bind to it.
extern "C" __attribute__((visibility("default"))) int clock_gettime(
    clockid_t clock, timespec* out) {
  const int result = RealClock(clock, out);
  if (result == 0 && clock == CLOCK_REALTIME) out->tv_sec += wall_offset_s;
  return result;
}

extern "C" __attribute__((visibility("default"))) int gettimeofday(
    timeval* out, void* /*zone*/) {
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
  out->tv_sec = now.tv_sec;
  out->tv_usec = static_cast<suseconds_t>(now.tv_nsec / 1000);
  return 0;
}

namespace SysUtils {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kTimeOutMs = 300;
constexpr int64_t kHourS = 3600;
// A wait still going by then follows the wall clock: it is ended by a signal.
constexpr auto kRescue = std::chrono::seconds(5);

class WallClockStepTest : public testing::TestWithParam<int64_t> {
 protected:
  void TearDown() override { wall_offset_s = 0; }
};

TEST_P(WallClockStepTest, ATimedWaitLastsItsTimeOut) {
  AprCond event;
  ASSERT_TRUE(event.IsValid());
  wall_offset_s = GetParam();
  std::atomic<bool> done{false};
  std::thread rescuer([&] {
    const auto until = Clock::now() + kRescue;
    while (!done && Clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    event.Signal();
  });
  const auto started = Clock::now();
  const bool signalled = event.TimedWait(kTimeOutMs);
  const auto waited = Clock::now() - started;
  done = true;
  rescuer.join();
  EXPECT_FALSE(signalled);
  EXPECT_GE(waited, std::chrono::milliseconds(kTimeOutMs));
  EXPECT_LT(waited, kRescue);
}

INSTANTIATE_TEST_SUITE_P(Steps, WallClockStepTest,
                         testing::Values(-kHourS, kHourS));

}  // namespace
}  // namespace SysUtils
