// Waits for the model's real 10-second restart timer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/delivery.h"
#include "plugin/metadata_model_base.h"
#include "plugin/restart_due.h"
#include "plugin/tests/hosted_model_test.h"
#include "plugin/tests/wait_until.h"

namespace plugin_test {
namespace {

using Clock = std::chrono::steady_clock;
using CodeList = std::vector<int>;

constexpr int64_t kRestartWaitMs = 20000;

class ModelRestartTest : public HostedModelTest {
 protected:
  void SetUp() override {
    HostedModelTest::SetUp();
    log_.SetStartAction([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      start_times_.push_back(Clock::now());
    });
  }

  size_t Starts() {
    std::lock_guard<std::mutex> lock(mutex_);
    return start_times_.size();
  }

  int64_t MsBetweenStarts(size_t a, size_t b) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               start_times_[b] - start_times_[a])
        .count();
  }

  std::mutex mutex_;
  std::vector<Clock::time_point> start_times_;  // written by the worker
};

TEST_F(ModelRestartTest, FailedStartIsRetriedAfterMoreThanTenSeconds) {
  ASSERT_TRUE(model_->OpenModel());
  log_.start_ok = false;
  EXPECT_FALSE(model_->StartModel(true));
  ASSERT_TRUE(WaitUntil([&] { return Starts() == 2; }, kRestartWaitMs));
  EXPECT_GT(MsBetweenStarts(0, 1), static_cast<int64_t>(kRestartDelayMs));
  EXPECT_EQ(host_.AwaitCodes({}), "");
  // A retry that succeeds is an ordinary start: code 3601.
  log_.start_ok = true;
  ASSERT_TRUE(WaitUntil([&] { return Starts() == 3; }, kRestartWaitMs));
  EXPECT_EQ(host_.AwaitCodes({kNotifyConnectionRestored}), "");
}

TEST_F(ModelRestartTest, StopDisarmsTheRetryOfAFailedStart) {
  ASSERT_TRUE(model_->OpenModel());
  log_.start_ok = false;
  EXPECT_FALSE(model_->StartModel(true));
  EXPECT_TRUE(model_->StopModel(true));
  // Longer than the restart delay plus a few cycles: nothing is retried.
  std::this_thread::sleep_for(
      std::chrono::milliseconds(kRestartDelayMs + 1500));
  EXPECT_EQ(log_.Count("OnStart"), 1);
  EXPECT_EQ(host_.AwaitCodes({}), "");
}

TEST_F(ModelRestartTest, StopWhileAStartWaitsDisarmsTheRetryForGood) {
  ASSERT_TRUE(model_->OpenModel());
  log_.start_ok = false;
  // Another host thread stops the model while this start is still waiting.
  log_.SetStartAction([this] { model_->StopModel(false); });
  EXPECT_FALSE(model_->StartModel(true));
  std::this_thread::sleep_for(
      std::chrono::milliseconds(kRestartDelayMs + 1500));
  EXPECT_EQ(log_.Count("OnStart"), 1);
}

TEST_F(ModelRestartTest, StopFromTheReceiverWithTheRestartArmedRestarts) {
  // A concrete model that stops itself on its receiver thread and re-arms
  // the restart is started again more than ten seconds later.
  log_.SetMessageAction([&](const std::string&) {
    model_->StopModel(false);
    model_->SetAutoRestart(true);
  });
  ASSERT_TRUE(model_->OpenModel());
  ASSERT_TRUE(model_->StartModel(true));
  DeliverMessage("lost", 4, model_.get());
  ASSERT_TRUE(host_.WaitForCodes(2, kDefaultWaitMs));
  ASSERT_TRUE(WaitUntil([&] { return Starts() == 2; }, kRestartWaitMs));
  EXPECT_GT(MsBetweenStarts(0, 1), static_cast<int64_t>(kRestartDelayMs));
  EXPECT_EQ(host_.AwaitCodes({kNotifyConnectionRestored, kNotifyConnectionLost,
                              kNotifyConnectionRestored}),
            "");
  EXPECT_TRUE(model_->CloseModel());
}

// The host stops the model while the worker decides to restart it: either the
// stop comes first and no restart is posted, or it queues behind the restart
// and wins. Either way the model ends stopped and disarmed.
TEST_F(ModelRestartTest, StopDuringTheRestartDecisionIsNotUndone) {
  ASSERT_TRUE(model_->OpenModel());
  log_.start_ok = false;
  EXPECT_FALSE(model_->StartModel(true));
  log_.start_ok = true;  // the restart would connect
  // Shared with the probe, which the worker may still call should a check
  // below end the test early.
  struct Meeting {
    std::mutex mutex;
    std::condition_variable changed;
    bool deciding = false;
    bool stop_posted = false;
  };
  auto meeting = std::make_shared<Meeting>();
  model_->SetRestartProbeForTest([meeting] {
    std::unique_lock<std::mutex> lock(meeting->mutex);
    if (meeting->deciding) return;
    meeting->deciding = true;
    meeting->changed.notify_all();
    // Long enough for the stop to land here, were it not held off.
    meeting->changed.wait_for(lock, std::chrono::milliseconds(500),
                              [&] { return meeting->stop_posted; });
  });
  {
    std::unique_lock<std::mutex> lock(meeting->mutex);
    ASSERT_TRUE(meeting->changed.wait_for(
        lock, std::chrono::milliseconds(kRestartWaitMs),
        [&] { return meeting->deciding; }));
  }
  EXPECT_TRUE(model_->StopModel(false));
  {
    std::lock_guard<std::mutex> lock(meeting->mutex);
    meeting->stop_posted = true;
    meeting->changed.notify_all();
  }
  // The first is taken after the deciding cycle, the second after whatever
  // that cycle queued.
  ASSERT_TRUE(model_->PostRequestForTest(42, true));
  ASSERT_TRUE(model_->PostRequestForTest(42, true));
  EXPECT_EQ(State(), kModelStopped);
  EXPECT_FALSE(model_->AutoRestartArmedForTest());
  EXPECT_TRUE(model_->CloseModel());
}

}  // namespace
}  // namespace plugin_test
