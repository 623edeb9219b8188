#include "sysutils/apr_tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace SysUtils {
namespace {

constexpr char kLoopback[] = "127.0.0.1";
constexpr int64_t kTimeoutMs = 2000;

// A plain POSIX TCP socket on 127.0.0.1 with an ephemeral port, closed with
// the object. Listens only when asked to.
class LoopbackPort {
 public:
  explicit LoopbackPort(int backlog, bool listening = true)
      : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address = LoopbackAddress(0);
    if (fd_ < 0 ||
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) !=
            0 ||
        (listening && listen(fd_, backlog) != 0)) {
      return;
    }
    socklen_t length = sizeof(address);
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~LoopbackPort() {
    if (fd_ >= 0) close(fd_);
  }
  LoopbackPort(const LoopbackPort&) = delete;
  LoopbackPort& operator=(const LoopbackPort&) = delete;

  uint16_t port() const { return port_; }
  int fd() const { return fd_; }
  // The next waiting connection, or -1.
  int Accept() const { return accept(fd_, nullptr, nullptr); }

  static sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

 private:
  int fd_;
  uint16_t port_ = 0;
};

// Makes a socket the way the receiver does, connected to port on loopback.
Status ConnectLikeTheReceiver(AprTcpSocket* socket, uint16_t port) {
  EXPECT_TRUE(socket->SetOption(kSoNonBlock, 1));
  EXPECT_TRUE(socket->SetOption(kSoKeepAlive, 1));
  EXPECT_TRUE(socket->SetTimeoutMs(kTimeoutMs));
  return socket->Connect(kLoopback, port);
}

struct RefusalCase {
  const char* host;
  uint16_t port;
};

class AprTcpSocketRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(AprTcpSocketRefusalTest, EmptyHostOrPortZeroIsRefusedWithoutResolving) {
  AprTcpSocket socket;
  EXPECT_EQ(kRefused, socket.Connect(GetParam().host, GetParam().port));
  EXPECT_EQ(0, socket.ResolveAttempts());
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
  EXPECT_EQ(1, socket.ResolveAttempts());
  EXPECT_NE(kSuccess, socket.Connect("no-such-host.invalid", 7000));
  EXPECT_EQ(2, socket.ResolveAttempts());
}

TEST(AprTcpSocketTest, ResolutionIsReusedOnlyForTheSameHostAndPort) {
  LoopbackPort listener(8);
  LoopbackPort other(8);
  ASSERT_NE(0, listener.port());
  ASSERT_NE(0, other.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  EXPECT_EQ(1, socket.ResolveAttempts());
  // Already connected, so these fail; what matters is the resolving.
  socket.Connect(kLoopback, listener.port());
  EXPECT_EQ(1, socket.ResolveAttempts());
  socket.Connect(kLoopback, other.port());
  EXPECT_EQ(2, socket.ResolveAttempts());
  socket.Connect("127.0.0.2", other.port());
  EXPECT_EQ(3, socket.ResolveAttempts());
  socket.Connect("127.0.0.2", other.port());
  EXPECT_EQ(3, socket.ResolveAttempts());
}

TEST(AprTcpSocketTest, ClosedPortRefusesTheConnection) {
  LoopbackPort bound_only(0, /*listening=*/false);  // holds the port unused
  ASSERT_NE(0, bound_only.port());
  AprTcpSocket socket;
  const Status status = ConnectLikeTheReceiver(&socket, bound_only.port());
  EXPECT_TRUE(IsConnectionRefused(status)) << status;
  // A socket whose connect failed never receives successfully.
  char buffer[16];
  size_t length = sizeof(buffer);
  EXPECT_NE(kSuccess, socket.Receive(buffer, &length));
}

TEST(AprTcpSocketTest, ReceivesWhatThePeerSendsThenEndOfFile) {
  LoopbackPort listener(8);
  ASSERT_NE(0, listener.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  ASSERT_EQ(5, write(peer, "hello", 5));
  close(peer);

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
  LoopbackPort listener(8);
  ASSERT_NE(0, listener.port());
  AprTcpSocket socket;
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  const int peer = listener.Accept();
  ASSERT_GE(peer, 0);
  char buffer[64];
  size_t length = sizeof(buffer);
  const Status status = socket.Receive(buffer, &length);
  EXPECT_TRUE(IsTimeUp(status) || IsWouldBlock(status) || IsTimedOut(status))
      << status;
  EXPECT_EQ(0u, length);
  close(peer);
}

TEST(AprTcpSocketTest, ReceiveRefusesAnEmptyBuffer) {
  LoopbackPort listener(8);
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

TEST(AprTcpSocketTest, KeepAliveOnTunesTheProbesOfTheConnection) {
  LoopbackPort listener(8);
  ASSERT_NE(0, listener.port());
  AprTcpSocket socket;
  KeepAliveProbes before;
  ASSERT_TRUE(socket.GetKeepAliveProbes(&before));
  EXPECT_EQ(0, before.on);
  ASSERT_EQ(kSuccess, ConnectLikeTheReceiver(&socket, listener.port()));
  KeepAliveProbes after;
  ASSERT_TRUE(socket.GetKeepAliveProbes(&after));
  EXPECT_NE(0, after.on);
  EXPECT_EQ(kKeepAliveIdleSeconds, after.idle_seconds);
  EXPECT_EQ(kKeepAliveIntervalSeconds, after.interval_seconds);
  EXPECT_EQ(kKeepAliveProbeCount, after.count);
}

// Connects a plain client without waiting longer than wait_ms; true when the
// connection completed.
bool FillerConnects(uint16_t port, int wait_ms, std::vector<int>* fds) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return false;
  fds->push_back(fd);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  sockaddr_in address = LoopbackPort::LoopbackAddress(port);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) ==
      0) {
    return true;
  }
  pollfd pfd = {fd, POLLOUT, 0};
  if (poll(&pfd, 1, wait_ms) != 1) return false;
  int error = 0;
  socklen_t length = sizeof(error);
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
  return error == 0;
}

// A listener whose accept queue is full and never drained drops further SYNs,
// so a new connection attempt gets no answer at all.
TEST(AprTcpSocketTest, UnansweredConnectFailsAfterItsTimeOut) {
  LoopbackPort listener(0);
  ASSERT_NE(0, listener.port());
  std::vector<int> fillers;
  bool full = false;
  for (int i = 0; i < 16 && !full; ++i) {
    full = !FillerConnects(listener.port(), 300, &fillers);
  }
  ASSERT_TRUE(full) << "could not fill the accept queue of a loopback port";

  AprTcpSocket socket;
  const auto start = std::chrono::steady_clock::now();
  const Status status = ConnectLikeTheReceiver(&socket, listener.port());
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_NE(kSuccess, status);
  EXPECT_TRUE(IsTimeUp(status) || IsTimedOut(status)) << status;
  EXPECT_LT(elapsed, std::chrono::seconds(10)) << "connect did not time out";
  for (int fd : fillers) close(fd);
}

// Lowers the open-file limit and uses up every descriptor, so that the next
// socket cannot be created; restores both on destruction.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) fds_.push_back(fd);
  }
  ~DescriptorsExhausted() {
    for (int fd : fds_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_;
  std::vector<int> fds_;
};

TEST(AprTcpSocketTest, WithoutASocketEveryOperationFails) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizer runtimes need descriptors of their own for their checks.
  GTEST_SKIP() << "not meaningful under a sanitizer";
#endif
  LoopbackPort listener(8);
  ASSERT_NE(0, listener.port());
  DescriptorsExhausted exhausted;
  AprTcpSocket socket;
  EXPECT_FALSE(socket.SetOption(kSoNonBlock, 1));
  EXPECT_FALSE(socket.SetTimeoutMs(kTimeoutMs));
  EXPECT_FALSE(socket.SetOption(kSoKeepAlive, 1));
  KeepAliveProbes probes;
  EXPECT_FALSE(socket.GetKeepAliveProbes(&probes));
  const Status status = socket.Connect(kLoopback, listener.port());
  EXPECT_NE(kSuccess, status);
  EXPECT_NE(kRefused, status);
  char buffer[8];
  size_t length = sizeof(buffer);
  EXPECT_NE(kSuccess, socket.Receive(buffer, &length));
  EXPECT_EQ(0u, length);
}

}  // namespace
}  // namespace SysUtils
