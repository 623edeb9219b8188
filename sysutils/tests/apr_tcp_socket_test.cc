#include "sysutils/apr_tcp_socket.h"

#include <apr_errno.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/loopback_peer.h"
#include "sysutils/tests/receiver_socket.h"

namespace SysUtils {
namespace {

struct RefusalCase {
  const char* host;
  uint16_t port;
};

class AprTcpSocketRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(AprTcpSocketRefusalTest, EmptyHostOrPortZeroIsRefusedWithoutResolving) {
  AprTcpSocket socket;
  EXPECT_EQ(kRefused, socket.Connect(GetParam().host, GetParam().port));
  EXPECT_EQ(0, socket.ResolveAttemptsForTest());
}

INSTANTIATE_TEST_SUITE_P(Arguments, AprTcpSocketRefusalTest,
                         testing::Values(RefusalCase{"", 7000},
                                         RefusalCase{kLoopback, 0},
                                         RefusalCase{"", 0}));

TEST(AprTcpSocketTest, UnresolvableHostGivesResolverStatusAndIsNotCached) {
  AprTcpSocket socket;
  const Status first = socket.Connect("no-such-host.invalid", 7000);
  EXPECT_NE(kSuccess, first);
  EXPECT_NE(kRefused, first);
  EXPECT_EQ(1, socket.ResolveAttemptsForTest());
  EXPECT_NE(kSuccess, socket.Connect("no-such-host.invalid", 7000));
  EXPECT_EQ(2, socket.ResolveAttemptsForTest());
}

TEST(AprTcpSocketTest, ResolutionIsReusedOnlyForTheSameHostAndPort) {
  LoopbackPeer listener;
  LoopbackPeer other;
  ASSERT_NE(0, listener.port());
  ASSERT_NE(0, other.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  EXPECT_EQ(1, socket.ResolveAttemptsForTest());
  // Already connected, so these fail; what matters is the resolving.
  socket.Connect(kLoopback, listener.port());
  EXPECT_EQ(1, socket.ResolveAttemptsForTest());
  socket.Connect(kLoopback, other.port());
  EXPECT_EQ(2, socket.ResolveAttemptsForTest());
  socket.Connect("127.0.0.2", other.port());
  EXPECT_EQ(3, socket.ResolveAttemptsForTest());
  socket.Connect("127.0.0.2", other.port());
  EXPECT_EQ(3, socket.ResolveAttemptsForTest());
}

TEST(AprTcpSocketTest, ClosedPortRefusesTheConnection) {
  const uint16_t closed = LoopbackPeer::ClosedPort();
  ASSERT_NE(0, closed);
  AprTcpSocket socket;
  const Status status = ConnectLikeTheReceiver(&socket, closed);
  EXPECT_TRUE(IsConnectionRefused(status)) << status;
  // A socket whose connect failed never receives successfully.
  char buffer[16];
  size_t length = sizeof(buffer);
  EXPECT_NE(kSuccess, socket.Receive(buffer, &length));
}

TEST(AprTcpSocketTest, ReceivesWhatThePeerSendsThenEndOfFile) {
  LoopbackPeer peer;
  ASSERT_NE(0, peer.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, peer.port()));
  ASSERT_TRUE(peer.Accept(kTimeoutMs));
  ASSERT_TRUE(peer.Send("hello"));
  peer.CloseConnection();

  std::vector<char> received;
  char buffer[64];
  Status status = kSuccess;
  for (int reads = 0; reads < 10 && status == kSuccess; ++reads) {
    size_t length = sizeof(buffer);
    status = socket.Receive(buffer, &length);
    if (status == kSuccess) {
      EXPECT_GE(length, 1u);
      received.insert(received.end(), buffer, buffer + length);
    } else {
      EXPECT_EQ(0u, length);
    }
  }
  EXPECT_EQ(std::string("hello"),
            std::string(received.begin(), received.end()));
  EXPECT_TRUE(IsEndOfFile(status)) << status;
}

TEST(AprTcpSocketTest, SilentPeerTimesTheReceiveOut) {
  LoopbackPeer peer;
  ASSERT_NE(0, peer.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, peer.port()));
  ASSERT_TRUE(peer.Accept(kTimeoutMs));
  char buffer[64];
  size_t length = sizeof(buffer);
  const Status status = socket.Receive(buffer, &length);
  EXPECT_TRUE(IsTimeUp(status) || IsWouldBlock(status) || IsTimedOut(status))
      << status;
  EXPECT_EQ(0u, length);
}

// Milliseconds since `from` on a steady clock.
int64_t MsSince(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now() - from)
      .count();
}

// Connects a client of its own without waiting longer than wait_ms; true
// when the connection completed.
bool FillerConnects(uint16_t port, int64_t wait_ms,
                    std::vector<std::unique_ptr<AprTcpSocket>>* fillers) {
  fillers->push_back(std::make_unique<AprTcpSocket>());
  AprTcpSocket* filler = fillers->back().get();
  filler->SetTimeoutMs(wait_ms);
  return filler->Connect(kLoopback, port) == kSuccess;
}

// A listener whose accept queue is full and never drained drops further SYNs,
// so a new connection attempt gets no answer at all.
TEST(AprTcpSocketTest, UnansweredConnectFailsAfterItsTimeOut) {
  LoopbackPeer listener(0);
  ASSERT_NE(0, listener.port());
  std::vector<std::unique_ptr<AprTcpSocket>> fillers;
  bool full = false;
  for (int i = 0; i < 16 && !full; ++i) {
    full = !FillerConnects(listener.port(), 300, &fillers);
  }
  ASSERT_TRUE(full) << "could not fill the accept queue of a loopback port";

  AprTcpSocket socket;
  const auto start = std::chrono::steady_clock::now();
  const Status status = ConnectLikeTheReceiver(&socket, listener.port());
  const int64_t elapsed_ms = MsSince(start);
  // APR's own time-up on both platforms, not Winsock's "timed out", which
  // APR also counts as time-up: the model's error text shows the number.
  EXPECT_EQ(APR_TIMEUP, status);
  // Generous, not a speed check: the system's own connect time-out is 21 s
  // on Windows and over two minutes under wine.
  EXPECT_LT(elapsed_ms, kTimeoutMs + 3000) << "connect outlived its time-out";
}

// The peer neither writes nor closes, so only the shutdown can end the read
// before its time-out.
TEST(AprTcpSocketTest, ShutDownEndsAReceiveInProgressAtOnce) {
  constexpr int64_t kBoundMs = kTimeoutMs / 4;  // generous, not a speed check
  LoopbackPeer peer;
  ASSERT_NE(0, peer.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, peer.port()));
  ASSERT_TRUE(peer.Accept(kTimeoutMs));
  Status status = kSuccess;
  std::chrono::steady_clock::time_point returned;
  std::thread reader([&] {
    char buffer[64];
    size_t length = sizeof(buffer);
    status = socket.Receive(buffer, &length);
    returned = std::chrono::steady_clock::now();
  });
  // Long enough for the read to be waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto shut = std::chrono::steady_clock::now();
  EXPECT_TRUE(socket.ShutDown());
  reader.join();
  EXPECT_NE(kSuccess, status);
  EXPECT_LT(
      std::chrono::duration_cast<std::chrono::milliseconds>(returned - shut)
          .count(),
      kBoundMs)
      << "the receive waited";
  // A receive after the shutdown does not wait either.
  char buffer[8];
  size_t length = sizeof(buffer);
  const auto again = std::chrono::steady_clock::now();
  EXPECT_NE(kSuccess, socket.Receive(buffer, &length));
  EXPECT_LT(MsSince(again), kBoundMs);
}

TEST(AprTcpSocketTest, ReceiveRefusesAnEmptyBuffer) {
  LoopbackPeer listener;
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  char buffer[4];
  size_t length = 0;
  EXPECT_EQ(kRefused, socket.Receive(buffer, &length));
  length = sizeof(buffer);
  EXPECT_EQ(kRefused, socket.Receive(nullptr, &length));
  EXPECT_EQ(0u, length);
  EXPECT_EQ(kRefused, socket.Receive(buffer, nullptr));
}

}  // namespace
}  // namespace SysUtils
