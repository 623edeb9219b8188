#include "sysutils/apr_thread_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "sysutils/sleep.h"

namespace SysUtils {
namespace {

constexpr int32_t kStop = AprThreadWorker::kExitCommand;

// Answers command c with c * 3 + 1 and ends on 0, which it answers with 0.
// Records what its first poll saw and whether a second poll found anything.
class EchoWorker : public AprThreadWorker {
 public:
  ~EchoWorker() override { SendCommand(kStop, nullptr); }

  // Starts the thread and waits until its first poll is over (ten seconds at
  // most), so that commands sent later cannot be what that poll saw.
  bool StartAndPollOnce() {
    first_poll_done_.store(false);
    if (!Start()) return false;
    for (int i = 0; i < 10000 && !first_poll_done_.load(); ++i) SleepMs(1);
    return first_poll_done_.load();
  }
  bool FirstPollFoundCommand() const { return first_poll_found_.load(); }
  bool SecondPollFoundCommand() const { return second_poll_found_.load(); }
  int Taken() const { return taken_.load(); }

 private:
  void Run() override {
    int32_t command = -1;
    bool have = PollCommand(&command);
    first_poll_found_.store(have);
    first_poll_done_.store(true);
    for (;; have = PollCommand(&command)) {
      if (!have) {
        SleepMs(1);
        continue;
      }
      taken_.fetch_add(1);
      // The sender holds the mailbox until the reply, so nothing else is in.
      int32_t extra = 0;
      if (PollCommand(&extra)) second_poll_found_.store(true);
      if (command == kStop) {
        Reply(0);
        return;
      }
      Reply(command * 3 + 1);
    }
  }

  std::atomic<bool> first_poll_done_{false};
  std::atomic<bool> first_poll_found_{false};
  std::atomic<bool> second_poll_found_{false};
  std::atomic<int> taken_{0};
};

TEST(AprThreadWorkerTest, SendBeforeStartIsRefusedAndPostsNothing) {
  EchoWorker worker;
  int32_t reply = 77;
  EXPECT_FALSE(worker.SendCommand(5, &reply));
  EXPECT_EQ(77, reply);
  ASSERT_TRUE(worker.StartAndPollOnce());
  ASSERT_TRUE(worker.SendCommand(kStop, nullptr));
  ASSERT_TRUE(worker.Join());
  EXPECT_FALSE(worker.FirstPollFoundCommand());
  EXPECT_EQ(1, worker.Taken());
}

struct ReplyCase {
  int32_t command;
  int32_t reply;
};

class AprThreadWorkerReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(AprThreadWorkerReplyTest, EachCommandIsTakenOnceAndAnswered) {
  EchoWorker worker;
  ASSERT_TRUE(worker.Start());
  int32_t reply = -12345;
  ASSERT_TRUE(worker.SendCommand(GetParam().command, &reply));
  EXPECT_EQ(GetParam().reply, reply);
  EXPECT_EQ(1, worker.Taken());
  // A null reply pointer is allowed.
  ASSERT_TRUE(worker.SendCommand(GetParam().command, nullptr));
  EXPECT_EQ(2, worker.Taken());
  EXPECT_FALSE(worker.SecondPollFoundCommand());
}

INSTANTIATE_TEST_SUITE_P(Commands, AprThreadWorkerReplyTest,
                         testing::Values(ReplyCase{1, 4}, ReplyCase{-1, -2},
                                         ReplyCase{7, 22},
                                         ReplyCase{100000, 300001}));

TEST(AprThreadWorkerTest, SendAfterRunReturnedIsRefusedAtOnce) {
  EchoWorker worker;
  ASSERT_TRUE(worker.Start());
  int32_t reply = -1;
  ASSERT_TRUE(worker.SendCommand(kStop, &reply));
  EXPECT_EQ(0, reply);
  for (int i = 0; i < 10000 && worker.IsRunning(); ++i) SleepMs(1);
  ASSERT_FALSE(worker.IsRunning());
  EXPECT_FALSE(worker.SendCommand(9, &reply));  // before Join
  EXPECT_TRUE(worker.Join());
  // The refused command was not left in the mailbox for the next run.
  ASSERT_TRUE(worker.StartAndPollOnce());
  ASSERT_TRUE(worker.SendCommand(kStop, nullptr));
  ASSERT_TRUE(worker.Join());
  EXPECT_FALSE(worker.FirstPollFoundCommand());
}

TEST(AprThreadWorkerTest, ConcurrentSendersEachGetTheirOwnReply) {
  EchoWorker worker;
  ASSERT_TRUE(worker.Start());
  constexpr int kSenders = 4;
  constexpr int kEach = 50;
  std::atomic<int> wrong(0);
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&worker, &wrong, s] {
      for (int i = 1; i <= kEach; ++i) {
        const int32_t command = s * 1000 + i;
        int32_t reply = 0;
        if (!worker.SendCommand(command, &reply) || reply != command * 3 + 1) {
          wrong.fetch_add(1);
        }
      }
    });
  }
  for (std::thread& t : senders) t.join();
  EXPECT_EQ(0, wrong.load());
  EXPECT_EQ(kSenders * kEach, worker.Taken());
  EXPECT_FALSE(worker.SecondPollFoundCommand());
}

// Takes one command and ends without answering it.
class DeserterWorker : public AprThreadWorker {
 private:
  void Run() override {
    int32_t command = 0;
    while (!PollCommand(&command)) SleepMs(1);
  }
};

TEST(AprThreadWorkerTest, SenderIsReleasedWhenTheWorkerEndsUnanswered) {
  DeserterWorker worker;
  ASSERT_TRUE(worker.Start());
  int32_t reply = 55;
  EXPECT_FALSE(worker.SendCommand(3, &reply));
  EXPECT_EQ(55, reply);
  EXPECT_TRUE(worker.Join());
}

// Sends a command to itself, which must be refused rather than wait forever.
class SelfSender : public AprThreadWorker {
 public:
  bool SelfSendAccepted() const { return accepted_.load(); }

 private:
  void Run() override { accepted_.store(SendCommand(1, nullptr)); }
  std::atomic<bool> accepted_{true};
};

TEST(AprThreadWorkerTest, SendFromTheWorkersOwnThreadIsRefused) {
  SelfSender worker;
  ASSERT_TRUE(worker.Start());
  ASSERT_TRUE(worker.Join());
  EXPECT_FALSE(worker.SelfSendAccepted());
}

}  // namespace
}  // namespace SysUtils
