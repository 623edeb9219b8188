#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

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
