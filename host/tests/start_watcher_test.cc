/*
 * Feeds StartWatcher made-up times and model states and checks when it reports a retry. Time is
 * passed in by the caller, so no test waits. StartFailed arms the watcher, each Poll may return
 * one record, and a running model ends the series.
 */
#include "host/start_watcher.h"

#include <gtest/gtest.h>

#include "mds/plugin_model.h"

namespace {

// The expected gap between two attempts: the retry delay plus half of the lateness allowed for.
constexpr int64_t kDelay =
    StartWatcher::kRetryDelayMs + StartWatcher::kRetryLateMs / 2;

std::string PlainOf(const std::optional<OutputRecord>& record) {
  return record ? record->Plain() : "none";
}

TEST(StartWatcherTest, ReportsAnUnseenFailedRetryOnceItsTimeHasPassed) {
  StartWatcher watcher;
  watcher.StartFailed(0);
  // The grace time is added once, not per attempt: the second report is due at twice kDelay plus
  // the grace, which is late + kDelay.
  const int64_t late = kDelay + StartWatcher::kGraceMs;
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", late - 1)), "none");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", late)),
            "retry attempt=1 outcome=failed error=E");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", late + 1)), "none");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", late + kDelay)),
            "retry attempt=2 outcome=failed error=E");
  EXPECT_TRUE(watcher.retrying());
}

// The first retry is caught starting, the second is not: both read alike.
TEST(StartWatcherTest, EachRetryIsOneLineInTheSameWordsSeenStartingOrNot) {
  StartWatcher watcher;
  watcher.StartFailed(0);
  // Seeing the model start yields no line yet; the outcome is reported once it leaves that state.
  // The second sighting does not move the attempt's time, so the next one counts from 10200.
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStarting, "E", 10200)), "none");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStarting, "E", 11000)), "none");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", 12100)),
            "retry attempt=1 outcome=failed error=E");
  // The next one is due a whole delay after the attempt that was seen.
  const int64_t late = 10200 + kDelay + StartWatcher::kGraceMs;
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", late - 1)), "none");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", late)),
            "retry attempt=2 outcome=failed error=E");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStarting, "", late + kDelay - 900)),
            "none");
  EXPECT_EQ(PlainOf(watcher.Poll(kModelRunning, "", late + kDelay - 800)),
            "retry attempt=3 outcome=running");
  EXPECT_FALSE(watcher.retrying());
  // After a success a stopped model is no longer a failed retry, however late the poll.
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "", 90000)), "none");
}

TEST(StartWatcherTest, SilentUntilAStartFailed) {
  StartWatcher watcher;
  EXPECT_FALSE(watcher.retrying());
  EXPECT_EQ(PlainOf(watcher.Poll(kModelStopped, "E", 99999)), "none");
}

}  // namespace
