/*
 * Drives a ReceiveTrace with made-up events and compares the exact text it writes. The fixture
 * collects the lines in a vector and supplies a clock that moves only when a test changes it, so
 * rate limiting is tested without waiting. Expected line indexes depend on the order of the calls
 * and on which of them also write a counts line.
 */
#include "veduri/receive_trace.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "sysutils/tests/lines_trace_sink.h"
#include "sysutils/trace_limiter.h"

namespace {

class ReceiveTraceTest : public ::testing::Test {
 protected:
  // The trace keeps a pointer to lines_ and a clock reading now_. Both are declared before trace_,
  // so they are destroyed after it.
  ReceiveTraceTest()
      : trace_(std::make_unique<SysUtils::Trace>(
            std::make_unique<SysUtils::LinesTraceSink>(&lines_),
            ReceiveTrace::KindNames(), [this] { return now_; })) {}

  // A missing line yields a placeholder, so a wrong line count fails the comparison instead of
  // reading past the end.
  std::string Line(size_t i) const {
    return i < lines_.size() ? lines_[i] : std::string("(no line)");
  }

  std::vector<std::string> lines_;
  uint64_t now_ = 0;
  ReceiveTrace trace_;
};

TEST_F(ReceiveTraceTest, SaysWhichNumberCameAndThatNoChannelTakesIt) {
  trace_.Routed(1, {}, {5});
  trace_.Routed(5, {101, 102}, {});
  trace_.Unaddressed();
  trace_.KeepAlive();
  EXPECT_EQ(Line(0),
            "vedurimds trace: message channel=1 taken by no channel (the "
            "channels answer to 5)\n");
  EXPECT_EQ(Line(1),
            "vedurimds trace: message channel=5 taken by host channels "
            "101,102\n");
  EXPECT_EQ(Line(2),
            "vedurimds trace: message without <channel> or <PostId>: taken "
            "by no channel\n");
  EXPECT_EQ(Line(3), "vedurimds trace: keep-alive\n");
  trace_.Stopped();
  // Three received are the two routed messages and the unaddressed one; the keep-alive is counted
  // apart. Only the message for channel 5 was delivered.
  EXPECT_EQ(Line(4),
            "vedurimds trace: counts received=3 delivered=1 unrouted=1 "
            "last_unrouted=1 unaddressed=1 keepalives=1 losses=0 "
            "reconnections=0\n");
  trace_.Stopped();  // nothing new since
  EXPECT_EQ(lines_.size(), 5u);
}

TEST_F(ReceiveTraceTest, AttemptsAndLossesNameHostAddressPortAndStatus) {
  trace_.Attempt(false, "", "", 0, SysUtils::kRefused);
  trace_.Attempt(false, "localhost", "127.0.0.1", 7000, SysUtils::kSuccess);
  trace_.Lost(SysUtils::kRefused);
  trace_.Attempt(true, "localhost", "127.0.0.1", 7000, SysUtils::kSuccess);
  EXPECT_EQ(Line(0),
            "vedurimds trace: connect host=\"\" address=- port=0: status -1 "
            "(refused by the plug-in)\n");
  // Every attempt's outcome is followed by the counts at once.
  EXPECT_EQ(Line(1).rfind("vedurimds trace: counts received=0 ", 0), 0u)
      << Line(1);
  EXPECT_EQ(Line(2),
            "vedurimds trace: connect host=\"localhost\" address=127.0.0.1 "
            "port=7000: status 0 (connected)\n");
  // Index 4, because each of the two attempts before it wrote its own line and a counts line. The
  // loss adds no counts line, so the reconnection follows at 5.
  EXPECT_EQ(Line(4).rfind("vedurimds trace: connection lost: reads failed "
                          "for more than 10 s, the last with status -1",
                          0),
            0u)
      << Line(4);
  EXPECT_EQ(Line(5),
            "vedurimds trace: reconnect host=\"localhost\" address=127.0.0.1 "
            "port=7000: status 0 (connected)\n");
  // Only the attempt made with again set counts as a reconnection. With no unrouted message so
  // far, last_unrouted shows a dash instead of a number.
  EXPECT_EQ(Line(6),
            "vedurimds trace: counts received=0 delivered=0 unrouted=0 "
            "last_unrouted=- unaddressed=0 keepalives=0 losses=1 "
            "reconnections=1\n");
}

TEST_F(ReceiveTraceTest, AFastServerGetsAFewLinesAndACount) {
  // The clock stands still here, so all 1000 messages fall into one limiter interval and only the
  // first few are written.
  for (int i = 0; i < 1000; ++i) trace_.Routed(1, {}, {5});
  const size_t first =
      static_cast<size_t>(SysUtils::TraceLimiter::kFirstPerInterval);
  EXPECT_EQ(lines_.size(), first);
  now_ += SysUtils::TraceLimiter::kIntervalMs;
  trace_.Pass();
  // At least one more line, since the same pass may also write a counts line after the left-out
  // line.
  ASSERT_GE(lines_.size(), first + 1);
  EXPECT_EQ(Line(first), "vedurimds trace: " + std::to_string(1000 - first) +
                             " more no-channel lines left out in 10 s\n");
  // The counts keep every message, written or not.
  trace_.Stopped();
  EXPECT_NE(lines_.back().find("received=1000 delivered=0 unrouted=1000 "
                               "last_unrouted=1 "),
            std::string::npos)
      << lines_.back();
}

}  // namespace
