/*
 * Checks an event that remembers one signal until a wait takes it. Most tests signal, expect one
 * wait to succeed, then use TimedWait(0) as a probe that returns at once and shows whether a
 * signal is left over. Two tests block a second thread to cover waking a real waiter, and the last
 * ones cover negative time-outs, events sharing a pool and an event that has no pool.
 */
#include "sysutils/apr_cond.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sysutils/apr_object.h"
#include "sysutils/apr_pool.h"
#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

TEST(AprCondTest, NewEventIsValidAndClear) {
  AprCond event;
  EXPECT_TRUE(event.IsValid());
  EXPECT_FALSE(event.TimedWait(0));
  EXPECT_FALSE(event.TimedWait(20));
}

TEST(AprCondTest, SignalBeforeWaitReturnsAtOnceAndClears) {
  AprCond event;
  event.Signal();
  EXPECT_TRUE(event.Wait());
  EXPECT_FALSE(event.TimedWait(0));
}

// Signals that arrive before anybody waits collapse into one wake-up.
struct CollapseCase {
  int signals;
  int64_t first_timeout_ms;
};

class AprCondCollapseTest : public testing::TestWithParam<CollapseCase> {};

TEST_P(AprCondCollapseTest, SignalsCollapseIntoOneWakeUp) {
  AprCond event;
  for (int i = 0; i < GetParam().signals; ++i) event.Signal();
  // With two signals, this wait takes the only stored wake-up and the probe below finds nothing; a
  // counting semaphore would succeed twice.
  EXPECT_TRUE(event.TimedWait(GetParam().first_timeout_ms));
  EXPECT_FALSE(event.TimedWait(0));
}

INSTANTIATE_TEST_SUITE_P(Counts, AprCondCollapseTest,
                         testing::Values(CollapseCase{1, 0}, CollapseCase{2, 0},
                                         CollapseCase{5, 0},
                                         CollapseCase{2, 1000}));

TEST(AprCondTest, SignalFromAnotherThreadWakesAWaiter) {
  AprCond event;
  std::atomic<bool> woke(false);
  std::thread waiter([&] { woke.store(event.Wait()); });
  // Gives the waiter time to block. If it is late, the signal is kept for it, so the result does
  // not depend on timing.
  SleepMs(10);
  event.Signal();
  waiter.join();
  EXPECT_TRUE(woke.load());
  EXPECT_FALSE(event.TimedWait(0));
}

TEST(AprCondTest, TimedWaitIsEndedBySignal) {
  AprCond event;
  std::atomic<bool> woke(false);
  // A time-out far beyond the test's own: only the signal can end the wait.
  std::thread waiter([&] { woke.store(event.TimedWait(600000)); });
  SleepMs(10);
  event.Signal();
  waiter.join();
  EXPECT_TRUE(woke.load());
}

TEST(AprCondTest, NegativeTimeOutDoesNotBlock) {
  AprCond event;
  EXPECT_FALSE(event.TimedWait(-1));
  event.Signal();
  // A negative time-out still takes a signal that is already there; it only rules out waiting.
  EXPECT_TRUE(event.TimedWait(-1));
}

TEST(AprCondTest, EventsInOneOwnersPoolAreIndependent) {
  AprPool pool(AprObject::kPoolMaxFree);
  AprCond kept(&pool);
  {
    AprCond gone(&pool);
    ASSERT_TRUE(gone.IsValid());
    gone.Signal();
    // The signal is pending on the other event, so state shared through the pool would show up
    // here.
    EXPECT_FALSE(kept.TimedWait(0));
  }
  // The other event's end destroyed its own lock only.
  ASSERT_TRUE(kept.IsValid());
  kept.Signal();
  EXPECT_TRUE(kept.TimedWait(0));
  EXPECT_FALSE(kept.TimedWait(0));
}

TEST(AprCondTest, EventWithoutAPoolIsInvalidAndNeverBlocks) {
  AprCond event(nullptr);
  EXPECT_FALSE(event.IsValid());
  event.Signal();
  EXPECT_FALSE(event.Wait());
  // A wait that really blocked would hold the test for ten minutes.
  EXPECT_FALSE(event.TimedWait(600000));
}

}  // namespace
}  // namespace SysUtils
