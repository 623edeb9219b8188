#include "sysutils/condition_variable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "sysutils/critical_section.h"
#include "sysutils/sleep.h"
#include "sysutils/tick_count.h"

namespace SysUtils {
namespace {

TEST(ConditionVariableTest, WaitEndsNearItsTimeOutWithTheSectionHeld) {
  CriticalSection cs;
  ConditionVariable cond;
  constexpr int64_t kTimeoutMs = 200;
  ScopedLock lock(&cs);
  const uint64_t start_ms = MonotonicMs();
  cond.Wait(&cs, kTimeoutMs);
  const uint64_t waited_ms = MonotonicMs() - start_ms;
  // The lower bound allows for a coarse tick; the upper one for a busy host.
  EXPECT_GE(waited_ms, static_cast<uint64_t>(kTimeoutMs - 20));
  EXPECT_LT(waited_ms, static_cast<uint64_t>(kTimeoutMs + 5000));
}

// Several threads wait for one state; a single WakeAll must reach them all
// long before their own time-outs would.
TEST(ConditionVariableTest, WakeAllWakesEveryWaiter) {
  constexpr int kWaiters = 4;
  constexpr int64_t kTimeoutMs = 10000;
  CriticalSection cs;
  ConditionVariable cond;
  int waiting = 0;  // guarded by cs
  bool go = false;  // guarded by cs
  bool woken[kWaiters] = {};
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&, i] {
      ScopedLock lock(&cs);
      ++waiting;
      const uint64_t deadline_ms = MonotonicMs() + kTimeoutMs;
      uint64_t now_ms = MonotonicMs();
      while (!go && now_ms < deadline_ms) {
        cond.Wait(&cs, static_cast<int64_t>(deadline_ms - now_ms));
        now_ms = MonotonicMs();
      }
      woken[i] = go && now_ms < deadline_ms;
    });
  }
  for (;;) {
    {
      // Counted under the lock they hold into the wait: all are asleep.
      ScopedLock lock(&cs);
      if (waiting == kWaiters) {
        go = true;
        break;
      }
    }
    SleepMs(5);
  }
  cond.WakeAll();
  for (std::thread& waiter : waiters) waiter.join();
  for (int i = 0; i < kWaiters; ++i) EXPECT_TRUE(woken[i]) << "waiter " << i;
}

}  // namespace
}  // namespace SysUtils
