/*
 * Checks that a mark belongs to the thread that holds it, survives a nested mark, and surrounds a
 * worker's Run but not a plain thread's ThreadMain. Each probe stores what it saw on its own
 * thread, and the test reads the result after Join.
 */
#include "sysutils/own_thread_mark.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sysutils/apr_thread.h"
#include "sysutils/apr_thread_worker.h"

namespace SysUtils {
namespace {

// Records whether its thread counted as marked while it ran.
template <class Base>
class MarkProbe : public Base {
 public:
  ~MarkProbe() override { this->Join(); }
  // -1 means Record never ran, so a body that was skipped matches neither expected value, 1 or 0.
  std::atomic<int> marked{-1};

 protected:
  void Record() { marked = OwnThreadMark::OnMarkedThread() ? 1 : 0; }
};

class WorkerProbe : public MarkProbe<AprThreadWorker> {
 private:
  void Run() override { Record(); }
};

class PlainProbe : public MarkProbe<AprThread> {
 private:
  void ThreadMain() override { Record(); }
};

TEST(OwnThreadMarkTest, MarksOnlyTheThreadThatHoldsIt) {
  EXPECT_FALSE(OwnThreadMark::OnMarkedThread());
  {
    const OwnThreadMark mark;
    EXPECT_TRUE(OwnThreadMark::OnMarkedThread());
    {
      const OwnThreadMark nested;
      EXPECT_TRUE(OwnThreadMark::OnMarkedThread());
    }
    // The outer mark still holds once the inner one is gone.
    EXPECT_TRUE(OwnThreadMark::OnMarkedThread());
    // Starts as true, so the check below passes only if the other thread really wrote false.
    bool other = true;
    std::thread([&other] { other = OwnThreadMark::OnMarkedThread(); }).join();
    EXPECT_FALSE(other);
  }
  EXPECT_FALSE(OwnThreadMark::OnMarkedThread());
}

TEST(OwnThreadMarkTest, AWorkersRunIsMarkedAndAPlainThreadIsNot) {
  WorkerProbe worker;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(worker.Join());
  EXPECT_EQ(worker.marked, 1);
  PlainProbe plain;
  ASSERT_TRUE(plain.Start());
  ASSERT_TRUE(plain.Join());
  EXPECT_EQ(plain.marked, 0);
  EXPECT_FALSE(OwnThreadMark::OnMarkedThread());
}

}  // namespace
}  // namespace SysUtils
