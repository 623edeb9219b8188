/*
 * Runs the real receiver against a loopback server in the same process and checks what reaches its
 * sink, in which order and with which lengths. Connected opens the line, the server sends raw
 * bytes, and a recording sink stores each delivery from the receiver thread while the test thread
 * reads copies. Other tests cover refused opens, a receiver without a sink, and how quickly Close
 * returns while a read is waiting.
 */
#include "veduri/veduri_receiver.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "plugin/delivery.h"
#include "plugin/tests/wait_until.h"
#include "server/loopback_peer.h"
#include "sysutils/status.h"
#include "sysutils/tests/os_status.h"

namespace {

using SysUtils::OsError;
using SysUtils::OsErrorStatus;

// Everything a receiver hands on, in order: "message:TEXT" and
// "marker:TEXT", each with the length it came with.
class RecordingSink : public ReceiverSink {
 public:
  struct Delivery {
    std::string what;
    int length;
    bool operator==(const Delivery& other) const {
      return what == other.what && length == other.length;
    }
  };

  void DeliverMessage(const char* text, int length) override {
    // Built from the length and not from the terminating zero, so a wrong length changes the
    // recorded text as well.
    Record("message:" + std::string(text, static_cast<size_t>(length)), length);
  }
  void DeliverConnectionMarker(const char* marker, int length) override {
    Record(std::string("marker:") + marker, length);
  }
  std::vector<Delivery> Deliveries() {
    // Returns a copy made under the lock, because the receiver thread may append while the test
    // looks at the result.
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_;
  }
  size_t Count() { return Deliveries().size(); }

 private:
  void Record(std::string what, int length) {
    std::lock_guard<std::mutex> lock(mutex_);
    deliveries_.push_back({std::move(what), length});
  }

  std::mutex mutex_;
  std::vector<Delivery> deliveries_;
};

// A marker's length counts its terminating zero, hence the extra 1; a message's length, in Message
// below, does not.
RecordingSink::Delivery Marker(const char* marker) {
  return {std::string("marker:") + marker,
          static_cast<int>(std::strlen(marker)) + 1};
}

RecordingSink::Delivery Message(const std::string& text) {
  return {"message:" + text, static_cast<int>(text.size())};
}

// Opens the receiver on the loopback server, which accepts it.
testing::AssertionResult Connected(LoopbackPeer* server,
                                   CVEDURIReceiver* receiver) {
  if (server->port() == 0) return testing::AssertionFailure() << "no server";
  const SysUtils::Status status = receiver->Open("127.0.0.1", server->port());
  if (status != SysUtils::kSuccess) {
    return testing::AssertionFailure() << "Open: " << status;
  }
  // Open can succeed before the server has accepted, since the system completes the connection
  // from the listen queue. Accepting here gives the test a peer to send from.
  if (!server->Accept(CVEDURIReceiver::kSocketTimeoutMs)) {
    return testing::AssertionFailure() << "not accepted";
  }
  return testing::AssertionSuccess();
}

// Success is expected to be false too, so the function alone cannot tell a good read from a broken
// line; it only picks out the failures that mean no data came.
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
  RecordingSink sink;
  CVEDURIReceiver receiver(&sink, nullptr);
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("", 7000));
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("127.0.0.1", 0));
  // A wider port arrives as its low 16 bits.
  uint32_t wide_port = 0x10000;
  // 0x10000 has 16 zero low bits, so it narrows to port 0 and is refused like the case above.
  EXPECT_EQ(SysUtils::kRefused, receiver.Open("127.0.0.1", wide_port));
  const SysUtils::Status refused =
      receiver.Open("127.0.0.1", LoopbackPeer::ClosedPort());
  EXPECT_TRUE(SysUtils::IsConnectionRefused(refused)) << refused;
  EXPECT_FALSE(receiver.IsRunning());
  // Close must also succeed on a receiver whose attempts to open all failed.
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
  // A start that never connected sends no marker.
  EXPECT_EQ(0u, sink.Count());
}

TEST(VedUriReceiverTest, HandsOnTheStartMarkerThenEveryMessageButKeepAlives) {
  const std::string first =
      "<OMSG><channel>3</channel><PostId>1</PostId></OMSG>";
  const std::string keep_alive = "<OMSG><Event>WatchDog</Event></OMSG>";
  const std::string second = "<OMSG><Event>watchdog</Event></OMSG>";
  LoopbackPeer server;
  // Declared before the receiver, so the sink outlives the thread that calls it even when an
  // assertion leaves the test early.
  RecordingSink sink;
  CVEDURIReceiver receiver(&sink, nullptr);
  ASSERT_TRUE(Connected(&server, &receiver));
  // One send carries every case: bytes outside a message, two messages, and a keep-alive between
  // them. The second message has "watchdog" in lower case and must still be delivered, so the
  // keep-alive match is case-sensitive. Its arrival also shows that the keep-alive before it was
  // passed over and is not just late.
  ASSERT_TRUE(server.Send("stray" + first + keep_alive + second + "tail"));
  EXPECT_TRUE(plugin_test::WaitUntil([&] { return sink.Count() >= 3; }));
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
  const std::vector<RecordingSink::Delivery> expected = {
      Marker(kConnectionRestoreMarker), Message(first), Message(second)};
  EXPECT_EQ(expected, sink.Deliveries());
}

TEST(VedUriReceiverTest, WithoutASinkWhatItReadsIsDropped) {
  LoopbackPeer server;
  CVEDURIReceiver receiver(nullptr, nullptr);
  ASSERT_TRUE(Connected(&server, &receiver));
  ASSERT_TRUE(server.Send("<OMSG><PostId>1</PostId></OMSG>"));
  // The message may or may not have been read by now; the test asks only that a null sink does no
  // harm and that the receiver stops.
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
  EXPECT_FALSE(receiver.IsRunning());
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
  RecordingSink sink;
  CVEDURIReceiver receiver(&sink, nullptr);
  ASSERT_TRUE(Connected(&server, &receiver));
  ASSERT_TRUE(
      server.Send("<OMSG><channel>3</channel><PostId>1</PostId>"
                  "</OMSG>"));
  // The server sends nothing after its one message, so no further data can arrive to end the read
  // that Close interrupts.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetParam()));
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(SysUtils::kSuccess, receiver.Close());
  const auto took = std::chrono::steady_clock::now() - before;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(),
            kCloseBoundMs);
  EXPECT_FALSE(receiver.IsRunning());
  // The line was never lost: the start's marker is the only one, first.
  const std::vector<RecordingSink::Delivery> deliveries = sink.Deliveries();
  // Guards the front() call below, which is undefined on an empty vector.
  ASSERT_FALSE(deliveries.empty());
  EXPECT_EQ(Marker(kConnectionRestoreMarker), deliveries.front());
  // The message itself may be missing if Close came first, so the loop accepts no further entries
  // but rejects a second marker.
  for (size_t i = 1; i < deliveries.size(); ++i) {
    EXPECT_EQ(0u, deliveries[i].what.rfind("message:", 0)) << i;
  }
}

// Milliseconds between the start and the stop.
INSTANTIATE_TEST_SUITE_P(AfterStart, ReceiverStopTest, testing::Values(50, 300),
                         [](const testing::TestParamInfo<int>& param) {
                           // Names the instances "50ms" and "300ms" instead of by index.
                           return std::to_string(param.param) + "ms";
                         });

}  // namespace
