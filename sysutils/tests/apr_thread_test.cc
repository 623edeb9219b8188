#include "sysutils/apr_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "sysutils/apr_cond.h"
#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

// Polls pred for up to ten seconds, so a broken object fails instead of
// hanging the test.
bool Eventually(const std::function<bool()>& pred) {
  for (int i = 0; i < 10000; ++i) {
    if (pred()) return true;
    SleepMs(1);
  }
  return pred();
}

// Runs until released; counts its runs and checks where it runs.
class GatedThread : public AprThread {
 public:
  ~GatedThread() override {
    Release();
    Join();  // while the gate still exists
  }
  void Release() { gate_.Signal(); }
  int Runs() const { return runs_.load(); }
  bool RanOnItsOwnThread() const { return on_own_thread_.load(); }

 private:
  void ThreadMain() override {
    on_own_thread_.store(IsCurrentThread());
    runs_.fetch_add(1);
    gate_.Wait();
  }

  AprCond gate_;
  std::atomic<int> runs_{0};
  std::atomic<bool> on_own_thread_{false};
};

TEST(AprThreadTest, JoinWithNoThreadSucceeds) {
  GatedThread thread;
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(thread.Join());
  EXPECT_TRUE(thread.Join());
}

TEST(AprThreadTest, StartWhileRunningIsRefused) {
  GatedThread thread;
  ASSERT_TRUE(thread.Start());
  EXPECT_TRUE(thread.IsRunning());
  EXPECT_FALSE(thread.Start());
  ASSERT_TRUE(Eventually([&] { return thread.Runs() == 1; }));
  thread.Release();
  EXPECT_TRUE(thread.Join());
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_EQ(1, thread.Runs());  // the refused Start made no second thread
}

TEST(AprThreadTest, NotRunningOnceTheBodyReturnsEvenBeforeJoin) {
  GatedThread thread;
  ASSERT_TRUE(thread.Start());
  thread.Release();
  EXPECT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
  EXPECT_TRUE(thread.Join());
}

TEST(AprThreadTest, RestartsAfterJoin) {
  GatedThread thread;
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(thread.Start()) << "round " << round;
    thread.Release();
    ASSERT_TRUE(thread.Join());
    EXPECT_EQ(round, thread.Runs());
  }
}

TEST(AprThreadTest, StartJoinsAFinishedThreadFirst) {
  GatedThread thread;
  ASSERT_TRUE(thread.Start());
  thread.Release();
  ASSERT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
  ASSERT_TRUE(thread.Start());  // no Join in between
  thread.Release();
  EXPECT_TRUE(thread.Join());
  EXPECT_EQ(2, thread.Runs());
}

TEST(AprThreadTest, KnowsItsOwnThread) {
  GatedThread thread;
  EXPECT_FALSE(thread.IsCurrentThread());
  ASSERT_TRUE(thread.Start());
  ASSERT_TRUE(Eventually([&] { return thread.Runs() == 1; }));
  EXPECT_FALSE(thread.IsCurrentThread());
  thread.Release();
  ASSERT_TRUE(thread.Join());
  EXPECT_TRUE(thread.RanOnItsOwnThread());
  EXPECT_FALSE(thread.IsCurrentThread());
}

// The body touches no member of its own class, so the base destructor alone
// may join it once the body has begun.
std::atomic<bool> g_sleeper_entered(false);
std::atomic<bool> g_sleeper_released(false);
std::atomic<bool> g_sleeper_finished(false);

class Sleeper : public AprThread {
 private:
  void ThreadMain() override {
    g_sleeper_entered.store(true);
    while (!g_sleeper_released.load()) SleepMs(1);
    g_sleeper_finished.store(true);
  }
};

TEST(AprThreadTest, DestructorJoinsARunningThread) {
  g_sleeper_entered.store(false);
  g_sleeper_released.store(false);
  g_sleeper_finished.store(false);
  std::thread releaser;
  {
    Sleeper sleeper;
    ASSERT_TRUE(sleeper.Start());
    ASSERT_TRUE(Eventually([] { return g_sleeper_entered.load(); }));
    releaser = std::thread([] {
      SleepMs(20);
      g_sleeper_released.store(true);
    });
  }
  EXPECT_TRUE(g_sleeper_finished.load());
  releaser.join();
}

// A body that throws ends its thread cleanly, with one line on stderr.
class Thrower : public AprThread {
 public:
  explicit Thrower(bool standard) : standard_(standard) {}

 private:
  void ThreadMain() override {
    if (standard_) throw std::runtime_error("boom in body");
    throw 42;
  }
  bool standard_;
};

TEST(AprThreadTest, ExceptionInBodyEndsTheThreadCleanly) {
  for (bool standard : {true, false}) {
    Thrower thread(standard);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(Eventually([&] { return !thread.IsRunning(); }));
    EXPECT_TRUE(thread.Join());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, err.find("exception")) << err;
    if (standard) {
      EXPECT_NE(std::string::npos, err.find("boom in body"));
    }
    EXPECT_EQ(1u, std::count(err.begin(), err.end(), '\n')) << err;
    EXPECT_TRUE(thread.Start());  // still usable
    EXPECT_TRUE(thread.Join());
  }
}

// A thread whose owner is not ready: every Start fails before APR is asked.
class Unready : public AprThread {
 private:
  bool CanStart() const override { return false; }
  void ThreadMain() override {}
};

TEST(AprThreadTest, FailedStartSaysSoOnStderrAndLeavesTheThreadIdle) {
  Unready thread;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(thread.Start());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(thread.IsRunning());
  EXPECT_TRUE(thread.Join());
  EXPECT_EQ(0u, err.find("Create thread(")) << err;
  EXPECT_NE(std::string::npos, err.find(") failed\n")) << err;
  EXPECT_EQ(1u, std::count(err.begin(), err.end(), '\n')) << err;
}

}  // namespace
}  // namespace SysUtils
