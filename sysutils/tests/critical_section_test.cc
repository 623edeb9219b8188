#include "sysutils/critical_section.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

// Locks and unlocks cs on a thread of its own, raising *done once it held it.
std::thread LockElsewhere(CriticalSection* cs, std::atomic<bool>* done) {
  return std::thread([cs, done]() NO_THREAD_SAFETY_ANALYSIS {
    cs->Lock();
    done->store(true);
    cs->Unlock();
  });
}

// Recursive re-entry is what is under test; the analysis cannot model it.
void LockTwice(CriticalSection* cs) NO_THREAD_SAFETY_ANALYSIS {
  cs->Lock();
  cs->Lock();
}
void UnlockOnce(CriticalSection* cs) NO_THREAD_SAFETY_ANALYSIS { cs->Unlock(); }

TEST(CriticalSectionTest, OwnerLocksAgainAndNeedsAnUnlockForEachLock) {
  CriticalSection cs;
  LockTwice(&cs);  // a non-recursive lock would hang here
  UnlockOnce(&cs);
  std::atomic<bool> other_got_it(false);
  std::thread other = LockElsewhere(&cs, &other_got_it);
  SleepMs(20);
  EXPECT_FALSE(other_got_it.load()) << "one Unlock released two Locks";
  UnlockOnce(&cs);
  other.join();
  EXPECT_TRUE(other_got_it.load());
}

TEST(CriticalSectionTest, ScopedLocksExcludeEachOther) {
  CriticalSection cs;
  int64_t counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&cs, &counter] {
      for (int i = 0; i < 20000; ++i) {
        ScopedLock lock(&cs);
        ++counter;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(4 * 20000, counter);
}

TEST(ScopedLockTest, HoldsTheSectionForItsLifetime) {
  CriticalSection cs;
  std::atomic<bool> other_got_it(false);
  std::thread other;
  {
    ScopedLock lock(&cs);
    other = LockElsewhere(&cs, &other_got_it);
    SleepMs(20);
    EXPECT_FALSE(other_got_it.load());
  }
  other.join();
  EXPECT_TRUE(other_got_it.load());
}

TEST(ScopedLockTest, NullPointerLocksNothing) {
  CriticalSection cs;
  std::atomic<bool> other_got_it(false);
  {
    ScopedLock lock(nullptr);
    ScopedLock nested(nullptr);
    // Would hang if the null guard had taken anything.
    std::thread other = LockElsewhere(&cs, &other_got_it);
    other.join();
    EXPECT_TRUE(other_got_it.load());
  }
}

}  // namespace
}  // namespace SysUtils
