#include "veduri/veduri_receiver.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "gtest/gtest.h"
#include "server/loopback_peer.h"
#include "sysutils/status.h"
#include "sysutils/tests/os_status.h"

namespace {

using SysUtils::OsError;
using SysUtils::OsErrorStatus;

TEST(VedUriReceiverTest, ToleratesOnlyQuietLineStatuses) {
  const struct {
    SysUtils::Status status;
    bool tolerated;
  } kCases[] = {
      {70007, true},  // APR_TIMEUP
      {OsErrorStatus(OsError::kWouldBlock), true},
      {OsErrorStatus(OsError::kTimedOut), true},
      {SysUtils::kSuccess, false},
      {OsErrorStatus(OsError::kReset), false},
      {OsErrorStatus(OsError::kNotConnected), false},
      {70014, false},  // APR_EOF
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(c.tolerated, IsToleratedReceiveStatus(c.status)) << c.status;
  }
}

TEST(VedUriReceiverTest, OpenRefusesWhatCannotConnect) {
  CVEDURIReceiver receiver(nullptr, nullptr);
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("", 7000));
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("127.0.0.1", 0));
  // A wider port arrives as its low 16 bits.
  uint32_t wide_port = 0x10000;
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("127.0.0.1", wide_port));
  const SysUtils::Status refused =
      receiver.Open("127.0.0.1", LoopbackPeer::ClosedPort());
  EXPECT_TRUE(SysUtils::IsConnectionRefused(refused)) << refused;
  EXPECT_FALSE(receiver.IsRunning());
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
}

// A server that only writes never answers the receiver's shutdown, so only
// the receiver itself can end its read: the stop must not wait for the next
// plate or the read's time-out.
class ReceiverStopTest : public testing::TestWithParam<int> {};

TEST_P(ReceiverStopTest, CloseEndsTheReadAtOnceOnALineThatOnlyWrites) {
  constexpr int64_t kPlateIntervalMs = 1000;
  // Generous: well under the plate interval, not a speed check.
  constexpr int64_t kCloseBoundMs = kPlateIntervalMs / 2;
  LoopbackPeer server;
  ASSERT_NE(0, server.port());
  CVEDURIReceiver receiver(nullptr, nullptr);
  ASSERT_EQ(SysUtils::kSuccess, receiver.Open("127.0.0.1", server.port()));
  ASSERT_TRUE(server.Accept(CVEDURIReceiver::kSocketTimeoutMs));
  ASSERT_TRUE(
      server.Send("<OMSG><channel>3</channel><PostId>1</PostId>"
                  "</OMSG>"));
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
            kCloseBoundMs);
  EXPECT_FALSE(receiver.IsRunning());
}

// Milliseconds between the start and the stop.
INSTANTIATE_TEST_SUITE_P(AfterStart, ReceiverStopTest, testing::Values(50, 300),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::to_string(param.param) + "ms";
                         });

}  // namespace
